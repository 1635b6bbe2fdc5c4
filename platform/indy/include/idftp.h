// An FTP client in the shape of Indy's TIdFTP, over libcurl, and the runner
// of the command-line FTP client's script lines that the template upload and
// download write ("open", user, password, "prompt off", "cd", "mkdir",
// "lcd", "bin", "asc", "mdelete *.*", "put", "get", "bye").
//
// Promises: TLS (AUTH TLS) is required of every server except PlainServer,
// where it is used when the server offers it; the certificate chain and
// host name are verified against the system's store plus CAFile, as TIdHTTP
// does; every command ends within
// ConnectTimeout plus ReadTimeout, and a transfer is ended when it moves
// fewer than LowSpeedBytes bytes a second for ReadTimeout; a download larger
// than MaxSize is refused. Names of files are plain names (no folder part,
// no "..", no control character); remote folder names hold no control
// character. A failed download leaves no file behind, and an existing local
// file is replaced only by a complete one. No message shows the password.
#pragma once

#include "vcl/vcl.h"

#include <memory>
#include <string>
#include <vector>

#include "idhttp.h"

class TIdFTP : public TObject {
public:
    TIdFTP();
    ~TIdFTP() override;
    TIdFTP(const TIdFTP&) = delete;
    TIdFTP& operator=(const TIdFTP&) = delete;
    String ClassName() const override { return "TIdFTP"; }

    String Host;       // a name or address; "host:port" names the port too
    int Port = 21;
    String Username;
    String Password;
    String CAFile;     // a PEM file trusted beside the system's store
    // The one server (its name or address, without a port) that may be
    // spoken to in plain FTP when it offers no TLS; "" for none.
    String PlainServer;
    int ConnectTimeout = 10000;     // milliseconds
    int ReadTimeout = 30000;        // milliseconds
    long LowSpeedBytes = 100;       // bytes a second a transfer must keep up
    long long MaxSize = 256LL << 20;
    bool TransferBinary = true;     // "bin"; false is "asc"

    // Logs in (EIdException when the server cannot be reached, refuses the
    // login or fails the TLS checks); the current folder is the login folder.
    void Connect();
    bool Connected() const { return connected_; }
    // True when Host is PlainServer: TLS only if that server offers it.
    bool PlainAllowed() const;
    // The current remote folder, absolute ("/uploads/template/7").
    String CurrentDir() const { return String(QString::fromStdString(dir_)); }
    // Changes into `dir` (absolute, or relative to the current folder; ".."
    // goes up). The current folder changes only when the server accepted it.
    void ChangeDir(const String& dir);
    void MakeDir(const String& dir);
    // The plain names of the current folder.
    std::vector<String> List();
    void Delete(const String& name);
    // Sends the local file `path` as `name` into the current folder.
    void Put(const String& path, const String& name);
    // Fetches `name` of the current folder into the local file `path`.
    void Get(const String& name, const String& path);
    void Disconnect();

private:
    struct Handle;
    std::unique_ptr<Handle> h_;
    bool connected_ = false;
    std::string dir_;
    friend struct IdFTPOp;
};

// What a script run did: `failures` holds one message per line that did not
// succeed ("line 7: mkdir 12: ..."), `stopped` is true when a failure ended
// the run before its last line (a login, a folder change, an unknown
// command), so that nothing later reaches a wrong folder.
struct TIdFTPScriptResult {
    bool stopped = false;
    std::vector<String> failures;
    // One line per "open": the server and whether TLS was required of it.
    std::vector<String> security;
    bool ok() const { return failures.empty(); }
};

// Carries out script lines in order on a fresh client, as the command-line
// FTP client does: "open" takes the next two lines as user name and
// password; "lcd" names the local folder, relative ones from `localdir`;
// "put" and "get" name plain files of the local and the remote current
// folder. "mkdir", "put", "get" and "mdelete" failures are noted and the
// run goes on; a failed "open", login, "cd" or "lcd", and a line the client
// does not know, end it. "mdelete" empties only the folder the last
// successful "cd" entered, and only its plain files. A line holding a
// control character is refused. `settings` gives the timeouts, CAFile and
// PlainServer.
TIdFTPScriptResult RunFtpScript(const std::vector<String>& lines, const String& localdir,
                                const TIdFTP* settings = nullptr);

// True for a plain file name: not empty, not "." or "..", without "/", "\",
// a drive colon or a control character.
bool IsPlainFtpName(const String& name);
