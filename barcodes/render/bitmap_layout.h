#pragma once
// Where the bitmap twins put their bars and characters: the upright working
// picture of one barcode element in pixels, worked out from the same symbol
// the PDF twin draws. The painting itself (canvas, fonts, plates) is the
// caller's; so is the turn by the element's rotation (rotatedPixel).
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "barcodes/encode/symbol.h"
#include "barcodes/render/code_input.h"

namespace barcodes {

struct BitmapSettings {
    bool raster = false;      // painting into a job's plates, not the design page
    int controlWidth = 0;     // design mode: the control's size in pixels
    int controlHeight = 0;
    double screenX = 0.25;    // millimetres per screen pixel at zoom 1
    double zoom = 1;          // design zoom factor
    int xDPI = 600;           // plates: dots per inch, both axes
    int barspace = 5;
    int colorPlane = 1;       // 4: four ink plates
};

struct PixelRect {
    int left, top, right, bottom;  // right and bottom exclusive
};

struct TextItem {
    std::string text;
    int x, y;          // top-left corner
    size_t colorSlot;  // index into the element's text colour grid (before mod)
};

struct BitmapLayout {
    int width = 0, height = 0;  // upright working picture
    double moduleWidth = 0;
    std::vector<PixelRect> bars;
    std::vector<TextItem> text;
    int fontPoints = 0;         // canvas font size for the characters
    bool outlinedBars = false;  // UPC: bars filled black inside a 1-pixel outline in the bar colour
    bool blackBars = false;     // EAN/UPC: bars black (process black on ink plates), not the element's colour
    bool gridText = true;       // design page: characters in the element's colour grid; false: black
    std::string caption;        // completed data text (EAN/UPC write it back)
};

// Text extent (width, height) of a text in the canvas font of `points`.
using MeasureText = std::function<std::pair<int, int>(const std::string& text, int points)>;

// Throws InvalidData (before anything is painted) when the data cannot be
// carried. `index` is the symbology list index, or 100 for the supervision code.
BitmapLayout layoutBitmap(int index, const CodeInput& in, const BitmapSettings& set, const MeasureText& measure);

// Millimetres to screen pixels at zoom 1: trunc(mm / screenX + 0.5); -1 when
// screenX is (nearly) zero.
int mmToScreen(double mm, double screenX);

// Millimetres to plate dots at `dpi` dots per inch, truncated: the size of
// the plates' working picture and the element's place on the plates.
int mmToDots(double mm, int dpi);

// Where source pixel (x, y) of the upright w x h picture goes when the element
// is turned by `degree` counter-clockwise (90, 180, 270; other values: no turn).
std::pair<int, int> rotatedPixel(int x, int y, int w, int h, int degree);

}  // namespace barcodes
