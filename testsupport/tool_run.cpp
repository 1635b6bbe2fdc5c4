#include "testsupport/tool_run.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <regex>
#include <sstream>

extern char** environ;

namespace testsupport {

ToolResult runTool(const std::vector<std::string>& argv)
{
    ToolResult r;
    if (argv.empty()) return r;
    int fds[2];
    if (pipe(fds) != 0) return r;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, fds[1], 1);
    posix_spawn_file_actions_adddup2(&fa, fds[1], 2);
    posix_spawn_file_actions_addclose(&fa, fds[0]);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, args[0], &fa, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    close(fds[1]);
    if (rc != 0) {
        close(fds[0]);
        r.output = std::string("cannot start ") + argv[0] + ": " + std::strerror(rc);
        return r;
    }
    char buf[4096];
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof buf)) > 0) r.output.append(buf, size_t(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return r;
}

bool qpdfCheck(const std::string& path, std::string* report)
{
    ToolResult r = runTool({"qpdf", "--check", path});
    if (report) *report = r.output;
    return r.exitCode == 0;
}

std::vector<std::vector<PdfWord>> pdfWords(const std::string& path)
{
    std::vector<std::vector<PdfWord>> pages;
    ToolResult r = runTool({"pdftotext", "-bbox", path, "-"});
    if (r.exitCode != 0) return pages;
    static const std::regex page("<page "),
        word(R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re");
    std::istringstream in(r.output);
    std::string line;
    while (std::getline(in, line)) {
        if (std::regex_search(line, page)) pages.emplace_back();
        std::smatch m;
        if (!pages.empty() && std::regex_search(line, m, word))
            pages.back().push_back({std::stod(m[1]), std::stod(m[2]), std::stod(m[3]), std::stod(m[4]), m[5]});
    }
    return pages;
}

std::string xWindowProperty(unsigned long window, const std::string& property)
{
    return runTool({"xprop", "-id", std::to_string(window), property}).output;
}

}  // namespace testsupport
