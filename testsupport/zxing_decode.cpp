/*
 * Turns module patterns into grey images and reads such images back through ZXing. Both painters
 * start from a white image and blacken the dark parts, and their result can go straight to
 * decode() or savePgm().
 */
#include "testsupport/zxing_decode.h"

#include <ZXing/BarcodeFormat.h>
#include <ZXing/ReadBarcode.h>

#include <fstream>

namespace testsupport {

GrayImage renderModules(const std::vector<std::vector<bool>>& rows, int scale, int quiet)
{
    const int h = int(rows.size());
    // The first row sets the width, so no row may be longer: at() checks no bounds. With 21
    // modules, scale 4 and quiet 4, the side is (21 + 8) * 4 = 116 pixels.
    const int w = h ? int(rows[0].size()) : 0;
    GrayImage img((w + 2 * quiet) * scale, (h + 2 * quiet) * scale);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < int(rows[y].size()); ++x)
            if (rows[y][x])
                for (int dy = 0; dy < scale; ++dy)
                    for (int dx = 0; dx < scale; ++dx)
                        img.at((x + quiet) * scale + dx, (y + quiet) * scale + dy) = 0;
    return img;
}

GrayImage renderBars(const std::vector<int>& widths, int scale, int height, int quiet)
{
    int total = 0;
    for (int w : widths) total += w;
    // Across, quiet counts modules; down, it counts pixels. Widths {2, 1, 3} at scale 3 and quiet
    // 12 give 90 pixels across, with bars at x 36-41 and 45-53.
    GrayImage img((total + 2 * quiet) * scale, height + 2 * quiet);
    int x = quiet * scale;
    bool bar = true;
    for (int w : widths) {
        if (bar)
            for (int dx = 0; dx < w * scale; ++dx)
                for (int y = quiet; y < quiet + height; ++y) img.at(x + dx, y) = 0;
        x += w * scale;
        bar = !bar;
    }
    return img;
}

Decoded decode(const GrayImage& img, const std::string& formats, bool tryHarder)
{
    Decoded out;
    ZXing::DecodeHints hints;
    hints.setTryHarder(tryHarder);
    hints.setTryRotate(true);
    if (!formats.empty()) hints.setFormats(ZXing::BarcodeFormatsFromString(formats));
    // The view borrows the pixels without copying them.
    ZXing::ImageView view(img.pixels.data(), img.width, img.height, ZXing::ImageFormat::Lum);
    auto r = ZXing::ReadBarcode(view, hints);
    if (!r.isValid()) {
        out.error = "no symbol decoded";
        return out;
    }
    out.ok = true;
    out.format = ZXing::ToString(r.format());
    out.text = r.text();
    out.bytes.assign(r.bytes().begin(), r.bytes().end());
    out.symbologyIdentifier = r.symbologyIdentifier();
    return out;
}

void savePgm(const GrayImage& img, const std::string& path)
{
    std::ofstream f(path, std::ios::binary);
    f << "P5\n" << img.width << " " << img.height << "\n255\n";
    f.write(reinterpret_cast<const char*>(img.pixels.data()), std::streamsize(img.pixels.size()));
}

}  // namespace testsupport
