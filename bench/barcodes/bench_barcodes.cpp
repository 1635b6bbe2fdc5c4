// Draws `count` EAN-13 and `count` GS1-128 symbols (default 100,000 each) into
// a PDF, 20 per A4 page in 80 x 25 mm boxes, and prints symbols per second,
// file size and peak memory, next to zint doing the same: zint encodes each
// symbol into its vector buffer in memory, and its bars and texts are drawn
// into one PDF document through cairo.
//
// Each writer runs in a child process of its own, rounds alternate the order,
// and each output is checked before its figures count: qpdf --check, MuPDF's
// page count, and ZXing decoding every symbol of the first and last pages to
// the bytes it must carry.
//
//   bench_barcodes [count] [output folder] [rounds]
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "barcodes/encode/element.h"
#include "barcodes/encode/gs1.h"
#include "barcodes/render/pdf_twin.h"
#include "bench/support/bench_support.h"

#ifdef HAVE_ZINT
#include <cairo-pdf.h>
#include <cairo.h>
#include <zint.h>
#endif

namespace {

constexpr double kPt = 72 / 25.4;  // points per millimetre
constexpr double kPageW = 595.2756, kPageH = 841.8898;
constexpr int kPerPage = 20;
constexpr double kW = 80, kH = 25;  // box, mm

std::string ean13Data(int i)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "69%010d", i);
    return buf;
}

std::string gs1Data(int i)
{
    char gtin[16];
    std::snprintf(gtin, sizeof gtin, "0950110%06d", i % 1000000);
    const std::string g = std::string(gtin) + char('0' + barcodes::gs1CheckDigit(gtin));
    return "(01)" + g + "(10)LOT" + std::to_string(i % 997) + "(21)" + std::to_string(i);
}

// The box of symbol i on its page, mm from the page's top-left corner.
double boxLeft(int i) { return 10 + (i % 2) * 100; }
double boxTop(int i) { return 10 + ((i / 2) % 10) * 28; }

struct Kind {
    const char* name;
    int index;  // barcodes::SymbologyIndex
    bool ean;
    std::string data(int i) const { return ean ? ean13Data(i) : gs1Data(i); }
    // What a reader must find in symbol i.
    std::string bytes(int i) const
    {
        const std::string d = data(i);
        if (ean) return d + char('0' + barcodes::gs1CheckDigit(d));
        return barcodes::gs1Transmitted(barcodes::parseGs1(d));
    }
};

std::string runOurs(const Kind& k, int count, const std::string& path)
{
    PDF* p = PDF_new();
    if (PDF_begin_document(p, path.c_str(), 0, "") < 0) {
        std::string why = PDF_get_errmsg(p);
        PDF_delete(p);
        return why;
    }
    barcodes::RenderSettings set;
    set.pageWidth = 210;
    set.pageHeight = 297;
    barcodes::CodeInput in;
    in.hasText = true;
    in.w = kW;
    in.h = kH;
    std::string why;
    for (int i = 0; i < count && why.empty(); ++i) {
        if (i % kPerPage == 0) {
            if (i) PDF_end_page_ext(p, "");
            PDF_begin_page_ext(p, kPageW, kPageH, "");
            PDF_translate(p, kPageW / 2, kPageH / 2);
            PDF_scale(p, kPt, kPt);
        }
        in.caption = k.data(i);
        in.l = boxLeft(i);
        in.t = boxTop(i);
        barcodes::drawLinearPdf(p, k.index, in, set);  // throws for data it cannot carry
        if (PDF_get_errnum(p) != 0) why = std::string("symbol ") + std::to_string(i) + ": " + PDF_get_errmsg(p);
    }
    PDF_end_page_ext(p, "");
    PDF_end_document(p, "");
    if (why.empty() && PDF_get_errnum(p) != 0) why = PDF_get_errmsg(p);
    PDF_delete(p);
    return why;
}

