// bench_pdftext [pages] [folder] [pdflib|cairo]: writes `pages` label pages
// (default 100000), each with six fitted text lines (Chinese and Latin) and
// one small text flow, once with the PDF writer and once with cairo (or only
// the one named), and prints pages per second and file size of both.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "pdflib.h"

#ifdef HAVE_CAIRO
#include <cairo-pdf.h>
#include <cairo.h>
#endif

namespace {

const double kMm = 2.83465;
const double kW = 100, kH = 60;  // label size in mm

struct Line {
    const char* font;
    const char* fit;
    double x, y, w, h, size;  // box in mm from the label's lower-left corner, size in mm
    const char* extra = "";
};

const Line kLines[6] = {
    {"WenQuanYi Micro Hei", "meet", 5, 48, 90, 8, 6},
    {"DejaVu Sans", "auto", 5, 40, 60, 6, 4},
    {"Droid Sans Fallback", "meet", 5, 32, 60, 6, 4, "fallbackfonts={{fontname={DejaVu Sans}}}"},  // no digits of its own
    {"DejaVu Sans", "entire", 70, 32, 25, 12, 5},
    {"WenQuanYi Micro Hei", "auto", 5, 24, 90, 6, 4},
    {"DejaVu Sans", "meet", 5, 18, 40, 5, 3},
};

std::string lineText(int i, long page)
{
    char buf[160];
    switch (i) {
    case 0: std::snprintf(buf, sizeof buf, "\xE4\xBA\xA7\xE5\x93\x81\xE5\x90\x8D\xE7\xA7\xB0 %ld", page % 97); break;  // 产品名称
    case 1: std::snprintf(buf, sizeof buf, "Batch %06ld  Lot A-%ld", page, page % 13); break;
    case 2: std::snprintf(buf, sizeof buf, "\xE7\x94\x9F\xE4\xBA\xA7\xE6\x97\xA5\xE6\x9C\x9F 2025-%02ld-%02ld", page % 12 + 1, page % 28 + 1); break;  // 生产日期
    case 3: std::snprintf(buf, sizeof buf, "%ld", 1000 + page % 9000); break;
    case 4: std::snprintf(buf, sizeof buf, "\xE5\x87\x80\xE5\x90\xAB\xE9\x87\x8F %ldg \xE4\xBF\x9D\xE8\xB4\xA8\xE6\x9C\x9F 12\xE4\xB8\xAA\xE6\x9C\x88", 100 + page % 400); break;  // 净含量 … 保质期 12个月
    default: std::snprintf(buf, sizeof buf, "SN%010ld", page * 7919 % 10000000000L); break;
    }
    return buf;
}

const char* kFlowChinese =
    "\xE8\xAF\xB7\xE5\x9C\xA8\xE9\x98\xB4\xE5\x87\x89\xE5\xB9\xB2\xE7\x87\xA5\xE5\xA4\x84\xE4\xBF\x9D\xE5\xAD\x98\xEF\xBC\x8C"
    "\xE5\xBC\x80\xE5\xB0\x81\xE5\x90\x8E\xE8\xAF\xB7\xE5\xB0\xBD\xE5\xBF\xAB\xE9\xA3\x9F\xE7\x94\xA8\xE3\x80\x82";  // 请在阴凉干燥处保存，开封后请尽快食用。
const char* kFlowLatin = " Store in a cool dry place.";

double seconds(std::chrono::steady_clock::time_point a)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - a).count();
}

void report(const char* who, long pages, double secs, const std::string& path)
{
    std::error_code ec;
    auto size = std::filesystem::file_size(path, ec);
    std::printf("%-8s %8ld pages  %8.2f s  %10.0f pages/s  %12llu bytes\n", who, pages, secs, pages / secs,
                static_cast<unsigned long long>(ec ? 0 : size));
}

bool writeOurs(long pages, const std::string& path)
{
    PDF* p = PDF_new();
    if (PDF_begin_document(p, path.c_str(), 0, "") != 1) {
        std::fprintf(stderr, "%s\n", PDF_get_errmsg(p));
        PDF_delete(p);
        return false;
    }
    for (long page = 0; page < pages; ++page) {
        PDF_begin_page_ext(p, kW * kMm, kH * kMm, "");
        PDF_scale(p, kMm, kMm);
        for (int i = 0; i < 6; ++i) {
            const Line& l = kLines[i];
            char opts[400];
            std::snprintf(opts, sizeof opts,
                          "fontname={%s} encoding=winansi embedding=true fontsize=%g fillcolor={cmyk 0 0 0 1} "
                          "position={left center} fitmethod=%s shrinklimit=80%% boxsize={%g %g} %s",
                          l.font, l.size, l.fit, l.w, l.h, l.extra);
            std::string t = lineText(i, page);
            PDF_fit_textline(p, t.c_str(), 0, l.x, l.y, opts);
        }
        int tf = PDF_add_textflow(p, -1, kFlowChinese, 0,
                                  "fontname={WenQuanYi Micro Hei} encoding=winansi fontsize=9 alignment=justify leading=120%");
        tf = PDF_add_textflow(p, tf, kFlowLatin, 0, "fontname={DejaVu Sans} fontsize=8");
        PDF_fit_textflow(p, tf, 5, 3, 95, 16, "fontscale=0.3528 fitmethod=auto");
        PDF_delete_textflow(p, tf);
        PDF_end_page_ext(p, "");
        if (PDF_get_errnum(p) != 0) {
            std::fprintf(stderr, "page %ld: %s\n", page, PDF_get_errmsg(p));
            PDF_delete(p);
            return false;
        }
    }
    PDF_end_document(p, "");
    bool ok = PDF_get_errnum(p) == 0;
    if (!ok) std::fprintf(stderr, "%s\n", PDF_get_errmsg(p));
    PDF_delete(p);
    return ok;
}

