/*
 * Draws and drags outline figures directly on a canvas with an inverting pen, so a stroke repeated
 * with the same points, colour and width gives back the pixels under it. A change to a visible
 * figure therefore runs as erase, alter, draw again, and the points, lColor and m_nWidth must not
 * change outside that sequence. The base class keeps the two corner points and the order of the
 * strokes; outline() and drawrect() of each kind supply the geometry. The double line at the end
 * follows the same scheme with its own pen settings and a second pair of points.
 */
#include "model/draw_tools.h"

#include <cmath>

// An inch has 25.4 mm, so the default is about 3.78 pixels per millimetre. setpos calls it anew
// each time; an empty function here would make that call throw.
std::function<double()> CShape::zoomfactor = [] { return 96.0 / 25.4; };

// ---------------------------------------------------------------- CShape

CShape::CShape(TCanvas* canvas) : m_pCanvas(canvas) {}

CShape::~CShape() = default;

void CShape::inverting(TColor color) {
    m_pCanvas->Pen->Color = color;
    m_pCanvas->Pen->Mode = pmNotXor;
}

void CShape::inverting(TColor color, int width) {
    inverting(color);
    m_pCanvas->Pen->Width = width;
}

void CShape::copyMode() { m_pCanvas->Pen->Mode = pmCopy; }

void CShape::resetPen() {
    m_pCanvas->Pen->Color = clBlack;
    m_pCanvas->Pen->Width = 1;
    copyMode();
}

void CShape::squareHandle(const POINT& p, int r) { m_pCanvas->Rectangle(p.x - r, p.y - r, p.x + r, p.y + r); }

// The handles invert too, so handles that coincide cancel in pairs: a figure of zero width or
// height shows none.
void CShape::cornerHandles(const std::function<void(const POINT&)>& one) {
    const POINT corners[] = {{m_ptOrigin.x, m_ptOrigin.y},
                             {m_ptOrigin.x, m_ptMove.y},
                             {m_ptMove.x, m_ptMove.y},
                             {m_ptMove.x, m_ptOrigin.y}};
    for (const POINT& p : corners) one(p);
}

void CShape::OnMouseDown(int x, int y) {
    m_ptOrigin = {x, y};
    m_ptMove = {x, y};
}

void CShape::OnMouseMove(int x, int y) {
    inverting(clBlack);
    outline();  // erases the previous band
    m_ptMove = {x, y};
    outline();
    copyMode();
}

void CShape::OnMouseUp(int x, int y) {
    (void)x;
    (void)y;
    inverting(lColor, m_nWidth);
    outline();
    selected = true;
    flag = true;
    copyMode();
}

// prePoint must hold the start of the drag before the first call, since OnMouseDown does not set
// it. From (10, 10) a call with (13, 8) shifts both points by 3 and -2, so the size stays.
void CShape::OnMove(int x, int y) {
    inverting(lColor, m_nWidth);
    outline();
    const int dx = x - prePoint.x, dy = y - prePoint.y;
    m_ptOrigin.x += dx;
    m_ptOrigin.y += dy;
    m_ptMove.x += dx;
    m_ptMove.y += dy;
    outline();
    prePoint = {x, y};
    copyMode();
}

void CShape::recolour(TColor newColor, int newWidth) {
    // Erasing needs the old colour and width; once lColor or m_nWidth is replaced, the old stroke
    // could not be cancelled.
    inverting(lColor, m_nWidth);
    outline();
    lColor = newColor;
    m_nWidth = newWidth;
    inverting(lColor, m_nWidth);
    outline();
    resetPen();
}

void CShape::setlcolor(TColor c) { recolour(c, m_nWidth); }

void CShape::setwidth(int n) { recolour(lColor, n); }

void CShape::setcolor(TColor c) { (void)c; }

void CShape::setpos(int x, int y, int w, int h) {
    // Takes the handles off, so they have to be showing when setpos is called; the drawrect after
    // the move puts them back.
    drawrect();
    inverting(lColor, m_nWidth);
    outline();
    // At the default zoom x = 50 and w = 20 give 188.98 - 37.80 + 20, cut to 171, and on the other
    // side 246.
    const double z = zoomfactor();
    // 20: the page's pixel margin.
    m_ptOrigin = {static_cast<int>(std::trunc(x * z - w * z / 2 + 20)), static_cast<int>(std::trunc(y * z - h * z / 2 + 20))};
    m_ptMove = {static_cast<int>(std::trunc(x * z + w * z / 2 + 20)), static_cast<int>(std::trunc(y * z + h * z / 2 + 20))};
    inverting(lColor, m_nWidth);
    outline();
    drawrect();
    resetPen();
}

void CShape::losefocus() {
    // drawrect toggles, so running it for an unselected figure would draw handles instead of
    // removing them.
    if (!selected) return;
    drawrect();
    selected = false;
    copyMode();
}

