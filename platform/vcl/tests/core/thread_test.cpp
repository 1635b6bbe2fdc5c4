// TThread: start, the suspend handshake, terminate, synchronize.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>

#include <atomic>

#include "vcl/vcl.h"

namespace {

class Counter : public TThread {
public:
    explicit Counter(bool suspended) : TThread(suspended) {}
    std::atomic<int> count{0};
    std::atomic<bool> selfSuspend{false};

protected:
    void Execute() override {
        while (!Terminated()) {
            ++count;
            // exchange reads and clears the request in one step, so one request gives one
            // suspension. Left set, it would suspend the thread again on the next round after
            // Resume.
            if (selfSuspend.exchange(false)) Suspend();
            Sleep(1);
        }
        ReturnValue = 7;
    }
};

// Polls about once a millisecond, at most ms times. The condition is asked again after the loop,
// so one that turns true during the last sleep still counts; it must therefore bear being called
// again once it has held.
bool waitUntil(const std::function<bool()>& cond, int ms = 5000) {
    for (int i = 0; i < ms && !cond(); ++i) Sleep(1);
    return cond();
}

TEST(Thread, StartSuspendResumeTerminate) {
    Counter t(true);
    Sleep(20);
    EXPECT_EQ(t.count.load(), 0);   // created suspended: nothing runs
    t.Start();
    ASSERT_TRUE(waitUntil([&] { return t.count.load() > 3; }));
    t.Suspend();                    // takes effect at the next safe point
    ASSERT_TRUE(waitUntil([&] { return t.Suspended(); }));
    int frozen = t.count.load();
    Sleep(30);
    // One more step is allowed for a round under way; a thread still running could make many more
    // in 30 ms.
    EXPECT_LE(t.count.load(), frozen + 1);
    t.Resume();
    ASSERT_TRUE(waitUntil([&] { return t.count.load() > frozen + 3; }));
    t.selfSuspend = true;           // a thread may suspend itself
    ASSERT_TRUE(waitUntil([&] { return t.Suspended(); }));
    // A suspended thread does not come back to its loop condition, so it is resumed before it is
    // told to terminate.
    t.Resume();
    t.Terminate();
    EXPECT_EQ(t.WaitFor(), 7);
    EXPECT_TRUE(t.Finished());
}

class Failing : public TThread {
protected:
    void Execute() override { StrToInt("nope"); }
};

TEST(Thread, EscapedExceptionIsKept) {
    Failing t;
    t.Start();
    t.WaitFor();
    EXPECT_EQ(t.FatalException, "'nope' is not a valid integer value");
}

class SelfFreeing : public TThread {
public:
    explicit SelfFreeing(std::atomic<int>* done) : done_(done) { FreeOnTerminate = true; }
    ~SelfFreeing() override { ++*done_; }

protected:
    void Execute() override {}

private:
    std::atomic<int>* done_;
};

TEST(Thread, FreeOnTerminateDeletesItself) {
    std::atomic<int> done{0};
    (new SelfFreeing(&done))->Start();
    // The thread deletes itself, so the test holds no pointer to it. Waiting here also keeps done
    // alive until the destructor has added to it.
    EXPECT_TRUE(waitUntil([&] { return done.load() == 1; }));
}

class Syncing : public TThread {
public:
    std::thread::id ranOn;
    bool caught = false;

protected:
    void Execute() override {
        Synchronize([this] { ranOn = std::this_thread::get_id(); });
        try {
            // The exception is thrown on the main thread and comes out of Synchronize on the
            // worker, where the handler below catches it.
            Synchronize([] { throw EConvertError("on the main thread"); });
        } catch (const EConvertError&) {
            caught = true;
        }
    }
};

TEST(Thread, SynchronizeRunsOnTheMainThreadEvenWhileItWaits) {
    int argc = 1;
    char name[] = "test";
    char* argv[] = {name};
    QCoreApplication app(argc, argv);
    Syncing t;
    t.Start();
    t.WaitFor();   // the main thread waits, and still runs the worker's calls
    EXPECT_EQ(t.ranOn, std::this_thread::get_id());
    EXPECT_TRUE(t.caught);

    Syncing viaLoop;
    viaLoop.OnTerminate = [&](TObject*) { app.quit(); };
    viaLoop.Start();
    // If OnTerminate does not fire, this ends exec() after five seconds.
    QTimer::singleShot(5000, &app, [&] { app.quit(); });
    app.exec();    // the event loop runs them too
    viaLoop.WaitFor();
    EXPECT_EQ(viaLoop.ranOn, std::this_thread::get_id());
}

TEST(Event, SignalAndTimeout) {
    TEvent e(false, false);
    EXPECT_EQ(e.WaitFor(10), wrTimeout);
    std::thread s([&] { Sleep(10); e.SetEvent(); });
    EXPECT_EQ(e.WaitFor(5000), wrSignaled);
    s.join();
    EXPECT_EQ(e.WaitFor(0), wrTimeout);   // auto reset
}

}  // namespace
