/*
 * Holds the stateless string helpers that the encoders share for widths, digit checks and
 * completion.
 */
#include "barcodes/encode/symbol.h"

namespace barcodes {

// "110100" gives 2, 1, 1, 2; whether the first run is dark is not recorded.
std::vector<int> moduleRuns(std::string_view modules)
{
    std::vector<int> runs;
    for (size_t i = 0; i < modules.size();) {
        size_t j = i;
        while (j < modules.size() && modules[j] == modules[i]) ++j;
        runs.push_back(int(j - i));
        i = j;
    }
    return runs;
}

std::string modulesFromWidths(std::string_view widths)
{
    std::string m;
    bool bar = true;
    for (char w : widths) {
        m.append(size_t(w - '0'), bar ? '1' : '0');
        bar = !bar;
    }
    return m;
}

bool allDigits(std::string_view s)
{
    // Makes encoders that rely on this check refuse empty data.
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

std::string completeWithZeros(std::string_view data, size_t keep)
{
    std::string d(data);
    if (d.size() < keep) d.append(keep - d.size(), '0');
    return d.substr(0, keep);
}

}  // namespace barcodes
