// bench_recordgrid [rows...]: fills a string grid as the connect command fills
// the record window (a header row, then one row added per record: number,
// mark, five fields, output counter) and reads every cell back, each size in
// its own child process. Prints the seconds of each step, rows/s and the
// child's peak RSS next to the UTF-8 bytes of the cells' own texts; time per
// row stays flat when both steps are linear, and the peak should stay near
// the texts plus a few bytes a cell (well under 300 MB at a million rows).
#include <QApplication>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench/support/child_run.h"
#include "vcl/grids.h"

namespace {

int fillAndRead(long rows)
{
    int argc = 1;
    char name[] = "bench_recordgrid";
    char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int fields = 5;
    TStringGrid grid(nullptr);
    grid.RowCount = 1;
    grid.ColCount = fields + 3;
    for (int i = 0; i < fields; ++i) grid.Cells[i + 2][0] = "F" + IntToStr(i + 1);
    using clock = std::chrono::steady_clock;
    const auto t0 = clock::now();
    for (int r = 1; r <= rows; ++r) {
        grid.RowCount = r + 1;
        grid.Cells[0][r] = IntToStr(r);
        grid.Cells[1][r] = "1";
        grid.Cells[fields + 2][r] = "0";
        grid.Cells[2][r] = IntToStr(r * 7919 % 100003);
        grid.Cells[3][r] = "名称 " + IntToStr(r % 977) + ", \"特\"";
        grid.Cells[4][r] = IntToStr(r * 31 % 1000);
        grid.Cells[5][r] = IntToStr(r % 100) + ".25";
        grid.Cells[6][r] = "note number " + IntToStr(r);
    }
    const auto t1 = clock::now();
    size_t chars = 0;
    for (int r = 0; r < grid.RowCount; ++r)
        for (int c = 0; c < grid.ColCount; ++c) chars += size_t(String(grid.Cells[c][r]).Length());
    const auto t2 = clock::now();
    size_t textBytes = 0;
    for (int r = 0; r < grid.RowCount; ++r)
        for (int c = 0; c < grid.ColCount; ++c) textBytes += size_t(String(grid.Cells[c][r]).qt().toUtf8().size());
    const double fill = std::chrono::duration<double>(t1 - t0).count();
    const double read = std::chrono::duration<double>(t2 - t1).count();
    std::printf("%9ld rows  fill %7.2f s %10.0f rows/s  read %6.2f s %10.0f rows/s  (%zu chars, %.1f MB of text)",
                rows, fill, rows / fill, read, rows / read, chars, double(textBytes) / (1024 * 1024));
    std::fflush(stdout);
    return grid.RowCount == rows + 1 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<long> sizes;
    for (int i = 1; i < argc; ++i) sizes.push_back(std::atol(argv[i]));
    if (sizes.empty()) sizes = {1000, 10000, 100000, 1000000};
    for (long n : sizes) {
        const bench::ChildRun r = bench::exitInChild([n] { return fillAndRead(n); });
        std::printf("  %8.1f MB peak%s\n", r.peakMb, r.ok ? "" : "  FAILED");
    }
    return 0;
}
