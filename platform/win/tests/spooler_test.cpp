// Print jobs through a real CUPS scheduler that the test starts: the media
// of the page, the copies and their order, the job's id and state, and what
// a missing queue or a stopped scheduler says.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <string>
#include <vector>

#include "testsupport/cups_server.h"
#include "testsupport/tool_run.h"
#include "win/spooler.h"

namespace {

// A PDF of `pages` pages of w × h mm, page n showing "Pn" at its lower left
// corner, written by Ghostscript.
std::string labelPdf(const QTemporaryDir& dir, const std::string& name, double wmm, double hmm, int pages)
{
    const std::string ps = dir.filePath(QString::fromStdString(name + ".ps")).toStdString();
    const std::string pdf = dir.filePath(QString::fromStdString(name + ".pdf")).toStdString();
    QFile f(QString::fromStdString(ps));
    if (!f.open(QIODevice::WriteOnly)) return std::string();
    // PostScript measures in points, 72 to the inch, so millimetres are multiplied by 72 / 25.4: a
    // 60 x 40 mm label is written as about 170.079 x 113.386.
    QByteArray text = "%!PS\n<< /PageSize [" + QByteArray::number(wmm * 72 / 25.4) + " " +
                      QByteArray::number(hmm * 72 / 25.4) + "] >> setpagedevice\n/Helvetica findfont 8 scalefont setfont\n";
    // The text starts 4 points from the left and bottom edges, the position the page test looks
    // for again in what arrives.
    for (int i = 1; i <= pages; ++i) text += "4 4 moveto (P" + QByteArray::number(i) + ") show showpage\n";
    f.write(text);
    f.close();
    // An empty string stands for failure, here and when the file cannot be opened, so a caller can
    // assert on it. A second call with the same name overwrites the earlier files.
    return testsupport::psToPdf(ps, pdf) ? pdf : std::string();
}

// Googletest builds a new fixture for each test, so each has its own scheduler and folder, and a
// test may stop the scheduler or change its queue without disturbing the next.
class Spooler : public ::testing::Test {
protected:
    void SetUp() override
    {
        cups = std::make_unique<testsupport::CupsServer>();
        // A skip or a failed assertion in SetUp keeps the test body from running, so the bodies
        // use `cups` and the queue "labels" without checking them.
        if (!cups->ok()) GTEST_SKIP() << cups->why();
        std::string error;
        ASSERT_TRUE(cups->addQueue("labels", &error)) << error;
    }
    std::unique_ptr<testsupport::CupsServer> cups;
    QTemporaryDir dir;
};

TEST_F(Spooler, APageArrivesAtItsOwnSizeWithTheCopiesInOrder)
{
    struct Case {
        const char* what;
        double w, h;
        int pages, copies;
        bool collate;
        const char* media;
        // Holds pages times copies entries. Two pages in two copies give P1 P1 P2 P2 uncollated
        // and P1 P2 P1 P2 collated, so the order shows the difference where the count of four
        // cannot.
        std::vector<std::string> order;  // the texts of the pages that arrive
    };
    const Case cases[] = {
        {"a 60 x 40 mm label, twice each", 60, 40, 2, 2, false, "Custom.60x40mm", {"P1", "P1", "P2", "P2"}},
        {"the same label, collated", 60, 40, 2, 2, true, "Custom.60x40mm", {"P1", "P2", "P1", "P2"}},
        {"an A4 sheet: the queue's own size", 210, 297, 1, 3, false, "iso_a4_210x297mm", {"P1", "P1", "P1"}},
        {"a size of tenths", 62.5, 29, 1, 1, false, "Custom.62.5x29mm", {"P1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases print to the same output path. Removing the last result first keeps a job that
        // delivers nothing from passing on the pages of the case before.
        QFile::remove(QString::fromStdString(cups->output("labels")));
        win::PrintRequest rq;
        rq.file = String(labelPdf(dir, "job", c.w, c.h, c.pages));
        ASSERT_FALSE(rq.file.IsEmpty());
        rq.printer = "labels";
        rq.copies = c.copies;
        rq.collate = c.collate;
        rq.widthmm = c.w;
        rq.heightmm = c.h;
        win::PrintJob job;
        String error;
        ASSERT_TRUE(win::SpoolFile(rq, job, error)) << error.toStdString();
        EXPECT_GT(job.id, 0);
        EXPECT_EQ(job.name, "labels-" + IntToStr(job.id));
        EXPECT_EQ(job.media, c.media);
        // IPP numbers job states from 3 (pending) to 9 (completed). How far the job has come by
        // now depends on timing, so any of them will do here.
        EXPECT_GE(job.state, 3) << "the state is read back";
        EXPECT_FALSE(job.statetext.IsEmpty());
        ASSERT_TRUE(cups->waitIdle()) << cups->log();
        ASSERT_TRUE(win::ReadJobState(job, error)) << error.toStdString();
        // An idle scheduler is not enough: canceled (7) and aborted (8) jobs are finished too, and
        // only 9 means completed.
        EXPECT_EQ(job.state, 9) << job.statetext.toStdString() << " " << job.reasons.toStdString();
        EXPECT_EQ(job.statetext, "已完成");
        EXPECT_TRUE(QFile::exists(rq.file.qt())) << "the file handed over stays";

        const auto pages = testsupport::arrivedPages(cups->output("labels"));
        ASSERT_EQ(pages.size(), c.order.size()) << cups->log();
        for (size_t i = 0; i < pages.size(); ++i) {
            SCOPED_TRACE(i);
            // Sizes are compared in points; the tolerance of 0.5 is about 0.18 mm and absorbs the
            // rounding of the conversion.
            EXPECT_NEAR(pages[i].width, c.w * 72 / 25.4, 0.5);
            EXPECT_NEAR(pages[i].height, c.h * 72 / 25.4, 0.5);
            EXPECT_EQ(pages[i].rotation, 0);
            EXPECT_EQ(pages[i].text, c.order[i]);
        }
        // Unscaled and unturned: the mark is still at the lower left corner.
        const auto words = testsupport::pdfWords(cups->output("labels"));
        ASSERT_FALSE(words.empty());
        ASSERT_FALSE(words[0].empty());
        EXPECT_NEAR(words[0][0].xMin, 4, 1);
        // yMax is counted from the top of the page. At 40 mm the page is 113.4 points high and the
        // baseline lies at about 109.4, past the bound of 107.4; a page scaled or shifted upwards
        // would miss it.
        EXPECT_GT(words[0][0].yMax, c.h * 72 / 25.4 - 6);
    }
}

TEST_F(Spooler, AQueueSaysWhetherItIsStartedAndTakesJobs)
{
    auto admin = [](const std::vector<std::string>& argv) {
        const testsupport::ToolResult r = testsupport::runTool(argv);
        EXPECT_EQ(r.exitCode, 0) << r.output;
    };
    struct Case {
        const char* what;
        std::vector<std::vector<std::string>> admin;
        // IPP printer states: 3 is idle, 5 is stopped. Stopping and rejecting are independent, so
        // the four cases cover each combination, and ready() holds just when the queue is neither.
        int state;
        bool accepting, ready;
        const char* reason;  // one of the reasons CUPS gives, or none
    };
    const Case cases[] = {
        {"idle and enabled", {}, 3, true, true, ""},
        {"stopped", {{"cupsdisable", "labels"}}, 5, true, false, "paused"},
        {"rejecting jobs", {{"cupsreject", "labels"}}, 3, false, false, ""},
        {"stopped and rejecting jobs", {{"cupsdisable", "labels"}, {"cupsreject", "labels"}}, 5, false, false, "paused"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one queue, so each starts from enabled and accepting. Otherwise
        // "rejecting jobs" would inherit the stop of the case before and read 5 instead of 3.
        admin({"cupsenable", "labels"});
        admin({"cupsaccept", "labels"});
        for (const auto& a : c.admin) admin(a);
        for (const char* name : {"labels", "labels/proof"}) {
            SCOPED_TRACE(name);  // an instance tells its queue's state
            win::PrinterState state;
            String error;
            ASSERT_TRUE(win::ReadPrinterState(name, state, error)) << error.toStdString();
            EXPECT_EQ(state.state, c.state);
            EXPECT_EQ(state.accepting, c.accepting);
            EXPECT_EQ(state.ready(), c.ready);
            // Pos gives 0 when the text is not found, so this asks for the reason anywhere in the
            // list; a case without a reason wants the list empty.
            if (*c.reason) EXPECT_NE(state.reasons.Pos(c.reason), 0) << state.reasons.toStdString();
            else EXPECT_EQ(state.reasons, "");
        }
    }

    win::PrinterState state;
    String error;
    EXPECT_FALSE(win::ReadPrinterState("nosuch", state, error));
    EXPECT_EQ(error.toStdString(), "打印机“nosuch”不存在（CUPS " + cups->address() + " 中没有这个队列）。");
    EXPECT_FALSE(state.ready());
}

TEST_F(Spooler, AJobWaitsOnAStoppedQueueAndReadsUnknownWhenCupsCannotBeAsked)
{
    // A stopped queue still accepts jobs but does not print them, which holds the job at pending
    // for both reads below instead of racing the printer.
    ASSERT_EQ(testsupport::runTool({"cupsdisable", "labels"}).exitCode, 0);
    win::PrintRequest rq;
    rq.file = String(labelPdf(dir, "job", 60, 40, 1));
    rq.printer = "labels";
    win::PrintJob job;
    String error;
    ASSERT_TRUE(win::SpoolFile(rq, job, error)) << error.toStdString();
    EXPECT_EQ(job.state, 3);
    EXPECT_EQ(job.statetext, "等待打印");
    ASSERT_TRUE(win::ReadJobState(job, error)) << error.toStdString();
    EXPECT_EQ(job.state, 3) << "still waiting";
    ASSERT_EQ(testsupport::runTool({"cupsenable", "labels"}).exitCode, 0);
    ASSERT_TRUE(cups->waitIdle()) << cups->log();
    ASSERT_TRUE(win::ReadJobState(job, error)) << error.toStdString();
    EXPECT_EQ(job.statetext, "已完成");

    // What was read before is not told as the state now.
    cups->stop();
    // `job` still holds the completed state from the last read, so the failing call has to
    // overwrite it with 0 and the unknown text.
    EXPECT_FALSE(win::ReadJobState(job, error, 5000));
    EXPECT_EQ(job.state, 0);
    EXPECT_EQ(job.statetext, "状态未知");
    // rfind with position 0 can match at the start alone, so this tests the prefix and leaves the
    // rest of the message free.
    EXPECT_EQ(error.toStdString().rfind("无法连接打印服务 CUPS", 0), 0u) << error.toStdString();
    win::PrinterState state;
    EXPECT_FALSE(win::ReadPrinterState("labels", state, error, 5000));
    EXPECT_FALSE(state.ready());
    EXPECT_EQ(error.toStdString().rfind("无法连接打印服务 CUPS", 0), 0u) << error.toStdString();
}

TEST_F(Spooler, TheDefaultQueueTakesAJobWithoutAName)
{
    win::PrintRequest rq;
    rq.file = String(labelPdf(dir, "job", 60, 40, 1));
    win::PrintJob job;
    String error;
    // The request names no printer and SetUp adds a queue without making it the default, so there
    // is nothing to fall back on yet.
    EXPECT_FALSE(win::SpoolFile(rq, job, error));
    EXPECT_EQ(error, "没有默认打印机：请在打印对话框中选择打印机。");
    ASSERT_TRUE(cups->setDefault("labels"));
    ASSERT_TRUE(win::SpoolFile(rq, job, error)) << error.toStdString();
    // The job reports the queue that was really used, though the request's printer is still empty.
    EXPECT_EQ(job.printer, "labels");
    EXPECT_EQ(win::DefaultPrinter(), "labels");
}

TEST_F(Spooler, AMissingQueueOrAStoppedSchedulerSaysSoAndKeepsTheFile)
{
    win::PrintRequest rq;
    rq.file = String(labelPdf(dir, "job", 60, 40, 1));
    rq.printer = "nosuch";
    win::PrintJob job;
    String error;
    EXPECT_FALSE(win::SpoolFile(rq, job, error));
    EXPECT_EQ(error.toStdString(), "打印机“nosuch”不存在（CUPS " + cups->address() + " 中没有这个队列）。");
    EXPECT_EQ(job.id, 0);

    rq.printer = "labels";
    // The queue exists this time, leaving the unreadable file as the one cause of the refusal.
    rq.file = String(dir.filePath("missing.pdf"));
    EXPECT_FALSE(win::SpoolFile(rq, job, error));
    EXPECT_EQ(error.toStdString().rfind("打印文件无法读取：", 0), 0u) << error.toStdString();

    rq.file = String(labelPdf(dir, "job", 60, 40, 1));
    // Stopped last, because the missing-queue answer above has to come from a running scheduler.
    cups->stop();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(win::SpoolFile(rq, job, error, 5000));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    EXPECT_EQ(error.toStdString().rfind("无法连接打印服务 CUPS（" + cups->address() + "）", 0), 0u)
        << error.toStdString();
    EXPECT_NE(error.Pos("请确认 CUPS 正在运行（cupsd）"), 0) << error.toStdString();
    EXPECT_EQ(error.Pos("Bad file descriptor"), 0) << "no stray reason";
    EXPECT_TRUE(QFile::exists(rq.file.qt()));
}

}  // namespace
