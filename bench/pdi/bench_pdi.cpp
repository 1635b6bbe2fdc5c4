// bench_pdi: the time and peak memory of opening a PDF of many pages with a
// page limit, as the job opens a background, each layout in a child process.
//
//   bench_pdi [pages] [limit]     (default 1000000 10000)
//
// The documents: one flat page tree with a classic cross-reference table,
// the same behind a compressed cross-reference stream, and the table
// followed by an incremental update that rewrites the page tree's root; and
// a hostile file of 4 MB, a chain of 63 cross-reference streams by /Prev
// each inflating to 63 MB. The goal: a million pages refused within a
// second and 400 MB. The chain's quick count gives up within its decoding
// budget; the time it shows is qpdf's reading of the file after it.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "bench/support/child_run.h"
#include "pdflib.h"
#include "testsupport/raw_pdf.h"

namespace {

std::string inflatingChain()
{
    const std::string z = testsupport::RawPdf::deflated(std::string(size_t(63) << 20, '\0'));
    std::string out = "%PDF-1.5\n";
    size_t prev = 0;
    for (int i = 1; i <= 63; ++i) {
        const size_t at = out.size();
        out += std::to_string(i) + " 0 obj\n<< /Type /XRef /Size 1 /W [1 1 1]" +
               (i > 1 ? " /Prev " + std::to_string(prev) : "") + " /Filter /FlateDecode /Length " +
               std::to_string(z.size()) + " >>\nstream\n" + z + "\nendstream\nendobj\n";
        prev = at;
    }
    return out + "startxref\n" + std::to_string(prev) + "\n%%EOF\n";
}

std::string document(int n, int kind)
{
    if (kind == 3) return inflatingChain();
    testsupport::RawPdf w;
    w.obj(1, "<< /Type /Catalog /Pages 2 0 R >>");
    std::string kids;
    for (int i = 0; i < n; ++i) kids += std::to_string(i + 3) + " 0 R ";
    const std::string root = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(n) + " >>";
    w.obj(2, root);
    for (int i = 0; i < n; ++i) w.obj(i + 3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 10 10] >>");
    if (kind == 1) {
        w.xrefstream(n + 3, true);
        return w.out;
    }
    w.table();
    if (kind == 2) {
        // The update: the root rewritten.
        w.obj(2, root);
        w.table(2);
    }
    return w.out;
}

}  // namespace

int main(int argc, char** argv)
{
    const int n = argc > 1 ? std::atoi(argv[1]) : 1000000;
    const std::string limit = argc > 2 ? argv[2] : "10000";
    char dir[] = "/tmp/bench_pdi-XXXXXX";
    if (!mkdtemp(dir)) return 1;
    const char* names[] = {"table", "xref stream", "updated", "hostile"};
    std::printf("%12s %10s %10s %10s  %s\n", "layout", "file MB", "open s", "peak MiB", "result");
    for (int kind = 0; kind < 4; ++kind) {
        const std::string file = std::string(dir) + "/doc" + std::to_string(kind) + ".pdf";
        double mb = 0;
        {
            // Written and freed before the child starts, which would hold it too.
            const std::string bytes = document(n, kind);
            mb = double(bytes.size()) / 1e6;
            std::ofstream(file, std::ios::binary) << bytes;
        }
        const std::string said = std::string(dir) + "/said";
        const bench::ChildRun r = bench::exitInChild([&] {
            PDF* p = PDF_new();
            PDF_begin_document(p, (std::string(dir) + "/out.pdf").c_str(), 0, "");
            const int doc = PDF_open_pdi_document(p, file.c_str(), 0, ("maxpages=" + limit).c_str());
            std::ofstream(said) << (doc == -1 ? PDF_get_errmsg(p) : "opened");
            return 0;
        });
        std::ifstream in(said);
        std::string result;
        std::getline(in, result);
        std::printf("%12s %10.1f %10.3f %10.1f  %s\n", names[kind], mb, r.secs, r.peakMb,
                    result.c_str());
        std::remove(file.c_str());
    }
    std::remove((std::string(dir) + "/said").c_str());
    std::remove((std::string(dir) + "/out.pdf").c_str());
    rmdir(dir);
    return 0;
}
