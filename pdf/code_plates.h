// Painting code modules onto a raster job's plates (`small_bitmap`), the
// way the barcode bitmap twins paint theirs: each plate of four shows its
// ink dark on white (255 no ink, 0 full ink), one plate shows the colour in
// RGB; one-bit plates take a module as ink when its share is one half or
// more.
#pragma once

#include <functional>
#include <vector>

#include <QColor>
#include <QRectF>

#include "vcl/vcl.h"

class PDFThread;
class QPainter;

namespace coderender {

// The ink of a mark: percentages for the four plates and the colour of the
// single RGB plate.
struct PlateInk {
    int cmyk[4] = {0, 0, 0, 100};
    int rgb[3] = {0, 0, 0};
};

// A colour text "r_g_b" (RGB; four plates through rgbtocmyk) or "c_m_y_k"
// (ink; one plate through cmyktorgb). Anything else is process black.
PlateInk plateink(const String& colour);

// Paints the element box (l, t, w, h: millimetres on the label, t from its
// top) turned by `degree` counter-clockwise about the box's centre. For a
// point of the unturned box (u, v in millimetres from its top-left corner)
// `at` gives the index of its ink in `inks`, or -1 for none. Pixels are
// `xDPI` per inch on both axes, as the plates are laid out.
void paintplates(PDFThread& job, double l, double t, double w, double h, double degree,
                 const std::vector<PlateInk>& inks, const std::function<int(double, double)>& at);

// Paints a drawing onto the plates as a canvas paints, opaque: each pixel a
// mark covers takes that mark's ink on every plate, white included, so a
// white cell covers what lies beneath. `extent` (label millimetres, y down)
// bounds the drawing; `draw` paints in those millimetres, without
// antialiasing, in the colours `inkcolour(i)` names for entry i of `inks`.
void paintdrawing(PDFThread& job, const QRectF& extent, const std::vector<PlateInk>& inks,
                  const std::function<void(QPainter&, const std::function<QColor(int)>& inkcolour)>& draw);

}  // namespace coderender
