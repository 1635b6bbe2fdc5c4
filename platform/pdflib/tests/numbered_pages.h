// A multi-page document written through the writer, for the import and
// merge tests; free of qpdf's headers, so any test can include it.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "pdflib.h"

namespace readback {

// A document as the job's own writer makes it: `pages` pages of three sizes,
// each with a black bar as wide as its number says and its number as text.
inline std::string numberedPages(const std::string& path, int pages) {
    PDF* p = PDF_new();
    EXPECT_EQ(PDF_begin_document(p, path.c_str(), 0, ""), 1) << PDF_get_errmsg(p);
    for (int i = 0; i < pages; ++i) {
        PDF_begin_page_ext(p, 100 + (i % 3) * 20, 50 + (i % 2) * 30, "");
        PDF_setcolor(p, "fill", "cmyk", 0, 0, 0, 1);
        PDF_rect(p, 5, 5, 1 + i % 90, 10);
        PDF_fill(p);
        PDF_fit_textline(p, ("P" + std::to_string(i + 1)).c_str(), 0, 5, 25, "fontname={DejaVu Sans} fontsize=12");
        PDF_end_page_ext(p, "");
    }
    PDF_end_document(p, "");
    EXPECT_EQ(PDF_get_errnum(p), 0) << PDF_get_errmsg(p);
    PDF_delete(p);
    return path;
}

}  // namespace readback
