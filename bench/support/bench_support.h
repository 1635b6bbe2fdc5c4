// What every benchmark shares: each writer runs in a child process of its own
// (so that its peak memory is its own), rounds alternate the order of the
// writers (so that neither always runs on a warm or a cold machine), and each
// output is checked with outside readers before its figures are printed: a
// writer whose run or check failed prints no figure.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace bench {

// One run in a child process. `run` returns "" on success, else what failed.
struct Measure {
    bool ok = false;
    double seconds = 0;
    double peakMiB = 0;   // the child's peak resident memory
    std::string message;  // what failed
};
Measure inChild(const std::function<std::string()>& run);

struct Writer {
    std::string name;
    std::string output;                  // removed before every run; empty: none
    std::function<std::string()> run;    // writes output
    std::function<std::string()> check;  // checks output (run in a child, not timed); may be empty
    bool showSize = true;                // print the output's size (not for a reader's tally)
};

// Runs every writer `rounds` times, ours first in even rounds and last in odd
// ones, checks each output after its first run, prints one line per run and a
// summary (best time, highest peak) per writer; `units` things of `unit` per
// run give the rate. Returns false when any run or check failed.
bool runRounds(const std::vector<Writer>& writers, int rounds, double units, const char* unit);

// qpdf --check on a PDF and its page count through MuPDF: "" or what is wrong.
std::string checkPdf(const std::string& path, int pages);

// Form XObjects in a PDF (through qpdf's QDF form): the imported page placed
// as one form appears once, whatever the page count. -1 when qpdf fails.
int countForms(const std::string& path);

// A box in points from the page's top-left corner.
struct Box {
    double x, y, w, h;
};
// Renders page `page` (0-based) with MuPDF and says whether the box holds ink
// (pixels darker than mid-grey): "" or what is wrong.
std::string checkInk(const std::string& path, int page, const Box& box);

// A symbol to find on a rendered page: its box in points from the page's
// top-left corner, the ZXing format list, and the payload bytes it must carry
// (as ZXing reports them before any character-set guess: GS1 fields with their
// group separators, EAN-13 with its check digit).
struct ExpectedCode {
    double x, y, w, h;
    std::string formats;
    std::string bytes;
};
// Renders page `page` (0-based) at `dpi` with MuPDF and decodes each box with
// ZXing: "" when every one decodes to its bytes, else the first that did not.
std::string checkCodes(const std::string& path, int page, int dpi, const std::vector<ExpectedCode>& codes);

// Argument n of argv as a count, or def.
long countArg(int argc, char** argv, int n, long def);

}  // namespace bench
