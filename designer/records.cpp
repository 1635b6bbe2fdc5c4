// The record navigator, the data preview switch, the check of every record
// against the design, and the field grid of the "数据库" tab.
#include <QAbstractTextDocumentLayout>
#include <QTextDocument>

#include <cmath>

#include "base/i18.h"
#include "app/smartform.h"
#include "model/stretch_handle.h"
#include "data/record_values.h"
#include "template/placeholders.h"
#include "datatools/datatools_forms.h"
#include "designer/kind_table.h"
#include "designer/records.h"
#include "layout/imposition_form.h"
#include "dialogs/bardatabind.h"
#include "model/mycode.h"
#include "model/myimage.h"
#include "model/mytrans.h"
#include "output/output_forms.h"

namespace {

// The counters are written to their edits only below this value.
constexpr int kEditLimit = 99999999;

void enable(std::initializer_list<TControl*> controls, bool on)
{
    for (TControl* c : controls) c->Enabled = on;
}
void enable(std::initializer_list<TMenuItem*> items, bool on)
{
    for (TMenuItem* m : items) m->Enabled = on;
}

// The height of the laid-out text, which is what the editor's vertical
// scroll range reaches once it has a vertical scroll bar.
int textheightinpixels(TMyTrans* text)
{
    QTextDocument* doc = text->Document();
    // Rounding up makes a fraction of a pixel count as a whole one: 100.2 becomes 101 and no
    // longer fits a height of 100.
    return int(std::ceil(doc->documentLayout()->documentSize().height()));
}

}  // namespace

// Brings the edits, buttons, menu items and field grid in line with recno and recordcnt, and loads
// no record itself. The navigation handlers therefore set recno and call showdata first, and this
// last.
void TSmartForm::NavShow()
{
    // Still being built at start-up.
    if (!Imposition) return;
    if (recno < kEditLimit) Edit1->Text = IntToStr(recno);
    // With N1 disabled the count itself is zeroed, not just its display, so the forward commands
    // go off and the field grid is left as it is.
    if (!N1->Enabled) recordcnt = 0;
    if (recordcnt < kEditLimit) RecEdt->Text = IntToStr(recordcnt);
    // The two edits are up to date by now. A hidden or disabled form skips the rest.
    if (!Visible || !Enabled) return;

    const bool back = recno > 1;
    if (back) SButtonfirstrec->Down = false;
    enable({SButtonfirstrec, SButtonprerec, Edit1}, back);
    enable({N5, N6}, back);

    // With 5 records, recno 1 gives back false and forward true, and recno 5 gives the reverse. A
    // zero in either number means there is nothing to move to.
    bool forward = recno != recordcnt && recno != 0 && recordcnt != 0;
    // Outside the preview only the backward commands move.
    const bool previewing = N26->Enabled;
    // showpreviewon enables N26, so its state serves here as the flag for an open preview.
    if (!previewing) forward = false;
    enable({SButtonnextrec, SButtonendrec}, forward);
    enable({N7, N8}, forward);
    // Edit1 was switched together with the backward buttons above, so it has to be taken back
    // afterwards. Typing a record number is left to the preview.
    if (!previewing) Edit1->Enabled = false;

    if (recordcnt > 0 && RecordFrm) {
        TStringGrid* table = RecordFrm->StringGrid1;
        // A record's number is also its row in the table. A recno of 0 or less, or one at or above
        // maxsize * 10000, shows row 1 instead.
        const int row = recno > 0 && recno < maxsize * 10000 ? recno : 1;
        const String kind = geti18("333");
        // Turns one table row into grid rows: table column i + 2 goes to grid row i + 1. The bound
        // leaves out the table's first two columns and its last one, so 6 columns give i = 0 to 2
        // and read columns 2 to 4.
        for (int i = 0; i <= table->ColCount - 4; ++i) {
            if (i + 1 >= StringGrid1->RowCount) break;
            StringGrid1->Cells[1][i + 1] = table->Cells[i + 2][row];
            StringGrid1->Cells[2][i + 1] = kind;
        }
    }
    SButtonfirstrec->Down = false;
}

