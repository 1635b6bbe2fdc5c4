/*
 * Runs external PDF and X programs as child processes and turns what they print into values tests
 * can compare. Almost everything goes through runTool, which returns the exit code and the
 * combined output text; the callers then scan that text line by line or with regular expressions,
 * skipping lines that don't match. Stream extraction first has qpdf write an expanded copy beside
 * the input and searches that. No state is kept between calls apart from compiled patterns, and
 * each call blocks until its program has ended.
 */
#include "testsupport/tool_run.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>

extern char** environ;

namespace testsupport {

ToolResult runTool(const std::vector<std::string>& argv)
{
    // Until the child has been waited for, exitCode keeps its default of -1, which is what each
    // early return hands back.
    ToolResult r;
    if (argv.empty()) return r;
    int fds[2];
    if (pipe(fds) != 0) return r;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    // Both output streams go into the one pipe, so error messages appear among the normal output
    // and the parsers below have to tolerate them.
    posix_spawn_file_actions_adddup2(&fa, fds[1], 1);
    posix_spawn_file_actions_adddup2(&fa, fds[1], 2);
    posix_spawn_file_actions_addclose(&fa, fds[0]);
    std::vector<char*> args;
    // These pointers borrow the strings in argv, which outlive the spawn call.
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, args[0], &fa, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    // The parent must drop its write end before reading: while any copy stays open, read never
    // reports end of file and the loop below would hang.
    close(fds[1]);
    if (rc != 0) {
        close(fds[0]);
        r.output = std::string("cannot start ") + argv[0] + ": " + std::strerror(rc);
        return r;
    }
    char buf[4096];
    // The pipe is drained before waiting, since a child that fills it blocks in write and would
    // never exit if the parent waited first.
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof buf)) > 0) r.output.append(buf, size_t(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    // A child ended by a signal gets 128 plus the signal number, as shells report it: signal 9
    // gives 137.
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return r;
}

bool qpdfCheck(const std::string& path, std::string* report)
{
    ToolResult r = runTool({"qpdf", "--check", path});
    if (report) *report = r.output;
    return r.exitCode == 0;
}

std::string qdf(const std::string& pdf)
{
    const std::string out = pdf + ".qdf";
    const ToolResult r = runTool({"qpdf", "--qdf", "--object-streams=disable", pdf, out});
    // A non-fatal check: the function still goes on to read the file and returns whatever it finds
    // there.
    EXPECT_EQ(r.exitCode, 0) << r.output;
    std::ifstream in(out, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> pdfStreams(const std::string& pdf)
{
    std::vector<std::string> all;
    const std::string text = qdf(pdf);
    size_t at = text.find("\nstream\n");
    while (at != std::string::npos) {
        const size_t end = text.find("endstream", at);
        // Each entry starts at the newline before the stream keyword, so it includes that marker
        // line as well as the data.
        all.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
        // The next stream after this one's end: its data may hold anything.
        at = end == std::string::npos ? end : text.find("\nstream\n", end);
    }
    return all;
}

bool psToPdf(const std::string& ps, const std::string& pdf, std::string* report)
{
    // Switching off page auto-rotation keeps pdfwrite from turning pages to suit their text
    // direction.
    ToolResult r = runTool({"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-dAutoRotatePages=/None",
                            "-sDEVICE=pdfwrite", "-o", pdf, ps});
    if (report) *report = r.output;
    return r.exitCode == 0;
}

std::vector<std::vector<PdfWord>> pdfWords(const std::string& path)
{
    std::vector<std::vector<PdfWord>> pages;
    ToolResult r = runTool({"pdftotext", "-bbox", path, "-"});
    if (r.exitCode != 0) return pages;
    static const std::regex page("<page "),
        word(R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re");
    std::istringstream in(r.output);
    std::string line;
    while (std::getline(in, line)) {
        // A page without words still gets an empty entry, so the index stays the page number minus
        // one.
        if (std::regex_search(line, page)) pages.emplace_back();
        std::smatch m;
        if (!pages.empty() && std::regex_search(line, m, word))
            pages.back().push_back({std::stod(m[1]), std::stod(m[2]), std::stod(m[3]), std::stod(m[4]), m[5]});
    }
    return pages;
}

std::string xWindowProperty(unsigned long window, const std::string& property)
{
    return runTool({"xprop", "-id", std::to_string(window), property}).output;
}

}  // namespace testsupport

#include <algorithm>
#include <regex>
#include <sstream>

namespace testsupport {

std::vector<PdfFont> pdfFonts(const std::string& path)
{
    std::vector<PdfFont> rows;
    ToolResult r = runTool({"pdffonts", path});
    if (r.exitCode != 0) return rows;
    std::istringstream in(r.output);
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
        if (n++ < 2 || line.empty()) continue;  // the heading and its rule
        std::istringstream ls(line);
        std::vector<std::string> w;
        for (std::string t; ls >> t;) w.push_back(t);
        // Seven fields are the least a row can have here: name, encoding, three flags and the two
        // object numbers.
        if (w.size() < 7) continue;
        PdfFont f;
        f.name = w[0];
        // Columns from the right: obj gen uni sub emb encoding; the type between.
        const size_t k = w.size();
        f.unicode = w[k - 3] == "yes";
        f.subset = w[k - 4] == "yes";
        f.embedded = w[k - 5] == "yes";
        // The type may be several words. With "F CID TrueType Identity-H yes yes yes 8 0", k is 9,
        // so i takes 1 and 2 and the type becomes "CID TrueType".
        for (size_t i = 1; i + 6 < k; ++i) f.type += (f.type.empty() ? "" : " ") + w[i];
        rows.push_back(f);
    }
    return rows;
}

int notdefGlyphs(const std::string& path)
{
    ToolResult r = runTool({"mutool", "trace", path});
    if (r.exitCode != 0) return -1;
    // The quotes make the match exact, so glyph="10" is not counted.
    static const std::regex notdef("<g [^>]*glyph=\"(0|\\.notdef)\"");
    return int(std::distance(std::sregex_iterator(r.output.begin(), r.output.end(), notdef), std::sregex_iterator()));
}

std::vector<PageGlyph> pageGlyphs(const std::string& path, int page)
{
    std::vector<PageGlyph> out;
    ToolResult r = runTool({"mutool", "draw", "-F", "stext", "-o", "-", path, std::to_string(page)});
    if (r.exitCode != 0) return out;
    static const std::regex font("<font [^>]*size=\"([0-9.eE+-]+)\"");
    static const std::regex ch("<char [^>]*x=\"([0-9.eE+-]+)\" y=\"([0-9.eE+-]+)\" color=\"#([0-9a-fA-F]{6})\" c=\"([^\"]*)\"");
    // Holds the size from the latest font line, which applies to the characters after it until
    // another font line replaces it.
    double size = 0;
    std::size_t pos = 0;
    const std::string& s = r.output;
    while (pos < s.size()) {
        std::size_t nl = s.find('\n', pos);
        std::string line = s.substr(pos, nl == std::string::npos ? std::string::npos : nl - pos);
        pos = nl == std::string::npos ? s.size() : nl + 1;
        std::smatch m;
        if (std::regex_search(line, m, font)) size = std::stod(m[1]);
        if (!std::regex_search(line, m, ch)) continue;
        PageGlyph g;
        g.x = std::stod(m[1]);
        g.y = std::stod(m[2]);
        g.size = size;
        static const std::regex quad("quad=\"([^\"]*)\"");
        std::smatch q;
        if (std::regex_search(line, q, quad)) {
            std::istringstream in(q[1].str());
            double v[8] = {};
            for (double& d : v) in >> d;
            // The quad is four x y pairs, so even places are x and odd ones y; taking extremes
            // gives upright bounds for rotated text too.
            g.qx0 = std::min({v[0], v[2], v[4], v[6]});
            g.qx1 = std::max({v[0], v[2], v[4], v[6]});
            g.qy0 = std::min({v[1], v[3], v[5], v[7]});
            g.qy1 = std::max({v[1], v[3], v[5], v[7]});
        }
        g.color = unsigned(std::stoul(m[3], nullptr, 16));
        std::string c = m[4];
        // For "&#x41;" the text after the prefix is "41;", and stoul stops at the semicolon,
        // giving 0x41.
        if (c.rfind("&#x", 0) == 0) g.c = std::u32string(1, char32_t(std::stoul(c.substr(3), nullptr, 16)));
        else if (c == "&amp;") g.c = U"&";
        else if (c == "&lt;") g.c = U"<";
        else if (c == "&gt;") g.c = U">";
        else if (c == "&quot;") g.c = U"\"";
        else if (c == "&apos;") g.c = U"'";
        else
            for (unsigned char b : c) g.c += char32_t(b);
        out.push_back(g);
    }
    return out;
}

}  // namespace testsupport
