// The script engine of field expressions.
#include <gtest/gtest.h>

#include <chrono>
#include <iterator>
#include <latch>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <QCoreApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>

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

namespace {

// What the child process of a test printed, and whether it ended by itself
// with exit code 0 within its time.
struct ChildRun {
    bool ended = false;
    std::vector<std::string> lines;
};

ChildRun runChild(const QStringList& args, int seconds)
{
    ChildRun run;
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(SCRIPT_LIMIT_CHILD, args);
    if (!p.waitForStarted(10000)) return run;
    if (!p.waitForFinished(seconds * 1000)) {
        p.kill();
        p.waitForFinished(5000);
        return run;
    }
    run.ended = p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    for (const QByteArray& line : p.readAllStandardOutput().split('\n'))
        if (!line.isEmpty()) run.lines.push_back(line.toStdString());
    return run;
}

}  // namespace

// A job's engines under a 4 GB address-space limit, one and eight at once,
// each evaluating a table of expressions: every expression past a bound is
// refused by itself with its reason, the others give their values, and the
// process ends by itself. A text of 128 MB is refused before the engine
// parses it (eight of them once took more than the limit and crashed);
// memory is each engine's own, and the bound a refusal names is at most
// the engine's, a share of the room under the limit.
TEST(Script, HostileExpressionsUnderAnAddressSpaceLimit)
{
    enum Want { Value, Memory, Error };
    struct Row {
        const char* expr;
        Want want;
        const char* text;  // the value, or a part of the message
    } rows[] = {
        {"1+1", Value, "2"},
        {"'x'.repeat(4 << 20).length", Value, "4194304"},
        {"var s = ''; for (var i = 0; ; ++i) s += String(i).repeat(1000)", Memory, ""},
        {"@text:128", Error, "The expression is longer than 32768 characters"},
        {"function f(n) { return f(n + 1) + 1; } f(0)", Error, "RangeError: Maximum call stack size exceeded."},
        {"var a = []; for (;;) a.push(new Array(1 << 20).fill(1))", Memory, ""},
        {"var k = []; for (;;) k.push(new ArrayBuffer(1 << 24))", Memory, ""},
    };
    const int nrows = int(std::size(rows));
    for (int workers : {1, 8}) {
        SCOPED_TRACE(workers);
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
        // A sanitizer reserves its shadow memory at the start: the limit is
        // counted from what the process holds then.
        QStringList args{"+4000", QString::number(workers)};
#else
        QStringList args{"4096", QString::number(workers)};
#endif
        // Only the memory bound stops what grows, however slowly a loaded
        // machine runs it.
        args << "-t60000";
        for (const Row& r : rows) args << r.expr;
        const ChildRun run = runChild(args, 120);
        ASSERT_TRUE(run.ended) << "the engines' process crashed or hung";
        std::map<std::pair<int, int>, int> seen;
        for (const std::string& line : run.lines) {
            QStringList f = QString::fromStdString(line).split('\t');
            ASSERT_EQ(f.size(), 4) << line;
            const int row = f[0].toInt(), worker = f[1].toInt();
            ASSERT_TRUE(row >= 0 && row < nrows) << line;
            ++seen[{row, worker}];
            const Row& r = rows[row];
            SCOPED_TRACE(r.expr);
            const std::string text = f[3].toStdString();
            const QRegularExpressionMatch memory =
                QRegularExpression("^The expression took more than (\\d+) MB of memory$").match(f[3]);
            switch (r.want) {
            case Value:
                EXPECT_EQ(f[2], "ok");
                EXPECT_EQ(text, r.text);
                break;
            case Error:
                EXPECT_EQ(f[2], "error");
                EXPECT_EQ(text, r.text);
                break;
            case Memory:
                EXPECT_EQ(f[2], "error");
                EXPECT_TRUE(memory.hasMatch()) << text;
                EXPECT_GE(memory.captured(1).toInt(), 1);
                EXPECT_LE(memory.captured(1).toInt(), 512);
                break;
            }
        }
        EXPECT_EQ(int(seen.size()), nrows * workers) << "every expression of every worker reported";
        for (const auto& [key, count] : seen) EXPECT_EQ(count, 1);
    }
}

