// Drawing tools: the rubber-band line, rectangle, rounded rectangle and ellipse
// the user drags on the design page, and the double line of the alignment
// guide. Bands are drawn with an inverting pen (pmNotXor), so drawing a figure
// again erases it; every operation leaves the canvas pen in pmCopy.
#pragma once

#include <functional>

#include "vcl/graphics.h"
#include "vcl/messages.h"

class CShape {
public:
    // The canvas is not owned.
    explicit CShape(TCanvas* canvas);
    virtual ~CShape();

    // A move of the pressed mouse: the band follows to (x, y).
    virtual void OnMouseMove(int x, int y);
    // Drags the finished figure by the step since prePoint.
    virtual void OnMove(int x, int y);
    virtual void OnMouseDown(int x, int y);
    // Draws the final outline in lColor / m_nWidth; the figure is finished and selected.
    virtual void OnMouseUp(int x, int y);
    // Removes the handles of a selected figure.
    virtual void losefocus();
    virtual void setlcolor(TColor c);
    // Does nothing: the fill colour only goes to the shape element made from the tool.
    virtual void setcolor(TColor c);
    virtual void setwidth(int n);
    virtual String getname() = 0;
    // Shows or (drawn again) removes the selection handles.
    virtual void drawrect() = 0;
    // Places the figure by its centre (x, y) and size w x h in millimetres.
    virtual void setpos(int x, int y, int w, int h);

    POINT prePoint;
    bool flag = false;
    TCanvas* m_pCanvas;
    POINT m_ptMove;
    POINT m_ptOrigin;
    TColor lColor = clBlack;
    TColor Color = clNone;
    int m_nWidth = 1;
    bool selected = false;

    // The design page's zoom factor in pixels per millimetre, read by setpos.
    // The main window points it at its own value; the default is 100 % at 96 dpi.
    static std::function<double()> zoomfactor;

protected:
    // The figure from m_ptOrigin to m_ptMove with the canvas's current pen.
    virtual void outline() = 0;
    // Pen helpers.
    void inverting(TColor color);
    void inverting(TColor color, int width);
    void copyMode();
    void resetPen();
    // The square handle from (p - r) to (p + r); the four corners of the box.
    void squareHandle(const POINT& p, int r);
    void cornerHandles(const std::function<void(const POINT&)>& one);
    void recolour(TColor newColor, int newWidth);
};

class CLine : public CShape {
public:
    explicit CLine(TCanvas* canvas);
    String getname() override;
    void drawrect() override;
    String classname;

protected:
    void outline() override;
};

class CRectangle : public CShape {
public:
    explicit CRectangle(TCanvas* canvas);
    String getname() override;
    void drawrect() override;
    String classname;

protected:
    void outline() override;
};

class CRoundRect : public CShape {
public:
    explicit CRoundRect(TCanvas* canvas);
    String getname() override;
    void drawrect() override;
    int x3 = 8, y3 = 8;  // corner ellipse width and height in pixels
    String classname;

protected:
    void outline() override;
};

class CEllipse : public CShape {
public:
    explicit CEllipse(TCanvas* canvas);
    String getname() override;
    void drawrect() override;
    // A drag first takes the handles off and deselects the ellipse.
    void OnMove(int x, int y) override;

protected:
    void outline() override;
};

// Tools that draw two lines at once.
class WShape {
public:
    explicit WShape(TCanvas* canvas);
    virtual ~WShape();
    virtual void OnMouseMove(int x, int y) = 0;
    virtual void OnMouseMove(int x1, int y1, int x2, int y2) = 0;
    virtual void OnMouseDown(int x, int y) = 0;
    virtual void OnMouseDown(int x1, int y1, int x2, int y2) = 0;
    virtual void OnMouseUp() = 0;
    virtual String getname() = 0;

    POINT prePoint;
    bool flag = false;
    TCanvas* m_pCanvas;
    POINT m_ptMove;
    POINT m_ptOrigin;
    TColor lColor = clBlack;
    TColor Color = clNone;
    int m_nWidth = 1;
    bool selected = false;
};

class WLine : public WShape {
public:
    explicit WLine(TCanvas* canvas);
    void OnMouseMove(int x, int y) override;
    void OnMouseMove(int x1, int y1, int x2, int y2) override;
    void OnMouseDown(int x, int y) override;
    void OnMouseDown(int x1, int y1, int x2, int y2) override;
    void OnMouseUp() override;
    String getname() override;

    POINT m_ptMove1;
    POINT m_ptOrigin1;
    String classname;

private:
    void first();
    void second();
};
