#pragma once
// Running the outside command-line checkers (qpdf, pdffonts, pdftotext, zint)
// with an argument list, never through a shell.
#include <string>
#include <vector>

namespace testsupport {

struct ToolResult {
    int exitCode = -1;   // -1 when the program could not be started
    std::string output;  // standard output and standard error together
};

ToolResult runTool(const std::vector<std::string>& argv);

// `qpdf --check` on a file; true when qpdf finds no error (warnings are failures too).
bool qpdfCheck(const std::string& path, std::string* report = nullptr);

// The words pdftotext -bbox finds, page by page, in points from the page's
// top left corner.
struct PdfWord {
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    std::string text;
};
std::vector<std::vector<PdfWord>> pdfWords(const std::string& path);

}  // namespace testsupport

namespace testsupport {

// One character of a page as MuPDF's text extraction (mutool draw -F stext)
// reports it: origin on the baseline in points from the page's top-left
// corner, font size in points, fill colour as 0xRRGGBB.
struct PageGlyph {
    double x = 0, y = 0, size = 0;
    unsigned color = 0;
    double qx0 = 0, qy0 = 0, qx1 = 0, qy1 = 0;  // bounds of the character's quad
    std::u32string c;
};

// The characters of page `page` (from 1) in reading order; empty when
// mutool fails.
std::vector<PageGlyph> pageGlyphs(const std::string& path, int page = 1);

}  // namespace testsupport
