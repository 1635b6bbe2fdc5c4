/*
 * Builds six rows of a record count and a number of places, and lets OK through only when the
 * counts add up to the record count of the main form. Typing a count fills in a missing place
 * number, and the arrays counts_ and places_ let the handlers reach the rows by index.
 */
#include "layout/mix_form.h"

#include "base/i18.h"
#include "app/smartform.h"

TMix* Mix = nullptr;

TMix::TMix(TComponent* AOwner) : TForm(AOwner)
{
    Name = "Mix";
    BorderStyle = fbsDialog;
    Position = poMainFormCenter;
    SetBounds(0, 0, 300, 290);
    i18reader f;
    Caption = f.text("367", "混合拼版");
    Label7 = MakeControl<TLabel>(this, this, "Label7", 10, 10, 0, 0);
    Label7->Caption = f.text("376", "请输入每个品种的数量");
    TLabel** captions[6] = {&Label1, &Label2, &Label3, &Label4, &Label5, &Label6};
    TEdit** counts[6] = {&Edit11, &Edit12, &Edit13, &Edit14, &Edit15, &Edit16};
    TEdit** places[6] = {&Edit1, &Edit2, &Edit3, &Edit4, &Edit5, &Edit6};
    // Names and text keys follow from k. For k = 2 the row is at y 100, the caption is Label3 with
    // key 370, the edits are Edit13 and Edit3, and the unit labels are Label10 and Label16.
    // OnChange is attached last, when places_[k] is already set.
    for (int k = 0; k < 6; ++k) {
        const int y = 40 + k * 30;
        const String n = IntToStr(k + 1);
        TLabel* l = MakeControl<TLabel>(this, this, "Label" + n, 10, y + 4, 0, 0);
        l->Caption = f.text(IntToStr(368 + k), "品种" + n + "：");
        l->Alignment = taRightJustify;
        *captions[k] = l;
        TEdit* c = MakeControl<TEdit>(this, this, "Edit1" + n, 70, y, 70, 22);
        c->NumbersOnly = true;
        *counts[k] = counts_[k] = c;
        TLabel* u = MakeControl<TLabel>(this, this, "Label" + IntToStr(8 + k), 145, y + 4, 0, 0);
        u->Caption = f.text("378", "个");
        TEdit* p = MakeControl<TEdit>(this, this, "Edit" + n, 170, y, 50, 22);
        p->NumbersOnly = true;
        *places[k] = places_[k] = p;
        TLabel* v = MakeControl<TLabel>(this, this, "Label" + IntToStr(14 + k), 225, y + 4, 0, 0);
        v->Caption = f.text("377", "处");
        c->OnChange = [this, k](TObject*) { CountChange(k + 1); };
    }
    Button1 = MakeControl<TButton>(this, this, "Button1", 90, 225, 90, 28);
    Button1->Caption = f.text("96", "确定");
    Button2 = MakeControl<TButton>(this, this, "Button2", 190, 225, 90, 28);
    Button2->Caption = f.text("97", "取消");
    Button1->OnClick = [this](TObject* s) { Button1Click(s); };
    Button2->OnClick = [this](TObject* s) { Button2Click(s); };
}

// k counts from 1, the arrays from 0. A place number already entered is kept.
void TMix::CountChange(int k)
{
    if (k >= 1 && k <= 6 && places_[k - 1]->Text().IsEmpty()) places_[k - 1]->Text = "1";
}

void TMix::Button1Click(TObject*)
{
    long long sum = 0;
    for (TEdit* e : counts_) {
        long long v = 0;
        // Digits only, so a non-empty count is a number; one too large for
        // any data source cannot match the record count.
        if (!e->Text().IsEmpty() && !TryStrToInt64(e->Text, v)) v = -1;
        if (v < 0) {
            sum = -1;
            break;
        }
        sum += v;
    }
    // Blank counts add 0, so 60 and 40 with four blanks match 100 records. A failed count makes
    // the sum -1. Without a main form the expected total is 0. On a mismatch ModalResult is
    // untouched and the dialog stays open.
    if (sum == (SmartForm ? SmartForm->recordcnt : 0)) {
        ModalResult = mrOk;
        return;
    }
    ShowMessage(geti18("374"));
}

void TMix::Button2Click(TObject*) { ModalResult = mrCancel; }
