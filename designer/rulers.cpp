// The millimetre rulers beside the pages, the page sheet with its grid on
// the shared paint box, the rulers following the page's scrolling, and the
// ruler and grid switches of the View menu.
#include "app/smartform.h"

#include "base/i18.h"
#include "model/trans_edit.h"
#include "model/pdf_levels.h"

namespace {

constexpr TColor rulerground = RGB(238, 238, 238);
constexpr TColor rulerink = RGB(51, 51, 51);
// A length in pixels, whereas rulermm counts millimetre marks. Marks beyond it fall outside the
// painted ground.
constexpr int rulerlength = 6000;
constexpr int rulermm = 600;

}  // namespace

// Shades a grid line by its distance from the margin. Multiples of 16 are multiples of 8 too, so
// 16 must be tested first: 16 gives the darkest grey, 24 the middle one and 10 the lightest.
TColor gridcolor(int mm)
{
    if (mm % 16 == 0) return RGB(208, 208, 208);
    if (mm % 8 == 0) return RGB(224, 224, 224);
    return RGB(240, 240, 240);
}

// Paints both rulers in full from the origin and the zoom bl. No scroll position enters here: the
// scroll handlers move ScrollBox1 and ScrollBox2 instead of redrawing.
void TSmartForm::drawruler()
{
    TCanvas* h = Image2->Canvas();
    TCanvas* v = Image3->Canvas();
    for (TCanvas* c : {h, v}) {
        c->Brush->Style = bsSolid;
        c->Brush->Color = rulerground;
        c->Pen->Style = psSolid;
        c->Pen->Color = rulerink;
        c->Pen->Width = 1;
    }
    h->FillRect(Rect(0, 0, rulerlength, 30));
    v->FillRect(Rect(0, 0, 20, rulerlength));
    h->MoveTo(0, 20);
    h->LineTo(rulerlength, 20);
    v->MoveTo(20, 0);
    v->LineTo(20, rulerlength);

    h->Font->Assign(Font());
    h->Font->Orientation = 0;
    h->Font->Color = rulerink;
    // The fills above need a solid brush, the digits a clear one, or each label would paint a box
    // over the marks around it.
    h->Brush->Style = bsClear;
    for (int i = 0; i < rulermm; ++i) {
        if (!(OriginX * bl + i > 0)) continue;
        // The origin is added in millimetres before the zoom applies: with OriginX 10 and bl 2,
        // mark 5 stands at 30 screen millimetres.
        const int x = mmtoscreen((OriginX + i) * bl, true);
        const int tx = mmtoscreen((OriginX + 2 + i) * bl, true) - 5;
        // The zoom decides which marks are drawn: single millimetres above 0.9, tens above 0.6,
        // hundreds at any zoom. At 0.8 only tens and hundreds remain. Ticks run from the base line
        // at 20 towards 0, longer for the rounder numbers, so at 100 the longest covers the
        // others.
        if (bl > 0.9) {
            h->MoveTo(x, 20);
            h->LineTo(x, 16);
        }
        if (i % 10 == 0 && bl > 0.6) {
            h->MoveTo(x, 20);
            h->LineTo(x, 4);
            h->TextOut(tx, 1, IntToStr(i));
        }
        if (i % 100 == 0) {
            h->MoveTo(x, 20);
            h->LineTo(x, 0);
            h->TextOut(tx, 1, IntToStr(i));
        }
    }

    v->Font->Assign(Font());
    // Orientation is in tenths of a degree, so 900 turns the digits a quarter turn to read
    // upwards.
    v->Font->Orientation = 900;
    v->Font->Color = rulerink;
    v->Brush->Style = bsClear;
    for (int j = 0; j < rulermm; ++j) {
        if (!(OriginY * bl + j > 0)) continue;
        const int y = mmtoscreen((OriginY + j) * bl, false);
        // Text turned this way runs up from its start point, so the label's offsets have the
        // opposite signs to those of the horizontal ruler.
        const int ty = mmtoscreen((OriginY - 2 + j) * bl, false) + 5;
        if (bl > 0.9) {
            v->MoveTo(20, y);
            v->LineTo(16, y);
        }
        if (j % 10 == 0 && bl > 0.6) {
            v->MoveTo(20, y);
            v->LineTo(4, y);
            v->TextOut(1, ty, IntToStr(j));
        }
        if (j % 100 == 0) {
            v->MoveTo(20, y);
            v->LineTo(0, y);
            v->TextOut(1, ty, IntToStr(j));
        }
    }
    Image2->Invalidate();
    Image3->Invalidate();
}

