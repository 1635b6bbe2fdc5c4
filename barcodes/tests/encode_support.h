#pragma once
// Shared by the encoder and renderer tests: drawing a module string for
// ZXing, asking zint (the outside reference) for its module rows, and reading
// narrow and wide elements back from a picture.
#include <string>

#include "barcodes/encode/symbol.h"
#include "testsupport/tool_run.h"
#include "testsupport/zint_dump.h"
#include "testsupport/zxing_decode.h"

namespace barcodes::testing {

inline testsupport::Decoded decodeModules(const std::string& modules, const std::string& format)
{
    return testsupport::decode(testsupport::renderBars(moduleRuns(modules), 3, 90, 14), format);
}

// Our modules in zint's --dump form: hex nibbles, zero-padded, in pairs.
inline std::string asZintDump(const std::string& modules)
{
    std::string bits = modules;
    while (bits.size() % 4) bits += '0';
    std::string out;
    for (size_t i = 0; i < bits.size(); i += 4) {
        if (i && i % 8 == 0) out += ' ';
        out += "0123456789ABCDEF"[std::stoi(bits.substr(i, 4), nullptr, 2)];
    }
    return out;
}

inline std::string zintDump(const std::string& type, const std::string& data)
{
    testsupport::ToolResult r = testsupport::runTool({"zint", "--dump", "-b", type, "-d", data});
    std::string s = r.output;
    while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
    return r.exitCode == 0 ? s : "zint failed: " + r.output;
}

// Modules from a zint dump, trailing padding dropped (symbols end in a bar).
inline std::string modulesFromZintDump(const std::string& dump)
{
    std::string m = testsupport::zintHexBits(dump);
    while (!m.empty() && m.back() == '0') m.pop_back();
    return m;
}

// Runs as narrow/wide classes: 'n' for the narrowest width, 'w' for wider.
inline std::string elementClasses(const std::string& modules)
{
    std::string out;
    for (int w : moduleRuns(modules)) out += w == 1 ? 'n' : 'w';
    return out;
}

// The same classes read along row y of a picture, from its first dark pixel
// to its last: a run wider than 1.5 modules of `moduleWidth` pixels is wide.
inline std::string barClasses(const testsupport::GrayImage& img, int y, double moduleWidth)
{
    auto dark = [&](int x) { return img.at(x, y) < 128; };
    std::string out;
    int x = 0;
    while (x < img.width && !dark(x)) ++x;
    int last = img.width - 1;
    while (last > x && !dark(last)) --last;
    while (x <= last) {
        const bool d = dark(x);
        int n = 0;
        while (x <= last && dark(x) == d) ++x, ++n;
        out += n > 1.5 * moduleWidth ? 'w' : 'n';
    }
    return out;
}

}  // namespace barcodes::testing
