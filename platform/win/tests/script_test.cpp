// The script engine of field expressions.
#include <gtest/gtest.h>

#include <chrono>

#include <QCoreApplication>

#include "win/script.h"

namespace {

struct AppEnvironment : ::testing::Environment {
    void SetUp() override {
        if (!QCoreApplication::instance()) {
            static int argc = 1;
            static char name[] = "win_tests";
            static char* argv[] = {name, nullptr};
            new QCoreApplication(argc, argv);
        }
    }
};
[[maybe_unused]] ::testing::Environment* const appEnv = ::testing::AddGlobalTestEnvironment(new AppEnvironment);

TEST(Script, ResultsAsText) {
    win::ScriptEngine e;
    e.SetLanguage("JavaScript");
    struct Row {
        const char* expr;
        const char* want;
    } rows[] = {
        {"1/3", "0.333333333333333"},
        {"2/3", "0.666666666666667"},
        {"0.1+0.2", "0.3"},
        {"1e21", "1E21"},
        {"10/2", "5"},
        {"\"abc\"", "abc"},
        {"1 < 2", "True"},
        {"undefined", ""},
        {"null", ""},
        {"'中文' + 1", "中文1"},
    };
    for (const Row& r : rows) EXPECT_EQ(e.Eval(r.expr), r.want) << r.expr;
}

TEST(Script, CodeAddedLineByLine) {
    win::ScriptEngine e;
    // A function spread over lines is completed by the lines that follow.
    for (const char* line : {"function twice(s) {", "  return s + s;", "}", "var base = 10;"}) e.AddCode(line);
    EXPECT_EQ(e.Eval("twice(\"ab\")"), "abab");
    EXPECT_EQ(e.Eval("base * 2"), "20");
    EXPECT_THROW(e.AddCode("throw new Error('x');"), win::EScriptError);
    EXPECT_THROW(e.SetLanguage("VBScript"), win::EScriptError);
    EXPECT_NO_THROW(e.EndCode());
}

// A line that no later line completes is reported when the code ends,
// naming where it began, instead of taking every later line with it.
TEST(Script, CodeThatNeverCompletesIsReported) {
    win::ScriptEngine e;
    for (const char* line : {"function one() { return 1; }", "function broken( {", "function two() { return 2; }"})
        e.AddCode(line);
    try {
        e.EndCode();
        ADD_FAILURE() << "no error";
    } catch (const win::EScriptError& err) {
        EXPECT_NE(err.Message.Pos("function broken( {"), 0) << err.Message.toStdString();
    }
    EXPECT_EQ(e.Eval("one()"), "1");
    e.AddCode("var three = 3;");   // the engine takes code again afterwards
    EXPECT_NO_THROW(e.EndCode());
    EXPECT_EQ(e.Eval("three"), "3");
}

TEST(Script, ErrorsAndBounds) {
    win::ScriptEngine e;
    EXPECT_THROW(e.Eval("nosuch(1)"), win::EScriptError);
    EXPECT_THROW(e.Eval("1 +"), win::EScriptError);
    // No file, network or process access is offered to scripts.
    for (const char* name : {"require", "XMLHttpRequest", "process", "Qt", "console", "importScripts"})
        EXPECT_EQ(e.Eval(String("typeof ") + name), "undefined") << name;
    e.TimeoutMs = 200;
    auto t0 = std::chrono::steady_clock::now();
    EXPECT_THROW(e.Eval("while (true) {}"), win::EScriptError);
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(5));
    EXPECT_EQ(e.Eval("1+1"), "2");   // the engine still works after an interrupt
}

// Promise reactions never run once Eval has returned: a chain that queues
// itself again, or an endless reaction, leaves nothing behind for the
// event loop.
TEST(Script, NothingOfAnExpressionRunsAfterItsEvaluation) {
    win::ScriptEngine e;
    e.AddCode("var n = 0; function step() { n++; Promise.resolve().then(step); }");
    struct Row {
        const char* expr;
    } rows[] = {
        {"step(), n"},
        {"new Promise(function (ok) { ok(); }).then(step), n"},
        {"Promise.resolve().then(function () { for (;;) {} }), n"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.expr);
        String before = e.Eval(r.expr);
        auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(100);
        while (std::chrono::steady_clock::now() < until) QCoreApplication::processEvents();
        EXPECT_EQ(e.Eval("n"), before);
    }
    EXPECT_EQ(e.Eval("n"), "1");
}

TEST(Script, MemoryIsBounded) {
    win::ScriptEngine e;
    e.MemoryLimitMB = 64;
    // Only the memory bound may stop it, however slowly a loaded machine
    // allocates.
    e.TimeoutMs = 60000;
    try {
        e.Eval("var keep = []; for (;;) keep.push(new Array(1 << 20).fill(keep.length));");
        ADD_FAILURE() << "no error";
    } catch (const win::EScriptError& err) {
        EXPECT_NE(err.Message.Pos("64 MB"), 0) << err.Message.toStdString();
    }
    EXPECT_EQ(e.Eval("1+1"), "2");
}

}  // namespace
