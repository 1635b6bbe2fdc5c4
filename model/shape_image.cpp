/*
 * Draws a line or a rectangle into the image's bitmap at the size of the control. SetBounds takes
 * the new bounds first and then calls draw(), which sizes the bitmap to them; flag stays 2 during
 * that call, so a nested SetBounds returns at once instead of recursing.
 */
#include "model/shape_image.h"

TShapeImage::TShapeImage(TComponent* AOwner) : TImage(AOwner) {
    // The tool's icon; the figure replaces it at the first draw.
    const String icon = ProgramDir() + "icon/zz.bmp";
    if (FileExists(icon)) Picture()->LoadFromFile(icon);
}

void TShapeImage::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
    if (flag == 2) return;
    TImage::SetBounds(ALeft, ATop, AWidth, AHeight);
    flag = 2;
    draw();
    flag = 0;
}

void TShapeImage::draw() {
    if (!shape) return;
    const String name = shape->getname();
    if (name != "line" && name != "rect") return;
    const int cw = Width, ch = Height;
    if (cw <= 0 || ch <= 0) return;
    TBitmap* bmp = Picture()->Bitmap;
    bmp->SetSize(cw, ch);
    TCanvas* c = bmp->Canvas();
    c->Brush->Style = bsSolid;
    c->Brush->Color = clWhite;
    c->FillRect(TRect(0, 0, cw, ch));
    c->Pen->Mode = pmCopy;
    c->Pen->Style = psSolid;
    c->Pen->Color = shape->lColor;
    c->Pen->Width = shape->m_nWidth;
    if (name == "line") {
        // The line keeps its direction: falling or rising from left to right.
        const bool falling = (shape->m_ptOrigin.x <= shape->m_ptMove.x) == (shape->m_ptOrigin.y <= shape->m_ptMove.y);
        c->MoveTo(0, falling ? 0 : ch - 1);
        // The target lies one pixel outside: in a 10 by 10 bitmap the rising line goes from (0, 9)
        // towards (10, -1), through the corner pixel (9, 0).
        c->LineTo(cw, falling ? ch : -1);
    } else {
        c->Brush->Style = bsClear;
        c->Rectangle(0, 0, cw, ch);
    }
}
