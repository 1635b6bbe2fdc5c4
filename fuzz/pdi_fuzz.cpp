// Page import: a PDF file opened with PDI (read through qpdf), its page count
// and sizes asked, and its first pages placed on output pages. Background
// pages of a template are files the user chose.
#include "fuzz_support.h"
#include "pdflib.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string source = fuzzsupport::writeTemp("source.pdf", data, size);
    static const std::string out = fuzzsupport::tempPath("pdi.pdf");
    PDF* p = PDF_new();
    if (PDF_begin_document(p, out.c_str(), 0, "") == 1) {
        const int doc = PDF_open_pdi_document(p, source.c_str(), 0, "");
        if (doc >= 0) {
            const double pages = PDF_pcos_get_number(p, doc, "length:pages");
            for (int n = 1; n <= 3 && n <= pages; ++n) {
                (void)PDF_pcos_get_number(p, doc, "pages[%d]/width", n - 1);
                (void)PDF_pcos_get_number(p, doc, "pages[%d]/height", n - 1);
                const int page = PDF_open_pdi_page(p, doc, n, "");
                if (page < 0)
                    continue;
                PDF_begin_page_ext(p, 200, 200, "");
                PDF_fit_pdi_page(p, page, 0, 0, "boxsize={200 200} fitmethod=meet");
                PDF_end_page_ext(p, "");
                PDF_close_pdi_page(p, page);
            }
            PDF_close_pdi_document(p, doc);
        }
    }
    PDF_delete(p);
    return 0;
}
