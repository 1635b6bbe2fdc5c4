#include "barcodes/render/pdf_text.h"

#include <cstring>

#include "barcodes/encode/symbol.h"

namespace barcodes {

namespace {

// A character the font cannot draw leaves a hole in the code's readable
// text (an empty box, or nothing where the font file is damaged): the
// element is not printed right, so it fails as a whole.
void glyphsdrawn(PDF* p)
{
    if (PDF_get_errnum(p) == 0) return;
    const char* why = PDF_get_errmsg(p);
    if (why && std::strstr(why, "no glyph for")) throw InvalidData(why);
}

}  // namespace

void pdfTextLine(PDF* p, std::string_view text, double x, double y, const std::string& options)
{
    PDF_fit_textline(p, text.data(), int(text.size()), x, y, options.c_str());
    glyphsdrawn(p);
}

void pdfTextRuns(PDF* p, const std::vector<std::pair<std::string, std::string>>& runs, double llx,
                 double lly, double urx, double ury)
{
    int tf = -1;
    for (const auto& [text, options] : runs) {
        const int next = PDF_add_textflow(p, tf, text.c_str(), int(text.size()), options.c_str());
        if (next == -1) break;
        tf = next;
    }
    if (tf == -1) return;
    PDF_fit_textflow(p, tf, llx, lly, urx, ury, "firstlinedist=100%  fitmethod=nofit");
    const bool missing = PDF_get_errnum(p) != 0 && std::strstr(PDF_get_errmsg(p), "no glyph for");
    const std::string why = missing ? PDF_get_errmsg(p) : "";
    PDF_delete_textflow(p, tf);
    if (missing) throw InvalidData(why);
}

}  // namespace barcodes
