// bench_pdftext [pages] [folder] [rounds]: writes `pages` label pages
// (default 100000), each with six fitted text lines (Chinese and Latin) and
// one small text flow, with the PDF writer and with cairo, and prints pages per
// second, file size and peak memory of both. Each writer runs in a child
// process of its own, rounds alternate the order, and each output is checked
// (qpdf --check, MuPDF's page count, pdftotext finds the first page's lines)
// before its figures count.
//
// cairo gets what the writer does for itself: a character that a line's face
// lacks (Droid Sans Fallback has no digits or Latin letters) is drawn in DejaVu
// Sans, and the flow is broken in one pass over advance widths measured once
// per character and face.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "bench/support/bench_support.h"
#include "pdflib.h"
#include "testsupport/tool_run.h"

#ifdef HAVE_CAIRO
#include <cairo-ft.h>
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

std::string writeOurs(long pages, const std::string& path)
{
    PDF* p = PDF_new();
    if (PDF_begin_document(p, path.c_str(), 0, "") != 1) {
        std::string why = PDF_get_errmsg(p);
        PDF_delete(p);
        return why;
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
            std::string why = "page " + std::to_string(page) + ": " + PDF_get_errmsg(p);
            PDF_delete(p);
            return why;
        }
    }
    PDF_end_document(p, "");
    std::string why = PDF_get_errnum(p) == 0 ? "" : PDF_get_errmsg(p);
    PDF_delete(p);
    return why;
}

#ifdef HAVE_CAIRO
const char* kFallback = "DejaVu Sans";

