// Helpers of the text tests: a writer with one open page in points, and
// readings of the written file through poppler's tools and MuPDF.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "pdf_readback.h"
#include "pdflib.h"
#include "testsupport/mupdf_render.h"
#include "testsupport/tool_run.h"

namespace texttest {

using readback::tempFile;

// A document with one page of w x h points, open for drawing.
struct Page {
    PDF* p = PDF_new();
    std::string path;
    double width, height;
    explicit Page(const std::string& name, double w = 300, double h = 200) : path(tempFile(name)), width(w), height(h)
    {
        EXPECT_EQ(PDF_begin_document(p, path.c_str(), 0, ""), 1) << PDF_get_errmsg(p);
        PDF_begin_page_ext(p, w, h, "");
    }
    void nextPage()
    {
        PDF_end_page_ext(p, "");
        PDF_begin_page_ext(p, width, height, "");
    }
    void finish()
    {
        PDF_end_page_ext(p, "");
        PDF_end_document(p, "");
        EXPECT_EQ(PDF_get_errnum(p), 0) << PDF_get_errmsg(p);
    }
    ~Page() { PDF_delete(p); }
};

inline std::string pdftotext(const std::string& path, int page = 1)
{
    auto r = testsupport::runTool({"pdftotext", "-f", std::to_string(page), "-l", std::to_string(page), "-raw", "-enc",
                                   "UTF-8", "-nopgbrk", path, "-"});
    EXPECT_EQ(r.exitCode, 0) << r.output;
    return r.output;
}

// Text without blanks and line ends, for comparing what a reader extracts.
inline std::string squeeze(const std::string& s)
{
    std::string out;
    for (char c : s)
        if (c != ' ' && c != '\n' && c != '\r' && c != '\t' && c != '\f') out += c;
    return out;
}

using FontRow = testsupport::PdfFont;

// The rows of pdffonts: name, type, and the emb/sub/uni columns.
inline std::vector<FontRow> pdffonts(const std::string& path) { return testsupport::pdfFonts(path); }

// Bounding box of the dark pixels of a rendered page, in points from the
// page's lower-left corner (y up), at `dpi`.
struct Ink {
    bool any = false;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

inline Ink inkIn(const testsupport::GrayImage& img, int dpi, double pageHeight, double fx0 = -1e9, double fy0 = -1e9,
                 double fx1 = 1e9, double fy1 = 1e9, int threshold = 160)
{
    const double k = dpi / 72.0;
    Ink ink;
    int minX = img.width, minY = img.height, maxX = -1, maxY = -1;
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            double px = (x + 0.5) / k, py = pageHeight - (y + 0.5) / k;
            if (px < fx0 || px > fx1 || py < fy0 || py > fy1) continue;
            if (img.at(x, y) >= threshold) continue;
            minX = std::min(minX, x);
            maxX = std::max(maxX, x);
            minY = std::min(minY, y);
            maxY = std::max(maxY, y);
        }
    if (maxX < 0) return ink;
    ink.any = true;
    ink.x0 = minX / k;
    ink.x1 = (maxX + 1) / k;
    ink.y1 = pageHeight - minY / k;
    ink.y0 = pageHeight - (maxY + 1) / k;
    return ink;
}

inline testsupport::GrayImage render(const std::string& path, int page, int dpi)
{
    std::string err;
    auto img = testsupport::renderPdfPageGray(path, page, dpi, &err);
    EXPECT_GT(img.width, 0) << err;
    return img;
}

}  // namespace texttest