#ifdef HAVE_ZINT
std::string runZint(const Kind& k, int count, const std::string& path)
{
    cairo_surface_t* s = cairo_pdf_surface_create(path.c_str(), kPageW, kPageH);
    cairo_t* cr = cairo_create(s);
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    zint_symbol* sym = ZBarcode_Create();
    std::string why;
    for (int i = 0; i < count && why.empty(); ++i) {
        if (i && i % kPerPage == 0) cairo_show_page(cr);
        ZBarcode_Clear(sym);
        sym->symbology = k.ean ? BARCODE_EANX : BARCODE_GS1_128;
        if (!k.ean) sym->input_mode = GS1_MODE | GS1PARENS_MODE;
        const std::string d = k.data(i);
        if (ZBarcode_Encode_and_Buffer_Vector(sym, reinterpret_cast<const unsigned char*>(d.data()), int(d.size()), 0) >=
            ZINT_ERROR) {
            why = std::string("zint: ") + sym->errtxt;
            break;
        }
        const zint_vector* v = sym->vector;
        cairo_save(cr);
        cairo_translate(cr, boxLeft(i) * kPt, boxTop(i) * kPt);
        cairo_scale(cr, kW * kPt / v->width, kH * kPt / v->height);
        cairo_set_source_rgb(cr, 0, 0, 0);
        for (const zint_vector_rect* r = v->rectangles; r; r = r->next) cairo_rectangle(cr, r->x, r->y, r->width, r->height);
        cairo_fill(cr);
        for (const zint_vector_string* t = v->strings; t; t = t->next) {
            cairo_set_font_size(cr, t->fsize);
            const char* text = reinterpret_cast<const char*>(t->text);
            cairo_text_extents_t e;
            cairo_text_extents(cr, text, &e);
            const double x = t->halign == 1 ? t->x : t->halign == 2 ? t->x - e.x_advance : t->x - e.x_advance / 2;
            cairo_move_to(cr, x, t->y);
            cairo_show_text(cr, text);
        }
        cairo_restore(cr);
    }
    ZBarcode_Delete(sym);
    cairo_destroy(cr);
    cairo_surface_finish(s);
    if (why.empty() && cairo_surface_status(s) != CAIRO_STATUS_SUCCESS)
        why = cairo_status_to_string(cairo_surface_status(s));
    cairo_surface_destroy(s);
    return why;
}
#endif

// Valid, every page there, and every symbol of the first and last pages
// decodes to its bytes.
std::string check(const Kind& k, int count, const std::string& path)
{
    const int pages = (count + kPerPage - 1) / kPerPage;
    std::string why = bench::checkPdf(path, pages);
    for (int page : {0, pages - 1}) {
        if (!why.empty()) break;
        std::vector<bench::ExpectedCode> codes;
        for (int i = page * kPerPage; i < count && i < (page + 1) * kPerPage; ++i)
            codes.push_back({boxLeft(i) * kPt, boxTop(i) * kPt, kW * kPt, kH * kPt, k.ean ? "EAN13" : "Code128",
                             k.bytes(i)});
        why = bench::checkCodes(path, page, 300, codes);
    }
    return why;
}

}  // namespace

int main(int argc, char** argv)
{
    const int count = int(bench::countArg(argc, argv, 1, 100000));
    const std::filesystem::path dir = argc > 2 ? argv[2] : std::filesystem::temp_directory_path();
    const int rounds = int(bench::countArg(argc, argv, 3, 3));
    const Kind kinds[] = {{"EAN-13", barcodes::kEan13, true}, {"GS1-128", barcodes::kGs1_128, false}};
    bool ok = true;
    for (const Kind& k : kinds) {
        std::printf("%s: %d symbols, %d per page, %d rounds\n", k.name, count, kPerPage, rounds);
        std::vector<bench::Writer> writers;
        const std::string ours = (dir / (std::string("bench_tavik_") + k.name + ".pdf")).string();
        writers.push_back({"tavik", ours, [&] { return runOurs(k, count, ours); }, [&] { return check(k, count, ours); }});
#ifdef HAVE_ZINT
        const std::string zint = (dir / (std::string("bench_zint_") + k.name + ".pdf")).string();
        writers.push_back({"zint", zint, [&] { return runZint(k, count, zint); }, [&] { return check(k, count, zint); }});
#else
        std::printf("zint not found at build time: no comparison\n");
#endif
        ok = bench::runRounds(writers, rounds, count, "symbols") && ok;
    }
    return ok ? 0 : 1;
}
