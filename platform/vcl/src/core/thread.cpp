// TThread, TEvent and the hand-over of work to the main thread.
#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include <deque>
#include <exception>

#include "vcl/classes.h"

namespace {

// Work that a worker hands to the main thread. Synchronize waits for `done`;
// Queue does not wait, and the item frees itself.
struct SyncItem {
    std::function<void()> f;
    bool wait = true;
    bool done = false;
    std::exception_ptr error;
};

std::mutex syncMutex;
std::condition_variable syncDone;
std::deque<SyncItem*> syncQueue;

}  // namespace

// Runs the work that workers handed to the main thread; true when there was
// some. Called by the main event loop, and by TThread::WaitFor on the main
// thread so that a worker that synchronizes while the main thread waits for it
// does not dead-lock.
bool CheckSynchronize() {
    bool any = false;
    while (true) {
        SyncItem* item;
        {
            std::lock_guard<std::mutex> lock(syncMutex);
            if (syncQueue.empty()) break;
            item = syncQueue.front();
            syncQueue.pop_front();
        }
        any = true;
        try {
            item->f();
        } catch (...) {
            item->error = std::current_exception();
        }
        if (!item->wait) {
            delete item;
            continue;
        }
        std::lock_guard<std::mutex> lock(syncMutex);
        item->done = true;
        syncDone.notify_all();
    }
    return any;
}

namespace {

void post(SyncItem* item) {
    {
        std::lock_guard<std::mutex> lock(syncMutex);
        syncQueue.push_back(item);
    }
    QMetaObject::invokeMethod(QCoreApplication::instance(), [] { CheckSynchronize(); }, Qt::QueuedConnection);
}

}  // namespace

TThread::TThread(bool createSuspended) {
    // A base constructor cannot start the thread: Execute belongs to the
    // derived object, which does not exist yet. A thread created not suspended
    // starts at its first Start()/Resume() as well.
    (void)createSuspended;
}

TThread::~TThread() {
    if (!thread_.joinable()) return;
    if (std::this_thread::get_id() == worker_.load()) {
        thread_.detach();   // FreeOnTerminate: the thread deletes its own object
        return;
    }
    Terminate();
    {
        std::lock_guard<std::mutex> lock(m_);
        suspendRequested_ = false;
        cv_.notify_all();
    }
    WaitFor(INFINITE);
    thread_.join();
}

void TThread::Start() {
    std::lock_guard<std::mutex> lock(m_);
    if (started_) {
        suspendRequested_ = false;
        cv_.notify_all();
        return;
    }
    started_ = true;
    thread_ = std::thread([this] { Run(); });
}

void TThread::Resume() { Start(); }

void TThread::Suspend() {
    {
        std::lock_guard<std::mutex> lock(m_);
        suspendRequested_ = true;
    }
    if (std::this_thread::get_id() == worker_.load()) CheckSuspended();   // on itself: at once
}

void TThread::CheckSuspended() {
    std::unique_lock<std::mutex> lock(m_);
    if (!suspendRequested_) return;
    paused_ = true;
    cv_.notify_all();
    cv_.wait(lock, [this] { return !suspendRequested_ || terminated_.load(); });
    paused_ = false;
}

void TThread::Terminate() {
    terminated_ = true;
    std::lock_guard<std::mutex> lock(m_);
    cv_.notify_all();
}

bool TThread::Terminated() const {
    if (std::this_thread::get_id() == worker_.load())
        const_cast<TThread*>(this)->CheckSuspended();
    return terminated_.load();
}

bool TThread::Suspended() const {
    std::lock_guard<std::mutex> lock(m_);
    return !started_ || paused_;
}

bool TThread::SuspendPending() const {
    std::lock_guard<std::mutex> lock(m_);
    return suspendRequested_;
}

int TThread::WaitFor() {
    if (!WaitFor(INFINITE)) throw EThread("Thread wait failed");
    return ReturnValue;
}

bool TThread::WaitFor(unsigned ms) {
    {
        std::lock_guard<std::mutex> lock(m_);
        if (!started_) throw EThread("Cannot wait for a thread that was never started");
    }
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!finished_.load()) {
        if (vcl::InMainThread()) CheckSynchronize();
        std::unique_lock<std::mutex> lock(m_);
        cv_.wait_for(lock, std::chrono::milliseconds(10), [this] { return finished_.load(); });
        if (ms != INFINITE && std::chrono::steady_clock::now() >= until) return finished_.load();
    }
    return true;
}

void TThread::Run() {
    worker_ = std::this_thread::get_id();
    try {
        Execute();
    } catch (const std::exception& e) {
        FatalException = String(e.what());
    } catch (...) {
        FatalException = "Unknown exception";
    }
    try {
        DoTerminate();
    } catch (...) {
    }
    bool freeSelf = FreeOnTerminate;
    {
        std::lock_guard<std::mutex> lock(m_);
        finished_ = true;
        cv_.notify_all();
    }
    if (freeSelf) delete this;
}

void TThread::DoTerminate() {
    if (OnTerminate) Synchronize([this] { OnTerminate(this); });
}

void TThread::Synchronize(const std::function<void()>& f) { Synchronize(this, f); }

void TThread::Synchronize(TThread*, const std::function<void()>& f) {
    if (vcl::InMainThread()) {
        f();
        return;
    }
    SyncItem item;
    item.f = f;
    post(&item);
    std::unique_lock<std::mutex> lock(syncMutex);
    syncDone.wait(lock, [&] { return item.done; });
    if (item.error) std::rethrow_exception(item.error);
}

void TThread::Queue(const std::function<void()>& f) { Queue(this, f); }

void TThread::Queue(TThread*, const std::function<void()>& f) {
    if (vcl::InMainThread()) {
        f();
        return;
    }
    SyncItem* item = new SyncItem;
    item->f = f;
    item->wait = false;
    post(item);
}

// ---------------------------------------------------------------- TEvent

TEvent::TEvent(bool manualReset, bool initialState) : manual_(manualReset), state_(initialState) {}

void TEvent::SetEvent() {
    std::lock_guard<std::mutex> lock(m_);
    state_ = true;
    cv_.notify_all();
}

void TEvent::ResetEvent() {
    std::lock_guard<std::mutex> lock(m_);
    state_ = false;
}

TWaitResult TEvent::WaitFor(unsigned timeoutMs) {
    std::unique_lock<std::mutex> lock(m_);
    if (timeoutMs == INFINITE) {
        cv_.wait(lock, [this] { return state_; });
    } else if (!cv_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return state_; })) {
        return wrTimeout;
    }
    if (!manual_) state_ = false;
    return wrSignaled;
}

bool vcl::InMainThread() {
    QCoreApplication* app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}
