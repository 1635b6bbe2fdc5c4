/*
 * Runs FTP commands through one libcurl handle per client and, on top of that, carries out
 * command-line style scripts. A command builds an IdFTPOp, which resets the handle, sets address,
 * login, TLS and time limits, and performs one request, while the handle keeps the connection open
 * in between. The current folder lives in dir_ as an absolute path, from which each request builds
 * its own path. Commands log in by themselves when connected_ is false. Ops share the handle, so
 * one must end before the next begins.
 */
#include "idftp.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <sstream>

namespace fs = std::filesystem;

namespace {

void globalinit()
{
    // The global setup has to come before the first handle; call_once also covers clients created
    // at the same time on several threads.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool hascontrol(const std::string& s)
{
    // Read as unsigned, so UTF-8 bytes from 0x80 up pass. A CR or LF would end an FTP command line
    // and let the rest of a name go out as another command.
    for (unsigned char c : s)
        if (c < 0x20 || c == 0x7f) return true;
    return false;
}

// Where a download goes and how it ended. With file null the bytes collect in text. max starts at
// 0, so it must be set before the transfer or the first byte is refused.
struct Sink {
    std::string text;        // a listing
    std::FILE* file = nullptr;
    long long got = 0, max = 0;
    bool toolarge = false, writefailed = false;
};

size_t sink(char* data, size_t size, size_t n, void* user)
{
    auto* s = static_cast<Sink*>(user);
    const size_t len = size * n;
    // Tested before anything is stored: with max 10 and got 8, a block of 3 gives 11 and is
    // refused whole. Returning less than len makes libcurl end the transfer, and the flag tells
    // perform why.
    if (s->got + (long long)len > s->max) {
        s->toolarge = true;
        return 0;
    }
    s->got += (long long)len;
    if (s->file) {
        if (std::fwrite(data, 1, len, s->file) != len) {
            s->writefailed = true;
            return 0;
        }
    } else {
        s->text.append(data, len);
    }
    return len;
}

size_t source(char* data, size_t size, size_t n, void* user)
{
    return std::fread(data, 1, size * n, static_cast<std::FILE*>(user));
}

// "/a/b" + "c" -> "/a/b/c"; ".." goes up, "." stays; an absolute `to` starts afresh.
std::string joinpath(const std::string& from, const std::string& to)
{
    // Works on the text alone, without asking the server: "/a/b" with "../c" collects a and b,
    // drops b and adds c, giving "/a/c". Going up from the root stays at the root.
    std::vector<std::string> parts;
    auto split = [&](const std::string& p) {
        std::stringstream ss(p);
        std::string seg;
        while (std::getline(ss, seg, '/')) {
            if (seg.empty() || seg == ".") continue;
            if (seg == "..") {
                if (!parts.empty()) parts.pop_back();
            } else {
                parts.push_back(seg);
            }
        }
    };
    if (to.empty() || to[0] != '/') split(from);
    split(to);
    std::string out;
    for (const std::string& p : parts) out += "/" + p;
    return out.empty() ? "/" : out;
}

}  // namespace

// Owns the libcurl handle and with it the open connection, so replacing the Handle ends the
// session. h is null when libcurl could not start; IdFTPOp checks for that.
struct TIdFTP::Handle {
    CURL* h = nullptr;
    Handle()
    {
        globalinit();
        h = curl_easy_init();
    }
    ~Handle() { curl_easy_cleanup(h); }
};

// One command on the client's handle: the connection (and the login) is
// kept by libcurl between commands, so only the first one logs in.
struct IdFTPOp {
    TIdFTP& ftp;
    CURL* h;
    // Commands sent before the transfer, freed by the destructor. The handle is given the
    // addresses of this list and of error, so an op must not be copied or moved.
    curl_slist* quote = nullptr;
    char error[CURL_ERROR_SIZE] = {};
    std::string url, user, pass, cafile;

