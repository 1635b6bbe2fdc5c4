/*
 * Runs a private CUPS scheduler out of a temporary folder and reads back the pages its queues
 * print. The constructor points the CUPS tools at it through CUPS_SERVER, and a start that fails
 * leaves its reason in why_. A test adds a queue, prints, calls waitIdle and then hands the
 * queue's output file to arrivedPages; read earlier, the file may be incomplete. The environment
 * belongs to the whole process, so servers that overlap must end in reverse order for the old
 * CUPS_SERVER to come back.
 */
#include "testsupport/cups_server.h"

#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

#include "testsupport/db_servers.h"
#include "testsupport/tool_run.h"

namespace testsupport {

namespace fs = std::filesystem;

namespace {

std::string readFile(const std::string& path)
{
    // A file that cannot be opened gives an empty text, so the messages built from logs need no
    // test of their own.
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A cups-filters PPD of a printer that takes PDF and custom page sizes: the
// filters then hand on a PDF whose pages can be measured.
std::string pdfPpd()
{
    // With the error code a missing folder gives an empty range instead of an exception, and the
    // function answers an empty path.
    std::error_code ec;
    for (const auto& e : fs::directory_iterator("/usr/share/ppd/cupsfilters", ec)) {
        const std::string text = readFile(e.path().string());
        if (text.find("*cupsFilter: \"application/vnd.cups-pdf 0 -\"") != std::string::npos &&
            text.find("*CustomPageSize True") != std::string::npos)
            return e.path().string();
    }
    return std::string();
}

// True means that the child has been reaped, so its pid must not be waited for or signalled again.
// The pid must be a child of this process.
bool waitGone(int pid, int seconds)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    int status = 0;
    while (std::chrono::steady_clock::now() < until) {
        if (::waitpid(pid, &status, WNOHANG) == pid) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

}  // namespace

CupsServer::CupsServer()
{
    if (!fs::exists("/usr/sbin/cupsd")) {
        why_ = "cupsd is not installed (Debian package cups)";
        return;
    }
    // A writable array, because mkdtemp puts the real name in place of the X's.
    char tmpl[] = "/tmp/tavik-cups-XXXXXX";
    if (!::mkdtemp(tmpl)) {
        why_ = "cannot make a temporary folder";
        return;
    }
    dir_ = tmpl;
    // The filters run as the scheduler's user (lp under root): they read the
    // spool and write the output through this folder.
    ::chmod(dir_.c_str(), 0755);
    for (const char* sub : {"spool", "cache", "state", "log"}) fs::create_directories(dir_ + "/" + sub);
    // The mode is set by chmod since the umask would cut it at creation. 01777 lets any user write
    // but keeps users from deleting each other's files.
    for (const char* sub : {"tmp", "out"}) {
        fs::create_directories(dir_ + "/" + sub);
        ::chmod((dir_ + "/" + sub).c_str(), 01777);
    }
    port_ = freeLoopbackPort();
    {
        // The inner block closes the stream, so the whole file is on disk before cupsd reads it.
        std::ofstream conf(dir_ + "/cupsd.conf");
        conf << "Listen 127.0.0.1:" << port_ << "\n"
             << "LogLevel info\nBrowsing No\nWebInterface No\nDefaultAuthType None\n"
             << "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
             << "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n";
    }
    {
        // FileDevice lets queues print to file: addresses, which addQueue relies on. The folder
        // settings keep the spool, state and logs inside dir_.
        std::ofstream files(dir_ + "/cups-files.conf");
        files << "ServerRoot " << dir_ << "\nRequestRoot " << dir_ << "/spool\nCacheDir " << dir_
              << "/cache\nStateDir " << dir_ << "/state\nTempDir " << dir_ << "/tmp\nErrorLog " << dir_
              << "/log/error_log\nAccessLog " << dir_ << "/log/access_log\nPageLog " << dir_
              << "/log/page_log\nFileDevice Yes\nSandboxing Relaxed\n";
        // Not root: the filters run as the user the test runs as.
        if (::getuid() != 0)
            if (const passwd* me = ::getpwuid(::getuid())) files << "User " << me->pw_name << "\n";
    }
    // Kept before it is overwritten; the flag tells a variable that was not set from one set to an
    // empty text.
    if (const char* s = std::getenv("CUPS_SERVER")) {
        hadServer_ = true;
        oldServer_ = s;
    }
    ::setenv("CUPS_SERVER", address().c_str(), 1);
    // A default queue named by the environment would stand in for the server's.
    ::unsetenv("PRINTER");
    ::unsetenv("LPDEST");
    // "-f" keeps cupsd in the foreground, so pid_ stays the scheduler's own process, the one
    // waitpid and kill act on.
    pid_ = spawnServer({"/usr/sbin/cupsd", "-f", "-c", dir_ + "/cupsd.conf", "-s", dir_ + "/cups-files.conf"}, nullptr,
                       dir_ + "/log/cupsd.txt", SIGTERM);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < until) {
        int status = 0;
        // An early end is reported at once instead of after 30 s. waitpid has reaped the process
        // here, so pid_ is cleared to keep stop() from signalling a number that may be used again.
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            why_ = "cupsd ended at start: " + readFile(dir_ + "/log/cupsd.txt") + log();
            return;
        }
        if (runTool({"lpstat", "-r"}).output.find("scheduler is running") != std::string::npos) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    why_ = "cupsd did not answer within 30 s: " + log();
    stop();
}

CupsServer::~CupsServer()
{
    // Stopped first, as a running server would still write into the folder removed below.
    stop();
    if (hadServer_) ::setenv("CUPS_SERVER", oldServer_.c_str(), 1);
    else ::unsetenv("CUPS_SERVER");
    if (!dir_.empty()) {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
}

void CupsServer::stop()
{
    // Makes a second call harmless: after a start that timed out the constructor has already
    // stopped the server, and the destructor calls this again.
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    // Ten seconds to end by itself, then SIGKILL, with a blocking wait so that no zombie stays.
    if (!waitGone(pid_, 10)) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    pid_ = -1;
}

bool CupsServer::addQueue(const std::string& name, std::string* error)
{
    const std::string ppd = pdfPpd();
    if (ppd.empty()) {
        if (error) *error = "no cups-filters PDF printer PPD with custom sizes (Debian package cups-filters)";
        return false;
    }
    // The file: device makes the queue write its job to output(name). "-E" after "-p" enables the
    // queue and lets it accept jobs. The tool's output goes to error on success too, so the return
    // value is what counts.
    const ToolResult r = runTool({"lpadmin", "-p", name, "-v", "file://" + output(name), "-P", ppd, "-E"});
    if (error) *error = r.output;
    return r.exitCode == 0;
}

bool CupsServer::setDefault(const std::string& name) { return runTool({"lpadmin", "-d", name}).exitCode == 0; }

bool CupsServer::waitIdle(int seconds) const
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < until) {
        const ToolResult r = runTool({"lpstat", "-o"});
        // No lines from lpstat means no job is pending; the exit code keeps a failed call from
        // passing as idle. It is also true before a job is sent, so call it after printing.
        if (r.exitCode == 0 && r.output.empty()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

std::vector<ArrivedPage> arrivedPages(const std::string& path)
{
    std::vector<ArrivedPage> pages;
    // The range makes pdfinfo print a size and a rotation line for each page; the last page number
    // is just a high bound.
    const ToolResult info = runTool({"pdfinfo", "-f", "1", "-l", "100000", path});
    if (info.exitCode != 0) return pages;
    static const std::regex size(R"(Page +(\d+) size: +([\d.]+) x ([\d.]+) pts)"), rot(R"(Page +(\d+) rot: +(\d+))");
    std::istringstream in(info.output);
    std::string line;
    while (std::getline(in, line)) {
        std::smatch m;
        // "Page 1 size: 595.28 x 841.89 pts" adds a page of that size with rotation 0, and a
        // following "Page 1 rot: 90" sets the rotation of the page added last.
        if (std::regex_search(line, m, size)) pages.push_back({std::stod(m[2]), std::stod(m[3]), 0, ""});
        else if (std::regex_search(line, m, rot) && !pages.empty()) pages.back().rotation = std::stoi(m[2]);
    }
    const auto words = pdfWords(path);
    // Stops at the shorter of the two lists, so words without a measured page are dropped and a
    // page without words keeps an empty text.
    for (size_t i = 0; i < words.size() && i < pages.size(); ++i)
        for (const PdfWord& w : words[i]) pages[i].text += (pages[i].text.empty() ? "" : " ") + w.text;
    return pages;
}

std::string CupsServer::log() const { return readFile(dir_ + "/log/error_log"); }

}  // namespace testsupport
