#include "barcodes/render/pdf_text.h"

namespace barcodes {

void pdfTextLine(PDF* p, std::string_view text, double x, double y, const std::string& options)
{
    PDF_fit_textline(p, text.data(), int(text.size()), x, y, options.c_str());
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
    PDF_delete_textflow(p, tf);
}

}  // namespace barcodes
