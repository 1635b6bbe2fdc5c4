// The shape tools and the other jobs of the page paint box's mouse: a drag
// with a shape tool draws an inverting band and makes the shape element on
// release; a drag with the select tool draws a dotted band and selects every
// element inside it; a move with the alignment-line view on marks the cursor
// on both rulers. Bands and marks are drawn in the not-xor pen mode straight
// on the paint box's and the rulers' pictures, so a move costs two outlines
// and no repaint.
#include <cstdlib>

#include "app/smartform.h"
#include "model/stretch_handle.h"
#include "designer/kind_table.h"
#include "model/draw_tools.h"
#include "model/myshape.h"
#include "model/element_names.h"
#include "model/mytrans.h"
#include "vcl/valedit.h"


namespace {

// Runs a drawing step of the band with the canvas's brush clear (a band is
// an outline; the brush the page painting left must not fill it), then
// gives the canvas its brush style back.
template <class F>
void outlineonly(TCanvas* canvas, F&& step)
{
    const TBrushStyle before = canvas->Brush->Style;
    canvas->Brush->Style = bsClear;
    step();
    canvas->Brush->Style = before;
}

// The box of a drag from a to b: left and top the smaller coordinates.
TRect dragbox(const POINT& a, const POINT& b)
{
    const int left = std::min(a.x, b.x), top = std::min(a.y, b.y);
    return Rect(left, top, left + std::abs(a.x - b.x), top + std::abs(a.y - b.y));
}

// The element kinds the rubber band selects.
bool bandselects(const TControl* c)
{
    using K = ElementKind;
    return iskind(c, {K::richtext, K::shape, K::picture, K::barcode, K::qrcode, K::randqr, K::datamatrix,
                      K::randline, K::randgrid, K::moncode});
}

// The kind of a shape drawn with the tool from origin to end; width and
// height are the element's (a 0 already made 8).
TLineShape shapekind(const String& tool, bool shift, const POINT& origin, const POINT& end, int width, int height)
{
    if (tool == "line") {
        if (shift) return width >= height ? lsHorLine : lsVertLine;
        if (origin.y == end.y) return lsHorLine;
        if (origin.x == end.x) return lsVertLine;
        const double slope = double(origin.x - end.x) / double(origin.y - end.y);
        return slope > 0 ? lsLeftDiagonal : lsRightDiagonal;
    }
    if (tool == "rect") return shift ? lsSquare : lsRect;
    if (tool == "ellipse") return shift ? lsCircle : lsEllipse;
    return shift ? lsRoundSquare : lsRoundRect;
}

// With Shift held: a line goes horizontal or vertical (equal legs give a
// vertical one), a box takes its shorter side on both axes.
POINT shiftconstrained(const String& tool, const POINT& origin, int X, int Y)
{
    const int dx = X - origin.x, dy = Y - origin.y;
    POINT p{X, Y};
    if (tool == "line") {
        if (std::abs(dx) > std::abs(dy)) p.y = origin.y;
        else p.x = origin.x;
    } else if (std::abs(dx) > std::abs(dy)) {
        p.x = X > origin.x ? origin.x + std::abs(dy) : origin.x - std::abs(dy);
    } else {
        p.y = Y > origin.y ? origin.y + std::abs(dx) : origin.y - std::abs(dx);
    }
    return p;
}

}  // namespace

void TSmartForm::LineButtonClick(TObject*)
{
    shape = 1;
    Screen->Cursor = crCross;
    showbar(1);
}

void TSmartForm::RectButtonClick(TObject*)
{
    shape = 2;
    Screen->Cursor = crCross;
    showbar(2);
}

void TSmartForm::EllipseButtonClick(TObject*)
{
    shape = 3;
    Screen->Cursor = crCross;
    showbar(3);
}

void TSmartForm::CRectButtonClick(TObject*)
{
    shape = 4;
    Screen->Cursor = crCross;
    showbar(4);
}

void TSmartForm::Image1MouseDown(TObject*, TMouseButton, TShiftState, int X, int Y)
{
    scrollbox = getscrollbox();
    TCanvas* canvas = Image1->Canvas();
    switch (shape) {
        case 1: line = std::make_unique<CLine>(canvas); break;
        case 2: line = std::make_unique<CRectangle>(canvas); break;
        case 3: line = std::make_unique<CEllipse>(canvas); break;
        case 4: line = std::make_unique<CRoundRect>(canvas); break;
        case -1: line = std::make_unique<CRectangle>(canvas); break;
        default: return;
    }
    line->OnMouseDown(X, Y);
    if (shape > 0) {
        m_bDraw = 1;
    } else {
        m_bDraw = 2;
        canvas->Pen->Style = psDot;
    }
}

void TSmartForm::Image1MouseMove(TObject*, TShiftState Shift, int X, int Y)
{
    scrollbox = getscrollbox();
    const bool left = Shift.Contains(ssLeft);
    if (shape > 0 && left) {
        if (m_bDraw != 1 || !line) return;
        POINT to{X, Y};
        if (Shift.Contains(ssShift)) to = shiftconstrained(line->getname(), line->m_ptOrigin, X, Y);
        outlineonly(Image1->Canvas(), [&] { line->OnMouseMove(to.x, to.y); });
        return;
    }
    if (shape == -1 && left) {
        if (m_bDraw != 2 || !line) return;
        // The band follows the pointer past the left and top edges but stops
        // at the right and bottom ones.
        X = std::min(X, Image1->Width());
        Y = std::min(Y, Image1->Height());
        outlineonly(Image1->Canvas(), [&] { line->OnMouseMove(X, Y); });
        return;
    }
    if (left || align != 1 || !Image2 || !Image3) return;
    // The marks stand at the pointer's content pixel, which is where the
    // rulers (scrolled with the page) show that position; curPoint keeps the
    // ruler pixels of the marks now drawn.
    const int hx = scrollbox ? scrollbox->HorzScrollBar()->Position : 0;
    const int vy = scrollbox ? scrollbox->VertScrollBar()->Position : 0;
    TCanvas* top = Image2->Canvas();
    TCanvas* side = Image3->Canvas();
    for (TCanvas* c : {top, side}) {
        c->Pen->Mode = pmNotXor;
        c->Pen->Color = clBlue;
        c->Pen->Width = 1;
    }
    const TPoint now(X + hx, Y + vy);
    for (const TPoint& p : {curPoint, now}) {
        top->MoveTo(p.x, 0);
        top->LineTo(p.x, 16);
        side->MoveTo(0, p.y);
        side->LineTo(16, p.y);
    }
    curPoint = now;
    top->Pen->Mode = pmCopy;
    side->Pen->Mode = pmCopy;
}