    IdFTPOp(TIdFTP& f, const std::string& remotedir) : ftp(f), h(f.h_->h)
    {
        if (!h) throw EIdException("FTP: libcurl could not start");
        // Clears the options of the previous command, such as its upload flag or command list, but
        // keeps the live connection, so no new login is needed.
        curl_easy_reset(h);
        std::string host = ftp.Host.Trim().toStdString();
        if (host.empty() || hascontrol(host) || host.find_first_of("/@ ") != std::string::npos)
            throw EIdException("FTP: not a valid server address");
        // A port in Host wins over Port: "srv:2121" stays, while "srv" becomes "srv:21" with the
        // default.
        if (host.find(':') == std::string::npos) host += ":" + std::to_string(ftp.Port);
        // Every path is absolute from the server's root, one CWD per command.
        url = "ftp://" + host + "/%2F";
        std::string rel = remotedir.substr(remotedir.empty() || remotedir[0] != '/' ? 0 : 1);
        std::stringstream ss(rel);
        std::string seg;
        bool first = true;
        while (std::getline(ss, seg, '/')) {
            if (seg.empty()) continue;
            // Segments are escaped one by one, so the slashes between them survive while a space
            // or # stays part of a name: "/a/b c" ends as "/%2Fa/b%20c/". The final slash added
            // below marks a folder; without it libcurl would take the last segment for a file.
            char* e = curl_easy_escape(h, seg.c_str(), int(seg.size()));
            url += std::string(first ? "" : "/") + e;
            curl_free(e);
            first = false;
        }
        if (!first) url += "/";
        user = ftp.Username.toStdString();
        pass = ftp.Password.toStdString();
        cafile = ftp.CAFile.toStdString();
        curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "ftp");
        curl_easy_setopt(h, CURLOPT_USERNAME, user.c_str());
        curl_easy_setopt(h, CURLOPT_PASSWORD, pass.c_str());
        // Without TLS the password and the files cross the network in clear;
        // "use it when offered" would let anyone on the path hide the offer.
        curl_easy_setopt(h, CURLOPT_USE_SSL, long(ftp.PlainAllowed() ? CURLUSESSL_TRY : CURLUSESSL_ALL));
        curl_easy_setopt(h, CURLOPT_FTPSSLAUTH, long(CURLFTPAUTH_TLS));
        // These checks hold for PlainServer too: once it accepts TLS, a certificate that fails
        // them ends the command instead of falling back to plain FTP.
        curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
        // CAINFO takes the place of libcurl's default bundle, so the system's certificate folder
        // is named as well to keep both in use.
        if (!cafile.empty()) {
            curl_easy_setopt(h, CURLOPT_CAINFO, cafile.c_str());
            curl_easy_setopt(h, CURLOPT_CAPATH, "/etc/ssl/certs");
        }
        curl_easy_setopt(h, CURLOPT_FTP_FILEMETHOD, long(CURLFTPMETHOD_SINGLECWD));
        curl_easy_setopt(h, CURLOPT_FTP_USE_EPSV, 1L);
        // 0 would select libcurl's own default timeout, hence at least 1.
        curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, long(std::max(ftp.ConnectTimeout, 1)));
        // libcurl takes whole seconds here, rounded down, and rounded up for the low-speed time:
        // 30500 ms gives 30 and 31. Anything under a second becomes 1.
        curl_easy_setopt(h, CURLOPT_SERVER_RESPONSE_TIMEOUT, long(std::max(ftp.ReadTimeout / 1000, 1)));
        curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, std::max(ftp.LowSpeedBytes, 1L));
        curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, long(std::max((ftp.ReadTimeout + 999) / 1000, 1)));
        curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(h, CURLOPT_ERRORBUFFER, error);
    }
    ~IdFTPOp() { curl_slist_free_all(quote); }

    void command(const std::string& c) { quote = curl_slist_append(quote, c.c_str()); }

    // Runs the command; `what` names it in the message.
    void perform(const String& what, const Sink* s = nullptr)
    {
        // Set this late because Put and Get add the file name to url after the constructor.
        if (!url.empty()) curl_easy_setopt(h, CURLOPT_URL, url.c_str());
        if (quote) curl_easy_setopt(h, CURLOPT_QUOTE, quote);
        const CURLcode rc = curl_easy_perform(h);
        // The sink's flags are looked at before rc, because libcurl reports both cases as the same
        // write error.
        if (s && s->toolarge)
            throw EIdException("FTP: " + what + ": larger than " + IntToStr(int(ftp.MaxSize)) + " bytes");
        if (s && s->writefailed) throw EIdException("FTP: " + what + ": the local file could not be written");
        if (rc != CURLE_OK) {
            long code = 0;
            curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &code);
            String msg = "FTP: " + what + ": " + String(error[0] ? error : curl_easy_strerror(rc));
            if (code > 0) msg += " (" + IntToStr(int(code)) + ")";
            throw EIdException(msg);
        }
    }
};

TIdFTP::TIdFTP() : h_(std::make_unique<Handle>()) {}
// Defined here because unique_ptr needs the complete Handle to destroy it.
TIdFTP::~TIdFTP() = default;

