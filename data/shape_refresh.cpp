// Selecting a shape, and bringing its millimetre geometry, the property grid
// and the undo list in line with the control's pixel box.
#include <cmath>

#include "base/i18.h"
#include "app/smartform.h"
#include "model/stretch_handle.h"
#include "model/trans_edit.h"
#include "designer/undo.h"
#include "model/myshape.h"
#include "vcl/valedit.h"

namespace {

double round3(double v) { return std::round(v * 1000.0) / 1000.0; }
// Rounds to the nearest pixel for positive lengths: 10 mm at 0.25 mm per pixel gives 40. A scale
// near zero yields -1 instead of a division by it.
int mmtopx(double mm, double perpixel) { return perpixel > 1e-5 ? int(mm / perpixel + 0.5) : -1; }
String shortest(double v) { return FloatToStr(round3(v)); }

}  // namespace

// Selects the pressed shape and hands the mouse to the stretch handle, then has ShapeResize fill
// the property grid.
void TSmartForm::ShapeDown(TObject* Sender, TMouseButton, TShiftState, int, int)
{
    auto* shape = dynamic_cast<TMyShape*>(Sender);
    if (!selarrow || !shape) return;
    // The high bit means Shift is held; the shape then joins the current selection instead of
    // replacing it.
    if (!(GetKeyState(VK_SHIFT) & 0x8000)) StretchHandle1->Detach();
    StretchHandle1->Parent = this;
    StretchHandle1->Attach(shape);
    SetCaptureControl(StretchHandle1);
    ValueListEditor1->RowHeights[5] = 0;
    const int k = shape->FShape;
    if (k <= 3) showbar(1);
    else if (k <= 5) showbar(2);
    else if (k <= 7) showbar(3);
    else {
        showbar(4);
        ValueListEditor1->RowHeights[5] = 18;
    }
    ShapeResize(shape);
}

// Fills the grid from the shape's stored millimetres or its pixel box, then copies the grid back
// into the shape. It does nothing unless exactly one control is selected.
void TSmartForm::ShapeResize(TObject* Sender)
{
    auto* s = dynamic_cast<TMyShape*>(Sender);
    if (!s || StretchHandle1->GetChildCount() != 1 || Validating == -1 || s->flag == -1) return;
    LineStyle->Text = FloatToStr(std::round(s->pen_width * 10.0) / 10.0) + "pt";
    TValueListEditor* grid = ValueListEditor1;
    auto row = [&](const char* key, double v) { grid->Values[geti18(key)] = shortest(v); };
    TScrollBoxEx* box = getscrollbox();
    // Left and Top shift as the box scrolls, so the scroll position is added back before
    // converting.
    const int hx = box ? box->HorzScrollBar()->Position : 0;
    const int vy = box ? box->VertScrollBar()->Position : 0;
    const bool line = s->FShape == lsHorLine || s->FShape == lsVertLine;
    if (line && std::trunc(s->x) != 0) {
        row("100", s->x);
        row("101", s->y);
        row("89", s->w);
        row("90", s->h);
    } else if (line) {
        // Never placed in millimetres: from the pixel box.
        if (s->FShape == lsHorLine) {
            row("100", screentomm(s->Left + hx, true) / bl - OriginX);
            // The line's y is taken from the middle of the control less 20 pixels: Top 100 and
            // Height 40 give 100 before scrolling.
            row("101", screentomm(s->Top + s->Height / 2 - 20 + vy, false) / bl - OriginY);
            row("89", screentomm(s->Width, true) / bl);
            row("90", 3);
        } else {
            row("100", screentomm(s->Left + s->Width / 2 - 20 + hx, true) / bl - OriginX);
            row("101", screentomm(s->Top + vy, false) / bl - OriginY);
            row("89", 0);
            row("90", screentomm(s->Height, false) / bl);
        }
    } else if (posflag == -1) {
        // The old geometry must be captured here, before the statements below overwrite it.
        auto undo = std::make_unique<CResizeUndo>();
        undo->m_UndoData.l = s->x;
        undo->m_UndoData.t = s->y;
        undo->m_UndoData.w = s->w;
        undo->m_UndoData.h = s->h;
        undo->m_UndoData.x1 = s->x1;
        undo->m_UndoData.y1 = s->y1;
        undo->m_UndoData.name = s->Name;
        bool changed = false;
        // Only a side whose pixel value changed is recomputed; the others keep their millimetres
        // free of pixel rounding.
        if (s->Width != s->oldw) s->w = round3(screentomm(s->Width, true) / bl), changed = true;
        if (s->Height != s->oldh) s->h = round3(screentomm(s->Height, false) / bl), changed = true;
        if (s->Left != s->oldx) s->x = round3(screentomm(s->Left + hx, true) / bl - OriginX), changed = true;
        if (s->Top != s->oldy) s->y = round3(screentomm(s->Top + vy, false) / bl - OriginY), changed = true;
        // x1 is half the width Fx3 spans. A difference of one pixel is tolerated as rounding: 40
        // against 41 keeps x1, 40 against 42 recomputes it.
        if (std::abs(mmtopx(s->x1 * bl * 2, screenX) - int(s->Fx3)) > 1)
            s->x1 = round3(screentomm(int(s->Fx3), true) / bl / 2);
        if (std::abs(mmtopx(s->y1 * bl * 2, screenY) - int(s->Fy3)) > 1)
            s->y1 = round3(screentomm(int(s->Fy3), false) / bl / 2);
        if (changed && m_bDraw != 1 && undolist) undolist->AddUndo(std::move(undo));
        row("100", s->x);
        row("101", s->y);
        row("89", s->w);
        row("90", s->h);
        row("102", s->x1);
    }
    // Reading back leaves the shape with the three-decimal values shown. For a shape that is no
    // line, while posflag isn't -1, the rows were not written above, so the grid's existing values
    // are what it takes.
    auto back = [&](const char* key) { return round3(StrToFloat(grid->Values[geti18(key)])); };
    s->x = back("100");
    s->y = back("101");
    s->w = back("89");
    s->h = back("90");
}
