// The record box, the data-source commands' wiring, and the canvas calls
// that the data side makes until the canvas has its own.
#include "base/i18.h"
#include "base/log.h"
#include "app/smartform.h"
#include "data/record_values.h"
#include "model/trans_edit.h"
#include "designer/undo.h"
#include "model/mytrans.h"
#include "model/stretch_handle.h"
#include "output/output_forms.h"

void TSmartForm::RecEdtExit(TObject*)
{
    int n = 0;
    // The number must lie from 1 to recordcnt. With 50 records, "0", "51" and "abc" all show the
    // message and leave recno alone.
    if (!TryStrToInt(String(Edit1->Text), n) || n > recordcnt || n <= 0) {
        vcl::ShowMessageBox(Format(geti18("334"), recordcnt), "Tavik", MB_OK);
        return;
    }
    recno = n;
    showdata(recno);
    NavShow();
}

// Keeps rtf equal to the editor's content. filltext unhooks OnChange while it writes record
// values, so that rtf goes on holding the placeholders.
void TSmartForm::RichEditChange(TObject* Sender)
{
    // The RTF bytes kept as 8-bit text in the system code page.
    if (auto* t = dynamic_cast<TMyTrans*>(Sender)) t->rtf = AnsiString::FromBytes(t->Rtf()).toUnicode();
}

void TSmartForm::binddatacommands()
{
    undolistowner = std::make_unique<CUndoList>(Sundo, Sredo, NUndo, NRedo);
    // undolist is a plain alias; undolistowner keeps the object alive.
    undolist = undolistowner.get();
    undolist->showstate();
    auto connect = [this](TObject* s) { NnewconnectClick(s); };
    Nnewconnect->OnClick = connect;
    Nnewconnect->ShortCut = TextToShortCut("Ctrl+U");
    SButtonselsrc->OnClick = connect;
    SButtonselsrc->Hint = "选择数据源";
    auto remove = [this](TObject* s) { N1Click(s); };
    N1->OnClick = remove;
    SButtondelsrc->OnClick = remove;
    Edit1->OnExit = [this](TObject* s) { RecEdtExit(s); };
    // The accept flag is passed by reference, so the handler's answer reaches the control that
    // asked.
    auto over = [this](TObject* s, TObject* src, int x, int y, TDragState st, bool& a) {
        StringGrid1DragOver(s, src, x, y, st, a);
    };
    auto drop = [this](TObject* s, TObject* src, int x, int y) { StringGrid1DragDrop(s, src, x, y); };
    // All three share one handler, which tells them apart by its Sender; a drop on StretchHandle1
    // is redirected to the element inside it.
    for (TControl* c : {static_cast<TControl*>(Image1), static_cast<TControl*>(StringGrid1),
                        static_cast<TControl*>(StretchHandle1)}) {
        c->OnDragOver = over;
        c->OnDragDrop = drop;
    }
}