bool TIdFTP::PlainAllowed() const
{
    auto name = [](const String& s) {
        const std::string t = s.Trim().toStdString();
        return QString::fromStdString(t.substr(0, t.find(':'))).toLower();
    };
    // Without the first test an empty Host would equal an empty PlainServer. Case and port do not
    // count: "FTP.Local:2121" matches "ftp.local".
    return !PlainServer.Trim().IsEmpty() && name(Host) == name(PlainServer);
}

bool IsPlainFtpName(const String& name)
{
    const std::string s = name.toStdString();
    // The script runner joins such names to its local folder, and a slash could lead out of it:
    // fs::path drops the left side when the right one is absolute.
    return !s.empty() && s != "." && s != ".." && !hascontrol(s) && s.find_first_of("/\\:") == std::string::npos;
}

namespace {

// Slashes and ".." are allowed, as joinpath resolves them. Control characters are not, since
// MakeDir puts the name into a raw command line.
void checkdirname(const String& dir)
{
    const std::string s = dir.toStdString();
    if (s.empty() || hascontrol(s)) throw EIdException("FTP: not a valid folder name");
}

void checkname(const String& name)
{
    if (!IsPlainFtpName(name)) throw EIdException("FTP: not a plain file name: " + String(name).Trim());
}

}  // namespace

void TIdFTP::Connect()
{
    connected_ = false;
    IdFTPOp op(*this, "");
    curl_easy_setopt(op.h, CURLOPT_NOBODY, 1L);
    op.perform("login to " + Host);
    char* entry = nullptr;
    curl_easy_getinfo(op.h, CURLINFO_FTP_ENTRY_PATH, &entry);
    // The entry path is the folder the server reported at login. The string belongs to the handle,
    // so it is copied at once; "/" stands in when there is none or it is not absolute.
    dir_ = entry && *entry == '/' ? joinpath("/", entry) : "/";
    connected_ = true;
}

void TIdFTP::ChangeDir(const String& dir)
{
    checkdirname(dir);
    if (!connected_) Connect();
    const std::string to = joinpath(dir_, dir.toStdString());
    IdFTPOp op(*this, to);
    curl_easy_setopt(op.h, CURLOPT_NOBODY, 1L);
    op.perform("cd " + dir);
    // Reached only when perform did not throw, so a refused folder leaves dir_ as it was.
    dir_ = to;
}

void TIdFTP::MakeDir(const String& dir)
{
    checkdirname(dir);
    if (!connected_) Connect();
    IdFTPOp op(*this, "");
    // The full path makes the command independent of the server's current folder: with dir_ "/up"
    // and dir "7" it is "MKD /up/7". Delete works the same way.
    op.command("MKD " + joinpath(dir_, dir.toStdString()));
    curl_easy_setopt(op.h, CURLOPT_NOBODY, 1L);
    op.perform("mkdir " + dir);
}

