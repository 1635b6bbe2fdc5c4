#include <QWidget>  // vcl/controls.h needs the complete QWidget
#include "ado.h"
#include "base/i18.h"
#include "app/smartform.h"
#include "data/data_forms.h"
#include "datatools/datatools_forms.h"

void TSmartForm::binddatatools()
{
    Nsplit->OnClick = [this](TObject* s) { NsplitClick(s); };
    NWhereEdit->OnClick = [this](TObject* s) { NWhereEditClick(s); };
    Ncode->OnClick = [this](TObject* s) { NcodeClick(s); };
    N15->OnClick = [this](TObject* s) { N15Click(s); };
    SortOpen->OnClick = [this](TObject* s) { SortOpenClick(s); };
    FilterOpen->OnClick = [this](TObject* s) { FilterOpenClick(s); };
    SelectAll->OnClick = [this](TObject* s) { SelectAllClick(s); };
}

namespace {

TADOQuery* wizardquery() { return SeldatasrcForm ? SeldatasrcForm->ADOQuery1 : nullptr; }

// The source's query can be rewritten: a database source's open query, or
// the query made over a text file.
bool queryopen()
{
    TADOQuery* q = wizardquery();
    return q && (q->Active || textqueryready());
}

String switchcaption(int flag) { return geti18("66") + (flag == 1 ? "  √" : ""); }

// The query gets the text, the old records go and the source is read again
// with it (the connection and the sort dialog's lists stay). Skipping the
// wizard holds for this one reconnect: afterwards "选择数据源" shows the
// wizard again, as after any removal of the source.
void reconnect(TSmartForm* f)
{
    f->N1Click(nullptr);
    dbflag = 1;
    f->NnewconnectClick(nullptr);
    dbflag = 0;
}

void requery(TSmartForm* f, const String& text)
{
    if (!wizardquery()->Active && textqueryready()) settextquery(text);
    else wizardquery()->SQL->Text = text;
    reconnect(f);
}

// The refusals say what the command needs: the sort a database or text
// file, the record condition a database.
void refuse(const char* key) { vcl::ShowMessageBox(geti18(key), "Tavik", MB_OK | MB_ICONINFORMATION); }

// The join dialog's text from the query parts and the switches, given to
// the query.
void recompose(TSmartForm* f)
{
    String text = composedsql();
    if (SelectDataForm) {
        SelectDataForm->MemoSql->Text = text;
        text = SelectDataForm->MemoSql->Text;
    }
    requery(f, text);
}

}  // namespace

void TSmartForm::N15Click(TObject*)
{
    if (!queryopen()) {
        refuse("288");
        return;
    }
    if (!SortForm || SortForm->ShowModal() != mrOk) return;
    if (queryopen()) {
        requery(this, SelectDataForm ? String(SelectDataForm->MemoSql->Text) : composedsql());
        return;
    }
    // The source went meanwhile: nothing of its sort is kept.
    wizardquery()->SQL->Clear();
    if (SelectDataForm) SelectDataForm->MemoSql->Text = "";
    SortForm->ListBox1->Items()->Clear();
    SortForm->ListBox2->Items()->Clear();
    N1Click(this);
}

void TSmartForm::SortOpenClick(TObject*)
{
    SortFlag = SortFlag == 1 ? 0 : 1;
    SortOpen->Caption = switchcaption(SortFlag);
    if (queryopen()) recompose(this);
}

void TSmartForm::FilterOpenClick(TObject*)
{
    FilterFlag = FilterFlag == 1 ? 0 : 1;
    FilterOpen->Caption = switchcaption(FilterFlag);
    if (queryopen()) recompose(this);
}

void TSmartForm::SelectAllClick(TObject*)
{
    if (SelectDataForm) SelectDataForm->MemoSql->Text = sel_sql;
    FilterFlag = SortFlag = 0;
    SortOpen->Caption = switchcaption(0);
    FilterOpen->Caption = switchcaption(0);
    if (queryopen()) requery(this, SelectDataForm ? String(SelectDataForm->MemoSql->Text) : sel_sql);
}

// The splitter is independent of the design: it is shown beside the main
// window, not modal.
void TSmartForm::NsplitClick(TObject*)
{
    if (Spliter) Spliter->Show();
}

// The record condition: also for a connected source whose query is not open
// yet, so that the first query of a database source is built here. Text
// files, workbooks and the numbered source are read by their own readers,
// which a condition would never reach: they are refused, not run.
void TSmartForm::NWhereEditClick(TObject*)
{
    TADOQuery* q = SeldatasrcForm ? SeldatasrcForm->ADOQuery1 : nullptr;
    TADOConnection* c = SeldatasrcForm ? SeldatasrcForm->ADOConnection1 : nullptr;
    const int kind = SeldatasrcForm ? int(SeldatasrcForm->ListBox1->ItemIndex) : -1;
    const bool database = kind >= 2 && kind != 10;
    if (!q || !database || (!q->Active && !(c && c->Connected))) {
        refuse("2881");
        return;
    }
    if (!SelectDataForm || SelectDataForm->ShowModal() != mrOk) return;
    q->SQL->Text = SelectDataForm->MemoSql->Text;
    // The old records go; the connect command reads the query as it now
    // stands, on the connection the removal keeps.
    reconnect(this);
}

void TSmartForm::NcodeClick(TObject*)
{
    if (gencodefrm) gencodefrm->ShowModal();
}
