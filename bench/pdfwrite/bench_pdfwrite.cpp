// Writes N pages (default 100000), each a few rectangles and lines and one
// placed imported page, and prints pages per second, file size and peak
// memory. libharu and cairo write the same page in the same run. Each writer
// places the source page's content once and refers to it from every page: ours
// imports the page once as a form, cairo replays one recorded surface (which it
// writes as one form), libharu (which cannot import a page) draws the content
// once into a content stream that every page shares. libharu keeps its page
// tree in nodes of 256 pages, as large documents need.
//
// Each writer runs in a child process of its own, rounds alternate the order,
// and each output is checked (qpdf --check, MuPDF's page count, one form for
// ours and cairo) before its figures count.
//
//   bench_pdfwrite [pages] [output folder] [rounds]
#include "bench/support/bench_support.h"
#include "pdflib.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#ifdef HAVE_CAIRO
#include <cairo-pdf.h>
#include <cairo.h>
#endif
#ifdef HAVE_HPDF
#include <hpdf.h>
#endif

namespace {

constexpr double pageW = 300, pageH = 200;

// The page: five rectangles, ten lines, and the source page in a box.
struct Shape {
    double x, y, w, h, c, m, yy, k;
};
const Shape rects[5] = {{10, 10, 60, 30, 1, 0, 0, 0},   {80, 10, 60, 30, 0, 1, 0, 0},
                        {150, 10, 60, 30, 0, 0, 1, 0},  {220, 10, 60, 30, 0, 0, 0, 1},
                        {10, 50, 270, 5, 0.2, 0.2, 0, 0.1}};

// The source page's content (100 x 100): twenty squares and a circle.
template <class Rect, class Circle>
void sourceContent(Rect rect, Circle circle) {
    for (int i = 0; i < 20; ++i) rect(5 + (i % 5) * 19, 5 + (i / 5) * 19, 15, 15);
    circle(50, 50, 30);
}

bool writeSource(const std::string& path) {
    PDF* p = PDF_new();
    if (PDF_begin_document(p, path.c_str(), 0, "") != 1) return false;
    PDF_begin_page_ext(p, 100, 100, "");
    PDF_setcolor(p, "fill", "rgb", 0, 0.4, 0.8, 0);
    sourceContent([&](double x, double y, double w, double h) { PDF_rect(p, x, y, w, h); },
                  [&](double x, double y, double r) { PDF_circle(p, x, y, r); });
    PDF_fill(p);
    PDF_end_page_ext(p, "");
    PDF_end_document(p, "");
    bool ok = PDF_get_errnum(p) == 0;
    PDF_delete(p);
    return ok;
}

std::string runOurs(const std::string& out, const std::string& source, int pages) {
    PDF* p = PDF_new();
    PDF_set_option(p, "errorpolicy=return");
    int doc = PDF_open_pdi_document(p, source.c_str(), 0, "");
    if (doc < 0 || PDF_begin_document(p, out.c_str(), 0, "") != 1) {
        std::string why = PDF_get_errmsg(p);
        PDF_delete(p);
        return why;
    }
    int page = PDF_open_pdi_page(p, doc, 1, "");
    for (int i = 0; i < pages; ++i) {
        PDF_begin_page_ext(p, pageW, pageH, "");
        for (const Shape& s : rects) {
            PDF_setcolor(p, "fill", "cmyk", s.c, s.m, s.yy, s.k);
            PDF_rect(p, s.x, s.y, s.w, s.h);
            PDF_fill(p);
        }
        PDF_setlinewidth(p, 0.5);
        PDF_setcolor(p, "stroke", "cmyk", 0, 0, 0, 1);
        for (int l = 0; l < 10; ++l) {
            PDF_moveto(p, 10, 70 + l * 12);
            PDF_lineto(p, 180, 70 + l * 12 + (i % 7));
            PDF_stroke(p);
        }
        PDF_fit_pdi_page(p, page, 190, 70, "boxsize={100 120} fitmethod=meet position={center}");
        PDF_end_page_ext(p, "");
    }
    PDF_close_pdi_page(p, page);
    PDF_end_document(p, "");
    std::string why = PDF_get_errnum(p) == 0 ? "" : PDF_get_errmsg(p);
    PDF_close_pdi_document(p, doc);
    PDF_delete(p);
    return why;
}

#ifdef HAVE_CAIRO
// cairo works in RGB; the CMYK values are turned into RGB plainly.
void cmykToRgb(cairo_t* cr, double c, double m, double y, double k) {
    cairo_set_source_rgb(cr, (1 - c) * (1 - k), (1 - m) * (1 - k), (1 - y) * (1 - k));
}

std::string runCairo(const std::string& out, int pages) {
    cairo_surface_t* rec = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, nullptr);
    cairo_t* rc = cairo_create(rec);
    cairo_set_source_rgb(rc, 0, 0.4, 0.8);
    sourceContent([&](double x, double y, double w, double h) { cairo_rectangle(rc, x, 100 - y - h, w, h); },
                  [&](double x, double y, double r) {
                      cairo_new_sub_path(rc);
                      cairo_arc(rc, x, 100 - y, r, 0, 6.283185307179586);
                  });
    cairo_fill(rc);
    cairo_destroy(rc);
    cairo_surface_t* s = cairo_pdf_surface_create(out.c_str(), pageW, pageH);
    cairo_t* cr = cairo_create(s);
    for (int i = 0; i < pages; ++i) {
        for (const Shape& r : rects) {
            cmykToRgb(cr, r.c, r.m, r.yy, r.k);
            cairo_rectangle(cr, r.x, pageH - r.y - r.h, r.w, r.h);
            cairo_fill(cr);
        }
        cairo_set_line_width(cr, 0.5);
        cairo_set_source_rgb(cr, 0, 0, 0);
        for (int l = 0; l < 10; ++l) {
            cairo_move_to(cr, 10, pageH - (70 + l * 12));
            cairo_line_to(cr, 180, pageH - (70 + l * 12 + (i % 7)));
            cairo_stroke(cr);
        }
        cairo_save(cr);
        cairo_translate(cr, 190, pageH - 70 - 110);  // 100 x 100 met into 100 x 120, centred
        cairo_set_source_surface(cr, rec, 0, 0);
        cairo_paint(cr);
        cairo_restore(cr);
        cairo_show_page(cr);
    }
    cairo_destroy(cr);
    cairo_surface_finish(s);
    std::string why = cairo_surface_status(s) == CAIRO_STATUS_SUCCESS ? "" : cairo_status_to_string(cairo_surface_status(s));
    cairo_surface_destroy(s);
    cairo_surface_destroy(rec);
    return why;
}
#endif

