// An import document whose file another program shortens or rewrites while
// a job reads it: the job's next reading of it fails with the reason, and
// nothing crashes or reads on for ever. Each case runs in a child process
// under a time bound that only catches a hang.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <thread>

#include "pdf_readback.h"
#include "pdi_pagecount.h"

using namespace readback;

namespace {

constexpr int kPages = 3000;

// The writer's own document (read from its bytes) and the same pages with
// their objects in object streams (read through qpdf alone).
const std::string& ownDocument()
{
    static const std::string path = numberedPages(tempFile("own.pdf"), kPages);
    return path;
}

const std::string& qpdfDocument()
{
    static const std::string path = [] {
        const std::string out = tempFile("streams.pdf");
        auto r = testsupport::runTool({"qpdf", "--object-streams=generate", ownDocument(), out});
        EXPECT_EQ(r.exitCode, 0) << r.output;
        return out;
    }();
    return path;
}

// Changes to the file in place, as another program makes them: the same
// file shortened, or emptied and filled with another document (what "cp
// new.pdf bg.pdf" does).
enum class Change { Halved, Emptied, Replaced };

void change(const std::string& path, Change c)
{
    const std::string other = readBytes(ownDocument()).substr(0, 4096) + "% another document\n";
    const off_t size = off_t(std::filesystem::file_size(path));
    const int fd = ::open(path.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, c == Change::Halved ? size / 2 : 0), 0);
    if (c == Change::Replaced) {
        // As long as before, so only the bytes tell the change
        std::string bytes = other;
        bytes.resize(size_t(size), ' ');
        ASSERT_EQ(::pwrite(fd, bytes.data(), bytes.size(), 0), ssize_t(bytes.size()));
    }
    ::close(fd);
}

// The steps of a job with a background: its open (with the page limit a
// job sets), the size of its first page, its pages opened, then placed on
// the pages of two output documents (the second copies them again).
struct JobReading {
    PDF* p = PDF_new();
    int doc = -1, first = -1, last = -1;
    std::string out1 = tempFile("out1.pdf"), out2 = tempFile("out2.pdf");
    ~JobReading() { PDF_delete(p); }

    std::string said() const { return PDF_get_errnum(p) ? PDF_get_errmsg(p) : ""; }
    // The steps, each giving the writer's message or "" when it went well.
    std::vector<std::function<std::string()>> steps(const std::string& background)
    {
        return {
            [this, background] {
                if (PDF_begin_document(p, out1.c_str(), 0, "") != 1) return said();
                doc = PDF_open_pdi_document(p, background.c_str(), 0, "maxpages=10000");
                return said();
            },
            [this] {
                PDF_pcos_get_number(p, doc, "pages[0]/width");
                return said();
            },
            [this] {
                first = PDF_open_pdi_page(p, doc, 1, "");
                if (first < 0) return said();
                last = PDF_open_pdi_page(p, doc, kPages, "");
                return said();
            },
            [this] { return place(first); },
            [this] {
                PDF_end_document(p, "");
                if (PDF_get_errnum(p)) return said();
                if (PDF_begin_document(p, out2.c_str(), 0, "") != 1) return said();
                const std::string a = place(first);
                return a.empty() ? place(last) : a;
            },
        };
    }
    std::string place(int page)
    {
        PDF_begin_page_ext(p, 200, 100, "");
        PDF_fit_pdi_page(p, page, 0, 0, "");
        const std::string s = said();
        PDF_end_page_ext(p, "");
        return s;
    }
};

// Runs `body` in a child that must exit 0 within a bound that catches a
// hang; what the child wrote to stderr shows when it does not.
void inChild(const std::function<bool()>& body)
{
    auto child = [&] {
        ::alarm(120);
        const bool ok = body();
        std::fflush(stderr);
        _exit(ok ? 0 : 1);
    };
    EXPECT_EXIT(child(), ::testing::ExitedWithCode(0), "");
}

} // namespace

// A change after each step of the job: the next step that reads the file
// fails because the file changed, whether the writer reads the document
// itself or through qpdf, and no later step writes a page of it.
TEST(ImportChangingFile, ChangedBetweenTheStepsOfAJobIsAnErrorEachTime)
{
    const char* kinds[] = {"own", "qpdf"};
    const char* changes[] = {"halved", "emptied", "replaced by another of its size"};
    for (int kind = 0; kind < 2; ++kind)
        for (Change c : {Change::Halved, Change::Emptied, Change::Replaced})
            for (size_t after = 1; after <= 4; ++after) {
                SCOPED_TRACE(testing::Message() << kinds[kind] << " document " << changes[int(c)] << " after step "
                                                << after);
                const std::string bg = tempFile("background.pdf");
                writeBytes(bg, readBytes(kind == 0 ? ownDocument() : qpdfDocument()));
                inChild([&] {
                    JobReading job;
                    auto steps = job.steps(bg);
                    for (size_t i = 0; i < steps.size(); ++i) {
                        if (i == after) change(bg, c);
                        const std::string said = steps[i]();
                        std::fprintf(stderr, "step %zu: %s\n", i, said.c_str());
                        if (said.empty()) continue;
                        // the first failure is the change, and comes after it
                        return i >= after && said.find("the file changed while it was read") != std::string::npos;
                    }
                    std::fprintf(stderr, "no step failed\n");
                    return false;
                });
            }
}

// Another program shortening and restoring the file as fast as it can while
// jobs open it and place its pages: each job's steps either all go well or
// fail with a message; the quick page count finds the count or none.
TEST(ImportChangingFile, ChangedWhileAStepReadsIsAnErrorNeverACrashOrAHang)
{
    for (int kind = 0; kind < 2; ++kind) {
        SCOPED_TRACE(kind == 0 ? "own document" : "qpdf document");
        const std::string whole = readBytes(kind == 0 ? ownDocument() : qpdfDocument());
        const std::string bg = tempFile("flipped.pdf");
        writeBytes(bg, whole);
        inChild([&] {
            std::atomic<bool> stop{false};
            std::thread flipper([&] {
                for (unsigned n = 0; !stop; ++n) {
                    const int fd = ::open(bg.c_str(), O_WRONLY);
                    if (fd < 0) continue;
                    // cut anywhere from the whole file down to nothing, then the whole again
                    const off_t cut = off_t(whole.size() / 8 * (n % 8));
                    if (::ftruncate(fd, cut) != 0 || ::pwrite(fd, whole.data(), whole.size(), 0) != ssize_t(whole.size()))
                        std::fprintf(stderr, "flip %u failed\n", n);
                    ::close(fd);
                    // whole for a while now and then, so that some readings meet no change
                    std::this_thread::sleep_for(std::chrono::milliseconds(n % 3 ? 0 : 20 * (n % 4)));
                }
            });
            int failed = 0, completed = 0;
            bool counted = true;
            for (int round = 0; round < 40; ++round) {
                // the file is only ever a part of the document or the whole
                const std::optional<int64_t> count = pdflib::statedPageCount(bg);
                if (count && *count != kPages) {
                    std::fprintf(stderr, "count %lld\n", (long long)*count);
                    counted = false;
                }
                JobReading job;
                std::string said;
                for (auto& step : job.steps(bg))
                    if (!(said = step()).empty()) break;
                said.empty() ? ++completed : ++failed;
                if (!said.empty()) std::fprintf(stderr, "%s\n", said.c_str());
            }
            stop = true;
            flipper.join();
            std::fprintf(stderr, "%d whole, %d failed\n", completed, failed);
            return counted;
        });
    }
}
