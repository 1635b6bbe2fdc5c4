// The PDF writer's option lists: parsed into their tree, every value read in
// each of the ways the writer reads values, and handed to the calls that take
// option lists on a page. Option lists are built from template settings.
#include "fuzz_support.h"
#include "pdf_core.h"
#include "pdflib.h"

namespace {

void walk(const pdflib::OptValue& v, int depth)
{
    try { (void)v.number("k"); } catch (const pdflib::PdfError&) {}
    try { (void)v.boolean("k"); } catch (const pdflib::PdfError&) {}
    try { (void)v.numbers("k"); } catch (const pdflib::PdfError&) {}
    try { (void)pdflib::parseColor(v); } catch (const pdflib::PdfError&) {}
    if (!v.braced || depth > 8)
        return;
    for (const pdflib::OptValue& item : v.items)
        walk(item, depth + 1);
    try {
        const pdflib::OptList inner = v.optlist();
        for (const auto& [key, value] : inner.entries)
            walk(value, depth + 1);
    } catch (const pdflib::PdfError&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    try {
        const pdflib::OptList opts = pdflib::parseOptList(text);
        for (const auto& [key, value] : opts.entries)
            walk(value, 0);
    } catch (const pdflib::PdfError&) {
    }

    // The same text through the calls; none may throw (errorpolicy=return).
    static const std::string out = fuzzsupport::tempPath("optlist.pdf");
    PDF* p = PDF_new();
    PDF_set_option(p, text.c_str());
    if (PDF_begin_document(p, out.c_str(), 0, "") == 1) {
        PDF_begin_page_ext(p, 200, 200, text.c_str());
        PDF_begin_page_ext(p, 200, 200, "");
        PDF_set_graphics_option(p, text.c_str());
        const int gs = PDF_create_gstate(p, text.c_str());
        if (gs >= 0)
            PDF_set_gstate(p, gs);
        PDF_rect(p, 10, 10, 50, 50);
        PDF_fill(p);
        PDF_end_page_ext(p, text.c_str());
    }
    PDF_delete(p);  // never ended: leaves no file
    return 0;
}
