#pragma once
// Rendering PDF pages with MuPDF, so tests see what a reader shows.
#include <string>

#include "testsupport/zxing_decode.h"

namespace testsupport {

// Number of pages, or -1 (with *error set) when MuPDF cannot open the file.
int pdfPageCount(const std::string& path, std::string* error = nullptr);

// Renders page `index` (0-based) at `dpi` to grey pixels. Returns an image of
// width 0 and sets *error when the page cannot be rendered.
GrayImage renderPdfPageGray(const std::string& path, int index, int dpi, std::string* error = nullptr);

// An RGB rendering: 3 bytes per pixel, rows top to bottom.
struct RgbImage {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;
    const uint8_t* at(int x, int y) const { return &pixels[(size_t(y) * width + x) * 3]; }
};

// Renders page `index` (0-based) at `dpi` to RGB pixels; width 0 and *error
// set on failure.
RgbImage renderPdfPageRgb(const std::string& path, int index, int dpi, std::string* error = nullptr);

// Page size in points (MuPDF's bounds of the page), {0,0} on failure.
struct PageSize { double width = 0, height = 0; };
PageSize pdfPageSize(const std::string& path, int index);

}  // namespace testsupport
