/*
 * Forks a child for each run, times it, reads its peak memory from the kernel's usage record and
 * takes a failure text back through a pipe. runRounds sends each writer's run through inChild, and
 * its check once more in a separate child, then keeps the best time and highest peak per writer.
 * The check functions render, decode or count what a PDF holds; those that return a string use ""
 * for success, which is the result inChild expects of the function it runs.
 */
#include "bench/support/bench_support.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "testsupport/mupdf_render.h"
#include "testsupport/tool_run.h"
#include "testsupport/zxing_decode.h"

namespace bench {

Measure inChild(const std::function<std::string()>& run)
{
    Measure m;
    int fds[2];
    if (pipe(fds) != 0) {
        m.message = "pipe failed";
        return m;
    }
    // Text still buffered at the fork would be copied into the child and could then be printed by
    // both processes.
    std::fflush(stdout);
    std::fflush(stderr);
    const auto t0 = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid < 0) {
        m.message = "fork failed";
        return m;
    }
    // The exit code decides success and the pipe only explains it, so a message that cannot be
    // written still leaves the run marked as failed.
    if (pid == 0) {
        close(fds[0]);
        std::string why;
        try {
            why = run();
        } catch (const std::exception& e) {
            why = std::string("exception: ") + e.what();
        }
        if (!why.empty() && write(fds[1], why.data(), why.size()) < 0) {
        }
        close(fds[1]);
        // _exit skips static destructors, atexit handlers and the stdio flush, so what the child
        // printed without flushing is dropped.
        _exit(why.empty() ? 0 : 1);
    }
    // The parent must close its own copy of the write end, or the read loop below would never see
    // the end of the pipe.
    close(fds[1]);
    char buf[512];
    // The pipe is drained before the wait: a child whose message exceeds the pipe's capacity would
    // block in write while the parent waited for it to exit.
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;)
        m.message.append(buf, size_t(n));
    close(fds[0]);
    int status = 0;
    rusage ru{};
    // wait4 reports the usage of this one child, so an earlier, larger child does not raise the
    // figure. Linux counts ru_maxrss in kB: 51200 becomes 50 MiB.
    wait4(pid, &status, 0, &ru);
    m.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    m.peakMiB = double(ru.ru_maxrss) / 1024.0;
    m.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    // A child killed by a signal had no chance to write a reason, so the text is made from its
    // status.
    if (!m.ok && m.message.empty())
        m.message = WIFSIGNALED(status) ? "killed by signal " + std::to_string(WTERMSIG(status)) : "failed";
    return m;
}

bool runRounds(const std::vector<Writer>& writers, int rounds, double units, const char* unit)
{
    // best == 0 means no successful run yet; failed stays set and keeps the writer out of the
    // later rounds.
    struct Total {
        double best = 0;
        double peak = 0;
        bool failed = false;
    };
    std::vector<Total> totals(writers.size());
    for (int r = 0; r < rounds; ++r) {
        std::vector<size_t> order(writers.size());
        for (size_t i = 0; i < order.size(); ++i) order[i] = i;
        // Two writers run as 0, 1 in the first round and as 1, 0 in the second.
        if (r % 2) std::reverse(order.begin(), order.end());
        for (size_t i : order) {
            const Writer& w = writers[i];
            Total& t = totals[i];
            if (t.failed) continue;
            std::error_code ec;
            // A file left by an earlier run must not pass the check in place of a new one. A
            // missing file is no error here, as ec is ignored.
            if (!w.output.empty()) std::filesystem::remove(w.output, ec);
            Measure m = inChild(w.run);
            // The check has a child of its own, so its time and memory stay out of m.
            if (m.ok && r == 0 && w.check) {
                const Measure c = inChild(w.check);
                if (!c.ok) {
                    m.ok = false;
                    m.message = "output check: " + c.message;
                }
            }
            if (!m.ok) {
                t.failed = true;
                std::printf("round %d  %-12s FAILED: %s\n", r + 1, w.name.c_str(), m.message.c_str());
                continue;
            }
            std::string file;
            if (!w.output.empty() && w.showSize) {
                const auto size = std::filesystem::file_size(w.output, ec);
                char buf[40];
                std::snprintf(buf, sizeof buf, " %9.2f MB file", ec ? 0.0 : double(size) / 1e6);
                file = buf;
            }
            std::printf("round %d  %-12s %9.2f s %10.0f %s/s%s %8.1f MiB peak\n", r + 1, w.name.c_str(), m.seconds,
                        units / m.seconds, unit, file.c_str(), m.peakMiB);
            std::fflush(stdout);
            t.best = t.best == 0 ? m.seconds : std::min(t.best, m.seconds);
            t.peak = std::max(t.peak, m.peakMiB);
        }
    }
    bool allOk = true;
    std::printf("best of %d rounds:\n", rounds);
    for (size_t i = 0; i < writers.size(); ++i) {
        if (totals[i].failed) {
            std::printf("  %-12s failed (no figure)\n", writers[i].name.c_str());
            allOk = false;
        } else {
            std::printf("  %-12s %9.2f s %10.0f %s/s %8.1f MiB peak\n", writers[i].name.c_str(), totals[i].best,
                        units / totals[i].best, unit, totals[i].peak);
        }
    }
    return allOk;
}