void TSmartForm::SButtonfirstrecClick(TObject*)
{
    recno = 1;
    showdata(recno);
    NavShow();
}

void TSmartForm::SButtonprerecClick(TObject*)
{
    // No lower bound is tested here. The step relies on NavShow having disabled this button and N6
    // at record 1.
    recno = recno - 1;
    showdata(recno);
    NavShow();
}

void TSmartForm::SButtonnextrecClick(TObject*)
{
    // As with the step back, the limit is kept by NavShow, which turns the forward commands off
    // when recno equals recordcnt.
    recno = recno + 1;
    showdata(recno);
    NavShow();
}

void TSmartForm::SButtonendrecClick(TObject*)
{
    recno = recordcnt;
    showdata(recno);
    NavShow();
}

// Swaps the opening commands for the closing ones. NavShow and VerifyClick read this state, so it
// must be set before NavShow runs.
void TSmartForm::showpreviewon()
{
    enable({OpenPreview}, false);
    enable({N10}, false);
    enable({ClosePreview}, true);
    enable({N26}, true);
}

// Binds the data afresh and opens the preview on record 1. A null Sender does the same without
// rendering the PDF.
void TSmartForm::N10Click(TObject* Sender)
{
    recno = 1;
    binddata();
    // While the progress window still shows after the bind, the preview is not opened and no
    // record is loaded.
    if (Progress && Progress->Visible) return;
    print = 3;
    // A click also renders the first record's page as the preview PDF.
    if (Sender) NpreviewallClick(nullptr);
    showpreviewon();
    // A negative result from showdata becomes an exception, which the handlers set in
    // bindrecordcommands catch and display.
    if (showdata(1) < 0) throw Exception(geti18("1611"));
    if (Visible) NavShow();
}

// Opens the preview for VerifyClick: the steps of N10Click, without the PDF and without setting
// print.
void TSmartForm::N10Event()
{
    recno = 1;
    binddata();
    N10->Enabled = false;
    if (Progress && Progress->Visible) return;
    showpreviewon();
    if (showdata(1) < 0) throw Exception(geti18("1611"));
    if (Visible) NavShow();
}

// Loads each record in turn and stops at the first text that overflows or picture whose file is
// absent, with recno on that record and the handle on that element. A run that finds nothing ends
// without a message.
void TSmartForm::VerifyClick(TObject*)
{
    // An open preview is closed first, then the data is bound again, so the loop below runs on a
    // fresh bind.
    if (ClosePreview->Enabled) N26Click(nullptr);
    N10Event();
    auto fail = [this](TControl* element, const char* text, const char* caption) {
        StretchHandle1->Parent = Image1->Parent;
        StretchHandle1->Attach(element);
        vcl::ShowMessageBox(geti18(text), geti18(caption), MB_OK);
    };
    for (int k = 1; k <= recordcnt; ++k) {
        recno = k;
        showdata(k);
        for (int p = 0; p < PageControl1->PageCount(); ++p) {
            // The tab's own box: a name built from the caption's digits
            // would take page 10's box for page 100.
            TScrollBoxEx* box = tabscrollbox(PageControl1->Pages[p]);
            if (!box) continue;
            for (int c = 0; c < box->ControlCount(); ++c) {
                TControl* ctl = box->Controls[c];
                if (auto* text = elementas<TMyTrans>(ctl)) {
                    // The bar has to be on before measuring, since the helper's height is meant
                    // for a layout with it. In a box 100 pixels high, text of 100 passes and 101
                    // fails.
                    text->ScrollBars = ssVertical;
                    if (textheightinpixels(text) > text->Height) return fail(ctl, "324", "325");
                } else if (auto* picture = elementas<TMyImage>(ctl)) {
                    if (!FileExists(picture->pathname)) return fail(ctl, "337", "338");
                }
            }
        }
    }
}