std::vector<String> TIdFTP::List()
{
    if (!connected_) Connect();
    IdFTPOp op(*this, dir_);
    Sink s;
    s.max = 16 << 20;
    // Asks for bare names, which do not tell files from folders, so folders can be in the result.
    curl_easy_setopt(op.h, CURLOPT_DIRLISTONLY, 1L);
    curl_easy_setopt(op.h, CURLOPT_WRITEFUNCTION, sink);
    curl_easy_setopt(op.h, CURLOPT_WRITEDATA, &s);
    op.perform("list " + CurrentDir(), &s);
    std::vector<String> names;
    std::stringstream ss(s.text);
    std::string line;
    while (std::getline(ss, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Some servers list "folder/name": the last part is the name.
        const auto slash = line.find_last_of('/');
        if (slash != std::string::npos) line = line.substr(slash + 1);
        const String name(QString::fromStdString(line));
        // Drops ".", ".." and what is left empty after a final slash, so the names returned pass
        // Delete's own check.
        if (IsPlainFtpName(name)) names.push_back(name);
    }
    return names;
}

void TIdFTP::Delete(const String& name)
{
    checkname(name);
    if (!connected_) Connect();
    IdFTPOp op(*this, "");
    op.command("DELE " + joinpath(dir_, name.toStdString()));
    curl_easy_setopt(op.h, CURLOPT_NOBODY, 1L);
    op.perform("delete " + name);
}

void TIdFTP::Put(const String& path, const String& name)
{
    checkname(name);
    if (!connected_) Connect();
    std::FILE* f = std::fopen(path.toStdString().c_str(), "rb");
    if (!f) throw EIdException("FTP: put " + name + ": the local file cannot be read");
    // Closes the file on every way out. It is declared before op, so op is destroyed first and the
    // file outlives the transfer that reads it.
    struct Close {
        std::FILE* f;
        ~Close() { std::fclose(f); }
    } close{f};
    IdFTPOp op(*this, dir_);
    std::string enc;
    {
        const std::string n = name.toStdString();
        char* e = curl_easy_escape(op.h, n.c_str(), int(n.size()));
        enc = e;
        curl_free(e);
    }
    op.url += enc;
    curl_easy_setopt(op.h, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(op.h, CURLOPT_READFUNCTION, source);
    curl_easy_setopt(op.h, CURLOPT_READDATA, f);
    curl_easy_setopt(op.h, CURLOPT_TRANSFERTEXT, TransferBinary ? 0L : 1L);
    op.perform("put " + name);
}

void TIdFTP::Get(const String& name, const String& path)
{
    checkname(name);
    if (!connected_) Connect();
    const fs::path target(path.toStdString());
    // Written beside the target and renamed over it only when complete.
    const fs::path part = target.parent_path() / (target.filename().string() + ".part");
    // The x mode refuses a file that already exists, so a .part left behind earlier is removed and
    // the open tried once more. Lying in the target's folder, the file can be renamed without a
    // copy.
    std::FILE* f = std::fopen(part.c_str(), "wbx");
    if (!f) {
        std::error_code ec;
        fs::remove(part, ec);
        f = std::fopen(part.c_str(), "wbx");
    }
    if (!f) throw EIdException("FTP: get " + name + ": the local file cannot be written");
    Sink s;
    s.file = f;
    s.max = MaxSize;
    try {
        IdFTPOp op(*this, dir_);
        const std::string n = name.toStdString();
        char* e = curl_easy_escape(op.h, n.c_str(), int(n.size()));
        op.url += e;
        curl_free(e);
        curl_easy_setopt(op.h, CURLOPT_WRITEFUNCTION, sink);
        curl_easy_setopt(op.h, CURLOPT_WRITEDATA, &s);
        curl_easy_setopt(op.h, CURLOPT_TRANSFERTEXT, TransferBinary ? 0L : 1L);
        // Refuses at the start when the server tells the size; the sink's max covers a size that
        // is not known.
        curl_easy_setopt(op.h, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(MaxSize));
        op.perform("get " + name, &s);
    } catch (...) {
        std::fclose(f);
        std::error_code ec;
        fs::remove(part, ec);
        throw;
    }
    // fclose writes out the last buffered bytes and can fail, for example on a full disk, so the
    // rename depends on its result.
    const bool closed = std::fclose(f) == 0;
    std::error_code ec;
    if (closed) fs::rename(part, target, ec);
    if (!closed || ec) {
        fs::remove(part, ec);
        throw EIdException("FTP: get " + name + ": the local file could not be written");
    }
}

void TIdFTP::Disconnect()
{
    // A fresh handle closes the old connection (libcurl sends QUIT).
    h_ = std::make_unique<Handle>();
    connected_ = false;
    dir_.clear();
}

TIdFTPScriptResult RunFtpScript(const std::vector<String>& lines, const String& localdir, const TIdFTP* settings)
{
    TIdFTPScriptResult result;
    TIdFTP ftp;
    // Address and login are not taken over, as they come from the script's "open"; transfers start
    // as binary whatever the settings say.
    if (settings) {
        ftp.CAFile = settings->CAFile;
        ftp.ConnectTimeout = settings->ConnectTimeout;
        ftp.ReadTimeout = settings->ReadTimeout;
        ftp.LowSpeedBytes = settings->LowSpeedBytes;
        ftp.MaxSize = settings->MaxSize;
        ftp.PlainServer = settings->PlainServer;
    }
    fs::path local(localdir.toStdString());
    bool entered = false;  // a "cd" succeeded since the login
    auto fail = [&](size_t i, const String& what, const String& why, bool stop) {
        result.failures.push_back("line " + IntToStr(int(i + 1)) + ": " + what + ": " + why);
        result.stopped = stop;
    };
    for (size_t i = 0; i < lines.size() && !result.stopped; ++i) {
        const std::string raw = lines[i].toStdString();
        // Checked before trimming, so a control character at either end counts too.
        if (hascontrol(raw)) {
            fail(i, "a line", "holds a control character", true);
            break;
        }
        const String line = lines[i].Trim();
        // Pos counts from 1 and gives 0 when there is no blank. In "get a.txt" it is 4, so the
        // verb is characters 1 to 3 and the argument starts at 5.
        const int sp = line.Pos(" ");
        const String verb = (sp > 0 ? line.SubString(1, sp - 1) : line).LowerCase();
        const String arg = sp > 0 ? line.SubString(sp + 1, line.Length()).Trim() : String();
        try {
            if (line.IsEmpty()) continue;
            if (verb == "open") {
                const int blank = arg.Pos(" ");
                ftp.Host = blank > 0 ? arg.SubString(1, blank - 1) + ":" + arg.SubString(blank + 1, arg.Length()).Trim()
                                     : arg;
                if (i + 2 >= lines.size()) {
                    fail(i, "open", "no user name and password follow", true);
                    break;
                }
                // Both are taken untrimmed, as blanks may belong to a password. Moving i past them
                // keeps the loop from running them as commands.
                ftp.Username = lines[i + 1];
                ftp.Password = lines[i + 2];
                i += 2;
                if (hascontrol(ftp.Username.toStdString()) || hascontrol(ftp.Password.toStdString())) {
                    fail(i, "login", "the user name or password holds a control character", true);
                    break;
                }
                result.security.push_back("open " + ftp.Host + ": " +
                                          (ftp.PlainAllowed() ? "plain FTP allowed by the settings, TLS if offered"
                                                              : "TLS required"));
                ftp.Connect();
                // A new login puts the client in the login folder, which mdelete must not empty.
                entered = false;
            } else if (verb == "prompt" || verb == "bye" || verb == "quit") {
                // The break leaves the loop: "bye" ends the run without counting as a failure, and
                // later lines are not read. "prompt" has no effect.
                if (verb != "prompt") break;
            } else if (verb == "bin" || verb == "binary") {
                ftp.TransferBinary = true;
            } else if (verb == "asc" || verb == "ascii") {
                ftp.TransferBinary = false;
            } else if (verb == "lcd") {
                fs::path to(arg.toStdString());
                // Relative to the folder of the last "lcd": "a" and then "b" lead to a/b below
                // localdir. An empty argument would resolve to the current folder, so it is tested
                // separately.
                if (to.is_relative()) to = local / to;
                if (arg.IsEmpty() || !fs::is_directory(to)) {
                    fail(i, "lcd", "no such local folder", true);
                    break;
                }
                local = to;
            } else if (verb == "cd") {
                // Caught here because the outer handler would let the run go on, and later lines
                // would then act on the wrong folder. A "cd" before any "open" ends here as well,
                // since the login finds no host.
                try {
                    ftp.ChangeDir(arg);
                    entered = true;
                } catch (const EIdException& e) {
                    fail(i, "cd " + arg, e.Message, true);
                    break;
                }
            } else if (verb == "mkdir") {
                ftp.MakeDir(arg);
            } else if (verb == "mdelete") {
                if (arg != "*.*" && arg != "*") {
                    fail(i, "mdelete", "only \"*.*\" is understood", false);
                    continue;
                }
                if (!entered) {
                    fail(i, "mdelete", "no folder was entered", false);
                    continue;
                }
                // The list is complete before the first deletion. An error in List itself goes to
                // the outer handler and is noted.
                for (const String& name : ftp.List()) {
                    try {
                        ftp.Delete(name);
                    } catch (const EIdException&) {
                        // A folder in the listing: mdelete removes files only.
                    }
                }
            } else if (verb == "put") {
                if (!IsPlainFtpName(arg)) {
                    fail(i, "put", "not a plain file name", false);
                    continue;
                }
                ftp.Put(String(QString::fromStdString((local / arg.toStdString()).string())), arg);
            } else if (verb == "get") {
                if (!IsPlainFtpName(arg)) {
                    fail(i, "get", "not a plain file name", false);
                    continue;
                }
                ftp.Get(arg, String(QString::fromStdString((local / arg.toStdString()).string())));
            } else {
                // Not echoed: a misplaced line may be a password.
                result.failures.push_back("line " + IntToStr(int(i + 1)) + ": not a command of this client");
                result.stopped = true;
                break;
            }
        } catch (const EIdException& e) {
            result.failures.push_back("line " + IntToStr(int(i + 1)) + ": " + e.Message);
            // Of the errors that get here, only a failed "open" stops the run; for "mkdir", "put",
            // "get" and a failed listing the next line is tried.
            result.stopped = verb == "open";
        }
    }
    return result;
}
