#include "barcodes/render/bitmap_layout.h"

#include <cmath>

#include "barcodes/encode/element.h"

namespace barcodes {
namespace {

constexpr double kInch = 0.0393700787402;

// Whole pixels, halves to the even neighbour.
double roundEven(double v) { return std::nearbyint(v); }

// A human-readable EAN/UPC digit: where its top-left corner stands in modules
// from the left edge of the working box, and the colour grid entry it takes.
struct DigitSpot {
    double module;
    size_t slot;
};

std::vector<DigitSpot> digitSpots(int index, int cols)
{
    std::vector<DigitSpot> s;
    switch (index) {
    case kEan13:
        s.push_back({0, 0});
        for (size_t j = 0; j < 6; ++j) s.push_back({7.0 * double(j) + 14, j + 1});
        for (size_t j = 0; j < 6; ++j) s.push_back({7.0 * double(j) + 60, j + 7});
        break;
    case kEan8: {
        // Digit p (1 to 8) takes grid entry p.
        const double at[8] = {14, 21, 28, 35, 46, 53, 60, 67};
        for (size_t p = 0; p < 8; ++p) s.push_back({at[p], p + 1});
        break;
    }
    case kUpcA:
        s.push_back({0, 0});
        for (size_t j = 0; j < 5; ++j) s.push_back({21 + 7.0 * double(j), j});
        for (size_t j = 0; j < 5; ++j) s.push_back({59 + 7.0 * double(j), j + 5});
        s.push_back({106, size_t(11 % (cols < 1 ? 1 : cols))});
        break;
    default:  // UPC-E: the number system left of the bars, each data digit two
              // modules into its own character, the check digit after the end guard
        s.push_back({0, 0});
        for (size_t j = 0; j < 6; ++j) s.push_back({14 + 7.0 * double(j), j < 3 ? j : j + 2});
        s.push_back({62, 8});
        break;
    }
    return s;
}

}  // namespace

int mmToScreen(double mm, double screenX)
{
    if (screenX > -0.00001 && screenX < 0.00001) return -1;
    return int(std::trunc(mm / screenX + 0.5));
}

int mmToDots(double mm, int dpi) { return int(std::trunc(mm * kInch * dpi)); }

std::pair<int, int> rotatedPixel(int x, int y, int w, int h, int degree)
{
    switch (degree) {
    case 90: return {y, w - 1 - x};
    case 180: return {w - 1 - x, h - 1 - y};
    case 270: return {h - 1 - y, x};
    default: return {x, y};
    }
}

BitmapLayout layoutBitmap(int index, const CodeInput& in, const BitmapSettings& set, const MeasureText& measure)
{
    const EncodedElement enc = encodeElement(index, in.caption);
    const Symbol& sym = enc.symbol;
    BitmapLayout L;
    L.caption = enc.caption;
    const bool turned = in.degree == 90 || in.degree == 270;
    // The element's box as it stands on the page, in pixels; the working
    // picture is upright, so turned elements swap its sides (on plates too,
    // so that raster output keeps the element's rotation).
    const int boxW = set.raster ? mmToDots(in.w, set.xDPI) : set.controlWidth;
    const int boxH = set.raster ? mmToDots(in.h, set.xDPI) : set.controlHeight;
    L.width = turned ? boxH : boxW;
    L.height = turned ? boxW : boxH;
    const int W = L.width, H = L.height;
    const size_t count = sym.modules.size();
    const double n = double(count);
    const double across = turned ? in.h : in.w;  // element length along the row of bars
    const double bs = set.barspace;
    const double half = double(W / 2);  // the picture's width halved in whole pixels
    const double fixedWidth = set.raster ? in.thin * kInch * set.xDPI : in.thin / set.screenX * set.zoom;

    // Canvas font: the element font's size at the zoom, or scaled to the plates.
    L.fontPoints = set.raster ? in.fontPoints * set.xDPI / 96 : int(std::trunc(in.fontPoints * set.zoom));

    double mw = 0;
    double first = 0;       // x of the first module
    double barRight = 0;    // how far a bar reaches right of its module's left edge (0: one module)
    int shortBottom = 0, longBottom = 0;

    if (isEanUpc(index)) {
        L.blackBars = true;
        const bool upc = index == kUpcA || index == kUpcE;
        // Text band: the digits' size in pixels at the zoom (UPC: of the
        // font's whole points), or at the plates' resolution.
        const double bandPoints = upc ? in.fontPoints : in.fontsize;
        const int band = !in.hasText ? 0
                         : set.raster ? int(std::trunc(in.fontsize * set.xDPI / 72))
                                      : mmToScreen(bandPoints * set.zoom * 25.4 / 72, set.screenX);
        const double box = index == kEan8 ? 81 : index == kUpcE ? 71 : 113;
        mw = float(in.autothin ? W / box : fixedWidth);
        const double x0 = float(half - box * mw / 2);
        first = float(x0 + 9 * mw);
        switch (index) {
        case kEan13:
            longBottom = H - band / 2;
            shortBottom = H - band - (set.raster && set.colorPlane == 4 ? 12 : 7);
            break;
        case kEan8:
            longBottom = H - band / 2;
            shortBottom = H - band - (set.raster ? 7 : 2);
            break;
        default:
            longBottom = H - band - 2;
            shortBottom = H - 2 * band - 2;
            // Bars are outlined rectangles a whole number of pixels wide.
            barRight = roundEven(mw);
            L.outlinedBars = true;
            break;
        }
        if (in.hasText) {
            const std::vector<DigitSpot> spots = digitSpots(index, in.cols);
            for (size_t i = 0; i < sym.text.size() && i < spots.size(); ++i) {
                int y;
                if (upc) y = H - 2 * band;
                else if (index == kEan8) y = int(std::trunc(H - band - in.offseth));
                else y = int(std::trunc(H - band - in.offseth - (i == 0 ? 4 : 10)));
                L.text.push_back({sym.text.substr(i, 1), int(std::trunc(x0 + spots[i].module * mw)), y, spots[i].slot});
            }
        }
    } else {
        const bool code93 = index == kCode93;
        const double nm = code93 ? n - 1 : n;  // Code 93's termination bar follows the modules
        if (index == kCode39 || code93) {
            mw = float(in.autothin ? W / (nm + 10) : fixedWidth);
            first = roundEven(half - (nm + 10) * mw / 2) + 5 * mw;
        } else {
            if (!in.autothin) mw = fixedWidth;
            else if (set.raster) mw = (across - 2 * bs) / n * set.xDPI / 25.4;
            else mw = mmToScreen(across - 2 * bs, set.screenX) / n * set.zoom;
            mw = float(mw);
            const double quiet = bs / 25.4 * set.xDPI;  // the quiet zones as millimetres on plates
            switch (index) {
            case kCodabar:
                first = set.raster ? roundEven(half - (n * mw + 2 * quiet) / 2) + quiet
                                   : roundEven(half - (n + 2 * bs) * mw / 2) + bs * mw;
                break;
            case kCode25:
                first = set.raster ? half - (n * mw + 2 * quiet) / 2 + bs * mw
                                   : roundEven(half - (n + 2 * bs) * mw / 2) + bs * mw;
                break;
            case kItf: case kItf14:
                first = half - n * mw / 2;
                break;
            case kSupervision:
                // Five modules right of the centred position.
                first = (set.raster ? half - (n * mw + 2 * quiet) / 2 : half - n * mw / 2) + 5 * float(mw);
                break;
            default:  // Code 128 family: centred, on a whole pixel
                first = roundEven(half - n * mw / 2);
                break;
            }
        }
        mw = float(mw);
        int textH = 0;
        int textW = 0;
        const std::string& shown = sym.shownText;
        const bool supervision = index == kSupervision;
        if (supervision) {
            // The font size is the text size in pixels on screen; its height
            // is that of the 22-character data.
            L.fontPoints = set.raster ? int(std::lround(in.fontsize * set.xDPI / 96))
                                      : mmToScreen(in.fontsize * set.zoom * 25.4 / 72, set.screenX);
            textH = measure(sym.data, L.fontPoints).second;
        } else if (in.hasText) {
            const auto [cx, cy] = measure(shown, L.fontPoints);
            textW = cx;
            textH = cy;
            // ITF-14 on plates keeps a band of the text size at the plates'
            // resolution rather than the font's measured height.
            if (index == kItf14 && set.raster) textH = int(std::trunc(in.fontsize * set.xDPI / 72));
        }
        // Code 39 writes its text in black, every other kind in the grid.
        L.gridText = index != kCode39;
        // Bars end above the text: a small gap on screen, a larger one on plates.
        shortBottom = longBottom = H - textH - (set.raster ? 7 : 2);
        if (supervision) {
            // Characters in cells from barspace modules after the box's left
            // edge to the end of the bars, less twice barspace modules.
            const double x0 = first - 5 * mw;
            const double cell = (first + n * mw - (x0 + 2 * bs * mw)) / double(shown.size());
            const int y = int(std::trunc(H - textH - in.offseth));
            for (size_t i = 0; i < shown.size(); ++i)
                L.text.push_back({shown.substr(i, 1), int(std::trunc(x0 + bs * mw + double(i) * cell + 1)), y, i});
        } else if (in.hasText && !shown.empty()) {
            // Automatic Code 128 shows 22-character data as four groups of
            // five from its third character; the extent stays the data's.
            const std::string regrouped = index == kCode128Auto && shown.size() == 22
                                              ? shown.substr(2, 5) + " " + shown.substr(7, 5) + " " +
                                                    shown.substr(12, 5) + " " + shown.substr(17, 5)
                                              : shown;
            const double start = float((W - textW) / 2.0);
            const int advance = textW / int(regrouped.size());
            const int y = int(std::trunc(H - textH - in.offseth));
            for (size_t i = 0; i < regrouped.size(); ++i)
                L.text.push_back({regrouped.substr(i, 1), int(std::trunc(start + double(i) * advance + 1)), y, i});
        }
    }
    L.moduleWidth = mw;

    for (size_t i = 0; i < count;) {
        size_t j = i;
        while (j < count && sym.modules[j] == sym.modules[i]) ++j;
        if (sym.modules[i] == '1') {
            const bool isLong = !sym.longBars.empty() && sym.longBars[i] == '1';
            const double right = barRight > 0 ? first + double(j - 1) * mw + barRight : first + double(j) * mw;
            L.bars.push_back({int(std::trunc(first + double(i) * mw)), 0, int(std::trunc(right)),
                              isLong ? longBottom : shortBottom});
        }
        i = j;
    }
    return L;
}

}  // namespace barcodes
