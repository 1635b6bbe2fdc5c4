#pragma once
// Module rows of a symbol as zint --dump prints them: the encoders' output is
// compared module for module with an encoder nobody here wrote.
#include "testsupport/tool_run.h"

#include <string>
#include <vector>

namespace symbols_test {

// Runs zint with `args` plus --dump; each output line is one row in hex.
// Returns an empty list when zint fails.
inline std::vector<std::string> zintRows(std::vector<std::string> args, int width)
{
    args.insert(args.begin(), "zint");
    args.push_back("--dump");
    const auto r = testsupport::runTool(args);
    std::vector<std::string> rows;
    if (r.exitCode != 0) return rows;
    std::string line;
    auto flush = [&] {
        std::string bits;
        for (char c : line) {
            int v;
            if (c >= '0' && c <= '9') v = c - '0';
            else if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
            else continue;
            for (int b = 3; b >= 0; --b) bits += ((v >> b) & 1) ? '1' : '0';
        }
        if (!bits.empty()) rows.push_back(bits.substr(0, size_t(width)));
        line.clear();
    };
    for (char c : r.output) {
        if (c == '\n') flush();
        else line += c;
    }
    flush();
    return rows;
}

}  // namespace symbols_test
