// Messages to forms: the message map, posting, sending from worker threads,
// dropped files.
#include <QDropEvent>
#include <QElapsedTimer>
#include <QMimeData>
#include <QThread>
#include <QUrl>
#include <atomic>
#include <thread>

#include "testsupport/gui_test_app.h"
#include "vcl/forms.h"

namespace {

constexpr UINT kAsk = WM_USER + 808;

// Runs the event loop until done() or two seconds pass.
template <class F>
bool pumpUntil(F done)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < 2000) Application->ProcessMessages();
    return done();
}

TEST(Messages, WorkerSendMessageBlocksUntilTheWindowHandledItOnTheUiThread)
{
    TForm form(nullptr);
    QThread* handledOn = nullptr;
    form.MessageMap[kAsk] = [&](TMessage& m) {
        handledOn = QThread::currentThread();
        m.Result = LRESULT(m.WParam * 2 + WPARAM(m.LParam));
    };
    std::atomic<bool> done{false};
    LRESULT result = 0;
    std::thread worker([&] {
        result = SendMessage(form.Handle(), kAsk, 20, 2);
        done = true;
    });
    ASSERT_TRUE(pumpUntil([&] { return done.load(); }));
    worker.join();
    EXPECT_EQ(result, 42);
    EXPECT_EQ(handledOn, QCoreApplication::instance()->thread());
}

// The job's end is sent to the window while the window waits for the job's
// thread (stopping a job, closing the program): the wait handles the message,
// as the platform's does, instead of both waiting for ever.
TEST(Messages, AWindowWaitingForAWorkerHandlesWhatTheWorkerSends)
{
    TForm form(nullptr);
    std::vector<WPARAM> seen;
    form.MessageMap[kAsk] = [&](TMessage& m) {
        seen.push_back(m.WParam);
        m.Result = 5;
    };
    struct Job : TThread {
        explicit Job(HWND w) : TThread(true), wnd(w) {}
        HWND wnd;
        LRESULT answer = 0;
        void Execute() override { answer = SendMessage(wnd, kAsk, 808, 0); }
    } job(form.Handle());
    job.Start();
    const bool ended = job.WaitFor(3000);
    // Should the two block each other, the event loop frees the worker, so a
    // failure does not hang the test run.
    pumpUntil([&] { return job.Finished(); });
    EXPECT_TRUE(ended) << "the wait and the send block each other";
    EXPECT_EQ(job.answer, 5);
    EXPECT_EQ(seen, std::vector<WPARAM>{808});
}

TEST(Messages, PostedMessagesWaitForTheEventLoopAndSendFromTheUiThreadIsDirect)
{
    TForm form(nullptr);
    std::vector<WPARAM> seen;
    form.MessageMap[WM_USER + 807] = [&](TMessage& m) { seen.push_back(m.WParam); };
    EXPECT_TRUE(PostMessage(form.Handle(), WM_USER + 807, 1, 0));
    EXPECT_TRUE(PostMessage(form.Handle(), WM_USER + 807, 2, 0));
    SendMessage(form.Handle(), WM_USER + 807, 3, 0);
    EXPECT_EQ(seen, std::vector<WPARAM>{3});
    Application->ProcessMessages();
    EXPECT_EQ(seen, (std::vector<WPARAM>{3, 1, 2}));
    // A number without an entry goes to the base handling; Perform answers its result.
    EXPECT_EQ(form.Perform(WM_USER + 999, 0, 0), 0);
}

TEST(Messages, MessagesToAFreedWindowAreDropped)
{
    auto* form = new TForm(nullptr);
    int calls = 0;
    form->MessageMap[WM_USER + 811] = [&](TMessage&) { ++calls; };
    HWND h = form->Handle();
    EXPECT_TRUE(PostMessage(h, WM_USER + 811, 0, 0));
    delete form;
    Application->ProcessMessages();
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(PostMessage(h, WM_USER + 811, 0, 0));
    std::thread worker([&] { EXPECT_EQ(SendMessage(h, WM_USER + 811, 0, 0), 0); });
    worker.join();
    EXPECT_EQ(calls, 0);
}

TEST(Messages, DroppedFilesArriveAsWmDropFiles)
{
    TForm form(nullptr);
    form.Show();
    DragAcceptFiles(form.Handle(), true);
    std::vector<std::wstring> names;
    form.MessageMap[WM_DROPFILES] = [&](TMessage& m) {
        auto drop = reinterpret_cast<HDROP>(m.WParam);
        UINT n = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
        for (UINT i = 0; i < n; ++i) {
            UINT len = DragQueryFileW(drop, i, nullptr, 0);
            std::wstring buf(len + 1, L'\0');
            DragQueryFileW(drop, i, buf.data(), len + 1);
            buf.resize(len);
            names.push_back(buf);
        }
        DragFinish(drop);
    };
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile("/tmp/a b.vdp"), QUrl::fromLocalFile("/tmp/模板.vdp")});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(form.Widget(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(form.Widget(), &drop);
    EXPECT_EQ(names, (std::vector<std::wstring>{L"/tmp/a b.vdp", L"/tmp/模板.vdp"}));
    form.Hide();
}

}  // namespace
