#include <QWidget>  // vcl/controls.h needs the complete QWidget
#include "base/i18.h"
#include "app/smartform.h"
#include "template/placeholders.h"
#include "data/record_values.h"
#include "datatools/datatools_forms.h"
#include "win/script.h"

Texpressionform* expressionform = nullptr;

Texpressionform::Texpressionform(TComponent* AOwner) : TForm(AOwner) {
    Name = "expressionform";
    Caption = "表达式";
    ClientWidth = 560;
    ClientHeight = 360;
    ColBox = MakeControl<TListBox>(this, this, "ColBox", 8, 8, 160, 300);
    col_list = new TStringList();
    ExpressMemo = MakeControl<TMemo>(this, this, "ExpressMemo", 176, 8, 376, 260);
    ResultLabel = MakeControl<TLabel>(this, this, "ResultLabel", 176, 276, 376, 28);
    setBtn = MakeControl<TButton>(this, this, "setBtn", 8, 324, 75, 25);
    TestBtn = MakeControl<TButton>(this, this, "TestBtn", 176, 324, 75, 25);
    ConfirmBtn = MakeControl<TButton>(this, this, "ConfirmBtn", 392, 324, 75, 25);
    CancelBtn = MakeControl<TButton>(this, this, "CancelBtn", 476, 324, 75, 25);
    setBtn->Caption = "配置";
    TestBtn->Caption = "测试";
    ConfirmBtn->Caption = "确定";
    CancelBtn->Caption = "取消";
    ConfirmBtn->ModalResult = mrOk;
    CancelBtn->ModalResult = mrCancel;
    OnShow = [this](TObject* s) { FormShow(s); };
    ColBox->OnDblClick = [this](TObject* s) { ColBoxDblClick(s); };
    setBtn->OnClick = [this](TObject* s) { setBtnClick(s); };
    TestBtn->OnClick = [this](TObject* s) { TestBtnClick(s); };
    i18reader t;
    oktext = t.text("161", "表达式正确");
    currentfields = [] {
        std::vector<std::pair<String, String>> out;
        TSmartForm* f = SmartForm;
        if (!f || f->recno < 1) return out;
        for (int i = 0; i + 1 < f->StringGrid1->RowCount; ++i)
            out.emplace_back(f->StringGrid1->Cells[0][i + 1], f->recordvalue(f->recno, i));
        return out;
    };
}

Texpressionform::~Texpressionform() { delete col_list; }

void Texpressionform::FormShow(TObject*)
{
    // Take away what the last showing added, unless the connect command has
    // refilled the list since.
    TStrings* items = ColBox->Items();
    const int n = items->Count(), k = int(added_.size());
    bool ours = k <= n;
    for (int i = 0; ours && i < k; ++i) ours = items->Get(n - k + i) == added_[size_t(i)];
    if (ours)
        for (int i = 0; i < k; ++i) items->Delete(items->Count() - 1);
    added_.clear();
    if (!Varfrm) return;
    TStringGrid* g = Varfrm->VarGrid;
    for (int r = 1; r < g->RowCount; ++r) {
        const String name = g->Cells[0][r], content = g->Cells[1][r];
        if (name.IsEmpty() || content.IsEmpty()) continue;
        items->Add(name);
        added_.push_back(name);
    }
}

void Texpressionform::ColBoxDblClick(TObject*)
{
    const int i = ColBox->ItemIndex;
    if (i < 0) return;
    ExpressMemo->SetSelText(bracket(ColBox->Items()->Get(i)));
}

void Texpressionform::setBtnClick(TObject*)
{
    if (!Varfrm) return;
    Varfrm->ShowModal();
    FormShow(this);
}

void Texpressionform::TestBtnClick(TObject*)
{
    // The record display's own preparation: values go in as data.
    String s = prepareexpression(ExpressMemo->Text, varsnapshot(), currentfields ? currentfields() : NamedValues());
    String result = s;
    try {
        if (expressionscript(s)) {
            if (SmartForm && SmartForm->ScriptControl1) {
                result = SmartForm->ScriptControl1->Eval(s);
            } else {
                win::ScriptEngine engine;
                engine.SetLanguage("JavaScript");
                result = engine.Eval(s);
            }
        }
    } catch (const Exception&) {
        ResultLabel->Caption = geti18("1611");
        return;
    }
    ResultLabel->Caption = oktext + "：" + result;
}
