// The merge of temporary documents when one of them is damaged: the merge
// fails with the file's name, writes no output and deletes no input.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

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
        m.pagesperfile = 2;  // the parts of the first document are whole before the damaged one
        std::vector<String> errors;
        std::vector<std::string> outputs;
        EXPECT_FALSE(mergedocuments(m, errors, outputs));
        ASSERT_FALSE(errors.empty());
        EXPECT_NE(errors[0].toStdString().find("b.pdf"), std::string::npos) << errors[0].toStdString();
        for (const std::string& in : {a, b, c}) EXPECT_TRUE(fs::exists(in)) << in;
        // The parts whole before the damaged document stay, under names
        // that say their job did not finish, and the errors say so; nothing
        // takes the output's names.
        EXPECT_TRUE(outputs.empty());
        EXPECT_EQ(unfinishedname(m.outfile), (dir / "out_作业未完成.pdf").string());
        for (const std::string& kept : {unfinishedname(m.outfile), unfinishedname(partname(m.outfile, 1))}) {
            std::string report;
            EXPECT_TRUE(testsupport::qpdfCheck(kept, &report)) << report;
            EXPECT_EQ(testsupport::pdfPageCount(kept), 2);
        }
        EXPECT_NE(errors.back().toStdString().find(unfinishedname(m.outfile)), std::string::npos)
            << errors.back().toStdString();
        for (const auto& e : fs::directory_iterator(dir)) {
            const std::string name = e.path().filename().string();
            EXPECT_TRUE(name == "a.pdf" || name == "b.pdf" || name == "c.pdf" || name == "out_作业未完成.pdf" ||
                        name == "out1_作业未完成.pdf")
                << name;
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

// Untransformed pages go into the parts as their inputs' pages, in order:
// each placed `repeat` times, from the first input's `firstpage`, split at
// the parts' page counts, every page its input's size and words.
TEST(JobMerge, PartsHoldTheInputsPagesInOrder)
{
    struct Case {
        const char* name;
        int repeat, pagesperfile, firstpage;
    } cases[] = {{"one part", 1, -1, 0}, {"each page twice, parts of 4 sheets", 2, 4, 0}, {"from the third page", 1, 5, 2}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        fs::path dir = fs::path(texttests::tempfile("merge-order"));
        fs::create_directories(dir);
        const std::string a = (dir / "a.pdf").string(), b = (dir / "b.pdf").string();
        const auto inwords = [](const std::string& path) { return testsupport::pdfWords(path); };
        readback::numberedPages(a, 7);
        readback::numberedPages(b, 5);
        struct Page {
            std::string in;
            int index;
        };
        std::vector<Page> expect;
        for (int j = k.firstpage; j < 7; ++j)
            for (int c = 0; c < k.repeat; ++c) expect.push_back({a, j});
        for (int j = 0; j < 5; ++j)
            for (int c = 0; c < k.repeat; ++c) expect.push_back({b, j});
        const auto wordsA = inwords(a), wordsB = inwords(b);
        std::vector<testsupport::PageSize> sizesA, sizesB;
        for (int j = 0; j < 7; ++j) sizesA.push_back(testsupport::pdfPageSize(a, j));
        for (int j = 0; j < 5; ++j) sizesB.push_back(testsupport::pdfPageSize(b, j));
        MergeJob m;
        m.inputs = {{a, 7}, {b, 5}};
        m.outfile = (dir / "out.pdf").string();
        m.pagesperfile = k.pagesperfile;
        m.copies = k.repeat;
        m.repeat = k.repeat;
        m.firstpage = k.firstpage;
        std::vector<String> errors;
        std::vector<std::string> outputs;
        ASSERT_TRUE(mergedocuments(m, errors, outputs)) << errors.front().toStdString();
        const size_t perpart = k.pagesperfile < 0 ? expect.size() : size_t(k.pagesperfile * k.repeat);
        ASSERT_EQ(outputs.size(), (expect.size() + perpart - 1) / perpart);
        size_t at = 0;
        for (size_t part = 0; part < outputs.size(); ++part) {
            SCOPED_TRACE(outputs[part]);
            EXPECT_EQ(outputs[part], partname(m.outfile, int(part)));
            std::string report;
            EXPECT_TRUE(testsupport::qpdfCheck(outputs[part], &report)) << report;
            const auto words = testsupport::pdfWords(outputs[part]);
            ASSERT_EQ(words.size(), std::min(perpart, expect.size() - at));
            for (size_t i = 0; i < words.size(); ++i, ++at) {
                const Page& e = expect[at];
                const auto& want = (e.in == a ? wordsA : wordsB)[size_t(e.index)];
                ASSERT_EQ(words[i].size(), want.size()) << "page " << i;
                for (size_t w = 0; w < want.size(); ++w) EXPECT_EQ(words[i][w].text, want[w].text) << "page " << i;
                const auto size = testsupport::pdfPageSize(outputs[part], int(i));
                const auto& from = (e.in == a ? sizesA : sizesB)[size_t(e.index)];
                EXPECT_NEAR(size.width, from.width, 0.01) << "page " << i;
                EXPECT_NEAR(size.height, from.height, 0.01) << "page " << i;
            }
        }
        EXPECT_EQ(at, expect.size());
    }
}

namespace {

// This test program, started again to run its test `filter` alone, with
// TAVIK_MERGE_CHILD_DIR set to `dir` and its working folder there; its
// process id.
pid_t startchild(const std::string& filter, const std::string& dir)
{
    char self[4096];
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return -1;
    self[n] = 0;
    const std::string flag = "--gtest_filter=" + filter;
    const std::string env = "TAVIK_MERGE_CHILD_DIR=" + dir;
    std::vector<char*> argv = {self, const_cast<char*>("--gtest_also_run_disabled_tests"),
                               const_cast<char*>(flag.c_str()), nullptr};
    std::vector<char*> envp;
    for (char** e = environ; *e; ++e) envp.push_back(*e);
    envp.push_back(const_cast<char*>(env.c_str()));
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());  // the test's own folder may be gone
    pid_t pid = -1;
    const int rc = ::posix_spawn(&pid, self, &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}

std::set<std::string> names(const fs::path& dir)
{
    std::set<std::string> all;
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        all.insert(it->path().filename().string());
    return all;
}

}  // namespace

// The other half of the next test: a merge with its notes in the job folder,
// held after its third input, mid-part, until it is killed.
TEST(JobMerge, DISABLED_MergeThatIsKilled)
{
    const char* where = std::getenv("TAVIK_MERGE_CHILD_DIR");
    ASSERT_NE(where, nullptr);
    const fs::path dir(where);
    MergeJob m;
    m.outfile = (dir / "out" / "out.pdf").string();
    m.pagesperfile = 50;
    m.notes = (dir / "job").string();
    auto* merger = new DocumentMerger(m);  // never finished: the process is killed
    std::vector<String> errors;
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(merger->add((dir / "in" / ("t" + std::to_string(i) + ".pdf")).string(), errors));
    std::ofstream(dir / "held") << "held";
    for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
}

// A job killed in the middle of its merge leaves the parts it ended under
// their working names and the part it was writing under the writer's; the
// next clean-up of its job folder finds them all by the notes there and
// removes nothing else: no file of another name, none a running process
// writes, no link, no line the merge would not have written.
TEST(JobMerge, WhatAKilledMergeLeftIsFoundByItsNotes)
{
    const fs::path dir = fs::path(texttests::tempfile("merge-killed"));
    for (const char* d : {"in", "out", "job"}) fs::create_directories(dir / d);
    for (int i = 0; i < 3; ++i) readback::numberedPages((dir / "in" / ("t" + std::to_string(i) + ".pdf")).string(), 40);
    const fs::path out = dir / "out";
    // Files that are no working name of the killed job's.
    const std::string live = std::to_string(::getpid());
    const std::vector<std::string> others = {"older.pdf", "older.pdf.part", "out.pdf.partial",
                                             "out1.pdf.part.part" + live + "-0", "elsewhere.txt"};
    for (const std::string& f : others) std::ofstream(out / f) << "not the killed job's";
    fs::create_symlink(out / "elsewhere.txt", out / "linked.pdf.part");

    const pid_t child = startchild("JobMerge.DISABLED_MergeThatIsKilled", dir.string());
    ASSERT_GT(child, 0);
    bool held = false;
    for (int i = 0; i < 6000 && !held; ++i) {
        held = fs::exists(dir / "held");
        if (!held) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(held) << "the merge never reached its third input";

    // What the kill left: two ended parts, the third being written.
    std::set<std::string> left = names(out);
    for (const std::string& f : others) left.erase(f);
    left.erase("linked.pdf.part");
    ASSERT_TRUE(left.count("out.pdf.part") && left.count("out1.pdf.part")) << ::testing::PrintToString(left);
    const std::string writing = "out2.pdf.part.part" + std::to_string(child) + "-";
    EXPECT_TRUE(std::any_of(left.begin(), left.end(), [&](const std::string& f) { return f.rfind(writing, 0) == 0; }))
        << ::testing::PrintToString(left);
    // Lines of the notes that no merge writes, among those it wrote.
    {
        std::ofstream notes(dir / "job" / "parts-1-0.txt");
        notes << (out / "elsewhere.txt").string() << "\n"
              << "older.pdf.part\n"
              << (out / "linked.pdf.part").string() << "\n"
              << std::string(5000, '/') << ".part\n";
    }

    removeleftparts((dir / "job").string());
    std::set<std::string> expect(others.begin(), others.end());
    expect.insert("linked.pdf.part");
    EXPECT_EQ(names(out), expect);
    EXPECT_TRUE(names(dir / "job").empty()) << ::testing::PrintToString(names(dir / "job"));
    EXPECT_EQ(fs::read_symlink(out / "linked.pdf.part"), out / "elsewhere.txt");
}

// A merge that ends, well or not, leaves no notes; one that fails leaves
// nothing under the output's names, its whole parts under their unfinished
// names, the last part removed unless it reached its page count.
TEST(JobMerge, NotesGoAtTheEndAndAFailedMergeKeepsOnlyItsWholeParts)
{
    struct Case {
        const char* name;
        int firstpages;  // pages of the first input; the second is missing
        std::vector<std::string> kept;
    } cases[] = {
        {"parts before the failure", 7, {"out_作业未完成.pdf", "out1_作业未完成.pdf"}},
        {"the failure at a part's end", 6, {"out_作业未完成.pdf", "out1_作业未完成.pdf"}},
        {"within the first part", 2, {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const fs::path dir = fs::path(texttests::tempfile("merge-notes"));
        fs::create_directories(dir / "job");
        MergeJob m;
        m.inputs = {{readback::numberedPages((dir / "a.pdf").string(), k.firstpages), k.firstpages},
                    {(dir / "gone.pdf").string(), 1}};
        m.outfile = (dir / "out.pdf").string();
        m.pagesperfile = 3;
        m.notes = (dir / "job").string();
        std::vector<String> errors;
        std::vector<std::string> outputs;
        EXPECT_FALSE(mergedocuments(m, errors, outputs));
        EXPECT_TRUE(outputs.empty());
        std::set<std::string> expect(k.kept.begin(), k.kept.end());
        expect.insert({"a.pdf", "job"});
        EXPECT_EQ(names(dir), expect);
        for (const std::string& f : k.kept) {
            std::string report;
            EXPECT_TRUE(testsupport::qpdfCheck((dir / f).string(), &report)) << report;
            EXPECT_EQ(testsupport::pdfPageCount((dir / f).string()), 3);
        }
        EXPECT_TRUE(names(dir / "job").empty());
        ASSERT_FALSE(errors.empty());
        EXPECT_NE(errors.front().toStdString().find("gone.pdf"), std::string::npos);
        EXPECT_EQ(errors.back().Pos("改名保留") > 0, !k.kept.empty()) << errors.back().toStdString();
    }
    // And a merge that succeeds.
    const fs::path dir = fs::path(texttests::tempfile("merge-notes-ok"));
    fs::create_directories(dir / "job");
    MergeJob m;
    m.inputs = {{readback::numberedPages((dir / "a.pdf").string(), 5), 5}};
    m.outfile = (dir / "out.pdf").string();
    m.pagesperfile = 3;
    m.notes = (dir / "job").string();
    std::vector<String> errors;
    std::vector<std::string> outputs;
    ASSERT_TRUE(mergedocuments(m, errors, outputs));
    EXPECT_EQ(names(dir), (std::set<std::string>{"out.pdf", "out1.pdf", "job"}));
    EXPECT_TRUE(names(dir / "job").empty());
}
