/*
 * Starts private PostgreSQL and MariaDB servers and talks to them through their command-line
 * clients. Both constructors take the same path: find the programs, make a folder with
 * serverfolder, fill a data directory with runAs, start the server with spawnServer on a port from
 * freeLoopbackPort, and poll with awaitAnswer until a query succeeds. A step that fails leaves its
 * reason in why_ and pid_ at -1, which makes ok() false. The destructors hand pid_ and dir_ to
 * retire, which copes with a construction that stopped halfway.
 */
#include "testsupport/db_servers.h"

#include <dirent.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>
#include <vector>

#include "testsupport/tool_run.h"

namespace testsupport {

namespace {

std::string postgresBin()
{
    // The newest installed major version.
    std::string best;
    // When the folder is missing, the iterator sets ec instead of throwing and the loop does not
    // run, so the result stays empty.
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator("/usr/lib/postgresql", ec)) {
        const std::string b = e.path().string() + "/bin";
        if (std::filesystem::exists(b + "/postgres") && b > best)
            best = b;
    }
    return best;
}

// Runs a program to its end. The result is its exit code, 127 when it could not be executed, or -1
// when it could not be started or a signal ended it.
int runAs(const std::vector<std::string>& argv, const passwd* as, const std::string& logFile)
{
    const int pid = spawnServer(argv, as, logFile);
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string readFile(const std::string& path)
{
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Waits up to 30 s for `answers` to hold of the starting server `pid`;
// false, with `why`, when the server ended first (pid is then -1) or did not
// answer in time.
bool awaitAnswer(int& pid, const std::string& log, const std::function<bool()>& answers, std::string& why)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < until) {
        int status = 0;
        // The exit is checked before the question, so a server that dies early is reported at
        // once. waitpid has then reaped it and its number may go to another process, so pid must
        // not be signalled again.
        if (::waitpid(pid, &status, WNOHANG) == pid) {
            pid = -1;
            why = "the server ended at start: " + readFile(log);
            return false;
        }
        if (answers())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    // pid still names a running server here, so the caller has to end it.
    why = "the server did not answer within 30 s: " + readFile(log);
    return false;
}

// A server that did not come up, ended with `signal` at once (pid then -1).
void killNow(int& pid, int signal)
{
    // awaitAnswer may have set pid to -1 already, and kill() with -1 would signal every process
    // this user may signal.
    if (pid <= 0)
        return;
    ::kill(pid, signal);
    ::waitpid(pid, nullptr, 0);
    pid = -1;
}

// Stops the server `pid` (when running) with `signal`, killed if it has not
// ended within 10 s, and removes its folder `dir`.
void retire(int pid, int signal, const std::string& dir)
{
    if (pid > 0) {
        ::kill(pid, signal);
        int status = 0;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (::waitpid(pid, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > until) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, &status, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    // Comes after the wait, when the server no longer writes there. dir is empty when no folder
    // was made.
    if (!dir.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
}

// A fresh folder made from `pattern` for a server's files, handed to the
// server's own `user` when the tests run as root (the servers refuse to run
// as root); empty, with `why`, when that cannot be done.
std::string serverfolder(const char* pattern, const char* user, const passwd** as, std::string& why)
{
    std::string tmpl = pattern;
    // mkdtemp writes the chosen name over the X characters, so it needs a copy it may change.
    if (!::mkdtemp(tmpl.data())) {
        why = "cannot make a temporary folder";
        return "";
    }
    *as = nullptr;
    if (::getuid() == 0) {
        *as = ::getpwnam(user);
        if (!*as) {
            why = std::string("running as root and there is no ") + user + " user to run the server as";
            // The folder exists by now, so its name goes back with the reason and the destructor
            // can remove it. Callers therefore have to test why, not the returned name.
            return tmpl;
        }
        // mkdtemp gives access to the owner alone, so the server's user could not enter the folder
        // otherwise.
        if (::chown(tmpl.c_str(), (*as)->pw_uid, (*as)->pw_gid) != 0) {
            why = std::string("cannot hand the temporary folder to the ") + user + " user";
            return tmpl;
        }
    }
    return tmpl;
}

}  // namespace

int freeLoopbackPort()
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    // The port is zero from the empty braces, which asks the kernel to choose one; getsockname
    // then tells which. Nothing holds the port once the socket is closed, so the constructors ask
    // right before they start the server.
    sockaddr_in a {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    int port = 0;
    if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    ::close(s);
    return port;
}

int spawnServer(const std::vector<std::string>& argv, const passwd* as, const std::string& logFile, int deathSignal)
{
    // Taken before the fork for the check below: if the parent ended before prctl ran, no signal
    // would come any more, and getppid shows this by a different number.
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid != 0)
        return pid;
    ::prctl(PR_SET_PDEATHSIG, deathSignal);
    if (::getppid() != parent)
        ::_exit(1);
    // The group goes first, since after setuid the process may no longer change it.
    if (as && (::setgid(as->pw_gid) != 0 || ::setuid(as->pw_uid) != 0))
        ::_exit(1);
    // Opened after the change of user, so that user must be able to write it. Appending keeps the
    // output of the setup program and of the server in one log.
    std::FILE* log = std::fopen(logFile.c_str(), "a");
    if (log) {
        ::dup2(fileno(log), 1);
        ::dup2(fileno(log), 2);
    }
    std::vector<char*> args;
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::execv(args[0], args.data());
    ::_exit(127);
}

PostgresServer::PostgresServer(const std::string& password)
{
    bin_ = postgresBin();
    if (bin_.empty()) {
        why_ = "no PostgreSQL server is installed (Debian package postgresql)";
        return;
    }
    const passwd* as = nullptr;
    dir_ = serverfolder("/tmp/tavik-pg-XXXXXX", "postgres", &as, why_);
    if (!why_.empty()) return;
    const std::string log = dir_ + "/log.txt";
    const std::string pwfile = dir_ + "/pw.txt";
    {
        std::ofstream(pwfile) << password << "\n";
        ::chmod(pwfile.c_str(), 0644);
    }
    if (as) {
        ::chown(pwfile.c_str(), as->pw_uid, as->pw_gid);
        std::ofstream(log).close();
        ::chown(log.c_str(), as->pw_uid, as->pw_gid);
    }
    const std::string data = dir_ + "/data";
    // The trust rule lets psql() in over the socket without a password, while TCP connections need
    // the one from pwfile.
    if (runAs({bin_ + "/initdb", "-D", data, "-U", user_, "--pwfile=" + pwfile, "--auth-local=trust",
               "--auth-host=scram-sha-256", "-E", "UTF8", "--locale=C", "--no-sync"},
              as, log) != 0) {
        why_ = "initdb failed: " + readFile(log);
        return;
    }
    port_ = freeLoopbackPort();
    // -k puts the socket into dir_, where psql() looks for it through -h. Turning fsync off gives
    // up data after a system crash, which costs nothing as the folder goes away with the server.
    pid_ = spawnServer({bin_ + "/postgres", "-D", data, "-p", std::to_string(port_), "-k", dir_, "-c",
                  "listen_addresses=127.0.0.1", "-c", "fsync=off", "-c", "max_connections=20"},
                 as, log);
    // Ready when psql gets an answer.
    if (awaitAnswer(pid_, log, [this] { return psql("select 1"); }, why_))
        return;
    // Does nothing when the server ended by itself; otherwise it resets pid_, so that ok() turns
    // false.
    killNow(pid_, SIGQUIT);
}

PostgresServer::~PostgresServer() { retire(pid_, SIGINT, dir_); }  // a fast shutdown

bool PostgresServer::psql(const std::string& sql, std::string* output) const
{
    const ToolResult r = runTool({bin_ + "/psql", "-X", "-q", "-v", "ON_ERROR_STOP=1", "-h", dir_, "-p",
                                  std::to_string(port_), "-U", user_, "-d", "postgres", "-c", sql});
    if (output)
        *output = r.output;
    return r.exitCode == 0;
}

// Writes to output without a test, so unlike in psql() it must not be null.
bool PostgresServer::psqlRows(const std::string& sql, std::string* output) const
{
    const ToolResult r = runTool({bin_ + "/psql", "-X", "-q", "-A", "-t", "-F", "\t", "-v", "ON_ERROR_STOP=1", "-h",
                                  dir_, "-p", std::to_string(port_), "-U", user_, "-d", "postgres", "-c", sql});
    *output = r.output;
    return r.exitCode == 0;
}

// Connects over TCP, so password has to be the one given to the constructor, which the object does
// not keep. The braces let it contain a semicolon.
std::string PostgresServer::odbcString(const std::string& password) const
{
    return "DRIVER={PostgreSQL Unicode};Server=127.0.0.1;Port=" + std::to_string(port_) + ";Database=postgres;UID=" +
           user_ + ";PWD={" + password + "};";
}

namespace {

std::string firstExisting(std::initializer_list<const char*> paths)
{
    for (const char* p : paths)
        if (::access(p, X_OK) == 0)
            return p;
    return std::string();
}

// Doubles quotes and also backslashes, which MariaDB reads as escapes by default: it's becomes
// 'it''s'.
std::string sqlQuoted(const std::string& v)
{
    std::string out = "'";
    for (const char c : v) {
        if (c == '\'' || c == '\\')
            out += c;
        out += c;
    }
    return out + "'";
}

}  // namespace

MariaDbServer::MariaDbServer(const std::string& password)
{
    const std::string server = firstExisting({"/usr/sbin/mariadbd", "/usr/sbin/mysqld"});
    const std::string install = firstExisting({"/usr/bin/mariadb-install-db", "/usr/bin/mysql_install_db"});
    if (server.empty() || install.empty() || firstExisting({"/usr/bin/mariadb"}).empty()) {
        why_ = "no MariaDB server is installed (Debian packages mariadb-server and mariadb-client)";
        return;
    }
    const passwd* as = nullptr;
    dir_ = serverfolder("/tmp/tavik-my-XXXXXX", "mysql", &as, why_);
    if (!why_.empty()) return;
    const std::string log = dir_ + "/log.txt";
    {
        std::ofstream(log).close();
        if (as)
            ::chown(log.c_str(), as->pw_uid, as->pw_gid);
    }
    const std::string data = dir_ + "/data";
    // The normal method lets root log in without a password, as sql() does over the socket.
    // --no-defaults has to be the first option.
    if (runAs({install, "--no-defaults", "--datadir=" + data, "--auth-root-authentication-method=normal",
               "--skip-test-db", "--skip-name-resolve"},
              as, log) != 0) {
        why_ = "mariadb-install-db failed: " + readFile(log);
        return;
    }
    port_ = freeLoopbackPort();
    pid_ = spawnServer({server, "--no-defaults", "--datadir=" + data, "--socket=" + dir_ + "/s.sock",
                        "--port=" + std::to_string(port_), "--bind-address=127.0.0.1", "--skip-name-resolve",
                        "--pid-file=" + dir_ + "/server.pid", "--skip-log-bin", "--innodb-buffer-pool-size=16M",
                        "--character-set-server=utf8mb4", "--collation-server=utf8mb4_unicode_ci"},
                       as, log, SIGKILL);
    if (awaitAnswer(pid_, log, [this] { return sql("select 1"); }, why_)) {
        // The test's account, over TCP from the loopback address only.
        std::string out;
        const std::string account = sqlQuoted(user_) + "@'127.0.0.1'";
        if (sql("create user " + account + " identified by " + sqlQuoted(password) + "; grant all on *.* to " +
                    account + ";",
                &out))
            return;
        // Control goes on to killNow, so a server without its account counts as not started.
        why_ = "the test account could not be made: " + out;
    }
    killNow(pid_, SIGKILL);
}

MariaDbServer::~MariaDbServer() { retire(pid_, SIGTERM, dir_); }  // a normal shutdown

bool MariaDbServer::sql(const std::string& statements, std::string* output) const
{
    const ToolResult r = runTool({"/usr/bin/mariadb", "--no-defaults", "--default-character-set=utf8mb4",
                                  "--socket=" + dir_ + "/s.sock", "-u", "root", "-e", statements});
    if (output)
        *output = r.output;
    return r.exitCode == 0;
}

// --batch writes a tab, newline or backslash inside a value as an escape, so a row stays on one
// line. output must not be null.
bool MariaDbServer::rows(const std::string& statements, std::string* output) const
{
    const ToolResult r = runTool({"/usr/bin/mariadb", "--no-defaults", "--default-character-set=utf8mb4",
                                  "--socket=" + dir_ + "/s.sock", "-u", "root", "--batch", "--skip-column-names",
                                  "-e", statements});
    *output = r.output;
    return r.exitCode == 0;
}

std::string sqliteOdbcString(const std::string& path) { return "DRIVER={SQLite3};Database=" + path + ";"; }

}  // namespace testsupport