// ---------------------------------------------------------------- kinds

CLine::CLine(TCanvas* canvas) : CShape(canvas), classname("line") {}

String CLine::getname() { return classname; }

void CLine::outline() {
    m_pCanvas->MoveTo(m_ptOrigin.x, m_ptOrigin.y);
    m_pCanvas->LineTo(m_ptMove.x, m_ptMove.y);
}

void CLine::drawrect() {
    inverting(clBlack, 1);
    squareHandle(m_ptOrigin, 3);
    squareHandle(m_ptMove, 3);
    copyMode();
}

CRectangle::CRectangle(TCanvas* canvas) : CShape(canvas), classname("rect") {}

String CRectangle::getname() { return classname; }

void CRectangle::outline() { m_pCanvas->Rectangle(m_ptOrigin.x, m_ptOrigin.y, m_ptMove.x, m_ptMove.y); }

void CRectangle::drawrect() {
    inverting(clBlack, 1);
    cornerHandles([this](const POINT& p) { squareHandle(p, 3); });
    copyMode();
}

CRoundRect::CRoundRect(TCanvas* canvas) : CShape(canvas), classname("roundrect") {}

String CRoundRect::getname() { return classname; }

void CRoundRect::outline() { m_pCanvas->RoundRect(m_ptOrigin.x, m_ptOrigin.y, m_ptMove.x, m_ptMove.y, x3, y3); }

void CRoundRect::drawrect() {
    inverting(clBlack, 1);
    cornerHandles([this](const POINT& p) { m_pCanvas->RoundRect(p.x - 2, p.y - 2, p.x + 2, p.y + 2, x3, y3); });
    copyMode();
    m_pCanvas->Pen->Width = 1;
}

CEllipse::CEllipse(TCanvas* canvas) : CShape(canvas) {}

String CEllipse::getname() { return "ellipse"; }

void CEllipse::outline() { m_pCanvas->Ellipse(m_ptOrigin.x, m_ptOrigin.y, m_ptMove.x, m_ptMove.y); }

void CEllipse::drawrect() {
    inverting(clBlack, 1);
    cornerHandles([this](const POINT& p) { squareHandle(p, 2); });
    copyMode();
    m_pCanvas->Pen->Width = 1;
}

void CEllipse::OnMove(int x, int y) {
    // Runs at the first step of a drag only: with flag still set, the next step would draw the
    // handles again.
    if (flag) {
        drawrect();
        selected = false;
        flag = false;
    }
    CShape::OnMove(x, y);
}

// ---------------------------------------------------------------- double line

WShape::WShape(TCanvas* canvas) : m_pCanvas(canvas) {}

WShape::~WShape() = default;

// The second pair starts at zero because the one-point overloads never set it, while OnMouseUp
// draws both lines.
WLine::WLine(TCanvas* canvas) : WShape(canvas), m_ptMove1{0, 0}, m_ptOrigin1{0, 0}, classname("wline") {}

String WLine::getname() { return classname; }

void WLine::first() {
    m_pCanvas->MoveTo(m_ptOrigin.x, m_ptOrigin.y);
    m_pCanvas->LineTo(m_ptMove.x, m_ptMove.y);
}

void WLine::second() {
    m_pCanvas->MoveTo(m_ptOrigin1.x, m_ptOrigin1.y);
    m_pCanvas->LineTo(m_ptMove1.x, m_ptMove1.y);
}

void WLine::OnMouseDown(int x, int y) {
    m_ptOrigin = {x, y};
    m_ptMove = {x, y};
}

void WLine::OnMouseDown(int x1, int y1, int x2, int y2) {
    m_ptOrigin = {x1, y1};
    m_ptMove = {x1, y1};
    m_ptOrigin1 = {x2, y2};
    m_ptMove1 = {x2, y2};
}

void WLine::OnMouseMove(int x, int y) {
    m_pCanvas->Pen->Mode = pmNotXor;
    m_pCanvas->Pen->Color = clBlue;
    first();
    m_ptMove = {x, y};
    first();
    m_pCanvas->Pen->Mode = pmCopy;
}

void WLine::OnMouseMove(int x1, int y1, int x2, int y2) {
    m_pCanvas->Pen->Mode = pmNotXor;
    m_pCanvas->Pen->Color = clBlue;
    first();
    second();
    m_ptMove = {x1, y1};
    m_ptMove1 = {x2, y2};
    first();
    second();
    m_pCanvas->Pen->Mode = pmCopy;
}

void WLine::OnMouseUp() {
    m_pCanvas->Pen->Mode = pmNotXor;
    m_pCanvas->Pen->Color = clBlue;
    m_pCanvas->Pen->Width = m_nWidth;
    first();
    second();
    selected = true;
    flag = true;
    m_pCanvas->Pen->Mode = pmCopy;
}
