// The design-page control of a shape element: a line (horizontal, vertical or
// diagonal), a rectangle or square, an ellipse or circle, or a rectangle or
// square with rounded corners. It paints itself with its pen and brush; a
// rectangle or square can instead be filled with a tiled pattern bitmap.
#pragma once

#include "vcl/controls.h"
#include "vcl/graphics.h"
#include "model/elements.h"   // TLineShape, the kinds shared with the element records

class TMyShape : public TGraphicControl {
public:
    explicit TMyShape(TComponent* owner);
    ~TMyShape() override;
    String ClassName() const override { return "TMyShape"; }

    TPen* FPen = nullptr;      // owned
    TBrush* FBrush = nullptr;  // owned
    TLineShape FShape = lsHorLine;
    double Fx3 = 0, Fy3 = 0;   // corner-ellipse width and height in pixels
    bool FTransparent = false;
    int FColorType = 2;
    int BColorType = 0;
    int oldw = 0, oldh = 0, oldx = 0, oldy = 0;
    double pen_width = 0.2;    // points
    String FColor = "0_0_0_100";
    String BColor;
    String fspotcolor, bspotcolor;
    String pattern;            // bitmap file that tiles rectangles and squares
    int xlines = 0, ylines = 0;
    int pw = 0, ph = 0;
    int flag = 0;              // -1 while Paint draws the outline shape
    double x = 0, y = 0, w = 0, h = 0, x1 = 0, y1 = 0;
    int id = 0;
    static int gid;

    Property<TPen*> Pen{[this] { return FPen; }, [this](TPen* const& v) { SetPen(v); }};
    Property<TBrush*> Brush{[this] { return FBrush; }, [this](TBrush* const& v) { SetBrush(v); }};
    Property<TLineShape> Shape{[this] { return FShape; }, [this](const TLineShape& v) { SetShape(v); }};
    Property<bool> Transparent{[this] { return FTransparent; }, [this](const bool& v) { SetTransparent(v); }};
    int ColorType() const { return FColorType; }

    // Pen and brush take over the settings of value (not the object).
    void SetPen(TPen* value);
    void SetBrush(TBrush* value);
    // Repaints also when the kind is the current one.
    void SetShape(TLineShape value);
    // Changes (and repaints) only when the value differs.
    void SetTransparent(bool value);
    void StyleChanged(TObject* sender);
    using TGraphicControl::SetBounds;
    // The bounds with the corner ellipse of the rounded kinds.
    void SetBounds(int left, int top, int width, int height, int x3, int y3);
    void Paint() override;

    // Line colour FColor and fill colour BColor, with their types.
    void setcmyk(int c, int m, int y, int k);
    void setrgb(int r, int g, int b);
    void setbcmyk(int c, int m, int y, int k);
    void setbrgb(int r, int g, int b);
    // Components of FColor (or BColor) into out[0..3] with the type set
    // (see colorcomponents); getbcolor leaves out and BColorType alone when
    // there is no fill ("" or "0").
    void getcolor(float out[4]);
    void getbcolor(float out[4]);

private:
    // True when the pattern file loaded and filled the control.
    bool paintpattern();
};
