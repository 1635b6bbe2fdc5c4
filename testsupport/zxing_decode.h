#pragma once
// Decoding rendered symbols with ZXing, the outside reader the tests trust.
#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

// An 8-bit grey image, 0 = black, 255 = white, rows top to bottom.
struct GrayImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;  // width * height

    GrayImage() = default;
    GrayImage(int w, int h, uint8_t fill = 255) : width(w), height(h), pixels(size_t(w) * h, fill) {}
    uint8_t& at(int x, int y) { return pixels[size_t(y) * width + x]; }
    uint8_t at(int x, int y) const { return pixels[size_t(y) * width + x]; }
};

// Paints a module matrix (true = dark) at `scale` pixels per module with a
// quiet zone of `quiet` modules on every side.
GrayImage renderModules(const std::vector<std::vector<bool>>& rows, int scale = 4, int quiet = 4);

// Paints a row of bar widths in modules, starting with a bar, `height` pixels tall.
GrayImage renderBars(const std::vector<int>& widths, int scale = 3, int height = 80, int quiet = 12);

struct Decoded {
    bool ok = false;
    std::string format;  // ZXing's name: "QRCode", "DataMatrix", "PDF417", "EAN-13", ...
    std::string text;    // as ZXing reports it, UTF-8
    std::string bytes;   // the raw payload bytes, before any character-set guess
    std::string symbologyIdentifier;  // "]C1" for GS1-128, "]d2" for GS1 DataMatrix, ...
    std::string error;
};

// formats: a ZXing format list such as "QRCode" or "EAN13|UPCA"; empty = any.
Decoded decode(const GrayImage& img, const std::string& formats = "", bool tryHarder = true);

// Writes the image as a binary PGM, for looking at a failing case.
void savePgm(const GrayImage& img, const std::string& path);

}  // namespace testsupport
