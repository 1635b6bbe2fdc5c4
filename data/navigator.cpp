// The record navigator, the preview command, and the canvas calls that the
// data side makes until the canvas has its own.
#include "app/i18.h"
#include "app/log.h"
#include "app/smartform.h"
#include "app/trans_edit.h"
#include "designer/undo.h"
#include "model/mytrans.h"
#include "app/stretch_handle.h"
#include "output/output_forms.h"

#include <set>
#include <string>

namespace {

void once(const char* what)
{
    static std::set<std::string> said;
    if (said.insert(what).second) WriteLog(String("Canvas call not built yet: ") + what);
}

}  // namespace

void TSmartForm::NavShow()
{
    if (!N1->Enabled) recordcnt = 0;
    if (recno < 99999999) Edit1->Text = IntToStr(recno);
    if (recordcnt < 99999999) RecEdt->Text = IntToStr(recordcnt);
    const bool previewing = N26->Enabled;
    SButtonfirstrec->Enabled = previewing && recno > 1;
    SButtonprerec->Enabled = previewing && recno > 1;
    const bool forward = previewing && recno != recordcnt && recno != 0 && recordcnt != 0;
    SButtonnextrec->Enabled = forward;
    SButtonendrec->Enabled = forward;
    const int limit = (maxsize > 0 ? maxsize : 50) * 10000;
    if (recordcnt > 0 && recno > 0 && recno < limit && RecordFrm)
        for (int c = 0; c + 1 < StringGrid1->RowCount; ++c)
            StringGrid1->Cells[1][c + 1] = RecordFrm->StringGrid1->Cells[c + 2][recno];
}

void TSmartForm::N10Click(TObject*)
{
    if (Progress && Progress->Visible) return;
    binddata();
    recno = 1;
    print = 3;
    if (showdata(recno) < 0) throw Exception(geti18("1611"));
    NavShow();
}

void TSmartForm::SButtonfirstrecClick(TObject*)
{
    recno = 1;
    showdata(recno);
    NavShow();
}

void TSmartForm::SButtonprerecClick(TObject*)
{
    if (recno <= 1) return;
    --recno;
    showdata(recno);
    NavShow();
}

void TSmartForm::SButtonnextrecClick(TObject*)
{
    if (recno >= recordcnt) return;
    ++recno;
    showdata(recno);
    NavShow();
}

void TSmartForm::SButtonendrecClick(TObject*)
{
    recno = recordcnt;
    showdata(recno);
    NavShow();
}

void TSmartForm::RecEdtExit(TObject*)
{
    int n = 0;
    if (!TryStrToInt(String(Edit1->Text), n) || n > recordcnt || n <= 0) {
        vcl::ShowMessageBox(Format(geti18("334"), recordcnt), "Tavik", MB_OK);
        return;
    }
    recno = n;
    showdata(recno);
    NavShow();
}

void TSmartForm::RichEditChange(TObject* Sender)
{
    // The RTF bytes kept as 8-bit text in the system code page.
    if (auto* t = dynamic_cast<TMyTrans*>(Sender)) t->rtf = AnsiString::FromBytes(t->Rtf()).toUnicode();
}

void TSmartForm::binddatacommands()
{
    undolistowner = std::make_unique<CUndoList>(Sundo, Sredo, NUndo, NRedo);
    undolist = undolistowner.get();
    undolist->showstate();
    auto connect = [this](TObject* s) { NnewconnectClick(s); };
    Nnewconnect->OnClick = connect;
    Nnewconnect->ShortCut = TextToShortCut("Ctrl+U");
    SButtonselsrc->OnClick = connect;
    SButtonselsrc->Hint = "选择数据源";
    N10->OnClick = [this](TObject* s) { N10Click(s); };
    OpenPreview->OnClick = [this](TObject* s) { N10Click(s); };
    auto first = [this](TObject* s) { SButtonfirstrecClick(s); };
    auto prior = [this](TObject* s) { SButtonprerecClick(s); };
    auto next = [this](TObject* s) { SButtonnextrecClick(s); };
    auto last = [this](TObject* s) { SButtonendrecClick(s); };
    N5->OnClick = first;
    SButtonfirstrec->OnClick = first;
    N6->OnClick = prior;
    SButtonprerec->OnClick = prior;
    N7->OnClick = next;
    SButtonnextrec->OnClick = next;
    N8->OnClick = last;
    SButtonendrec->OnClick = last;
    Edit1->OnExit = [this](TObject* s) { RecEdtExit(s); };
    auto over = [this](TObject* s, TObject* src, int x, int y, TDragState st, bool& a) {
        StringGrid1DragOver(s, src, x, y, st, a);
    };
    auto drop = [this](TObject* s, TObject* src, int x, int y) { StringGrid1DragDrop(s, src, x, y); };
    for (TControl* c : {static_cast<TControl*>(Image1), static_cast<TControl*>(StringGrid1),
                        static_cast<TControl*>(StretchHandle1)}) {
        c->OnDragOver = over;
        c->OnDragDrop = drop;
    }
    RecEdt->OnExit = [this](TObject* s) { RecEdtExit(s); };
}

void TSmartForm::ComboBox2Select(TObject*) { once("ComboBox2Select"); }
