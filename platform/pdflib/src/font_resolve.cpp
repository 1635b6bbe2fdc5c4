/*
 * Turns font name text into a file path and a face number. parseFontName splits the text into a
 * FontRequest, and locateFont takes that request through its stages, returning at the first that
 * applies. A name that matches an outline or looks like a file ends there, with a path or an
 * exception, and is not passed on to fontconfig. Two pieces of state are shared across the
 * process: the lazily built index of platform font files, and the mutex held around the fontconfig
 * calls made here.
 */
#include "font_resolve.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <stdexcept>
#include <system_error>

#include "pdf_core.h"
#include "text_encoding.h"

namespace fs = std::filesystem;

namespace pdflib {

namespace {

std::string slashes(std::string s)
{
    // Backslash is an ordinary character in a POSIX path, so without this filename() would return
    // a whole Windows path as the base name.
    std::replace(s.begin(), s.end(), '\\', '/');
    return s;
}

bool isFile(const std::string& p)
{
    std::error_code ec;
    // The error_code overload makes a missing or unreadable path count as no file instead of
    // throwing.
    return !p.empty() && fs::is_regular_file(p, ec);
}

bool looksLikeFile(const std::string& name)
{
    if (name.find('/') != std::string::npos || name.find('\\') != std::string::npos) return true;
    auto dot = name.rfind('.');
    if (dot == std::string::npos) return false;
    // The extension must be a known one, since family names may hold dots: "Foo 1.2" gives "2" and
    // stays a family name.
    std::string ext = lower(name.substr(dot + 1));
    return ext == "ttf" || ext == "otf" || ext == "ttc" || ext == "otc";
}

// Base name (lower case) -> path, over the platform font folders; built once.
const std::map<std::string, std::string>& platformFontIndex()
{
    static std::map<std::string, std::string> index;
    static std::once_flag once;
    // Concurrent first callers wait here until the index is complete. Afterwards it is only read,
    // so it needs no lock, but fonts installed later stay unseen by this process.
    std::call_once(once, [] {
        std::vector<std::string> roots = {"/usr/share/fonts", "/usr/local/share/fonts"};
        if (const char* home = std::getenv("HOME")) {
            roots.push_back(std::string(home) + "/.fonts");
            roots.push_back(std::string(home) + "/.local/share/fonts");
        }
        for (const auto& root : roots) {
            std::error_code ec;
            if (!fs::is_directory(root, ec)) continue;
            for (auto it = fs::recursive_directory_iterator(root, fs::directory_options::skip_permission_denied, ec);
                 !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
                // emplace keeps the first path stored for a base name, so a file under the system
                // folders wins over one of the same name under HOME.
                if (it->is_regular_file(ec)) index.emplace(lower(it->path().filename().string()), it->path().string());
            }
        }
    });
    return index;
}

bool hasNonAscii(const std::string& s)
{
    // The cast matters where char is signed: bytes from 0x80 up would otherwise be negative and
    // never pass the comparison.
    return std::any_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

bool isChineseFamily(const std::string& name)
{
    static const char* known[] = {"simsun", "nsimsun", "simhei", "kaiti", "fangsong", "simkai", "simfang",
                                  "microsoft yahei", "dengxian", "mingliu", "pmingliu", "stsong", "stheiti",
                                  "stkaiti", "stfangsong", "youyuan", "lisu"};
    // rfind with position 0 tests only the start of the name, so variants match too:
    // "KaiTi_GB2312" is found by "kaiti".
    std::string l = lower(name);
    for (const char* k : known)
        if (l.rfind(k, 0) == 0) return true;
    return hasNonAscii(name);
}

std::mutex& fcMutex()
{
    static std::mutex m;
    return m;
}

struct FcMatchResult {
    std::string file;
    int index = 0;
    bool familyMatches = false;
};

FcMatchResult fcMatch(const std::string& family, const char* lang, bool bold, bool italic)
{
    std::lock_guard<std::mutex> lock(fcMutex());
    FcMatchResult out;
    FcPattern* pat = FcPatternCreate();
    if (!family.empty()) FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    if (lang) FcPatternAddString(pat, FC_LANG, reinterpret_cast<const FcChar8*>(lang));
    FcPatternAddInteger(pat, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pat, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pat, FC_SCALABLE, FcTrue);
    // Both substitutions must come before FcFontMatch, which relies on the configured aliases and
    // defaults being in the pattern.
    FcConfigSubstitute(nullptr, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult res = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pat, &res);
    if (match) {
        FcChar8* file = nullptr;
        if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file)
            out.file = reinterpret_cast<const char*>(file);
        int idx = 0;
        if (FcPatternGetInteger(match, FC_INDEX, 0, &idx) == FcResultMatch) out.index = idx;
        FcChar8* fam = nullptr;
        // FcFontMatch returns the nearest font even when the family is not installed, so the names
        // are compared to tell a real hit from a substitute. A font can carry several family
        // names, hence the loop.
        for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &fam) == FcResultMatch; ++i)
            if (fam && lower(reinterpret_cast<const char*>(fam)) == lower(family)) out.familyMatches = true;
        // The strings read above belong to match; out.file already holds its own copy.
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pat);
    return out;
}

}  // namespace

