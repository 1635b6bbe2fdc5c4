// JavaScript for field expressions over QJSEngine. The engine is made
// without extensions, so scripts see only the language itself: no file,
// network or process access.
#include "win/script.h"

#include <condition_variable>
#include <mutex>
#include <thread>

#include <QJSEngine>

namespace win {

// Interrupts the engine when an evaluation outlives its bound.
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
    void arm(unsigned ms) {
        std::lock_guard<std::mutex> l(m);
        deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        armed = true;
        fired = false;
        cv.notify_all();
    }
    // True when the bound was reached.
    bool disarm() {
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
            if (cv.wait_until(l, deadline) == std::cv_status::timeout && armed) {
                fired = true;
                armed = false;
                engine->setInterrupted(true);
            }
        }
    }
    QJSEngine* engine;
    std::mutex m;
    std::condition_variable cv;
    std::chrono::steady_clock::time_point deadline;
    bool armed = false, fired = false, quit = false;
    std::thread thread;
};

ScriptEngine::ScriptEngine() : engine_(std::make_unique<QJSEngine>()) {
    watchdog_ = std::make_unique<Watchdog>(engine_.get());
}

ScriptEngine::~ScriptEngine() {
    watchdog_.reset();
    engine_.reset();
}

void ScriptEngine::SetLanguage(const String& language) {
    if (language.qt().compare("JavaScript", Qt::CaseInsensitive) != 0)
        throw EScriptError("The script language \"" + language + "\" is not known");
}

namespace {
String errorText(const QJSValue& v) {
    return String(v.property("name").toString() + ": " + v.property("message").toString());
}
}  // namespace

void ScriptEngine::AddCode(const String& code) {
    QString text = pending_.IsEmpty() ? code.qt() : pending_.qt() + "\n" + code.qt();
    watchdog_->arm(TimeoutMs);
    QJSValue v = engine_->evaluate(text);
    bool timedOut = watchdog_->disarm();
    if (timedOut) {
        pending_ = "";
        throw EScriptError("The script ran longer than " + IntToStr(int(TimeoutMs)) + " ms");
    }
    if (v.isError()) {
        if (v.errorType() == QJSValue::SyntaxError) {
            pending_ = String(text);   // may be completed by the next lines
            return;
        }
        pending_ = "";
        throw EScriptError(errorText(v));
    }
    pending_ = "";
}

void ScriptEngine::EndCode() {
    if (pending_.IsEmpty()) return;
    QString first = pending_.qt().section('\n', 0, 0);
    QJSValue v = engine_->evaluate(pending_.qt());
    pending_ = "";
    throw EScriptError("The script code from \"" + String(first) + "\" is incomplete or wrong: " + errorText(v));
}

String ScriptEngine::Eval(const String& expression) {
    watchdog_->arm(TimeoutMs);
    QJSValue v = engine_->evaluate(expression.qt());
    bool timedOut = watchdog_->disarm();
    if (timedOut) throw EScriptError("The expression ran longer than " + IntToStr(int(TimeoutMs)) + " ms");
    if (v.isError()) throw EScriptError(errorText(v));
    if (v.isUndefined() || v.isNull()) return "";
    if (v.isBool()) return v.toBool() ? "True" : "False";
    if (v.isNumber()) return FloatToStr(v.toNumber());
    return String(v.toString());
}

}  // namespace win