#ifdef HAVE_CAIRO
// cairo's own text: fontconfig faces, measured and scaled into the box, the
// flow broken character by character at the box width.
void fitCairo(cairo_t* cr, const Line& l, const std::string& text)
{
    cairo_select_font_face(cr, l.font, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, l.size);
    cairo_text_extents_t e;
    cairo_text_extents(cr, text.c_str(), &e);
    cairo_font_extents_t fe;
    cairo_font_extents(cr, &fe);
    double h = fe.ascent + fe.descent;
    double sx = 1, sy = 1;
    if (std::string(l.fit) == "entire") {
        sx = l.w / e.x_advance;
        sy = l.h / h;
    } else {
        sx = sy = std::min(l.w / e.x_advance, l.h / h);
        if (std::string(l.fit) == "auto" && sx > 1) sx = sy = 1;
    }
    cairo_save(cr);
    double y = kH - (l.y + l.h / 2 - h * sy / 2);  // cairo's y runs down
    cairo_translate(cr, l.x, y - fe.descent * sy);
    cairo_scale(cr, sx, sy);
    cairo_move_to(cr, 0, 0);
    cairo_show_text(cr, text.c_str());
    cairo_restore(cr);
}

bool writeCairo(long pages, const std::string& path)
{
    cairo_surface_t* s = cairo_pdf_surface_create(path.c_str(), kW * kMm, kH * kMm);
    cairo_t* cr = cairo_create(s);
    for (long page = 0; page < pages; ++page) {
        cairo_save(cr);
        cairo_scale(cr, kMm, kMm);
        cairo_set_source_rgb(cr, 0, 0, 0);
        for (int i = 0; i < 6; ++i) fitCairo(cr, kLines[i], lineText(i, page));
        // the flow: greedy breaks between characters at 90 mm
        cairo_select_font_face(cr, "WenQuanYi Micro Hei", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
        cairo_set_font_size(cr, 9 * 0.3528);
        std::string all = std::string(kFlowChinese) + kFlowLatin;
        std::string line;
        double y = kH - 16 + 9 * 0.3528;
        for (size_t i = 0; i < all.size();) {
            size_t n = 1;
            unsigned char c = static_cast<unsigned char>(all[i]);
            if (c >= 0xF0) n = 4;
            else if (c >= 0xE0) n = 3;
            else if (c >= 0xC0) n = 2;
            std::string next = line + all.substr(i, n);
            cairo_text_extents_t e;
            cairo_text_extents(cr, next.c_str(), &e);
            if (e.x_advance > 90 && !line.empty()) {
                cairo_move_to(cr, 5, y);
                cairo_show_text(cr, line.c_str());
                y += 9 * 0.3528 * 1.2;
                line.clear();
                continue;
            }
            line = next;
            i += n;
        }
        cairo_move_to(cr, 5, y);
        cairo_show_text(cr, line.c_str());
        cairo_restore(cr);
        cairo_show_page(cr);
    }
    cairo_destroy(cr);
    cairo_surface_finish(s);
    bool ok = cairo_surface_status(s) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(s);
    return ok;
}
#endif

}  // namespace

int main(int argc, char** argv)
{
    long pages = argc > 1 ? std::atol(argv[1]) : 100000;
    std::string dir = argc > 2 ? argv[2] : std::filesystem::temp_directory_path().string();
    if (pages <= 0) {
        std::fprintf(stderr, "usage: bench_pdftext [pages] [folder] [pdflib|cairo]\n");
        return 2;
    }
    std::string only = argc > 3 ? argv[3] : "";
    std::string ours = dir + "/bench_pdftext_ours.pdf";
    auto t0 = std::chrono::steady_clock::now();
    if (only != "cairo") {
        if (!writeOurs(pages, ours)) return 1;
        report("pdflib", pages, seconds(t0), ours);
    }
    if (only == "pdflib") return 0;
#ifdef HAVE_CAIRO
    std::string theirs = dir + "/bench_pdftext_cairo.pdf";
    t0 = std::chrono::steady_clock::now();
    if (!writeCairo(pages, theirs)) return 1;
    report("cairo", pages, seconds(t0), theirs);
#else
    std::printf("cairo not found at build time: no comparison\n");
#endif
    return 0;
}
