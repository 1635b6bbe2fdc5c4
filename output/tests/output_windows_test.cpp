// The preview, progress and message windows, offscreen.
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

#include "output/msg_form.h"
#include "output/preview_form.h"
#include "output/progress_form.h"
#include "testsupport/gui_test_app.h"
#include "testsupport/program_folder.h"

namespace {

// Each zoom step shows the bitmap at bl fifths of its size, with bl kept between 1 and 5.
TEST(PreviewWindow, ZoomsInFifthsAndPaintsTheBitmap) {
    TPreviewForm form(nullptr);
    EXPECT_EQ(form.bl, 5);
    EXPECT_EQ(form.Caption, "PreviewForm");
    form.PaintBox1Paint(nullptr);  // no bitmap: nothing drawn, no failure
    // The click still moves bl with no bitmap loaded, here from 5 to 4.
    form.ZoomIn->Click();
    EXPECT_EQ(form.bl, 4);

    // 1001 is not a multiple of five, so the expected sizes also pin the rounding: 1001 * 4 / 5 is
    // 800.8 and must come out as 800.
    form.bitmap = std::make_unique<TBitmap>(1001, 1001);
    form.bitmap->Canvas()->Brush->Color = clRed;
    form.bitmap->Canvas()->FillRect(TRect(0, 0, 1001, 1001));
    // The click above left bl at 4; the table counts from full size.
    form.bl = 5;
    // Clicks and the fifths they reach: 4/5 after one, 1/5 after four, then
    // no further; back up to 5/5 and no further.
    const struct {
        TSpeedButton* button;
        int bl, size;
    } steps[] = {{form.ZoomIn, 4, 800}, {form.ZoomIn, 3, 600}, {form.ZoomIn, 2, 400}, {form.ZoomIn, 1, 200},
                 {form.ZoomIn, 1, 200}, {form.ZoomOut, 2, 400}, {form.ZoomOut, 3, 600}, {form.ZoomOut, 4, 800},
                 {form.ZoomOut, 5, 1001}, {form.ZoomOut, 5, 1001}};
    int n = 0;
    for (const auto& s : steps) {
        // The row number tells apart the repeated rows at both ends of the range.
        SCOPED_TRACE(n++);
        s.button->Click();
        EXPECT_EQ(form.bl, s.bl);
        EXPECT_EQ(form.PaintBox1->Width, s.size);
        EXPECT_EQ(form.PaintBox1->Height, s.size);
        // The scroll ranges must follow the scaled size, or parts of the picture could not be
        // reached.
        EXPECT_EQ(form.ScrollBox1->HorzScrollBar()->Range, s.size);
        EXPECT_EQ(form.ScrollBox1->VertScrollBar()->Range, s.size);
    }
    // A step starts from whatever bl holds: 4 becomes 3, and 1001 * 3 / 5 gives 600.
    form.bl = 4;
    form.ZoomIn->Click();
    EXPECT_EQ(form.PaintBox1->Width, 600);
    form.Show();
    QImage shown = form.PaintBox1->Widget()->grab().toImage();
    ASSERT_FALSE(shown.isNull());
    EXPECT_EQ(shown.pixelColor(shown.width() / 2, shown.height() / 2), QColor(255, 0, 0));
}

TEST(OutputWindows, CaptionsFromI18Ini) {
    // The cases in order: no file gives the built-in Chinese captions; language=en reads [en];
    // keys missing from [en] fall back to the built-in captions; without [lang] the [zh] section
    // is read.
    const struct {
        const char* ini;  // null: no i18.ini
        const char* progress;
        const char* confirm;
    } rows[] = {
        {nullptr, "进度条", "确定"},
        {"[lang]\nlanguage=en\n[en]\n318=Progress\n96=OK\n", "Progress", "OK"},
        {"[lang]\nlanguage=en\n[en]\n1=x\n", "进度条", "确定"},
        {"[zh]\n318=进度\n96=好\n", "进度", "好"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.ini ? r.ini : "(none)");
        // A new folder for each row, set up before the windows are built, keeps one row's i18.ini
        // out of the next.
        testsupport::ProgramFolder folder(false);
        if (r.ini) folder.write("i18.ini", QString::fromUtf8(r.ini), true);
        TProgress progress(nullptr);
        // Called directly because the window is never shown here.
        progress.FormActivate(nullptr);
        EXPECT_EQ(progress.Caption, QString::fromUtf8(r.progress));
        TMsgfrm msg(nullptr);
        EXPECT_EQ(msg.Confirmbtn->Caption, QString::fromUtf8(r.confirm));
    }
}

TEST(OutputWindows, ConfirmClosesTheMessage) {
    TMsgfrm msg(nullptr);
    msg.Confirmbtn->Click();
    EXPECT_EQ(msg.ModalResult, mrOk);
}

// A stand-in for a job's worker until the job engine exists: it writes its
// output in steps to a part file, renames it when complete, and at a stop
// request removes the part file and ends.
class SlowJob : public TThread {
public:
    // Created suspended, so Execute cannot run before out_ and obeys_ are set.
    SlowJob(QString out, bool obeys) : TThread(true), out_(std::move(out)), obeys_(obeys) {}
    std::atomic<bool> started{false};
    std::atomic<bool> release{false};  // ends a job that ignores stop requests

protected:
    void Execute() override {
        QFile part(out_ + ".part");
        part.open(QIODevice::WriteOnly);
        // Set after the open, so whoever waits for it can expect the part file to be there.
        started = true;
        // 400 steps of 10 ms take at least 4 seconds, longer than the time limits in the tests
        // below.
        for (int i = 0; i < 400; i++) {
            if ((Terminated() && obeys_) || release) {
                part.close();
                part.remove();
                return;
            }
            part.write(QByteArray(1024, 'x'));
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        part.close();
        // The final name appears only after the last step, so a stopped job never leaves it
        // behind.
        part.rename(out_);
    }

private:
    QString out_;
    bool obeys_;
};

TEST(OutputWindows, ClosingProgressStopsTheJobAndWaits) {
    testsupport::ProgramFolder folder(false);
    TProgress progress(nullptr);
    progress.Show();
    SlowJob job(folder.path("job.pdf"), true);
    job.Start();
    while (!job.started) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    progress.jobthreads = {&job};
    auto t0 = std::chrono::steady_clock::now();
    progress.Close();
    EXPECT_TRUE(job.Finished());
    // An unstopped job would need 4 seconds, so ending within 2 shows that the stop request got
    // through.
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(2));
    EXPECT_FALSE(QFile::exists(folder.path("job.pdf.part")));
    EXPECT_FALSE(QFile::exists(folder.path("job.pdf")));
    ASSERT_NE(Application, nullptr);
    EXPECT_TRUE(Application->Terminated());
}

TEST(OutputWindows, ClosingProgressWaitsOnlyAsLongAsItsBound) {
    testsupport::ProgramFolder folder(false);
    TProgress progress(nullptr);
    SlowJob job(folder.path("stubborn.pdf"), false);
    job.Start();
    progress.jobthreads = {&job};
    // The job ignores the stop request, so this bound alone ends the wait in Close.
    progress.jobwaitms = 200;
    auto t0 = std::chrono::steady_clock::now();
    progress.Close();
    auto waited = std::chrono::steady_clock::now() - t0;
    // Slightly under 200 ms to allow for timer granularity.
    EXPECT_GE(waited, std::chrono::milliseconds(190));
    EXPECT_LT(waited, std::chrono::milliseconds(1500));
    EXPECT_FALSE(job.Finished());
    QFile log(folder.path("log/tavik.log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(log.readAll()).contains(QString::fromUtf8("进度窗口关闭")));
    // Close left the thread running; it must end before job and folder go out of scope, since
    // Execute still uses the job's members.
    job.release = true;
    job.WaitFor();
}

}  // namespace
