/*
 * Keeps two separate sets of looks: the pen and brush that Paint draws with, and the colour texts
 * with their types, which the colour setters change without a repaint. Changes of kind, pen, brush
 * or transparency only call Invalidate; the drawing itself is done in Paint, which tries the
 * pattern first and otherwise draws the outline shape.
 */
#include "model/myshape.h"

#include <QFileInfo>

#include "model/stretch_handle.h"
#include "model/element_colors.h"
#include "vcl/sysutils.h"

int TMyShape::gid = 0;

TMyShape::TMyShape(TComponent* owner) : TGraphicControl(owner), FPen(new TPen), FBrush(new TBrush)
{
    ControlStyle << csReplicatable;
    SetBounds(Left, Top, 65, 65);
    // Editing the pen or brush in place, without going through SetPen or SetBrush, also has to
    // repaint the control.
    FPen->OnChange = [this](TObject* s) { StyleChanged(s); };
    FBrush->OnChange = [this](TObject* s) { StyleChanged(s); };
}

TMyShape::~TMyShape()
{
    TStretchHandle::ReleaseFromAll(this);
    delete FPen;
    delete FBrush;
}

void TMyShape::SetPen(TPen* value)
{
    // Null keeps the current pen settings, so FPen is never replaced or lost.
    if (value) FPen->Assign(value);
    Invalidate();
}

void TMyShape::SetBrush(TBrush* value)
{
    if (value) FBrush->Assign(value);
    Invalidate();
}

void TMyShape::SetShape(TLineShape value)
{
    FShape = value;
    Invalidate();
}

void TMyShape::SetTransparent(bool value)
{
    if (value == FTransparent) return;
    FTransparent = value;
    Invalidate();
}

void TMyShape::StyleChanged(TObject*) { Invalidate(); }

void TMyShape::SetBounds(int left, int top, int width, int height, int x3, int y3)
{
    // The corner sizes are stored before the base call, so whatever that call sets off already
    // sees the new ones.
    Fx3 = x3;
    Fy3 = y3;
    TGraphicControl::SetBounds(left, top, width, height);
}

bool TMyShape::paintpattern()
{
    if (FShape != lsRect && FShape != lsSquare) return false;
    // Only a regular file: opening a pipe or a device would wait for a writer
    // on every repaint.
    if (pattern.IsEmpty() || !FileExists(pattern) || !QFileInfo(UnixPath(pattern).qt()).isFile()) return false;
    TBitmap tile;
    try {
        tile.LoadFromFile(pattern);
    } catch (const Exception&) {
        return false;  // not a picture: the shape paints as if there were no pattern
    }
    const int tw = tile.Width, th = tile.Height;
    // A tile without width or height would keep the loops below from advancing.
    if (tw <= 0 || th <= 0) return false;
    // The pattern brush tiles from the control's own origin.
    for (int ty = 0; ty < Height; ty += th)
        for (int tx = 0; tx < Width; tx += tw) Canvas()->Draw(tx, ty, &tile);
    // Tiles start at each multiple of the tile size: a 30 pixel tile on a control 65 wide is drawn
    // at 0, 30 and 60, the last one reaching past the edge.
    return true;
}

void TMyShape::Paint()
{
    if (paintpattern()) return;
    flag = -1;
    TCanvas* c = Canvas();
    c->Pen->Assign(FPen);
    c->Brush->Assign(FBrush);
    // A hatch of the brush never reaches the canvas.
    c->Brush->Style = FTransparent ? bsClear : bsSolid;
    const int W = Width, H = Height;
    switch (FShape) {
    // Integer halving: a height of 65 puts the line at y = 32.
    case lsHorLine: c->MoveTo(0, H / 2); c->LineTo(W, H / 2); break;
    case lsVertLine: c->MoveTo(W / 2, 0); c->LineTo(W / 2, H); break;
    case lsLeftDiagonal: c->MoveTo(0, 0); c->LineTo(W, H); break;
    case lsRightDiagonal: c->MoveTo(0, H); c->LineTo(W, 0); break;
    case lsRect:
    case lsSquare: c->Rectangle(0, 0, W, H); break;
    case lsEllipse:
    case lsCircle: c->Ellipse(0, 0, W, H); break;
    case lsRoundRect:
    // The casts cut off fractions, so a corner width of 7.9 is drawn as 7.
    case lsRoundSquare: c->RoundRect(0, 0, W, H, int(Fx3), int(Fy3)); break;
    default: break;
    }
    flag = 0;
}

void TMyShape::setcmyk(int c, int m, int y, int k)
{
    // Text and type are set together because getcolor and other readers need both to agree; FPen
    // keeps its colour.
    FColor = cmyktext(c, m, y, k);
    FColorType = colortypecmyk;
}

void TMyShape::setrgb(int r, int g, int b)
{
    FColor = rgbtext(r, g, b);
    FColorType = colortypergb;
}

void TMyShape::setbcmyk(int c, int m, int y, int k)
{
    BColor = cmyktext(c, m, y, k);
    BColorType = colortypecmyk;
}

void TMyShape::setbrgb(int r, int g, int b)
{
    BColor = rgbtext(r, g, b);
    BColorType = colortypergb;
}

// Reading has a side effect: the type found in the text overwrites FColorType.
void TMyShape::getcolor(float out[4]) { FColorType = colorcomponents(FColor, out); }

void TMyShape::getbcolor(float out[4])
{
    if (BColor.IsEmpty() || BColor == "0") return;
    BColorType = colorcomponents(BColor, out);
}