#ifdef HAVE_HPDF
void hpdfError(HPDF_STATUS code, HPDF_STATUS detail, void* user) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "libharu error %04X %u", unsigned(code), unsigned(detail));
    *static_cast<std::string*>(user) = buf;
}

std::string runHpdf(const std::string& out, int pages) {
    std::string error;
    HPDF_Doc pdf = HPDF_New(hpdfError, &error);
    if (!pdf) return "HPDF_New failed";
    HPDF_SetCompressionMode(pdf, HPDF_COMP_ALL);
    // A flat page tree of 100,000 kids is slow to build and to read.
    HPDF_SetPagesConfiguration(pdf, 256);
    HPDF_Dict shared = nullptr;
    for (int i = 0; i < pages && error.empty(); ++i) {
        HPDF_Page pg = HPDF_AddPage(pdf);
        HPDF_Page_SetWidth(pg, HPDF_REAL(pageW));
        HPDF_Page_SetHeight(pg, HPDF_REAL(pageH));
        for (const Shape& r : rects) {
            HPDF_Page_SetCMYKFill(pg, HPDF_REAL(r.c), HPDF_REAL(r.m), HPDF_REAL(r.yy), HPDF_REAL(r.k));
            HPDF_Page_Rectangle(pg, HPDF_REAL(r.x), HPDF_REAL(r.y), HPDF_REAL(r.w), HPDF_REAL(r.h));
            HPDF_Page_Fill(pg);
        }
        HPDF_Page_SetLineWidth(pg, 0.5);
        HPDF_Page_SetCMYKStroke(pg, 0, 0, 0, 1);
        for (int l = 0; l < 10; ++l) {
            HPDF_Page_MoveTo(pg, 10, HPDF_REAL(70 + l * 12));
            HPDF_Page_LineTo(pg, 180, HPDF_REAL(70 + l * 12 + (i % 7)));
            HPDF_Page_Stroke(pg);
        }
        if (shared) {
            HPDF_Page_Insert_Shared_Content_Stream(pg, shared);
            continue;
        }
        // The first page draws the source content into a stream of its own,
        // which the later pages share.
        HPDF_Page_New_Content_Stream(pg, &shared);
        HPDF_Page_GSave(pg);
        HPDF_Page_Concat(pg, 1, 0, 0, 1, 190, 80);
        HPDF_Page_SetRGBFill(pg, 0, 0.4f, 0.8f);
        sourceContent([&](double x, double y, double w, double h) {
                          HPDF_Page_Rectangle(pg, HPDF_REAL(x), HPDF_REAL(y), HPDF_REAL(w), HPDF_REAL(h));
                      },
                      [&](double x, double y, double r) { HPDF_Page_Circle(pg, HPDF_REAL(x), HPDF_REAL(y), HPDF_REAL(r)); });
        HPDF_Page_Fill(pg);
        HPDF_Page_GRestore(pg);
    }
    if (error.empty() && HPDF_SaveToFile(pdf, out.c_str()) != HPDF_OK && error.empty()) error = "HPDF_SaveToFile failed";
    HPDF_Free(pdf);
    return error;
}
#endif

} // namespace

