#pragma once
// zint --dump, the outside reference for module patterns: it prints each row
// of a symbol as hex nibbles, most significant bit first.
#include <string>
#include <string_view>
#include <vector>

#include "testsupport/tool_run.h"

namespace testsupport {

// The modules of one dump row ('1' dark, '0' light); blanks and anything
// else that is not a hex digit are skipped.
inline std::string zintHexBits(std::string_view row)
{
    std::string bits;
    for (char c : row) {
        int v;
        if (c >= '0' && c <= '9') v = c - '0';
        else if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
        else continue;
        for (int b = 3; b >= 0; --b) bits += ((v >> b) & 1) ? '1' : '0';
    }
    return bits;
}

// Runs zint with `args` plus --dump and returns its output lines; an empty
// list when zint fails.
inline std::vector<std::string> zintDumpLines(std::vector<std::string> args)
{
    args.insert(args.begin(), "zint");
    args.push_back("--dump");
    const ToolResult r = runTool(args);
    std::vector<std::string> lines;
    if (r.exitCode != 0) return lines;
    std::string line;
    for (char c : r.output) {
        if (c == '\n') {
            lines.push_back(line);
            line.clear();
        } else {
            line += c;
        }
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

}  // namespace testsupport