void TSmartForm::StringGrid1MouseDown(TObject*, TMouseButton, TShiftState, int, int)
{
    // The true asks for an immediate drag: it starts on the press, without waiting for the mouse
    // to move some distance.
    StringGrid1->BeginDrag(true, -1);
}

void TSmartForm::ListBox1DragOver(TObject*, TObject* Source, int, int, TDragState, bool& Accept)
{
    Accept = dynamic_cast<TListBox*>(Source) != nullptr;
}

void TSmartForm::ListBox1DragDrop(TObject* Sender, TObject* Source, int, int)
{
    auto* list = dynamic_cast<TListBox*>(Source);
    // ItemIndex is -1 when no item is selected, and such a drop is ignored.
    if (!list || !Sender || list->ItemIndex < 0 || list->ItemIndex >= list->Items()->Count()) return;
    const String f = list->Items()->Get(list->ItemIndex);
    if (auto* text = elementas<TMyTrans>(Sender)) {
        // The bracketed name replaces the editor's selection, or goes in at the caret when nothing
        // is selected. Codes and pictures are given the bare name instead.
        text->SelText = bracket(f);
    } else if (auto* code = elementas<TMyCode>(Sender)) {
        code->SetTitle(f);
    } else if (auto* img = elementas<TMyImage>(Sender)) {
        img->filename = f;
        // The icon and the bracketed name are only drawn on the canvas as a mark; the field name
        // itself is kept in filename.
        if (bt) img->Canvas()->Draw(10, 10, bt.get());
        img->Canvas()->TextOut(30, 10, bracket(f));
    }
}

void TSmartForm::N2Click(TObject*)
{
    if (BardataBind) BardataBind->ShowModal();
}

std::u16string wchar(const UnicodeString& s)
{
    // The caller keeps the buffer: it lives as long as the returned string.
    const QString q = s.qt();
    // QString holds UTF-16 code units, so the units are copied as they are. The size counts units,
    // not characters: one outside the basic plane takes two.
    return std::u16string(reinterpret_cast<const char16_t*>(q.utf16()), size_t(q.size()));
}

// Each menu item shares one handler with its button, so both routes move the record in the same
// way.
void TSmartForm::bindrecordcommands()
{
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
    SButtonfirstrec->Hint = "第一条记录";
    SButtonprerec->Hint = "上一条记录";
    SButtonnextrec->Hint = "下一条记录";
    SButtonendrec->Hint = "最后一条记录";
    // A non-zero group makes this button stay down when clicked. AllowAllUp below is what lets
    // NavShow release it by setting Down to false.
    SButtonfirstrec->GroupIndex = 1;
    for (TSpeedButton* b : {SButtonfirstrec, SButtonprerec, SButtonnextrec, SButtonendrec}) b->AllowAllUp = true;
    // N10Click throws when the first record cannot be shown. Catching it here puts up the message
    // and keeps the exception from escaping into the event loop.
    auto preview = [this](TObject* s) {
        try {
            N10Click(s);
        } catch (const Exception& e) {
            Application->ShowException(e);
        }
    };
    N10->OnClick = preview;
    OpenPreview->OnClick = preview;
    Verify->OnClick = [this](TObject* s) {
        try {
            VerifyClick(s);
        } catch (const Exception& e) {
            Application->ShowException(e);
        }
    };
    Edit1->Hint = "当前记录";
    RecEdt->Hint = "总记录数";
    RecEdt->Enabled = false;

    StringGrid1->ColWidths[0] = 71;
    StringGrid1->ColWidths[1] = 109;
    StringGrid1->ColWidths[2] = 188;
    StringGrid1->DefaultRowHeight = 18;
    StringGrid1->FixedColor = clSkyBlue;
    TGridOptions options = StringGrid1->Options;
    // This changes a local copy of the set; the grid takes it over only with the assignment that
    // follows.
    options << goRowSelect;
    StringGrid1->Options = options;
    StringGrid1->OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
        StringGrid1MouseDown(s, b, sh, x, y);
    };
    bindopencommands();
    // The navigator as the start-up leaves it (nothing yet while the window
    // is being built).
    NavShow();
}