std::string checkPdf(const std::string& path, int pages)
{
    std::string report;
    // The report is cut to 400 characters, so a badly damaged file does not flood the output.
    if (!testsupport::qpdfCheck(path, &report))
        return "qpdf --check: " + report.substr(0, 400);
    std::string error;
    const int n = testsupport::pdfPageCount(path, &error);
    if (n != pages)
        return "MuPDF counts " + std::to_string(n) + " pages, not " + std::to_string(pages) + " " + error;
    return "";
}

int countForms(const std::string& path)
{
    const std::string qdf = path + ".qdf";
    const testsupport::ToolResult r =
        testsupport::runTool({"qpdf", "--qdf", "--object-streams=disable", path, qdf});
    // qpdf exits with 3 when it only has warnings, and the QDF file is still written then.
    if (r.exitCode != 0 && r.exitCode != 3) return -1;
    std::ifstream in(qdf, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::error_code ec;
    std::filesystem::remove(qdf, ec);
    int n = 0;
    // The search resumes one character after the last match, so each occurrence counts once.
    for (size_t p = 0; (p = text.find("/Subtype /Form", p)) != std::string::npos; ++p) ++n;
    return n;
}

std::string checkInk(const std::string& path, int page, const Box& box)
{
    const int dpi = 36;
    std::string error;
    const testsupport::GrayImage img = testsupport::renderPdfPageGray(path, page, dpi, &error);
    if (img.width == 0) return "MuPDF cannot render page " + std::to_string(page + 1) + ": " + error;
    // At 36 dpi a point is half a pixel: a box with x = 100 and w = 50 covers columns 50 to 74.
    // The first dark pixel ends the search.
    const double s = dpi / 72.0;
    for (int y = std::max(0, int(box.y * s)); y < std::min(img.height, int((box.y + box.h) * s)); ++y)
        for (int x = std::max(0, int(box.x * s)); x < std::min(img.width, int((box.x + box.w) * s)); ++x)
            if (img.at(x, y) < 128) return "";
    return "no ink in the box on page " + std::to_string(page + 1);
}

std::string checkCodes(const std::string& path, int page, int dpi, const std::vector<ExpectedCode>& codes)
{
    std::string error;
    const testsupport::GrayImage img = testsupport::renderPdfPageGray(path, page, dpi, &error);
    if (img.width == 0) return "MuPDF cannot render page " + std::to_string(page + 1) + ": " + error;
    const double s = dpi / 72.0;
    for (const ExpectedCode& c : codes) {
        // Edges are rounded outwards so that no bar at the rim is cut: at 144 dpi, x = 10.3 and w
        // = 5.1 give columns 20 to 30.
        const int x0 = std::max(0, int(std::floor(c.x * s))), y0 = std::max(0, int(std::floor(c.y * s)));
        const int x1 = std::min(img.width, int(std::ceil((c.x + c.w) * s)));
        const int y1 = std::min(img.height, int(std::ceil((c.y + c.h) * s)));
        if (x1 <= x0 || y1 <= y0) return "box of " + c.bytes + " is off the page";
        // The box with a white margin, as a reader wants a quiet zone.
        const int margin = 20;
        testsupport::GrayImage crop(x1 - x0 + 2 * margin, y1 - y0 + 2 * margin);
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) crop.at(x - x0 + margin, y - y0 + margin) = img.at(x, y);
        const testsupport::Decoded d = testsupport::decode(crop, c.formats);
        if (!d.ok || d.bytes != c.bytes)
            return "page " + std::to_string(page + 1) + ": expected " + c.bytes + ", read " +
                   (d.ok ? d.bytes : "nothing (" + d.error + ")");
    }
    return "";
}

long countArg(int argc, char** argv, int n, long def)
{
    if (argc <= n) return def;
    char* end = nullptr;
    const long v = std::strtol(argv[n], &end, 10);
    // Rejects trailing characters ("12x" stops at x), an empty argument (which parses as 0) and
    // negative counts. Only a missing argument yields def.
    if (!end || *end || v <= 0) {
        std::fprintf(stderr, "not a positive count: %s\n", argv[n]);
        std::exit(2);
    }
    return v;
}

}  // namespace bench
