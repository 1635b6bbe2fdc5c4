// The merge of temporary documents when one of them is damaged: the merge
// fails with the file's name, writes no output and deletes no input.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "pdf/job_merge.h"
#include "pdf/tests/text_fixture.h"
#include "pdflib.h"
#include "platform/pdflib/tests/numbered_pages.h"
#include "testsupport/mupdf_render.h"
#include "testsupport/tool_run.h"

namespace fs = std::filesystem;

namespace {

std::string readall(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

TEST(JobMerge, DamagedTemporaryDocumentFailsTheMergeAndKeepsTheInputs)
{
    struct Case {
        const char* name;
        double keep;  // share of the second document's bytes left
    } cases[] = {{"cut in half", 0.5}, {"cut near its end", 0.97}, {"cut at its start", 0.1}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        fs::path dir = fs::path(texttests::tempfile("merge-damaged"));
        fs::create_directories(dir);
        const std::string a = readback::numberedPages((dir / "a.pdf").string(), 4);
        const std::string b = readback::numberedPages((dir / "b.pdf").string(), 40);
        const std::string c = readback::numberedPages((dir / "c.pdf").string(), 4);
        const std::string bytes = readall(b);
        {
            std::ofstream out(b, std::ios::binary | std::ios::trunc);
            out << bytes.substr(0, size_t(double(bytes.size()) * k.keep));
        }
        MergeJob m;
        m.inputs = {{a, 4}, {b, 40}, {c, 4}};
        m.outfile = (dir / "out.pdf").string();
        m.pagesperfile = 2;  // a part is ended before the damaged document
        std::vector<String> errors;
        std::vector<std::string> outputs;
        EXPECT_FALSE(mergedocuments(m, errors, outputs));
        ASSERT_FALSE(errors.empty());
        EXPECT_NE(errors[0].toStdString().find("b.pdf"), std::string::npos) << errors[0].toStdString();
        for (const std::string& in : {a, b, c}) EXPECT_TRUE(fs::exists(in)) << in;
        // the part ended before the damaged document stays whole; nothing else is written
        EXPECT_EQ(outputs, std::vector<std::string>{m.outfile});
        std::string report;
        EXPECT_TRUE(testsupport::qpdfCheck(m.outfile, &report)) << report;
        for (const auto& e : fs::directory_iterator(dir)) {
            const std::string name = e.path().filename().string();
            EXPECT_TRUE(name == "a.pdf" || name == "b.pdf" || name == "c.pdf" || name == "out.pdf") << name;
        }
    }
}

// The sound documents of the same shape merge whole: every page, valid.
TEST(JobMerge, TemporaryDocumentsMergeWhole)
{
    fs::path dir = fs::path(texttests::tempfile("merge-whole"));
    fs::create_directories(dir);
    MergeJob m;
    for (int i = 0; i < 3; ++i) {
        const std::string in = (dir / ("t" + std::to_string(i) + ".pdf")).string();
        m.inputs.push_back({readback::numberedPages(in, 300), 300});
    }
    m.outfile = (dir / "out.pdf").string();
    m.pagesperfile = -1;
    std::vector<String> errors;
    std::vector<std::string> outputs;
    ASSERT_TRUE(mergedocuments(m, errors, outputs)) << errors.front().toStdString();
    ASSERT_EQ(outputs.size(), 1u);
    std::string report;
    EXPECT_TRUE(testsupport::qpdfCheck(m.outfile, &report)) << report;
    EXPECT_EQ(testsupport::pdfPageCount(m.outfile), 900);
    for (const auto& [in, n] : m.inputs) EXPECT_FALSE(fs::exists(in)) << in;
}
