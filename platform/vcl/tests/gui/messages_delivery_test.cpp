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
#include "vcl/stdctrls.h"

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

// What a form's WM_DROPFILES handler was given.
struct DropSeen {
    std::vector<std::wstring> names;
    POINT point;
    bool inclient = false;
    int drops = 0;
};

void recorddrops(TForm& form, DropSeen& seen)
{
    form.MessageMap[WM_DROPFILES] = [&seen](TMessage& m) {
        auto drop = reinterpret_cast<HDROP>(m.WParam);
        ++seen.drops;
        seen.names.clear();
        UINT n = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
        for (UINT i = 0; i < n; ++i) {
            UINT len = DragQueryFileW(drop, i, nullptr, 0);
            std::wstring buf(len + 1, L'\0');
            DragQueryFileW(drop, i, buf.data(), len + 1);
            buf.resize(len);
            seen.names.push_back(buf);
        }
        seen.inclient = DragQueryPoint(drop, &seen.point);
        DragFinish(drop);
    };
}

// Enters, moves over and drops on the widget at p; answers the drop action
// the target chose (IgnoreAction when it refused the drag).
Qt::DropAction dragonto(QWidget* w, QPoint p, const QMimeData& mime, Qt::DropActions actions = Qt::CopyAction,
                        Qt::KeyboardModifiers keys = Qt::NoModifier)
{
    QDragEnterEvent enter(p, actions, &mime, Qt::LeftButton, keys);
    QApplication::sendEvent(w, &enter);
    if (!enter.isAccepted()) return Qt::IgnoreAction;
    QDragMoveEvent move(p, actions, &mime, Qt::LeftButton, keys);
    QApplication::sendEvent(w, &move);
    if (!move.isAccepted()) return Qt::IgnoreAction;
    QDropEvent drop(QPointF(p), actions, &mime, Qt::LeftButton, keys);
    QApplication::sendEvent(w, &drop);
    return drop.isAccepted() ? drop.dropAction() : Qt::IgnoreAction;
}

TEST(Messages, DroppedFilesArriveAsWmDropFilesPostedWithTheirPoint)
{
    TForm form(nullptr);
    form.SetBounds(0, 0, 400, 300);
    form.Show();
    DragAcceptFiles(form.Handle(), true);
    DropSeen seen;
    recorddrops(form, seen);
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile("/tmp/a b.vdp"), QUrl("https://example.com/x.pdf"),
                  QUrl::fromLocalFile("/tmp/模板.vdp")});
    QWidget* client = form.ClientWidget();
    // Proposed as a move (Shift held), taken as a copy: a source told
    // "moved" would delete the files.
    EXPECT_EQ(dragonto(client, QPoint(30, 40), mime, Qt::CopyAction | Qt::MoveAction, Qt::ShiftModifier),
              Qt::CopyAction);
    EXPECT_EQ(seen.drops, 0) << "the drop is posted, not handled inside the drag";
    ASSERT_TRUE(pumpUntil([&] { return seen.drops == 1; }));
    EXPECT_EQ(seen.names, (std::vector<std::wstring>{L"/tmp/a b.vdp", L"/tmp/模板.vdp"}));
    EXPECT_TRUE(seen.inclient);
    EXPECT_EQ(seen.point.x, 30);
    EXPECT_EQ(seen.point.y, 40);
    form.Hide();
}

TEST(Messages, FileDropsOnChildrenGoToTheWindowAndOtherDragsAreLeftAlone)
{
    TForm form(nullptr);
    form.SetBounds(0, 0, 400, 300);
    TEdit edit(&form);
    edit.Parent = &form;
    edit.SetBounds(100, 50, 120, 24);
    form.Show();
    DragAcceptFiles(form.Handle(), true);
    DropSeen seen;
    recorddrops(form, seen);
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile("/tmp/p.png")});
    files.setText("/tmp/p.png");
    // An edit box takes text drags itself; a file dropped on it reaches the
    // window, at the point in the window's client area, and the box keeps
    // its text.
    EXPECT_EQ(dragonto(edit.Widget(), QPoint(5, 6), files), Qt::CopyAction);
    ASSERT_TRUE(pumpUntil([&] { return seen.drops == 1; }));
    EXPECT_EQ(seen.point.x, 105);
    EXPECT_EQ(seen.point.y, 56);
    EXPECT_EQ(edit.Text, String(""));
    // Text without files, and web addresses, are no files: refused on the
    // window, the box's own business on the box.
    QMimeData text;
    text.setText("plain");
    EXPECT_EQ(dragonto(form.ClientWidget(), QPoint(10, 10), text), Qt::IgnoreAction);
    QMimeData web;
    web.setUrls({QUrl("https://example.com/a.pdf")});
    EXPECT_EQ(dragonto(form.ClientWidget(), QPoint(10, 10), web), Qt::IgnoreAction);
    // A source that allows only a move is refused rather than told "moved".
    EXPECT_EQ(dragonto(form.ClientWidget(), QPoint(10, 10), files, Qt::MoveAction), Qt::IgnoreAction);
    // A disabled window takes nothing.
    form.Enabled = false;
    EXPECT_EQ(dragonto(form.ClientWidget(), QPoint(10, 10), files), Qt::IgnoreAction);
    form.Enabled = true;
    // Nor a window that no longer accepts files.
    DragAcceptFiles(form.Handle(), false);
    EXPECT_EQ(dragonto(form.ClientWidget(), QPoint(10, 10), files), Qt::IgnoreAction);
    Application->ProcessMessages();
    EXPECT_EQ(seen.drops, 1);
    form.Hide();
}

}  // namespace