// Redraws what lies behind the elements of the current page: the white sheet with its grid when
// there is no PDF or overprint is 1, otherwise the PDF background. It has to run again after any
// change of scroll position, since that is part of the drawing.
void TSmartForm::drawcell()
{
    TScrollBoxEx* P = getscrollbox();
    if (!P) return;
    if (pdfname.IsEmpty() || overprint == 1) {
        TCanvas* c = Image1->Canvas();
        c->Lock();
        // The paint box stays in the corner and the drawing is shifted by the scroll position
        // instead: a sheet edge at pixel 300 with a scroll of 120 is drawn at 180.
        Image1->Left = 0;
        Image1->Top = 0;
        const int sx = P->HorzScrollBar()->Position, sy = P->VertScrollBar()->Position;
        c->Brush->Style = bsSolid;
        c->Brush->Color = clSilver;
        c->FillRect(Rect(0, 0, 6000, 6000));
        c->Brush->Color = clWhite;
        c->FillRect(Rect(mmtoscreen(OriginX * bl, true) - sx, mmtoscreen(OriginY * bl, false) - sy,
                         mmtoscreen((OriginX + PageWidth) * bl, true) - sx,
                         mmtoscreen((OriginY + PageHeight) * bl, false) - sy));
        if (grid != 0) {
            c->Pen->Style = psSolid;
            c->Pen->Width = 1;
            const int left = mmtoscreen((OriginX + LMargin) * bl, true) - sx;
            const int right = mmtoscreen((OriginX + PageWidth - RMargin) * bl, true) - sx;
            const int top = mmtoscreen((OriginY + TMargin) * bl, false) - sy;
            const int bottom = mmtoscreen((OriginY + PageHeight - BMargin) * bl, false) - sy;
            // Lines stand every 2 mm inside the margins, and the end itself gets none: a page 210
            // wide with margins of 10 runs i from 0 to 188. Margins that use up the page give no
            // lines.
            for (int i = 0; i < PageWidth - LMargin - RMargin; i += 2) {
                // Each position is converted from its full distance to the margin, so pixel
                // rounding does not add up from line to line.
                const int x = left + mmtoscreen(i * bl, true);
                c->Pen->Color = gridcolor(i);
                c->MoveTo(x, top);
                c->LineTo(x, bottom);
            }
            for (int j = 0; j < PageHeight - TMargin - BMargin; j += 2) {
                const int y = top + mmtoscreen(j * bl, false);
                c->Pen->Color = gridcolor(j);
                c->MoveTo(left, y);
                c->LineTo(right, y);
            }
        }
        c->Unlock();
    } else {
        // The paint box keeps what was drawn on it: the work area is cleared
        // before the background is drawn, or the background drawn at an
        // earlier origin (the import draws once before the zoom centres the
        // page) stays beside the page.
        if (pagebackground(*this)) {
            TCanvas* c = Image1->Canvas();
            c->Lock();
            c->Brush->Style = bsSolid;
            c->Brush->Color = clSilver;
            c->FillRect(Rect(0, 0, 6000, 6000));
            c->Unlock();
        }
        PDF2image(1);
    }
}

// Keeps the horizontal ruler level with the page and redraws the sheet at the new position. Image1
// goes to the back at the end so that it does not cover the elements.
void TSmartForm::Scroll0ScrollHorz(TObject* Sender, TScrollAction)
{
    auto* box = dynamic_cast<TScrollBoxEx*>(Sender);
    if (!box) return;
    ScrollBox1->HorzScrollBar()->Position = box->HorzScrollBar()->Position;
    Image1->Invalidate();
    drawcell();
    Image1->SendToBack();
}

// The vertical counterpart, driving ScrollBox2 beside the page.
void TSmartForm::Scroll0ScrollVert(TObject* Sender, TScrollAction)
{
    auto* box = dynamic_cast<TScrollBoxEx*>(Sender);
    if (!box) return;
    ScrollBox2->VertScrollBar()->Position = box->VertScrollBar()->Position;
    Image1->Invalidate();
    drawcell();
    Image1->SendToBack();
}

void TSmartForm::NrulerClick(TObject*)
{
    // ruler doubles as the switch: 20 means shown, 0 hidden.
    if (ruler == 20) {
        ruler = 0;
        Nruler->Caption = geti18("37");
        ScrollBox1->Visible = false;
        ScrollBox2->Visible = false;
        // Moving the corner by 24 and growing by 24 keeps the right and bottom edges in place:
        // left 24 and width 800 become 0 and 824. The other branch must use the same amount, or
        // the pages would drift with each toggle.
        PageControl1->SetBounds(PageControl1->Left - 24, PageControl1->Top - 24, PageControl1->Width + 24,
                                PageControl1->Height + 24);
        Panel1->SendToBack();
    } else {
        ruler = 20;
        Nruler->Caption = geti18("37") + "  √";
        ScrollBox1->Visible = true;
        ScrollBox2->Visible = true;
        PageControl1->SetBounds(PageControl1->Left + 24, PageControl1->Top + 24, PageControl1->Width - 24,
                                PageControl1->Height - 24);
        Panel1->BringToFront();
    }
    drawruler();
    drawcell();
}

void TSmartForm::NgridClick(TObject*)
{
    // drawcell draws the grid for any non-zero value, so the redraw below must follow the change.
    if (grid == 1) {
        grid = 0;
        Ngrid->Caption = geti18("38");
    } else {
        grid = 1;
        Ngrid->Caption = geti18("38") + "  √";
    }
    drawruler();
    drawcell();
}

void TSmartForm::bindrulercommands()
{
    Nruler->OnClick = [this](TObject* s) { NrulerClick(s); };
    Ngrid->OnClick = [this](TObject* s) { NgridClick(s); };
    // The tick is part of the caption text, so the caption is built anew from the translated
    // string each time, here from the starting state and in the click handlers after a change.
    Nruler->Caption = geti18("37") + (ruler == 20 ? "  √" : "");
    Ngrid->Caption = geti18("38") + (grid == 1 ? "  √" : "");
}
