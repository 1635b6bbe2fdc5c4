// JavaScript for field expressions over QJSEngine. The engine is made
// without extensions, so scripts see only the language itself: no file,
// network or process access.
#include "win/script.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>

#include <QCoreApplication>
#include <QJSEngine>
#include <private/qv4engine_p.h>
#include <private/qv4mm_p.h>

namespace win {

namespace {

// The engines alive in the process, and what their evaluations in progress
// hold now (bytes, as their watchdogs last measured): under an address-space
// limit the engines share what the rest of the program leaves.
std::atomic<int> liveEngines{0};
std::atomic<long long> heldByEvaluations{0};

// A small text file of /proc read without the heap: the watchdog's thread
// never allocates, so it takes no malloc arena (64 MB of address space a
// thread) of its own.
size_t readProc(const char* path, char* buf, size_t size) {
    int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    size_t got = 0;
    while (got + 1 < size) {
        ssize_t n = ::read(fd, buf + got, size - 1 - got);
        if (n <= 0) break;
        got += size_t(n);
    }
    ::close(fd);
    buf[got] = '\0';
    return got;
}

// A "Name:  123 kB" line of /proc/self/status, in bytes (-1 where unknown).
long long statusBytes(const char* status, const char* name) {
    const char* at = std::strstr(status, name);
    return at ? std::atoll(at + std::strlen(name)) * 1024 : -1;
}

// The pages the calling thread has faulted in so far, or -1.
long long ownFaults() {
    rusage u{};
    return getrusage(RUSAGE_THREAD, &u) == 0 ? (long long)u.ru_minflt : -1;
}

// The pages a thread of this process has faulted in so far (the minor
// faults the kernel counts for it, as ownFaults does on that thread), or -1.
long long threadFaults(pid_t tid) {
    char path[64], buf[1024];
    std::snprintf(path, sizeof path, "/proc/self/task/%d/stat", int(tid));
    if (readProc(path, buf, sizeof buf) == 0) return -1;
    // The fields after the name in parentheses, from the third one: state,
    // ppid, pgrp, session, tty_nr, tpgid, flags, minflt.
    const char* p = std::strrchr(buf, ')');
    if (!p) return -1;
    ++p;
    for (int field = 3; field < 10; ++field) {
        while (*p == ' ') ++p;
        while (*p && *p != ' ') ++p;
    }
    return std::atoll(p);
}

// The room the process has left under its address-space and data limits,
// in bytes, counting what the evaluations in progress hold as room (it is
// theirs to give back); -1 without a limit.
long long roomLeft() {
    struct Limit {
        int resource;
        const char* used;
        rlimit r;
    } limits[] = {{RLIMIT_AS, "VmSize:", {}}, {RLIMIT_DATA, "VmData:", {}}};
    bool limited = false;
    for (Limit& l : limits)
        limited |= getrlimit(l.resource, &l.r) == 0 && l.r.rlim_cur != RLIM_INFINITY;
    char status[4096];
    if (!limited || readProc("/proc/self/status", status, sizeof status) == 0) return -1;
    const long long evaluations = std::max(0LL, heldByEvaluations.load());
    long long room = -1;
    for (const Limit& l : limits) {
        const rlimit& r = l.r;
        if (r.rlim_cur == RLIM_INFINITY) continue;
        const long long used = statusBytes(status, l.used);
        if (used < 0) continue;
        const long long left = std::max(0LL, (long long)r.rlim_cur - std::max(0LL, used - evaluations));
        room = room < 0 ? left : std::min(room, left);
    }
    return room;
}

// What one engine may hold at most during an evaluation, in bytes: its bound,
// and under an address-space or data limit of the process no more than its
// share of half the room left, so that every engine at its bound at once
// still leaves the program room. The engine does not survive an allocation
// that the system refuses.
long long evaluationBound(unsigned memoryMb) {
    long long bound = (long long)memoryMb * 1024 * 1024;
    const long long room = roomLeft();
    if (room >= 0) bound = std::min(bound, room / 2 / std::max(1, liveEngines.load()));
    return std::max(bound, 1LL << 20);
}

// What an engine needs at least to start: its thread's stack, and the
// engine's own stacks and first heap, which it takes without a way to fail.
constexpr long long kStartRoom = 64LL << 20;

}  // namespace

// Interrupts the engine when an evaluation outlives its time bound or holds
// more than its memory bound.
//
// The memory is the engine's own, never the process's: jobs run several
// engines at once, and one engine's record must not be refused for what the
// others hold. Two measures, each read without touching the engine's data:
//  - the text of the engine's strings, which its memory manager counts in
//    one word (`unmanagedHeapSize`). The word is read here while the
//    engine's thread writes it: it is one aligned machine word that only
//    that thread stores to, so a read sees a value it held, never a torn
//    one, and nothing of the engine is followed or changed from here (its
//    chunk lists are vectors that the engine's thread reallocates, which no
//    other thread can read soundly).
//  - the pages the engine's thread has faulted in since the evaluation
//    began, as the kernel counts them: everything else the evaluation
//    builds (arrays, objects, array buffers, the engine's own buffers), and
//    the garbage it leaves on the way, which the engine keeps until it
//    collects it (an array filled after it is made is copied once, a
//    string joined in a loop is made whole more than once).
struct ScriptEngine::Watchdog {
    explicit Watchdog(pid_t engineThread) : tid(engineThread) {
        // A thread of its own with a small stack: it waits and reads two
        // /proc files, and every engine of a job has one.
        pthread_attr_t attr;
        pthread_attr_init(&attr);
        pthread_attr_setstacksize(&attr, 256 * 1024);
        int rc = pthread_create(&thread, &attr, [](void* self) -> void* {
            static_cast<Watchdog*>(self)->run();
            return nullptr;
        }, this);
        pthread_attr_destroy(&attr);
        if (rc != 0) throw std::system_error(rc, std::generic_category());
    }
    ~Watchdog() {
        {
            std::lock_guard<std::mutex> l(m);
            quit = true;
        }
        cv.notify_all();
        pthread_join(thread, nullptr);
    }
    // On the engine's thread, before the evaluation, with the engine it runs.
    void arm(QJSEngine* e, unsigned ms, unsigned memoryMb) {
        const long long bound = memoryMb > 0 ? evaluationBound(memoryMb) : 0;
        QV4::MemoryManager* mm = e->handle()->memoryManager;
        const long long strings = (long long)mm->unmanagedHeapSize;
        const long long faults = ownFaults();
        std::lock_guard<std::mutex> l(m);
        engine = e;
        manager = mm;
        deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        memoryBound = bound;
        baseStrings = strings;
        baseFaults = faults;
        armed = true;
        fired = Fired::No;
        cv.notify_all();
    }
    enum class Fired { No, Time, Memory };
    // On the engine's thread: what stopped the evaluation, if anything, and
    // what it held at the end. The memory is looked at once more here, where
    // it is read soundly, for what grew since the last look.
    Fired disarm(long long* held = nullptr) {
        std::lock_guard<std::mutex> l(m);
        const long long now = measure((long long)manager->unmanagedHeapSize, ownFaults());
        if (armed && fired == Fired::No && memoryBound > 0 && now > memoryBound) fired = Fired::Memory;
        if (held) *held = now;
        publish(0);
        armed = false;
        engine->setInterrupted(false);
        return fired;
    }
    long long boundBytes() {
        std::lock_guard<std::mutex> l(m);
        return memoryBound;
    }
    // What the evaluation holds by the two measures (under m).
    long long measure(long long strings, long long faults) const {
        long long held = strings - baseStrings;
        if (faults >= 0 && baseFaults >= 0) held = std::max(held, (faults - baseFaults) * pageSize);
        return std::max(held, 0LL);
    }
    // Tells the other engines what this evaluation holds (under m).
    void publish(long long held) {
        heldByEvaluations += held - published;
        published = held;
    }
    void run() {
        std::unique_lock<std::mutex> l(m);
        while (!quit) {
            if (!armed) {
                cv.wait(l);
                continue;
            }
            // the memory is looked at every few milliseconds
            auto wake = std::min(deadline, std::chrono::steady_clock::now() + std::chrono::milliseconds(10));
            cv.wait_until(l, wake);
            if (!armed || quit) continue;
            const long long held =
                measure((long long)__atomic_load_n(&manager->unmanagedHeapSize, __ATOMIC_RELAXED), threadFaults(tid));
            publish(held);
            Fired why = Fired::No;
            if (std::chrono::steady_clock::now() >= deadline) why = Fired::Time;
            else if (memoryBound > 0 && held > memoryBound) why = Fired::Memory;
            if (why != Fired::No) {
                fired = why;
                armed = false;
                engine->setInterrupted(true);
            }
        }
    }
    pid_t tid;
    QJSEngine* engine = nullptr;
    QV4::MemoryManager* manager = nullptr;
    const long long pageSize = sysconf(_SC_PAGESIZE);
    std::mutex m;
    std::condition_variable cv;
    std::chrono::steady_clock::time_point deadline;
    long long memoryBound = 0, baseStrings = 0, baseFaults = -1, published = 0;
    bool armed = false, quit = false;
    Fired fired = Fired::No;
    pthread_t thread{};
};

// The engine lives on a thread of its own that runs no event loop. Promise
// reactions (then, await) are queued as events of the engine's thread: they
// never run there, and what an evaluation queued is dropped when it ends, so
// nothing of an expression runs after its evaluation has returned.
struct ScriptEngine::Host {
    Host() : thread([this] { run(); }) {
        std::unique_lock<std::mutex> l(m);
        cv.wait(l, [this] { return tid != 0; });
    }
    ~Host() {
        {
            std::lock_guard<std::mutex> l(m);
            quit = true;
        }
        cv.notify_all();
        thread.join();
    }
    // Runs f on the engine's thread and waits for it (f is bounded by the
    // watchdog); an exception of f reaches the caller.
    void call(const std::function<void(QJSEngine&)>& f) {
        std::lock_guard<std::mutex> one(callers);
        std::unique_lock<std::mutex> l(m);
        job = &f;
        error = nullptr;
        cv.notify_all();
        cv.wait(l, [this] { return job == nullptr; });
        if (error) std::rethrow_exception(error);
    }
    // A new engine in place of one that an allocation failed in: the engine
    // is left in a state that crashes its next evaluation, but it can be
    // deleted. On the engine's thread.
    void renew() {
        QCoreApplication::removePostedEvents(nullptr, 0);
        engine.reset();
        start();
    }
    void start() {
        engine = std::make_unique<QJSEngine>();
        // The length of a string without making its text: a string joined
        // from parts is made whole only when its characters are read.
        length = engine->evaluate("(function (s) { return s.length; })");
    }
    void run() {
        start();
        std::unique_lock<std::mutex> l(m);
        tid = gettid();
        cv.notify_all();
        for (;;) {
            cv.wait(l, [this] { return quit || job != nullptr; });
            if (quit) break;
            try {
                (*job)(*engine);
            } catch (...) {
                error = std::current_exception();
            }
            QCoreApplication::removePostedEvents(nullptr, 0);  // this thread's queued reactions
            job = nullptr;
            cv.notify_all();
        }
        QCoreApplication::removePostedEvents(nullptr, 0);
        length = QJSValue();
        engine.reset();
    }
    std::mutex callers, m;
    std::condition_variable cv;
    const std::function<void(QJSEngine&)>* job = nullptr;
    std::exception_ptr error;
    std::unique_ptr<QJSEngine> engine;
    QJSValue length;
    pid_t tid = 0;
    bool quit = false;
    std::thread thread;
};

// A thread the system cannot give (too many threads, no address space left
// for its stack) is the engine's error, said plainly.
ScriptEngine::ScriptEngine() {
    const long long room = roomLeft();
    if (room >= 0 && room < kStartRoom)
        throw EScriptError(String("The script engine could not start: ") + std::strerror(ENOMEM));
    try {
        host_ = std::make_unique<Host>();
        watchdog_ = std::make_unique<Watchdog>(host_->tid);
    } catch (const std::system_error& e) {
        watchdog_.reset();
        host_.reset();
        throw EScriptError(String("The script engine could not start a thread: ") + e.code().message().c_str());
    }
    ++liveEngines;
}

ScriptEngine::~ScriptEngine() {
    --liveEngines;
    watchdog_.reset();
    host_.reset();
}

namespace {
String errorText(const QJSValue& v) {
    return String(v.property("name").toString() + ": " + v.property("message").toString());
}

// An evaluation that grew by more than this gives its garbage back at once:
// the other engines' share of the room counts what this one keeps.
constexpr long long kCollectAfter = 16LL << 20;
}  // namespace

// The value is turned into text on the engine's thread, within the bounds:
// an object's toString is script too. No value of the engine leaves it.
ScriptEngine::Result ScriptEngine::evaluate(const QString& text, const char* what) {
    // The text is refused before the engine sees it: the engine parses and
    // compiles a text whole, with no bound of its own on time or memory
    // (a 128 MB text takes seconds and more than a gigabyte), and a long
    // enough text overruns its stacks and crashes the program (an array
    // literal of 40,000 elements in a function that recurses, 35,000 nested
    // template parts).
    if (text.size() > qsizetype(MaxTextLength))
        throw EScriptError(String(what) + " is longer than " + IntToStr(int(MaxTextLength)) + " characters");
    Result r;
    Watchdog::Fired fired = Watchdog::Fired::No;
    bool refused = false;   // no room for the value's text, or an allocation failed
    long long bound = 0;
    host_->call([&](QJSEngine& e) {
        watchdog_->arm(&e, TimeoutMs, MemoryLimitMB);
        bound = watchdog_->boundBytes();
        bool failed = false;
        try {
            QJSValue v = e.evaluate(text);
            if (v.isError()) {
                r.error = true;
                r.syntaxError = v.errorType() == QJSValue::SyntaxError;
                r.text = errorText(v);
            } else if (v.isUndefined() || v.isNull()) {
                r.text = "";
            } else if (v.isBool()) {
                r.text = v.toBool() ? "True" : "False";
            } else if (v.isNumber()) {
                r.text = FloatToStr(v.toNumber());
            } else if (v.isString() && bound > 0 && host_->length.call({v}).toNumber() * 2 > double(bound)) {
                // A string joined from parts is made one text here, in one
                // piece: one past the bound is refused before it is made.
                refused = true;
            } else {
                r.text = String(v.toString());
            }
        } catch (const std::bad_alloc&) {
            // Something the evaluation asked for in one piece (a string
            // repeated, the parts of a string joined) that the system did
            // not give.
            failed = refused = true;
        }
        long long held = 0;
        fired = watchdog_->disarm(&held);
        if (refused) fired = Watchdog::Fired::Memory;
        if (failed) host_->renew();
        else if (fired == Watchdog::Fired::Memory || held > kCollectAfter) e.collectGarbage();
        if (failed) {
            // The code added so far, in the new engine, within the bounds.
            for (const QString& piece : added_) {
                watchdog_->arm(host_->engine.get(), TimeoutMs, MemoryLimitMB);
                try {
                    host_->engine->evaluate(piece);
                } catch (const std::bad_alloc&) {
                }
                watchdog_->disarm();
            }
        }
    });
    if (fired == Watchdog::Fired::Time)
        throw EScriptError(String(what) + " ran longer than " + IntToStr(int(TimeoutMs)) + " ms");
    if (fired == Watchdog::Fired::Memory)
        throw EScriptError(String(what) + " took more than " + IntToStr(int(std::max(1LL, bound >> 20))) +
                           " MB of memory");
    return r;
}

void ScriptEngine::SetLanguage(const String& language) {
    if (language.qt().compare("JavaScript", Qt::CaseInsensitive) != 0)
        throw EScriptError("The script language \"" + language + "\" is not known");
}

void ScriptEngine::AddCode(const String& code) {
    QString text = pending_.IsEmpty() ? code.qt() : pending_.qt() + "\n" + code.qt();
    if (text.size() > qsizetype(MaxTextLength)) {
        // A statement left open would take every later line with it.
        pending_ = "";
        throw EScriptError("The script code from \"" + String(text.section('\n', 0, 0).left(80)) + "\" is longer than " +
                           IntToStr(int(MaxTextLength)) + " characters");
    }
    Result r;
    try {
        r = evaluate(text, "The script");
    } catch (const EScriptError&) {
        pending_ = "";
        throw;
    }
    if (r.error) {
        if (r.syntaxError) {
            pending_ = String(text);   // may be completed by the next lines
            return;
        }
        pending_ = "";
        throw EScriptError(r.text);
    }
    added_.push_back(text);
    pending_ = "";
}

void ScriptEngine::EndCode() {
    if (pending_.IsEmpty()) return;
    QString first = pending_.qt().section('\n', 0, 0);
    QString text = pending_.qt();
    pending_ = "";
    Result r = evaluate(text, "The script");
    throw EScriptError("The script code from \"" + String(first) + "\" is incomplete or wrong: " + r.text);
}

String ScriptEngine::Eval(const String& expression) {
    Result r = evaluate(expression.qt(), "The expression");
    if (r.error) throw EScriptError(r.text);
    return r.text;
}

}  // namespace win
