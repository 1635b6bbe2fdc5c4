#pragma once
// What the linear renderers read of a barcode element (the job's `MyCode`
// record for the PDF twins, the design control `TMyCode` for the bitmap twins)
// and of the main window's settings, gathered once per call so that the
// drawing code depends on neither class.
#include <cstdint>
#include <mutex>
#include <random>
#include <string>
#include <vector>

namespace barcodes {

struct CodeInput {
    std::string caption;            // data text (UTF-8)
    double l = 0, t = 0, w = 40, h = 15;  // element box, mm (t from the top of the page)
    int degree = 0;                 // 0, 90, 180, 270, counter-clockwise
    double thin = 0.254;            // fixed module width, mm
    int autothin = 1;               // non-zero: module width from the element width
    std::string offset;             // bar width reduction, micrometres, as text
    double offseth = 0;             // raises the text: mm (PDF), pixels (bitmap)
    int align = 1;                  // 0 left, 2 right, other values centre
    bool hasText = true;
    std::string fontName = "Arial";
    int fontPoints = 9;             // the font's integer size
    double fontsize = 9;            // points
    std::string codecolor = "0_0_0_100";  // text colours, a colour list
    std::string forecolor;          // bar colour (Code 128, EAN-13) or colour list (Code 39)
    std::string outcolor;           // outline colour of the text
    std::string pathwidth;          // outline width in points, as text
    int rows = 1, cols = 1;         // rows * cols entries of the colour list are used
    bool overprintfill = false;
    uint32_t foreColor = 0;         // TColor (red in the low byte), plain bar colour
    int type = 0;                   // 100: drug-supervision code text layout
    double offsetx1 = 0;            // shift of the first EAN/UPC digit, mm
    int horizscaling = 100;         // EAN-13 digits, percent
    bool upcscale = false;          // outer UPC digits in the reduced size
};

// The least fixed module width either twin draws, mm; a fixed width below it
// (an element that never stored one reads 0) would stack every module on
// one line.
inline constexpr double kLeastModule = 0.000001;
inline constexpr const char* kNoModuleWidthMessage = "条码窄条宽度为0，无法输出";

struct RenderSettings {
    double pageWidth = 210, pageHeight = 297;  // page (cell) being drawn, mm
    int barspace = 5;          // quiet zone
    int barmaxscale = 3;       // cap of the automatic Code 128 module width
    double offsetx2 = 0, offsetx3 = 0, offsetx4 = 0;  // EAN/UPC digit group shifts, mm
    double offsetvpc = 3;      // gap between UPC data bars and digits, mm
    double upcfirstfont = 0.75;
    bool transparent = false;  // the dialog's "白条透明": no white background
};

// The colours the Code 39 PDF twin chose for the bars of its last symbol, so
// that the same symbol drawn again gets the same colours. Shared by every job
// through the one dialog instance, hence the lock.
struct BarColorMemory {
    std::mutex lock;
    std::string oldstr;
    std::vector<std::string> oldcolor;
    std::minstd_rand random{12345u};
};

}  // namespace barcodes
