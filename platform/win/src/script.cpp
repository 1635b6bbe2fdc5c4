// JavaScript for field expressions over QJSEngine. The engine is made
// without extensions, so scripts see only the language itself: no file,
// network or process access.
#include "win/script.h"

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include <QCoreApplication>
#include <QJSEngine>

namespace win {

namespace {
// The resident memory of the process in kilobytes (0 where unknown).
long long residentKb() {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::atoll(line.c_str() + 6);
    return 0;
}
}  // namespace

// Interrupts the engine when an evaluation outlives its time bound or makes
// the process grow by more than its memory bound.
struct ScriptEngine::Watchdog {
    explicit Watchdog(QJSEngine* e) : engine(e), thread([this] { run(); }) {}
    ~Watchdog() {
        {
            std::lock_guard<std::mutex> l(m);
            quit = true;
        }
        cv.notify_all();
        thread.join();
    }
    void arm(unsigned ms, unsigned memoryMb) {
        long long base = residentKb();
        std::lock_guard<std::mutex> l(m);
        deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        memoryCeilingKb = base > 0 && memoryMb > 0 ? base + (long long)memoryMb * 1024 : 0;
        armed = true;
        fired = Fired::No;
        cv.notify_all();
    }
    enum class Fired { No, Time, Memory };
    // What stopped the evaluation, if anything.
    Fired disarm() {
        std::lock_guard<std::mutex> l(m);
        armed = false;
        engine->setInterrupted(false);
        return fired;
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
            Fired why = Fired::No;
            if (std::chrono::steady_clock::now() >= deadline) why = Fired::Time;
            else if (memoryCeilingKb > 0 && residentKb() > memoryCeilingKb) why = Fired::Memory;
            if (why != Fired::No) {
                fired = why;
                armed = false;
                engine->setInterrupted(true);
            }
        }
    }
    QJSEngine* engine;
    std::mutex m;
    std::condition_variable cv;
    std::chrono::steady_clock::time_point deadline;
    long long memoryCeilingKb = 0;
    bool armed = false, quit = false;
    Fired fired = Fired::No;
    std::thread thread;
};

// The engine lives on a thread of its own that runs no event loop. Promise
// reactions (then, await) are queued as events of the engine's thread: they
// never run there, and what an evaluation queued is dropped when it ends, so
// nothing of an expression runs after its evaluation has returned.
struct ScriptEngine::Host {
    Host() : thread([this] { run(); }) {
        std::unique_lock<std::mutex> l(m);
        cv.wait(l, [this] { return engine != nullptr; });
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
    void run() {
        QJSEngine e;
        std::unique_lock<std::mutex> l(m);
        engine = &e;
        cv.notify_all();
        for (;;) {
            cv.wait(l, [this] { return quit || job != nullptr; });
            if (quit) break;
            try {
                (*job)(e);
            } catch (...) {
                error = std::current_exception();
            }
            QCoreApplication::removePostedEvents(nullptr, 0);  // this thread's queued reactions
            job = nullptr;
            cv.notify_all();
        }
        QCoreApplication::removePostedEvents(nullptr, 0);
        engine = nullptr;
    }
    std::mutex callers, m;
    std::condition_variable cv;
    const std::function<void(QJSEngine&)>* job = nullptr;
    std::exception_ptr error;
    QJSEngine* engine = nullptr;
    bool quit = false;
    std::thread thread;
};

ScriptEngine::ScriptEngine() : host_(std::make_unique<Host>()) {
    watchdog_ = std::make_unique<Watchdog>(host_->engine);
}

ScriptEngine::~ScriptEngine() {
    watchdog_.reset();
    host_.reset();
}

namespace {
String errorText(const QJSValue& v) {
    return String(v.property("name").toString() + ": " + v.property("message").toString());
}
}  // namespace

// The value is turned into text on the engine's thread: no value of the
// engine leaves it.
ScriptEngine::Result ScriptEngine::evaluate(const QString& text, const char* what) {
    Result r;
    Watchdog::Fired fired = Watchdog::Fired::No;
    host_->call([&](QJSEngine& e) {
        watchdog_->arm(TimeoutMs, MemoryLimitMB);
        QJSValue v = e.evaluate(text);
        fired = watchdog_->disarm();
        if (fired != Watchdog::Fired::No) {
            if (fired == Watchdog::Fired::Memory) e.collectGarbage();
            return;
        }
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
        } else {
            r.text = String(v.toString());
        }
    });
    if (fired == Watchdog::Fired::Time)
        throw EScriptError(String(what) + " ran longer than " + IntToStr(int(TimeoutMs)) + " ms");
    if (fired == Watchdog::Fired::Memory)
        throw EScriptError(String(what) + " took more than " + IntToStr(int(MemoryLimitMB)) + " MB of memory");
    return r;
}

void ScriptEngine::SetLanguage(const String& language) {
    if (language.qt().compare("JavaScript", Qt::CaseInsensitive) != 0)
        throw EScriptError("The script language \"" + language + "\" is not known");
}

void ScriptEngine::AddCode(const String& code) {
    QString text = pending_.IsEmpty() ? code.qt() : pending_.qt() + "\n" + code.qt();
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
