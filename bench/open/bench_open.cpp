// bench_open: the time and peak memory of opening a template of many
// elements in the designer, offscreen, each size in a child process of its
// own (the peak is the child's, with the window set up: see the 0 line).
//
//   bench_open [N ...]     (default 0 300 1200 5000)
//   bench_open --here N    one size in this process, for a heap profiler
//                          (heaptrack, massif) that follows no child
//
// A template of N elements holds N / 4 copies of the standard label's four
// (bench/job/standard.vdp: two texts, an EAN-13 and a QR code) side by side
// on one page, with their rich-text blocks, and no data source. The goal is
// about linear growth: 1,200 elements within a second and 100 MB.
//
// Measured (RelWithDebInfo, shared machine): 0 elements 57 MB; 300 0.09 s
// 72 MB; 1,200 0.34 s 96 MB (96.2-96.5); 5,000 1.5 s 201 MB: linear, about
// 29 KB an element. Before, each text element kept a hidden Qt rich edit
// (scroll bars, viewport, text control: about 22 KB) besides its document;
// the edit is now made only when the text is shown or edited, which took
// 1,200 elements from 113 MB to 100 MB and 5,000 from 258 MB to 204 MB (a
// heap profile of --here 1200 under heaptrack: 52 MB peak heap, was 64 MB).
// Ghostscript is then opened at its first run instead of linked, which took
// 3.7 MB off every size (libgs's relocated tables and its own libraries).
// What stays per text element: the document its RTF is read into (about
// 13 KB), its preview bitmap (about 8 KB) and the element object (about
// 8 KB); the XML document and the file's lines held during the load are a
// few MB in all. Of the empty window's 57 MB, about 40 are the mapped
// libraries and the CJK face the captions are drawn with, 12 the heap of the
// forms made at start-up, 4 the work area's backing image.
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "app/smartform.h"
#include "app/startup.h"
#include "bench/support/child_run.h"
#include "bench/support/offscreen_designer.h"

namespace {

std::string readall(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The standard label's page repeated: copy k moves right by 60 mm per column
// of ten and down by 40 mm per row, its texts keep their own rich-text block.
std::string manyelements(int n)
{
    const std::string label = readall(std::string(TAVIK_SOURCE_DIR) + "/bench/job/standard.vdp");
    const size_t pageat = label.find("  <page"), objat = label.find("    <object", pageat);
    const size_t pageend = label.find("  </page>");
    const size_t rootend = label.find("</root>") + 7;
    std::string head = label.substr(0, pageat);
    // No data source: the bench times the design, not a connection.
    head = std::regex_replace(head, std::regex("datafilename=\"[^\"]*\""), "datafilename=\"\"");
    head = std::regex_replace(head, std::regex("connectstr=\"[^\"]*\""), "connectstr=\"\"");
    head = std::regex_replace(head, std::regex(" sql=\"[^\"]*\""), " sql=\"\"");
    const std::string pageopen = label.substr(pageat, objat - pageat);
    const std::string objects = label.substr(objat, pageend - objat);
    std::string blocks = label.substr(rootend);
    while (!blocks.empty() && (blocks[0] == '\r' || blocks[0] == '\n')) blocks.erase(0, 1);

    std::string page, rich;
    const std::regex box("foreground=\"([0-9.]+),([0-9.]+),");
    for (int k = 0; k < n / 4; ++k) {
        const double dx = 60.0 * (k % 10), dy = 40.0 * (k / 10);
        std::string copy;
        auto it = std::sregex_iterator(objects.begin(), objects.end(), box);
        size_t last = 0;
        for (; it != std::sregex_iterator(); ++it) {
            copy += objects.substr(last, size_t(it->position()) - last);
            char b[80];
            std::snprintf(b, sizeof b, "foreground=\"%g,%g,", std::stod((*it)[1]) + dx, std::stod((*it)[2]) + dy);
            copy += b;
            last = size_t(it->position() + it->length());
        }
        copy += objects.substr(last);
        page += copy;
        rich += blocks;
    }
    return head + pageopen + page + "  </page>\r\n</root>\r\n" + rich;
}

// In the child: the window made, then the template opened and timed.
int openone(const QString& folder, const std::string& file, double& seconds)
{
    SetProgramDir(String(folder + "/"));
    bench::OffscreenApp app;
    createforms(Application);
    const auto t0 = std::chrono::steady_clock::now();
    if (!file.empty()) {
        try {
            SmartForm->openxml(String(QString::fromStdString(file)));
        } catch (const std::exception& e) {
            std::fprintf(stderr, "open failed: %s\n", e.what());
            return 3;
        }
    }
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    return app.boxes ? 2 : 0;
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<int> sizes;
    const bool here = argc == 3 && std::string(argv[1]) == "--here";
    for (int i = here ? 2 : 1; i < argc; ++i) sizes.push_back(std::atoi(argv[i]));
    if (sizes.empty()) sizes = {0, 300, 1200, 5000};
    QTemporaryDir work;
    const QString folder = work.path() + "/program";
    bench::copytree(QString(TAVIK_SOURCE_DIR) + "/resources", folder);
    std::printf("%8s %10s %10s %12s\n", "elements", "open s", "peak MiB", "ms/element");
    bool ok = true;
    for (int n : sizes) {
        std::string file;
        if (n > 0) {
            file = (work.path() + "/t" + QString::number(n) + ".vdp").toStdString();
            std::ofstream(file, std::ios::binary) << manyelements(n);
        }
        if (here) {
            double s = 0;
            const int rc = openone(folder, file, s);
            std::printf("%8d %10.3f %10s %12.3f\n", n, s, "-", n ? 1000 * s / n : 0.0);
            return rc;
        }
        const std::string timing = (work.path() + "/time").toStdString();
        const bench::ChildRun r = bench::exitInChild([&] {
            double s = 0;
            const int rc = openone(folder, file, s);
            std::ofstream(timing) << s;
            return rc;
        });
        double secs = 0;
        std::ifstream(timing) >> secs;
        if (!r.ok) {
            std::printf("%8d failed\n", n);
            ok = false;
            continue;
        }
        std::printf("%8d %10.3f %10.1f %12.3f\n", n, secs, r.peakMb, n ? 1000 * secs / n : 0.0);
        std::fflush(stdout);
    }
    return ok ? 0 : 1;
}
