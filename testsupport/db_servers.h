#pragma once
// Database servers and ODBC fixtures for the tests: private PostgreSQL and
// MariaDB servers that the test starts and stops, and the ODBC connection
// strings of the drivers installed here (SQLite, PostgreSQL, MariaDB).
#include <signal.h>

#include <string>
#include <vector>

struct passwd;

namespace testsupport {

// A free TCP port on the loopback address (0 when none can be had).
int freeLoopbackPort();

// Starts argv (a full path) as a child that gets `deathSignal` when this
// process ends (SIGQUIT: a PostgreSQL server's immediate shutdown), as the
// user `as` when given, its output appended to logFile. The child's pid.
int spawnServer(const std::vector<std::string>& argv, const passwd* as, const std::string& logFile,
                int deathSignal = SIGQUIT);

// A PostgreSQL server of the test's own: initdb into a temporary folder, the
// server on a free loopback port with its socket in that folder, run as the
// `postgres` user when the test runs as root. The server dies with the test
// process (also when the test crashes) and is stopped and removed by the
// destructor. ok() is false, with why(), where no server can start here.
class PostgresServer {
public:
    // password: the superuser's password, required over TCP (the socket needs none).
    explicit PostgresServer(const std::string& password = "secret");
    ~PostgresServer();
    PostgresServer(const PostgresServer&) = delete;
    PostgresServer& operator=(const PostgresServer&) = delete;

    bool ok() const { return pid_ > 0; }
    const std::string& why() const { return why_; }
    int port() const { return port_; }
    const std::string& user() const { return user_; }
    // Runs SQL through psql on the socket; false (with psql's output) on an error.
    bool psql(const std::string& sql, std::string* output = nullptr) const;
    // The same, the rows alone: one line each, fields tab-separated, NULL empty.
    bool psqlRows(const std::string& sql, std::string* output) const;
    // "DRIVER={PostgreSQL Unicode};Server=127.0.0.1;Port=...;Database=postgres;UID=...;PWD=..."
    std::string odbcString(const std::string& password) const;

private:
    std::string dir_, bin_, why_, user_ = "tavik";
    int port_ = 0;
    int pid_ = -1;
};

// A MariaDB server of the test's own: mariadb-install-db into a temporary
// folder, the server on a free loopback port with its socket in that folder,
// run as the `mysql` user when the test runs as root. The account user()
// with the given password may connect over TCP from 127.0.0.1; root connects
// through the socket without a password. The server dies with the test
// process and is stopped and removed by the destructor. ok() is false, with
// why(), where no server can start here.
class MariaDbServer {
public:
    explicit MariaDbServer(const std::string& password = "secret");
    ~MariaDbServer();
    MariaDbServer(const MariaDbServer&) = delete;
    MariaDbServer& operator=(const MariaDbServer&) = delete;

    bool ok() const { return pid_ > 0; }
    const std::string& why() const { return why_; }
    int port() const { return port_; }
    const std::string& user() const { return user_; }
    // Runs SQL (several statements allowed) through the mariadb client as
    // root on the socket, in utf8mb4; false (with the client's output) on an
    // error.
    bool sql(const std::string& statements, std::string* output = nullptr) const;
    // The same, the rows alone: one line each, fields tab-separated, NULL as
    // "NULL" (the client's batch form).
    bool rows(const std::string& statements, std::string* output) const;

private:
    std::string dir_, why_, user_ = "tavik";
    int port_ = 0;
    int pid_ = -1;
};

// An ODBC connection string for the SQLite database file at path.
std::string sqliteOdbcString(const std::string& path);

}  // namespace testsupport
