// An image control that shows a drawing tool's figure.
#pragma once

#include "model/draw_tools.h"
#include "vcl/extctrls.h"

class TShapeImage : public TImage {
public:
    explicit TShapeImage(TComponent* AOwner);
    String ClassName() const override { return "TShapeImage"; }
    // Sets the bounds and redraws the figure; a resize caused by that redraw
    // (flag 2 while it runs) is ignored.
    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
    // Draws the figure of `shape` ("line" or "rect") over the whole control.
    void draw();

    int flag = 0;
    String expstr;
    double w = 0, h = 0, l = 0, t = 0;
    CShape* shape = nullptr;  // not owned
};