// The next UTF-8 character of text at i: its code point and byte length.
char32_t nextChar(const std::string& text, size_t i, size_t& n)
{
    const unsigned char c = static_cast<unsigned char>(text[i]);
    n = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    if (i + n > text.size()) n = 1;
    char32_t cp = n == 1 ? c : c & (0x7F >> n);
    for (size_t k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    return cp;
}

// Faces and what they know, asked once per face and character.
class CairoText {
public:
    explicit CairoText(cairo_t* cr) : cr_(cr) {}

    // Whether the face has a glyph for cp.
    bool has(const char* family, char32_t cp)
    {
        auto key = std::make_pair(std::string(family), cp);
        auto it = has_.find(key);
        if (it != has_.end()) return it->second;
        select(family, 10);
        cairo_scaled_font_t* sf = cairo_get_scaled_font(cr_);
        FT_Face face = cairo_ft_scaled_font_lock_face(sf);
        const bool found = face && FT_Get_Char_Index(face, FT_ULong(cp)) != 0;
        if (face) cairo_ft_scaled_font_unlock_face(sf);
        return has_[key] = found;
    }

    // The advance of one character in a face at size 1.
    double advance(const char* family, const std::string& ch)
    {
        auto key = std::make_pair(std::string(family), ch);
        auto it = advance_.find(key);
        if (it != advance_.end()) return it->second;
        select(family, 1);
        cairo_text_extents_t e;
        cairo_text_extents(cr_, ch.c_str(), &e);
        return advance_[key] = e.x_advance;
    }

    void select(const char* family, double size)
    {
        cairo_select_font_face(cr_, family, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
        cairo_set_font_size(cr_, size);
    }

    // A text split into runs of one face: the line's own, or the fallback for
    // the characters it lacks.
    struct Run {
        const char* family;
        std::string text;
        double width;  // at size 1
    };
    std::vector<Run> runs(const char* family, const std::string& text)
    {
        std::vector<Run> out;
        for (size_t i = 0, n = 0; i < text.size(); i += n) {
            const char32_t cp = nextChar(text, i, n);
            const char* f = has(family, cp) ? family : kFallback;
            const std::string ch = text.substr(i, n);
            if (out.empty() || out.back().family != f) out.push_back({f, "", 0});
            out.back().text += ch;
            out.back().width += advance(f, ch);
        }
        return out;
    }

    // Shows runs at the current point, at the given size.
    void show(const std::vector<Run>& rs, double size)
    {
        for (const Run& r : rs) {
            select(r.family, size);
            cairo_show_text(cr_, r.text.c_str());
        }
    }

private:
    cairo_t* cr_;
    std::map<std::pair<std::string, char32_t>, bool> has_;
    std::map<std::pair<std::string, std::string>, double> advance_;
};

// One fitted line: measured with its runs, scaled into the box.
void fitCairo(cairo_t* cr, CairoText& text, const Line& l, const std::string& s)
{
    const std::vector<CairoText::Run> rs = text.runs(l.font, s);
    double width = 0;
    for (const auto& r : rs) width += r.width * l.size;
    text.select(l.font, l.size);
    cairo_font_extents_t fe;
    cairo_font_extents(cr, &fe);
    double h = fe.ascent + fe.descent;
    double sx = 1, sy = 1;
    if (std::string(l.fit) == "entire") {
        sx = l.w / width;
        sy = l.h / h;
    } else {
        sx = sy = std::min(l.w / width, l.h / h);
        if (std::string(l.fit) == "auto" && sx > 1) sx = sy = 1;
    }
    cairo_save(cr);
    double y = kH - (l.y + l.h / 2 - h * sy / 2);  // cairo's y runs down
    cairo_translate(cr, l.x, y - fe.descent * sy);
    cairo_scale(cr, sx, sy);
    cairo_move_to(cr, 0, 0);
    text.show(rs, l.size);
    cairo_restore(cr);
}

// The flow in 90 mm lines: the Chinese part in WenQuanYi Micro Hei at 9 pt, the
// Latin part in DejaVu Sans at 8 pt (as the writer's flow has them), broken in
// one pass between characters.
void flowCairo(cairo_t* cr, CairoText& text)
{
    struct Piece {
        const char* family;
        double size;
        std::string ch;
        double width;
    };
    std::vector<Piece> pieces;
    for (const auto& [part, family, size] : {std::tuple{std::string(kFlowChinese), "WenQuanYi Micro Hei", 9 * 0.3528},
                                             std::tuple{std::string(kFlowLatin), kFallback, 8 * 0.3528}}) {
        for (const auto& r : text.runs(family, part))
            for (size_t i = 0, n = 0; i < r.text.size(); i += n) {
                nextChar(r.text, i, n);
                const std::string ch = r.text.substr(i, n);
                pieces.push_back({r.family, size, ch, text.advance(r.family, ch) * size});
            }
    }
    const double leading = 9 * 0.3528 * 1.2;
    double y = kH - 16 + 9 * 0.3528;
    size_t start = 0;
    double width = 0;
    auto showLine = [&](size_t end) {
        cairo_move_to(cr, 5, y);
        for (size_t i = start; i < end; ++i) {
            text.select(pieces[i].family, pieces[i].size);
            cairo_show_text(cr, pieces[i].ch.c_str());
        }
        y += leading;
    };
    for (size_t i = 0; i < pieces.size(); ++i) {
        if (width + pieces[i].width > 90 && i > start) {
            showLine(i);
            start = i;
            width = 0;
        }
        width += pieces[i].width;
    }
    showLine(pieces.size());
}

std::string writeCairo(long pages, const std::string& path)
{
    cairo_surface_t* s = cairo_pdf_surface_create(path.c_str(), kW * kMm, kH * kMm);
    cairo_t* cr = cairo_create(s);
    CairoText text(cr);
    for (long page = 0; page < pages; ++page) {
        cairo_save(cr);
        cairo_scale(cr, kMm, kMm);
        cairo_set_source_rgb(cr, 0, 0, 0);
        for (int i = 0; i < 6; ++i) fitCairo(cr, text, kLines[i], lineText(i, page));
        flowCairo(cr, text);
        cairo_restore(cr);
        cairo_show_page(cr);
    }
    cairo_destroy(cr);
    cairo_surface_finish(s);
    std::string why = cairo_surface_status(s) == CAIRO_STATUS_SUCCESS ? "" : cairo_status_to_string(cairo_surface_status(s));
    cairo_surface_destroy(s);
    return why;
}
#endif

// The file is valid, has its pages, and its first page carries the lines'
// texts (pdftotext's reading, blanks ignored).
std::string checkText(const std::string& path, long pages)
{
    std::string why = bench::checkPdf(path, int(pages));
    if (!why.empty()) return why;
    const testsupport::ToolResult r = testsupport::runTool({"pdftotext", "-f", "1", "-l", "1", path, "-"});
    if (r.exitCode != 0) return "pdftotext: " + r.output;
    auto squeeze = [](std::string t) {
        std::string out;
        for (char c : t)
            if (c != ' ' && c != '\n' && c != '\f') out += c;
        return out;
    };
    const std::string text = squeeze(r.output);
    for (int i = 0; i < 6; ++i) {
        const std::string want = squeeze(lineText(i, 0));
        if (text.find(want) == std::string::npos) return "page 1 lacks \"" + lineText(i, 0) + "\"";
    }
    return "";
}

}  // namespace

int main(int argc, char** argv)
{
    const long pages = bench::countArg(argc, argv, 1, 100000);
    const std::string dir = argc > 2 ? argv[2] : std::filesystem::temp_directory_path().string();
    const int rounds = int(bench::countArg(argc, argv, 3, 3));
    std::printf("label pages: 6 fitted lines and a text flow; %ld pages, %d rounds\n", pages, rounds);
    std::vector<bench::Writer> writers;
    const std::string ours = dir + "/bench_pdftext_ours.pdf";
    writers.push_back({"pdflib", ours, [&] { return writeOurs(pages, ours); }, [&] { return checkText(ours, pages); }});
#ifdef HAVE_CAIRO
    const std::string theirs = dir + "/bench_pdftext_cairo.pdf";
    writers.push_back({"cairo", theirs, [&] { return writeCairo(pages, theirs); },
                       [&] { return checkText(theirs, pages); }});
#else
    std::printf("cairo not found at build time: no comparison\n");
#endif
    return bench::runRounds(writers, rounds, double(pages), "pages") ? 0 : 1;
}
