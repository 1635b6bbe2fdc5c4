#include "barcodes/render/bitmap_layout.h"

#include <cmath>

#include "barcodes/encode/element.h"

namespace barcodes {
namespace {

bool eanUpc(int index) { return index == kEan13 || index == kEan8 || index == kUpcA || index == kUpcE; }

// Light modules of the EAN/UPC working box left and right of the symbol.
std::pair<int, int> eanMargins(int index)
{
    switch (index) {
    case kEan8: return {9, 5};
    case kUpcE: return {9, 11};
    default: return {9, 9};
    }
}

// x of each EAN/UPC digit in modules from the symbol's first module (as the
// PDF twin places them).
std::vector<double> eanDigitPositions(int index)
{
    std::vector<double> x;
    switch (index) {
    case kEan13:
        x.push_back(-8);
        for (int i = 1; i <= 6; ++i) x.push_back(7 * i - 3);
        for (int i = 7; i <= 12; ++i) x.push_back(7 * i + 2);
        break;
    case kEan8:
        for (int i = 0; i < 4; ++i) x.push_back(4 + 7 * i);
        for (int i = 4; i < 8; ++i) x.push_back(37 + 7 * (i - 4));
        break;
    case kUpcA:
        x.push_back(-8);
        for (int i = 1; i <= 5; ++i) x.push_back(4 + 7 * i);
        for (int i = 6; i <= 10; ++i) x.push_back(51 + 7 * (i - 6));
        x.push_back(97);
        break;
    default:  // UPC-E
        x.push_back(-8);
        for (int i = 1; i <= 6; ++i) x.push_back(4 + 7 * (i - 1));
        x.push_back(53);
        break;
    }
    return x;
}

}  // namespace

int mmToScreen(double mm, double screenX)
{
    if (screenX > -0.00001 && screenX < 0.00001) return -1;
    return int(std::trunc(mm / screenX + 0.5));
}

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
    constexpr double kInch = 0.0393700787402;
    // The element's box as it stands on the page, in pixels; the working
    // picture is upright, so turned elements swap its sides (on plates too,
    // so that raster output keeps the element's rotation).
    const int boxW = set.raster ? int(std::trunc(in.w * kInch * set.xDPI)) : set.controlWidth;
    const int boxH = set.raster ? int(std::trunc(in.h * kInch * set.xDPI)) : set.controlHeight;
    L.width = turned ? boxH : boxW;
    L.height = turned ? boxW : boxH;
    const int W = L.width, H = L.height;
    const double n = double(sym.modules.size());
    const double across = turned ? in.h : in.w;  // element length along the row of bars
    const double bs = set.barspace;

    // Canvas font: the element font's size at the zoom, or scaled to the plates.
    L.fontPoints = set.raster ? in.fontPoints * set.xDPI / 96 : int(std::trunc(in.fontPoints * set.zoom));
    // Text band: the element's font size in pixels at the zoom, or at the plates' resolution.
    const int band = !in.hasText ? 0
                     : set.raster ? int(std::trunc(in.fontsize * set.xDPI / 72))
                                  : mmToScreen(in.fontsize * set.zoom * 25.4 / 72, set.screenX);

    double mw;
    double first;  // x of the first module
    std::pair<int, int> margins{0, 0};
    if (eanUpc(index)) {
        margins = eanMargins(index);
        const double box = n + margins.first + margins.second;
        mw = W / box;
        if (!in.autothin) mw = set.raster ? in.thin * kInch * set.xDPI : in.thin / set.screenX * set.zoom;
        first = double(W / 2) - box * mw / 2 + margins.first * mw;
    } else {
        const bool quietInMm = index != kCode39 && index != kCode93;
        if (!in.autothin) {
            mw = set.raster ? in.thin * kInch * set.xDPI : in.thin / set.screenX * set.zoom;
        } else if (!quietInMm) {
            mw = W / (n + 10);
        } else if (set.raster) {
            mw = (across - 2 * bs) / n * set.xDPI / 25.4;
        } else {
            mw = mmToScreen(across - 2 * bs, set.screenX) / n * set.zoom;
        }
        first = double(W / 2) - n * mw / 2;  // centred in the picture
    }
    mw = float(mw);
    L.moduleWidth = mw;

    int textW = 0, textH = 0;
    const std::string& shown = eanUpc(index) ? sym.text : sym.shownText;
    if (in.hasText) {
        const auto [cx, cy] = measure(shown, L.fontPoints);
        textW = cx;
        textH = cy;
    }
    // Bars end above the text: a small gap on screen, a larger one on plates.
    const int gap = set.raster ? 7 : 2;
    int shortBottom = H - textH - gap, longBottom = shortBottom;
    if (index == kEan13 || index == kEan8) {
        shortBottom = H - band - gap;
        longBottom = H - band / 2;
    } else if (index == kUpcA || index == kUpcE) {
        shortBottom = H - 2 * band - 2;
        longBottom = H - band - 2;
    }

    const size_t count = sym.modules.size();
    for (size_t i = 0; i < count;) {
        size_t j = i;
        while (j < count && sym.modules[j] == sym.modules[i]) ++j;
        if (sym.modules[i] == '1') {
            const bool isLong = !sym.longBars.empty() && sym.longBars[i] == '1';
            L.bars.push_back({int(std::trunc(first + double(i) * mw)), 0, int(std::trunc(first + double(j) * mw)),
                              isLong ? longBottom : shortBottom});
        }
        i = j;
    }

    if (in.hasText) {
        if (eanUpc(index)) {
            const std::vector<double> pos = eanDigitPositions(index);
            for (size_t i = 0; i < shown.size() && i < pos.size(); ++i) {
                const bool outer = i == 0 && index == kEan13;
                const int y = int(std::trunc(H - band - in.offseth - (outer ? 4 : 10)));
                L.text.push_back({shown.substr(i, 1), int(std::trunc(first + pos[i] * mw)), y, i});
            }
        } else if (!shown.empty()) {
            const double start = (W - textW) / 2.0;
            const int advance = textW / int(shown.size());
            const int y = int(std::trunc(H - textH - in.offseth));
            for (size_t i = 0; i < shown.size(); ++i)
                L.text.push_back({shown.substr(i, 1), int(std::trunc(start + double(i) * advance + 1)), y, i});
        }
    }
    return L;
}

}  // namespace barcodes