void TSmartForm::Image1MouseUp(TObject*, TMouseButton, TShiftState Shift, int X, int Y)
{
    TScrollBoxEx* P = getscrollbox();
    if (m_bDraw == 1 && line && P) {
        const String kind = line->getname();
        const POINT o = line->m_ptOrigin, m = line->m_ptMove;
        TRect box = dragbox(o, m);
        int left = box.Left, top = box.Top, width = box.Width(), height = box.Height();
        if (height == 0) height = 8, top -= 4;
        if (width == 0) width = 8, left -= 4;
        // The element is made whole (name, bounds, kind, pen) before it goes
        // on the page; its events come last, so no resize event runs yet.
        auto* s = new TMyShape(this);
        s->Name = uniquename(this, "shape", picid);
        ++picid;
        s->SetBounds(left, top, width, height);
        if (kind == "roundrect") s->SetBounds(left, top, width, height, 8, 8);
        s->SetTransparent(true);
        s->SetShape(shapekind(kind, Shift.Contains(ssShift), o, m, width, height));
        ValueListEditor1->RowHeights[5] = kind == "roundrect" ? 18 : 0;
        s->FBrush->Color = line->Color;
        s->FPen->Color = line->lColor;
        s->FPen->Width = line->m_nWidth;
        s->Parent = P;
        outlineonly(Image1->Canvas(), [&] { line->OnMouseUp(X, Y); });
        line.reset();
        s->OnMouseDown = [this](TObject* o, TMouseButton b, TShiftState st, int x, int y) { ShapeDown(o, b, st, x, y); };
        s->OnResize = [this](TObject* o) { ShapeResize(o); };
        ShapeClick(s);
        SButtonselect->Down = true;
        selarrow = SButtonselect->Down;
    } else if (shape == -1 && m_bDraw == 2 && line) {
        outlineonly(Image1->Canvas(), [&] { line->OnMouseUp(X, Y); });
        Image1->Canvas()->Pen->Style = psSolid;
        // A text being edited in place shows its new text first; only an
        // editor that has a picture can (a bordered editor stands on the
        // page itself).
        if (TWinControl* a = ActiveControl(); a && a->Name().Pos("edit") > 0)
            if (auto* edit = elementas<TMyTrans>(a); edit && edit->Image) {
                edit->showimage();
                edit->Image->BringToFront();
            }
        const TRect band = dragbox(line->m_ptOrigin, line->m_ptMove);
        line.reset();
        StretchHandle1->Detach();
        if (P) {
            for (int i = 0; i < P->ControlCount(); ++i) {
                TControl* c = P->Controls[i];
                if (!bandselects(c)) continue;
                if (c->Left < band.Left || c->Left + c->Width > band.Right || c->Top < band.Top ||
                    c->Top + c->Height > band.Bottom)
                    continue;
                StretchHandle1->Parent = P;
                StretchHandle1->Attach(c);
                SetCaptureControl(StretchHandle1);
            }
        }
    }
    line.reset();
    shape = -1;
    m_bDraw = 0;
    Screen->Cursor = crDefault;
}

void TSmartForm::ShapeClick(TObject* Sender)
{
    auto* s = elementas<TMyShape>(Sender);
    if (!selarrow || !s) return;
    StretchHandle1->Detach();
    StretchHandle1->Attach(s);
    SetCaptureControl(StretchHandle1);
    const int k = s->FShape;
    if (k <= 3) showbar(1);
    else if (k <= 5) showbar(2);
    else if (k <= 7) showbar(3);
    else if (k <= 9) showbar(4);
    ShapeResize(s);
}

void TSmartForm::bindshapecommands()
{
    auto tool = [](TSpeedButton* b, TMenuItem* m, const char* hint, std::function<void(TObject*)> run) {
        b->Hint = hint;
        b->OnClick = run;
        m->OnClick = run;
    };
    tool(LineButton, Nline, "直线工具", [this](TObject* s) { LineButtonClick(s); });
    tool(RectButton, Nrect, "矩形工具", [this](TObject* s) { RectButtonClick(s); });
    tool(EllipseButton, Ncircle, "圆形工具", [this](TObject* s) { EllipseButtonClick(s); });
    tool(CRectButton, Nrectround, "圆角矩形", [this](TObject* s) { CRectButtonClick(s); });
    SButtonselect->Hint = "选择工具";
    Image1->OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState st, int x, int y) {
        Image1MouseDown(s, b, st, x, y);
    };
    Image1->OnMouseMove = [this](TObject* s, TShiftState st, int x, int y) { Image1MouseMove(s, st, x, y); };
    Image1->OnMouseUp = [this](TObject* s, TMouseButton b, TShiftState st, int x, int y) {
        Image1MouseUp(s, b, st, x, y);
    };
    binddeletecommands();
}
