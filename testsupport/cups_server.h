#pragma once
// A CUPS scheduler of the test's own: cupsd with its configuration, spool
// and logs in a temporary folder, listening on a free loopback port only.
// While it lives, CUPS_SERVER points this process (and the programs it
// starts) at it, so the system's own cupsd is never asked. Its queues print
// to files: a PDF printer driven by a cups-filters PPD that takes custom
// page sizes, so what arrives is what CUPS' filters made of the job.
#include <string>
#include <vector>

namespace testsupport {

// A page of what a queue wrote, as pdfinfo and pdftotext read it: its size
// in points, its /Rotate, its words joined by blanks.
struct ArrivedPage {
    double width = 0, height = 0;
    int rotation = 0;
    std::string text;
};
std::vector<ArrivedPage> arrivedPages(const std::string& path);

class CupsServer {
public:
    CupsServer();
    ~CupsServer();
    CupsServer(const CupsServer&) = delete;
    CupsServer& operator=(const CupsServer&) = delete;

    bool ok() const { return pid_ > 0; }
    const std::string& why() const { return why_; }
    std::string address() const { return "127.0.0.1:" + std::to_string(port_); }

    // A queue whose device is the file output(name); false with the reason.
    bool addQueue(const std::string& name, std::string* error = nullptr);
    bool setDefault(const std::string& name);
    std::string output(const std::string& name) const { return dir_ + "/out/" + name + ".prn"; }
    // Waits, at most `seconds`, until no job of the server is still to be
    // printed; false when one still is.
    bool waitIdle(int seconds = 30) const;
    // Ends cupsd (a scheduler that is down); the address stays set.
    void stop();
    // The scheduler's error log, for failure messages.
    std::string log() const;

private:
    std::string dir_, why_, oldServer_;
    bool hadServer_ = false;
    int port_ = 0;
    int pid_ = -1;
};

}  // namespace testsupport
