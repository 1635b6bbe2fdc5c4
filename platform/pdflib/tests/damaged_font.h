// Fonts damaged on purpose, made from an installed TrueType font by patching
// its bytes: the digits' glyphs as a damaged file has them, every other
// glyph as it was. Free of the writer's headers, so any test can use it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "testsupport/tool_run.h"

namespace damagedfont {

enum class Damage {
    LocaPastTheEnd,  // the digits' offsets in loca point past the glyf table's end
    ZeroedGlyf,      // the glyf table all zeros
    CompositeRing,   // each digit a composite of the next, the last of the first
};

inline const char* name(Damage d)
{
    switch (d) {
    case Damage::LocaPastTheEnd: return "loca past the end";
    case Damage::ZeroedGlyf: return "zeroed glyf";
    default: return "composite loop";
    }
}

// The installed DejaVu Sans, a TrueType font with glyf outlines.
inline std::string sourceFont()
{
    return testsupport::runTool({"fc-match", "-f", "%{file}", "DejaVu Sans:style=Book"}).output;
}

class Sfnt {
public:
    explicit Sfnt(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        bytes = std::string(std::istreambuf_iterator<char>(in), {});
        if (bytes.size() < 12) throw std::runtime_error("no font: " + path);
        const unsigned n = u16(4);
        for (unsigned i = 0; i < n; ++i) {
            const size_t r = 12 + size_t(i) * 16;
            tables[bytes.substr(r, 4)] = {u32(r + 8), u32(r + 12)};
        }
        for (const char* t : {"head", "maxp", "loca", "glyf", "cmap"})
            if (!tables.count(t)) throw std::runtime_error(std::string("no ") + t + " table: " + path);
    }

    std::string bytes;
    std::map<std::string, std::pair<uint32_t, uint32_t>> tables;  // tag -> offset, length

    uint32_t u16(size_t at) const { return uint32_t(uint8_t(bytes[at])) << 8 | uint8_t(bytes[at + 1]); }
    uint32_t u32(size_t at) const { return u16(at) << 16 | u16(at + 2); }
    void put16(size_t at, uint32_t v)
    {
        bytes[at] = char(v >> 8);
        bytes[at + 1] = char(v);
    }
    void put32(size_t at, uint32_t v)
    {
        put16(at, v >> 16);
        put16(at + 2, v & 0xFFFF);
    }

    bool longLoca() const { return u16(tables.at("head").first + 50) != 0; }
    uint32_t glyfAt(uint32_t gid) const
    {
        const uint32_t loca = tables.at("loca").first;
        return longLoca() ? u32(loca + gid * 4) : u16(loca + gid * 2) * 2;
    }
    void setGlyfAt(uint32_t gid, uint32_t offset)
    {
        const uint32_t loca = tables.at("loca").first;
        if (longLoca()) put32(loca + gid * 4, offset);
        else put16(loca + gid * 2, std::min<uint32_t>(offset / 2, 0xFFFF));
    }

    // The glyph of code point c through the cmap's Unicode format 4 table.
    uint32_t glyph(uint32_t c) const
    {
        const uint32_t cmap = tables.at("cmap").first;
        for (uint32_t i = 0, n = u16(cmap + 2); i < n; ++i) {
            const uint32_t rec = cmap + 4 + i * 8, platform = u16(rec), encoding = u16(rec + 2);
            const uint32_t sub = cmap + u32(rec + 4);
            if (!((platform == 3 && encoding == 1) || platform == 0) || u16(sub) != 4) continue;
            const uint32_t segs = u16(sub + 6) / 2;
            const uint32_t ends = sub + 14, starts = ends + segs * 2 + 2, deltas = starts + segs * 2,
                           ranges = deltas + segs * 2;
            for (uint32_t s = 0; s < segs; ++s) {
                if (c > u16(ends + s * 2) || c < u16(starts + s * 2)) continue;
                const uint32_t range = u16(ranges + s * 2);
                if (range == 0) return (c + u16(deltas + s * 2)) & 0xFFFF;
                const uint32_t g = u16(ranges + s * 2 + range + (c - u16(starts + s * 2)) * 2);
                return g ? (g + u16(deltas + s * 2)) & 0xFFFF : 0;
            }
        }
        return 0;
    }
};

// Writes the source font with `d` done to it to `out`; the path.
inline std::string make(Damage d, const std::string& out, const std::string& source = sourceFont())
{
    Sfnt f(source);
    std::vector<uint32_t> digits;
    for (char32_t c = U'0'; c <= U'9'; ++c) {
        digits.push_back(f.glyph(c));
        if (digits.back() == 0) throw std::runtime_error("no digit glyph in " + source);
    }
    const auto [glyf, glyfLength] = f.tables.at("glyf");
    switch (d) {
    case Damage::LocaPastTheEnd:
        for (uint32_t g : digits) f.setGlyfAt(g, glyfLength + 4096);
        break;
    case Damage::ZeroedGlyf:
        std::fill(f.bytes.begin() + glyf, f.bytes.begin() + glyf + glyfLength, '\0');
        break;
    case Damage::CompositeRing:
        for (size_t i = 0; i < digits.size(); ++i) {
            const uint32_t at = glyf + f.glyfAt(digits[i]);
            if (f.glyfAt(digits[i] + 1) - f.glyfAt(digits[i]) < 16) throw std::runtime_error("digit glyph too short");
            f.put16(at, 0xFFFF);  // numberOfContours -1: a composite
            f.put16(at + 2, 0), f.put16(at + 4, 0), f.put16(at + 6, 1000), f.put16(at + 8, 1400);
            f.put16(at + 10, 0x0002);  // ARGS_ARE_XY_VALUES, byte arguments, no more components
            f.put16(at + 12, digits[(i + 1) % digits.size()]);
            f.put16(at + 14, 0);
        }
        break;
    }
    std::ofstream(out, std::ios::binary) << f.bytes;
    return out;
}

}  // namespace damagedfont
