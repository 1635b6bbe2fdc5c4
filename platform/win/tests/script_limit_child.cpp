// A job's script engines in a process of their own, under an address-space
// limit: `script_limit_child LIMIT_MB WORKERS EXPR...` runs WORKERS engines at
// once, each on its own thread, each evaluating every expression once,
// worker k starting at the k-th expression so that different expressions
// run side by side. An expression "@text:N" is a string literal of N
// megabytes of characters. Prints one line per evaluation:
// "row <TAB> worker <TAB> ok|error <TAB> the first characters of the text".
// "-tMS" before the expressions sets the engines' time bound.
// `script_limit_child +MB start` sets the limit MB above what the process
// holds and makes engines until one cannot start: prints "started N" and
// the error.
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <QCoreApplication>

#include "win/script.h"

int main(int argc, char** argv)
{
    if (argc < 3) return 2;
    QCoreApplication app(argc, argv);
    long long limit = std::atoll(argv[1]) << 20;
    if (argv[1][0] == '+') {
        std::ifstream in("/proc/self/status");
        for (std::string line; std::getline(in, line);)
            if (line.rfind("VmSize:", 0) == 0) limit += std::atoll(line.c_str() + 7) << 10;
    }
    rlimit r{rlim_t(limit), rlim_t(limit)};
    if (setrlimit(RLIMIT_AS, &r) != 0) return 3;
    if (std::strcmp(argv[2], "start") == 0) {
        std::vector<std::unique_ptr<win::ScriptEngine>> engines;
        try {
            while (engines.size() < 64) {
                engines.push_back(std::make_unique<win::ScriptEngine>());
                if (engines.back()->Eval("6*7") != "42") return 4;
            }
            std::printf("started %zu\n", engines.size());
        } catch (const win::EScriptError& e) {
            std::printf("started %zu\n%s\n", engines.size(), e.Message.toStdString().c_str());
        }
        return 0;
    }
    const int workers = std::atoi(argv[2]);
    int first = 3;
    unsigned timeoutMs = 0;
    if (argc > 3 && std::strncmp(argv[3], "-t", 2) == 0) timeoutMs = unsigned(std::atoi(argv[first++] + 2));
    // The texts are made once: the workers share them, as a job's workers
    // share the records they read.
    std::vector<String> rows;
    for (int i = first; i < argc; ++i) {
        if (std::strncmp(argv[i], "@text:", 6) == 0) {
            const int mb = std::atoi(argv[i] + 6);
            // One text of the size, made in place.
            QString text(qsizetype(mb) << 20, 'a');
            text[0] = '"';
            text.replace(text.size() - 8, 8, "\".length");
            rows.push_back(String(text));
        } else {
            rows.push_back(String(argv[i]));
        }
    }
    std::mutex out;
    auto report = [&](size_t row, int worker, bool ok, const std::string& text) {
        std::lock_guard<std::mutex> g(out);
        std::printf("%zu\t%d\t%s\t%s\n", row, worker, ok ? "ok" : "error", text.substr(0, 120).c_str());
        std::fflush(stdout);
    };
    // The engines are made first, as a job makes its workers' engines
    // before any of them draws.
    std::vector<std::unique_ptr<win::ScriptEngine>> engines;
    for (int w = 0; w < workers; ++w) {
        engines.push_back(std::make_unique<win::ScriptEngine>());
        if (timeoutMs > 0) engines.back()->TimeoutMs = timeoutMs;
    }
    std::vector<std::thread> threads;
    for (int w = 0; w < workers; ++w)
        threads.emplace_back([&, w] {
            win::ScriptEngine& engine = *engines[size_t(w)];
            for (size_t k = 0; k < rows.size(); ++k) {
                const size_t row = (size_t(w) + k) % rows.size();
                try {
                    const String v = engine.Eval(rows[row]);
                    report(row, w, true, v.toStdString());
                } catch (const win::EScriptError& e) {
                    report(row, w, false, e.Message.toStdString());
                }
            }
        });
    for (auto& t : threads) t.join();
    return 0;
}
