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

// The PDF rewritten by qpdf in its readable form (streams uncompressed, no
// object streams), written beside it as `pdf`.qdf; its text. A qpdf that
// fails is a failure of the test.
std::string qdf(const std::string& pdf);

// The data of every stream of a PDF in that readable form, in object order.
std::vector<std::string> pdfStreams(const std::string& pdf);

// Turns a PostScript file into a PDF with Ghostscript's pdfwrite device, for
// fixture PDFs that nobody here wrote. True when gs succeeded.
bool psToPdf(const std::string& ps, const std::string& pdf, std::string* report = nullptr);

// The words pdftotext -bbox finds, page by page, in points from the page's
// top left corner.
struct PdfWord {
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    std::string text;
};
std::vector<std::vector<PdfWord>> pdfWords(const std::string& path);

// The fonts of a PDF as pdffonts lists them: name, type, and its emb, sub
// and uni columns. Empty when pdffonts fails.
struct PdfFont {
    std::string name, type;
    bool embedded = false, subset = false, unicode = false;
};
std::vector<PdfFont> pdfFonts(const std::string& path);

// How many glyphs MuPDF's trace of the document shows drawn with a font's
// .notdef glyph (glyph 0: the empty box of a character the font lacks); -1
// when mutool fails.
int notdefGlyphs(const std::string& path);

// One property of a window on the X server the tests run on, as xprop prints
// it ("_NET_WM_NAME(UTF8_STRING) = \"Tavik\""); the xprop error otherwise.
std::string xWindowProperty(unsigned long window, const std::string& property);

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
