// The script engine of field expressions: JavaScript over QJSEngine, with no
// file, network or process access and a bound on every evaluation.
#pragma once

#include <memory>

#include "vcl/vcl.h"

class QJSEngine;

namespace win {

// An error the engine reports: a syntax or run-time error of the script, or
// an evaluation interrupted at the time bound.
VCL_EXCEPTION(EScriptError, Exception)

class ScriptEngine {
public:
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
    // undefined and null as "". Errors, and an evaluation that runs longer
    // than TimeoutMs, raise EScriptError.
    String Eval(const String& expression);

    unsigned TimeoutMs = 2000;

private:
    struct Watchdog;
    std::unique_ptr<QJSEngine> engine_;
    std::unique_ptr<Watchdog> watchdog_;
    String pending_;
};

}  // namespace win