FontRequest parseFontName(std::string_view text)
{
    FontRequest r;
    std::string s(text);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.erase(0, 1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.pop_back();
    if (!s.empty() && s[0] == '@') {
        r.vertical = true;
        s.erase(0, 1);
    }
    auto colon = s.rfind(':');
    // Only a colon followed by one to five digits to the end names a face, which also keeps atoi
    // in range. "simsun.ttc:1" has its colon at 10 and size 12, giving face 1 and name
    // "simsun.ttc"; the colon in "C:\a.ttc" is left alone.
    if (colon != std::string::npos && colon > 0 && colon + 1 < s.size() &&
        std::all_of(s.begin() + static_cast<long>(colon) + 1, s.end(),
                    [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }) &&
        s.size() - colon <= 6) {
        r.face = std::atoi(s.c_str() + colon + 1);
        s.erase(colon);
    }
    r.name = s;
    return r;
}

std::string findFontFile(const std::string& name, const std::vector<std::string>& searchPath)
{
    std::string n = slashes(name);
    if (isFile(n)) return n;
    std::string base = fs::path(n).filename().string();
    for (const auto& dir : searchPath) {
        std::string d = slashes(dir);
        while (!d.empty() && (d.back() == '/' || d.back() == ' ')) d.pop_back();
        if (d.empty()) continue;
        // The relative path is tried with its subfolders before the bare base name, so "cjk/a.ttf"
        // prefers dir/cjk/a.ttf to dir/a.ttf.
        if (fs::path(n).is_relative() && isFile(d + "/" + n)) return d + "/" + n;
        if (isFile(d + "/" + base)) return d + "/" + base;
    }
    const auto& index = platformFontIndex();
    auto it = index.find(lower(base));
    return it == index.end() ? std::string() : it->second;
}

FontLocation locateFont(const FontRequest& request, const FontEnvironment& env, bool bold, bool italic)
{
    FontLocation loc;
    loc.face = request.face;
    if (request.name.empty()) throw std::runtime_error("Couldn't open font file: empty font name");
    if (env.outlines) {
        const std::string key = lower(request.name);
        // The map's own ordering is case-sensitive, so the entries are scanned and compared in
        // lower case.
        for (const auto& [name, file] : *env.outlines) {
            if (lower(name) != key) continue;
            FontRequest inner = parseFontName(file);
            loc.path = findFontFile(inner.name, env.searchPath);
            if (loc.path.empty()) throw std::runtime_error("Couldn't open font file '" + file + "'");
            // A face in the request wins over one in the registered entry: with an entry
            // "a.ttc:1", asking for face 2 gives 2, and asking for none gives 1.
            if (request.face == 0 && inner.face != 0) loc.face = inner.face;
            return loc;
        }
    }
    if (looksLikeFile(request.name)) {
        loc.path = findFontFile(request.name, env.searchPath);
        if (loc.path.empty()) throw std::runtime_error("Couldn't open font file '" + request.name + "'");
        return loc;
    }
    FcMatchResult m = fcMatch(request.name, nullptr, bold, italic);
    // An exact family hit is kept even for a Chinese name. Otherwise the second query leaves the
    // family out, so that language drives the choice; if it finds nothing, the first substitute
    // stands.
    if (!m.familyMatches && isChineseFamily(request.name)) {
        FcMatchResult zh = fcMatch(std::string(), "zh-cn", bold, italic);
        if (!zh.file.empty()) m = zh;
    }
    if (m.file.empty()) throw std::runtime_error("Couldn't open font file for font '" + request.name + "'");
    loc.path = m.file;
    loc.face = request.face != 0 ? request.face : m.index;
    return loc;
}

}  // namespace pdflib
