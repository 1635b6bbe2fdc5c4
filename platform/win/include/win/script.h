// The script engine of field expressions: JavaScript over QJSEngine, with no
// file, network or process access and a bound on every evaluation.
#pragma once

#include <memory>
#include <vector>

#include <QString>

#include "vcl/vcl.h"

namespace win {

// An error the engine reports: a syntax or run-time error of the script, a
// text or an evaluation past one of the bounds, or an engine that could not
// start (the system gave it no thread).
VCL_EXCEPTION(EScriptError, Exception)

class ScriptEngine {
public:
    // Starts the engine's two threads; EScriptError when the system gives
    // no thread, or leaves too little address space for the engine to start.
    ScriptEngine();
    ~ScriptEngine();
    ScriptEngine(const ScriptEngine&) = delete;
    ScriptEngine& operator=(const ScriptEngine&) = delete;

    // Only "JavaScript" (any letter case) is known; anything else raises
    // EScriptError.
    void SetLanguage(const String& language);
    // Adds one piece of code at global scope. A piece that ends inside a
    // statement (the first line of a function spread over several lines) is
    // kept and completed by the following pieces. A run-time error raises
    // EScriptError.
    void AddCode(const String& code);
    // Ends a run of AddCode calls: code still waiting for its completion
    // (a syntax error, or a statement left open at the end) raises
    // EScriptError naming its first line, and is dropped.
    void EndCode();
    // Evaluates an expression and answers its value as text: numbers with 15
    // significant digits ("0.333333333333333"), true/false as "True"/"False",
    // undefined and null as "". Errors, a text longer than MaxTextLength,
    // and an evaluation that runs longer than TimeoutMs or holds more than
    // MemoryLimitMB of its own raise EScriptError. The memory is the
    // engine's, not the process's: other engines' evaluations do not count.
    // Under an address-space or data limit of the process, an evaluation
    // holds at most its share of half the room left, shared among the
    // engines alive, and the message names that bound. An allocation the
    // system refuses during an evaluation refuses it too; the engine is then
    // made anew, with the code added so far.
    //
    // Nothing of an evaluation runs after it returns: promise reactions
    // (then, await) that it queued are dropped, never run later from an
    // event loop. Any thread may call; calls are taken one at a time.
    String Eval(const String& expression);

    unsigned TimeoutMs = 2000;
    unsigned MemoryLimitMB = 512;  // 0: no memory bound
    // Characters of one expression or piece of code (with the lines it
    // completes).
    unsigned MaxTextLength = 32768;

private:
    struct Watchdog;
    struct Host;
    // Evaluates on the engine's thread within the bounds; `what` names the
    // text in the bound's message ("The expression").
    struct Result {
        bool error = false, syntaxError = false;
        String text;  // the value as text, or the error's name and message
    };
    Result evaluate(const QString& text, const char* what);
    std::unique_ptr<Host> host_;
    std::unique_ptr<Watchdog> watchdog_;
    String pending_;
    // The code added, for an engine made anew after an allocation failed.
    std::vector<QString> added_;
};

}  // namespace win