int main(int argc, char** argv) {
    const int pages = int(bench::countArg(argc, argv, 1, 100000));
    std::filesystem::path dir = argc > 2 ? argv[2] : std::filesystem::temp_directory_path() / "bench_pdfwrite";
    const int rounds = int(bench::countArg(argc, argv, 3, 3));
    std::filesystem::create_directories(dir);
    std::string source = (dir / "source.pdf").string();
    if (!writeSource(source)) {
        std::fprintf(stderr, "cannot write the source page\n");
        return 1;
    }
    std::printf("page: 5 rectangles, 10 lines, one placed imported page; %d pages, %d rounds\n", pages, rounds);
    // A valid file of `pages` pages that shows the source page on its first
    // and last page; with `oneForm`, the source page is one form XObject.
    auto checked = [pages](const std::string& out, bool oneForm) {
        return [out, pages, oneForm] {
            std::string why = bench::checkPdf(out, pages);
            for (int page : {0, pages - 1})
                if (why.empty()) why = bench::checkInk(out, page, {200, 30, 80, 80});
            if (!why.empty() || !oneForm) return why;
            const int forms = bench::countForms(out);
            return forms == 1 ? std::string() : std::to_string(forms) + " form XObjects, not one";
        };
    };
    std::vector<bench::Writer> writers;
    const std::string ours = (dir / "tavik.pdf").string();
    writers.push_back({"tavik", ours, [&] { return runOurs(ours, source, pages); }, checked(ours, true)});
#ifdef HAVE_CAIRO
    const std::string cairoOut = (dir / "cairo.pdf").string();
    writers.push_back({"cairo", cairoOut, [&] { return runCairo(cairoOut, pages); }, checked(cairoOut, true)});
#endif
#ifdef HAVE_HPDF
    const std::string hpdfOut = (dir / "libharu.pdf").string();
    writers.push_back({"libharu", hpdfOut, [&] { return runHpdf(hpdfOut, pages); },
                       checked(hpdfOut, false)});
#endif
    return bench::runRounds(writers, rounds, pages, "pages") ? 0 : 1;
}
