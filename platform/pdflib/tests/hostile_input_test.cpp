// Hostile inputs of the writer, each made by the test: cross-references that
// would keep qpdf reading for minutes and gigabytes, and fonts whose glyphs
// a reader cannot draw. Each is refused with its own reason by a child
// process whose address space may grow by 400 MB at most, under a time
// bound that catches a hang and sets no speed.
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <functional>

#include "damaged_font.h"
#include "pdf_readback.h"
#include "testsupport/raw_pdf.h"

using namespace readback;

namespace {

const char* const kCatalog = "<< /Type /Catalog /Pages 2 0 R >>";
const char* const kTree = "<< /Type /Pages /Kids [3 0 R] /Count 1 >>";
const char* const kPage = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>";

// A document of one page whose cross-reference is `sections` streams
// chained by /Prev, each listing `entries` objects of its own besides the
// document's three (all at the page's offset). The streams' rows are the
// same, so they are compressed once: some kilobytes a section.
std::string chainedStreams(int sections, int entries)
{
    testsupport::RawPdf w;
    w.obj(1, kCatalog);
    w.obj(2, kTree);
    w.obj(3, kPage);
    std::string rows;
    auto row = [&rows](int type, size_t offset) {
        rows += char(type);
        for (int s = 24; s >= 0; s -= 8) rows += char((offset >> s) & 0xff);
        rows += '\0';
    };
    row(0, 0);
    for (int n = 1; n <= 3; ++n) row(1, w.where[size_t(n)].second.first);
    for (int i = 0; i < entries; ++i) row(1, w.where[3].second.first);
    const std::string z = testsupport::RawPdf::deflated(rows);
    for (int s = 0; s < sections; ++s) {
        const int64_t first = 100 + int64_t(s) * entries;
        const size_t at = w.out.size();
        w.out += std::to_string(4 + s) + " 0 obj\n<< /Type /XRef /Size " + std::to_string(first + entries) +
                 " /Index [0 4 " + std::to_string(first) + " " + std::to_string(entries) + "] /W [1 4 1] /Root 1 0 R" +
                 w.prev() + " /Filter /FlateDecode /Length " + std::to_string(z.size()) + " >>\nstream\n" + z +
                 "\nendstream\nendobj\n";
        w.end(at);
    }
    return w.out;
}

// The same document behind `sections` tables of one entry each, chained by
// /Prev: every update rewrites the catalog.
std::string chainedTables(int sections)
{
    testsupport::RawPdf w;
    w.obj(1, kCatalog);
    w.obj(2, kTree);
    w.obj(3, kPage);
    w.table();
    for (int s = 1; s < sections; ++s) {
        const size_t at = w.out.size();
        char entry[32];
        std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", w.where[1].second.first);
        w.out += "xref\n1 1\n" + std::string(entry) + "trailer\n<< /Size 4 /Root 1 0 R" + w.prev() + " >>\n";
        w.end(at);
    }
    return w.out;
}

std::string written(const std::string& name, const std::string& bytes)
{
    const std::string path = tempFile(name);
    writeBytes(path, bytes);
    return path;
}

// The reason a background's open gives (as a job opens one), or "opened".
std::string importReason(const std::string& path)
{
    PDF* p = PDF_new();
    std::string said = "no output";
    if (PDF_begin_document(p, tempFile("import.pdf").c_str(), 0, "") == 1) {
        const int doc = PDF_open_pdi_document(p, path.c_str(), 0, "maxpages=10000");
        said = doc < 0 ? PDF_get_errmsg(p) : "opened";
    }
    PDF_delete(p);
    return said;
}

// The reason a line of EAN digits in `font` gives, or "drawn".
std::string textReason(const std::string& font)
{
    PDF* p = PDF_new();
    std::string said = "no output";
    if (PDF_begin_document(p, tempFile("digits.pdf").c_str(), 0, "") == 1) {
        PDF_begin_page_ext(p, 300, 100, "");
        PDF_fit_textline(p, "5901234123457", 0, 10, 40, ("fontname={" + font + "} fontsize=20").c_str());
        said = PDF_get_errnum(p) ? PDF_get_errmsg(p) : "drawn";
        PDF_end_page_ext(p, "");
        PDF_end_document(p, "");
        if (PDF_get_errnum(p)) said += "; at the end: " + std::string(PDF_get_errmsg(p));
    }
    PDF_delete(p);
    return said;
}

// Lets the address space grow by `more` bytes from what it is now.
void limitAddressSpace(size_t more)
{
    long pages = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld", &pages) != 1) pages = 0;
        std::fclose(f);
    }
    struct rlimit lim {};
    lim.rlim_cur = lim.rlim_max = rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE)) + more;
    setrlimit(RLIMIT_AS, &lim);
}

} // namespace

TEST(HostileInput, EachIsRefusedWithItsOwnReasonInBoundedMemory)
{
    const std::string damaged = "(damaged in the font file)";
    struct Case {
        const char* name;
        std::function<std::string()> attempt;
        std::string reason;
    };
    // Made before any child starts: the child's bound is for the reading.
    const std::string streams = written("streams.pdf", chainedStreams(63, 1000000));
    const std::string tables = written("tables.pdf", chainedTables(10001));
    std::vector<std::pair<damagedfont::Damage, std::string>> fonts;
    for (auto d : {damagedfont::Damage::LocaPastTheEnd, damagedfont::Damage::ZeroedGlyf,
                   damagedfont::Damage::CompositeRing})
        fonts.emplace_back(d, damagedfont::make(d, tempFile("damaged.ttf")));
    std::vector<Case> cases = {
        {"63 cross-reference streams chained by /Prev, a million objects each",
         [&] { return importReason(streams); }, "its cross-reference lists more than 2000000 objects"},
        {"10,001 cross-reference tables chained by /Prev", [&] { return importReason(tables); },
         "its cross-reference runs through more than 10000 sections"},
    };
    for (const auto& [d, path] : fonts)
        cases.push_back({damagedfont::name(d), [path = path] { return textReason(path); },
                         "no glyph for U+0035 U+0039 U+0030 U+0031 U+0032 U+0033 U+0034 U+0037 in font '" + path +
                             "' or its fallback fonts that can be drawn " + damaged});
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        auto child = [&] {
            ::alarm(120);  // a hang, not a speed
            limitAddressSpace(size_t(400) << 20);
            const std::string said = k.attempt();
            std::fprintf(stderr, "said: %s\n", said.c_str());
            std::fflush(stderr);
            _exit(said.find(k.reason) != std::string::npos ? 0 : 1);
        };
        EXPECT_EXIT(child(), ::testing::ExitedWithCode(0), "said: ") << k.reason;
    }
}