// The memory bound is each engine's own: eight engines holding a string of
// 64 MB at the same moment (512 MB in all, over their bound of 128 MB) all
// give their values, while a ninth past its own bound is refused beside
// them.
TEST(Script, EachEvaluationIsBoundedByWhatItHoldsItself)
{
    const int n = 9;
    std::vector<std::unique_ptr<win::ScriptEngine>> engines;
    for (int i = 0; i < n; ++i) {
        engines.push_back(std::make_unique<win::ScriptEngine>());
        engines.back()->MemoryLimitMB = 128;
        engines.back()->TimeoutMs = 60000;
    }
    const String holds = "var s = 'x'.repeat(32 << 20); var t = Date.now(); while (Date.now() - t < 400) {} s.length";
    const String grows = "var keep = []; for (;;) keep.push('y'.repeat(1 << 20) + keep.length)";
    std::vector<std::string> got(n);
    std::latch start(n);
    std::vector<std::thread> threads;
    for (int i = 0; i < n; ++i)
        threads.emplace_back([&, i] {
            start.arrive_and_wait();
            try {
                got[size_t(i)] = engines[size_t(i)]->Eval(i == 0 ? grows : holds).toStdString();
            } catch (const win::EScriptError& e) {
                got[size_t(i)] = "error: " + e.Message.toStdString();
            }
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(got[0], "error: The expression took more than 128 MB of memory");
    for (int i = 1; i < n; ++i) EXPECT_EQ(got[size_t(i)], "33554432") << i;
}

// An engine that the system cannot give what it needs to start (no address
// space left for its threads' stacks and its own) is a plain error, never
// a crash; the engines made before it work.
TEST(Script, AnEngineThatCannotStartSaysSo)
{
    for (const char* room : {"+32", "+300"}) {
        SCOPED_TRACE(room);
        const ChildRun run = runChild({room, "start"}, 60);
        ASSERT_TRUE(run.ended);
        ASSERT_EQ(run.lines.size(), 2u);
        EXPECT_EQ(run.lines[0] == "started 0", std::string(room) == "+32") << run.lines[0];
        EXPECT_EQ(run.lines[1].rfind("The script engine could not start", 0), 0u) << run.lines[1];
    }
}

// The bounds hold while the value becomes text, and a text too long for the
// engine is refused before it is parsed, naming where it began.
TEST(Script, BoundsHoldUntilTheValueIsText)
{
    win::ScriptEngine e;
    e.TimeoutMs = 300;
    e.MemoryLimitMB = 64;
    struct Row {
        const char* expr;
        const char* error;
    } rows[] = {
        // an object's own toString is script too
        {"({ toString: function () { for (;;) {} } })", "The expression ran longer than 300 ms"},
        // a string joined from parts takes no memory until it is one text
        {"var s = 'x'; for (var i = 0; i < 28; ++i) s += s; s", "The expression took more than 64 MB of memory"},
    };
    for (const Row& r : rows) {
        auto t0 = std::chrono::steady_clock::now();
        try {
            e.Eval(r.expr);
            ADD_FAILURE() << "no error: " << r.expr;
        } catch (const win::EScriptError& err) {
            EXPECT_EQ(err.Message.toStdString(), r.error) << r.expr;
        }
        EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(10)) << r.expr;
    }
    EXPECT_NO_THROW(e.Eval(String(QString(32768, '1'))));  // at the length: taken
    try {
        e.Eval(String("'" + QString(40000, 'a') + "'"));
        ADD_FAILURE() << "no error";
    } catch (const win::EScriptError& err) {
        EXPECT_EQ(err.Message.toStdString(), "The expression is longer than 32768 characters");
    }
    // A statement left open is dropped once it passes the length, naming
    // its first line; the lines after it are code again.
    e.AddCode("function long() {");
    try {
        for (int i = 0; i < 2000; ++i) e.AddCode("  var x" + IntToStr(i) + " = 'abcdefghij';");
        ADD_FAILURE() << "no error";
    } catch (const win::EScriptError& err) {
        EXPECT_EQ(err.Message.toStdString(),
                  "The script code from \"function long() {\" is longer than 32768 characters");
    }
    e.AddCode("var after = 7;");
    EXPECT_NO_THROW(e.EndCode());
    EXPECT_EQ(e.Eval("after * 6"), "42");
}
