#pragma once
// Module rows of a symbol as zint --dump prints them: the encoders' output is
// compared module for module with an encoder nobody here wrote.
#include "testsupport/zint_dump.h"

#include <string>
#include <vector>

namespace symbols_test {

// Runs zint with `args` plus --dump; each output line is one row in hex.
// Returns an empty list when zint fails.
inline std::vector<std::string> zintRows(std::vector<std::string> args, int width)
{
    std::vector<std::string> rows;
    for (const std::string& line : testsupport::zintDumpLines(std::move(args))) {
        const std::string bits = testsupport::zintHexBits(line);
        if (!bits.empty()) rows.push_back(bits.substr(0, size_t(width)));
    }
    return rows;
}

}  // namespace symbols_test
