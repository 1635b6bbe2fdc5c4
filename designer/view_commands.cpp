// The view commands: the mouse wheel (zoom about the pointer, scrolling),
// real size, page stepping, the page sheet's paint, the release over the
// first page, and the mirror and ruler-guide switches.
#include <algorithm>

#include "base/i18.h"
#include "app/smartform.h"
#include "model/trans_edit.h"

namespace {

// A view switch's caption: its language text, with the check mark while on.
String switchcaption(const char* key, bool on) { return geti18(key) + (on ? "  √" : ""); }

}  // namespace

void TSmartForm::FormMouseWheel(TObject*, TShiftState Shift, int WheelDelta, TPoint, bool& Handled)
{
    // High-resolution wheels send part notches; a zoom takes a whole one, and
    // none while the last zoom is still being laid out.
    if (Shift.Contains(ssAlt)) Handled = !((WheelDelta >= 120 || WheelDelta <= -120) && zoomfinish);
    if (Shift.Contains(ssShift)) Handled = true;
}

void TSmartForm::zoomaround(int delta, TPoint MousePos)
{
    TScrollBoxEx* box = getscrollbox();
    if (!box) return;
    const TPoint p = box->ScreenToClient(MousePos);
    // The page point under the pointer, in millimetres from the page origin
    // at zoom 1: the layout pass may move the origin with the zoom.
    const double xmm = screentomm(p.x + box->HorzScrollBar()->Position, true) / bl - OriginX;
    const double ymm = screentomm(p.y + box->VertScrollBar()->Position, false) / bl - OriginY;
    if (delta > 0) SButtonzoominClick(this);
    else SButtonzoomoutClick(this);
    box = getscrollbox();
    if (!box) return;
    const int cornerx = mmtoscreen((OriginX + LMargin) * bl, true);
    const int cornery = mmtoscreen((OriginY + TMargin) * bl, false);
    int X = std::max(mmtoscreen((xmm + OriginX) * bl, true), cornerx);
    int Y = std::max(mmtoscreen((ymm + OriginY) * bl, false), cornery);
    int h = X - p.x, v = Y - p.y;
    if (bl > 1) {
        h = cornerx;
        v = cornery;
    }
    box->HorzScrollBar()->Position = h;
    box->VertScrollBar()->Position = v;
    ScrollBox1->HorzScrollBar()->Position = box->HorzScrollBar()->Position;
    ScrollBox2->VertScrollBar()->Position = box->VertScrollBar()->Position;
    Image1->Invalidate();
}

namespace {

void wheelscroll(TSmartForm* f, TShiftState Shift, int step)
{
    TScrollBoxEx* box = f->getscrollbox();
    if (!box) return;
    TControlScrollBar* bar = Shift.Contains(ssCtrl) ? box->HorzScrollBar() : box->VertScrollBar();
    bar->Position = bar->Position + step;
    f->ScrollBox1->HorzScrollBar()->Position = box->HorzScrollBar()->Position;
    f->ScrollBox2->VertScrollBar()->Position = box->VertScrollBar()->Position;
    f->Image1->Invalidate();
}

}  // namespace

void TSmartForm::FormMouseWheelDown(TObject*, TShiftState Shift, TPoint MousePos, bool& Handled)
{
    // Down is one step smaller (the zoom-in button's step), as the zoom
    // buttons are named.
    if (Shift.Contains(ssAlt)) zoomaround(+1, MousePos);
    else wheelscroll(this, Shift, 10);
    Handled = true;
}

void TSmartForm::FormMouseWheelUp(TObject*, TShiftState Shift, TPoint MousePos, bool& Handled)
{
    if (Shift.Contains(ssAlt)) zoomaround(-1, MousePos);
    else wheelscroll(this, Shift, -10);
    Handled = true;
}

void TSmartForm::NrealsizeClick(TObject*)
{
    ComboBox3->ItemIndex = 3;
    ComboBox3Change(ComboBox3);
}

void TSmartForm::NpriorpageClick(TObject*) { PageControl1->SelectNextPage(false, true); }

void TSmartForm::NnextpageClick(TObject*) { PageControl1->SelectNextPage(true, true); }

void TSmartForm::Image1Paint(TObject*)
{
    paintflag = 1;
    drawcell();
    paintflag = 0;
}

void TSmartForm::Scroll0MouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)
{
    Image1MouseUp(Sender, Button, Shift, X, Y);
    drawcell();
}

void TSmartForm::NMirrorClick(TObject*)
{
    mirror = mirror == 1 ? 0 : 1;
    NMirror->Caption = switchcaption("242", mirror == 1);
}

void TSmartForm::NAignClick(TObject*)
{
    if (align == 1) {
        align = 0;
        drawruler();
        NAign->Caption = switchcaption("39", false);
        curPoint = TPoint{-6000, -6000};
        Image2->Canvas()->Pen->Mode = pmCopy;
        Image3->Canvas()->Pen->Mode = pmCopy;
    } else {
        align = 1;
        drawruler();
        NAign->Caption = switchcaption("39", true);
        curPoint = TPoint{-6000, -6000};
    }
}

void TSmartForm::bindviewcommands()
{
    OnMouseWheel = [this](TObject* s, TShiftState sh, int d, TPoint p, bool& h) { FormMouseWheel(s, sh, d, p, h); };
    OnMouseWheelDown = [this](TObject* s, TShiftState sh, TPoint p, bool& h) { FormMouseWheelDown(s, sh, p, h); };
    OnMouseWheelUp = [this](TObject* s, TShiftState sh, TPoint p, bool& h) { FormMouseWheelUp(s, sh, p, h); };
    Nrealsize->OnClick = [this](TObject* s) { NrealsizeClick(s); };
    Npriorpage->OnClick = [this](TObject* s) { NpriorpageClick(s); };
    Nnextpage->OnClick = [this](TObject* s) { NnextpageClick(s); };
    Image1->OnPaint = [this](TObject* s) { Image1Paint(s); };
    Scroll0->OnMouseUp = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
        Scroll0MouseUp(s, b, sh, x, y);
    };
    NMirror->OnClick = [this](TObject* s) { NMirrorClick(s); };
    NAign->OnClick = [this](TObject* s) { NAignClick(s); };
}
