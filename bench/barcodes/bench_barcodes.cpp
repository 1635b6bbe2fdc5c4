// Draws 100,000 EAN-13 and 100,000 GS1-128 symbols into PDF pages (20 per
// page) and prints symbols per second, next to zint drawing the same symbols
// to SVG files. Usage: bench_barcodes [count] [output folder]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "barcodes/encode/element.h"
#include "barcodes/encode/gs1.h"
#include "barcodes/render/pdf_twin.h"

#ifdef HAVE_ZINT
#include <zint.h>
#endif

namespace {

using Clock = std::chrono::steady_clock;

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

double runPdf(int index, int count, const std::string& path)
{
    const auto start = Clock::now();
    PDF* p = PDF_new();
    if (PDF_begin_document(p, path.c_str(), 0, "") < 0) {
        std::fprintf(stderr, "%s\n", PDF_get_errmsg(p));
        std::exit(1);
    }
    barcodes::RenderSettings set;
    set.pageWidth = 210;
    set.pageHeight = 297;
    barcodes::CodeInput in;
    in.hasText = true;  // zint's SVG carries the text too
    in.w = 80;
    in.h = 25;
    for (int i = 0; i < count; ++i) {
        if (i % 20 == 0) {
            if (i) PDF_end_page_ext(p, "");
            PDF_begin_page_ext(p, 595.2756, 841.8898, "");
            PDF_translate(p, 297.6378, 420.9449);
            PDF_scale(p, 72 / 25.4, 72 / 25.4);
        }
        in.caption = index == barcodes::kEan13 ? ean13Data(i) : gs1Data(i);
        in.l = 10 + (i % 2) * 100;
        in.t = 10 + ((i / 2) % 10) * 28;
        barcodes::drawLinearPdf(p, index, in, set);
    }
    PDF_end_page_ext(p, "");
    PDF_end_document(p, "");
    PDF_delete(p);
    return std::chrono::duration<double>(Clock::now() - start).count();
}

#ifdef HAVE_ZINT
double runZint(bool ean, int count, const std::string& path)
{
    const auto start = Clock::now();
    for (int i = 0; i < count; ++i) {
        zint_symbol* s = ZBarcode_Create();
        s->symbology = ean ? BARCODE_EANX : BARCODE_GS1_128;
        if (!ean) s->input_mode = GS1_MODE | GS1PARENS_MODE;
        std::snprintf(s->outfile, sizeof s->outfile, "%s", path.c_str());
        const std::string d = ean ? ean13Data(i) : gs1Data(i);
        ZBarcode_Encode_and_Print(s, reinterpret_cast<const unsigned char*>(d.data()), int(d.size()), 0);
        ZBarcode_Delete(s);
    }
    return std::chrono::duration<double>(Clock::now() - start).count();
}
#endif

}  // namespace

int main(int argc, char** argv)
{
    const int count = argc > 1 ? std::atoi(argv[1]) : 100000;
    const std::filesystem::path dir = argc > 2 ? argv[2] : std::filesystem::temp_directory_path();
    struct Job { const char* name; int index; bool ean; };
    const Job jobs[] = {{"EAN-13", barcodes::kEan13, true}, {"GS1-128", barcodes::kGs1_128, false}};
    std::printf("%-8s %12s %14s\n", "symbol", "ours (PDF)/s", "zint (SVG)/s");
    for (const Job& j : jobs) {
        const double ours = runPdf(j.index, count, (dir / (std::string("bench_") + j.name + ".pdf")).string());
#ifdef HAVE_ZINT
        const double theirs = runZint(j.ean, count, (dir / "bench_zint.svg").string());
        std::printf("%-8s %12.0f %14.0f\n", j.name, count / ours, count / theirs);
#else
        std::printf("%-8s %12.0f %14s\n", j.name, count / ours, "-");
#endif
    }
    return 0;
}
