// Draws QR elements (40- to 80-byte URLs, level M) and random QR elements
// (group colours, tracing on) through the job's drawing operations into PDF
// pages of ten codes, and prints codes per second, file size and peak memory,
// at a tenth of the run and at its end (flat memory shows as equal peaks),
// next to zint writing the same QR codes as SVG. Each run is its own child
// process, so that each peak is its own; the first page of each PDF is
// rendered and its first code decoded to check the output.
// Run: build/bench/coderender/bench_coderender [codes] [folder]
//
// Measured at 100,000 codes on the shared build machine, one pinned core:
// QR 5,221 codes/s (138 MB, peak 15.4 -> 15.8 MB); random QR with group
// colours and tracing 2,077 codes/s (209 MB, peak 16.2 -> 16.4 MB); zint SVG
// 1,235 codes/s (peak 11.1 MB).
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "base/settings.h"
#include "bench/support/child_run.h"
#include "model/elements.h"
#include "model/pages.h"
#include "pdf/pdf_thread.h"
#include "testsupport/mupdf_render.h"
#include "testsupport/zxing_decode.h"
#include "vcl/vcl.h"
#ifdef HAVE_ZINT
#include <zint.h>
#endif

namespace {

std::vector<std::string> urls(int count)
{
    std::vector<std::string> out;
    std::mt19937 rng(20260101);
    const char* hosts[] = {"https://trace.tavik.example/q/", "http://www.example.com.cn/verify?code=",
                           "https://m.example.org/p/", "https://t.example.net/a/b?id="};
    const std::string alphabet = "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz0123456789";
    for (int i = 0; i < count; ++i) {
        std::string u = hosts[i % 4];
        const size_t target = 40 + rng() % 41;
        while (u.size() < target) u += alphabet[rng() % alphabet.size()];
        out.push_back(u);
    }
    return out;
}

// Draws `count` codes, ten to a 100 x 60 mm page; random QR when `random`.
int drawOurs(const std::vector<std::string>& data, int count, bool random, const std::string& pdf,
             const std::string& sql)
{
    DesignSettings settings;
    settings.qscale = 100;
    settings.pmaskno = -1;
    settings.pautoextent = true;
    settings.loctype = 1;
    settings.outsql = random ? 1 : 0;
    hpages pages;
    PDFThread job;
    job.settings = &settings;
    job.pages = &pages;
    job.PageWidth = 100;
    job.PageHeight = 60;
    job.batchid = "1";
    job.corpid = "2";
    job.pfile = random ? std::fopen(sql.c_str(), "wb") : nullptr;
    PDF* p = PDF_new();
    if (PDF_begin_document(p, pdf.c_str(), 0, "") != 1) return 1;
    for (int i = 0; i < count; ++i) {
        if (i % 10 == 0) {
            if (i) PDF_end_page_ext(p, "");
            PDF_begin_page_ext(p, 100 * 2.83465, 60 * 2.83465, "");
            PDF_set_graphics_option(p, "initgraphicsstate=true");
            PDF_scale(p, 2.83465, 2.83465);
            PDF_translate(p, 50, 30);
        }
        const double l = 2 + (i % 5) * 19.5, t = 5 + ((i / 5) % 2) * 27;
        const String text(data[size_t(i) % data.size()]);
        if (random) {
            hrandqr q;
            q.caption = text;
            q.l = l, q.t = t, q.w = q.h = 18;
            q.level = 1;
            q.qrtype = 2;
            q.randomnum = 3;
            q.ramdomcolorarr[0] = 0x0000c0, q.ramdomcolorarr[1] = 0x008000, q.ramdomcolorarr[2] = 0xc00000;
            job.DrawRandQr(p, 0, 0, &q);
        } else {
            hqrcode q;
            q.caption = text;
            q.l = l, q.t = t, q.w = q.h = 18;
            q.level = 1;
            q.qrtype = -1;
            q.shapetype = 1;
            q.forecolor = "0_0_0_100";
            job.DrawQrCode(p, 0, 0, &q);
        }
    }
    PDF_end_page_ext(p, "");
    PDF_end_document(p, "");
    const bool clean = PDF_get_errnum(p) == 0 && job.errors.empty();
    PDF_delete(p);
    if (job.pfile) std::fclose(job.pfile);
    return clean ? 0 : 1;
}

#ifdef HAVE_ZINT
int drawZint(const std::vector<std::string>& data, int count, const std::string& svg)
{
    for (int i = 0; i < count; ++i) {
        zint_symbol* s = ZBarcode_Create();
        s->symbology = BARCODE_QRCODE;
        s->option_1 = 2;  // level M
        std::snprintf(s->outfile, sizeof s->outfile, "%s", svg.c_str());
        const std::string& d = data[size_t(i) % data.size()];
        ZBarcode_Encode_and_Print(s, reinterpret_cast<const unsigned char*>(d.data()), int(d.size()), 0);
        ZBarcode_Delete(s);
    }
    return 0;
}
#endif

bool firstDecodes(const std::string& pdf, const std::string& expected)
{
    const auto img = testsupport::renderPdfPageGray(pdf, 0, 300);
    testsupport::GrayImage part(int(26 / 25.4 * 300), int(30 / 25.4 * 300));
    for (int y = 0; y < part.height; ++y)
        for (int x = 0; x < part.width; ++x) part.at(x, y) = img.at(x, y);
    const auto d = testsupport::decode(part, "QRCode");
    return d.ok && d.bytes == expected;
}

}  // namespace

int main(int argc, char** argv)
{
    const int count = argc > 1 ? std::atoi(argv[1]) : 100000;
    const std::filesystem::path dir = argc > 2 ? argv[2] : std::filesystem::temp_directory_path() / "bench_coderender";
    std::filesystem::create_directories(dir);
    const std::vector<std::string> data = urls(1000);
    std::printf("%-22s %8s %9s %12s %10s %10s\n", "run", "codes", "s", "codes/s", "file MB", "peak MB");
    bool ok = true;
    for (bool random : {false, true})
        for (int n : {count / 10, count}) {
            const std::string pdf = (dir / (random ? "randqr.pdf" : "qr.pdf")).string();
            const bench::ChildRun r =
                bench::exitInChild([&] { return drawOurs(data, n, random, pdf, (dir / "trace.sql").string()); });
            const bool good = r.ok && firstDecodes(pdf, data[0]);
            ok = ok && good;
            std::printf("%-22s %8d %9.2f %12.0f %10.2f %10.1f%s\n", random ? "ours random QR (PDF)" : "ours QR (PDF)", n,
                        r.secs, n / r.secs, double(std::filesystem::file_size(pdf)) / 1e6, r.peakMb,
                        good ? "" : "  FAILED");
        }
#ifdef HAVE_ZINT
    for (int n : {count / 10, count}) {
        const std::string svg = (dir / "zint.svg").string();
        const bench::ChildRun r = bench::exitInChild([&] { return drawZint(data, n, svg); });
        std::printf("%-22s %8d %9.2f %12.0f %10.2f %10.1f%s\n", "zint QR (SVG, each)", n, r.secs, n / r.secs,
                    double(std::filesystem::file_size(svg)) / 1e6, r.peakMb, r.ok ? "" : "  FAILED");
    }
#endif
    return ok ? 0 : 1;
}
