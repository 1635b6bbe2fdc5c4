#include "idhttp.h"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <cctype>
#include <fstream>
#include <mutex>
#include <random>
#include <sstream>
#include <string>

namespace {

struct Body {
    std::string bytes;
    long long max = 0;
    bool toolarge = false;
};

size_t collect(char* data, size_t size, size_t n, void* user)
{
    auto* b = static_cast<Body*>(user);
    const size_t len = size * n;
    if ((long long)(b->bytes.size() + len) > b->max) {
        b->toolarge = true;
        return 0;  // ends the transfer
    }
    b->bytes.append(data, len);
    return len;
}

void globalinit()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct Easy {
    CURL* h = curl_easy_init();
    ~Easy() { curl_easy_cleanup(h); }
};

struct Url {
    CURLU* u = curl_url();
    ~Url() { curl_url_cleanup(u); }
    std::string part(CURLUPart p) const
    {
        char* v = nullptr;
        std::string out;
        if (curl_url_get(u, p, &v, p == CURLUPART_PORT ? CURLU_DEFAULT_PORT : 0) == CURLUE_OK && v) out = v;
        curl_free(v);
        return out;
    }
    std::string origin() const
    {
        std::string scheme = part(CURLUPART_SCHEME);
        for (char& c : scheme) c = char(std::tolower((unsigned char)c));
        std::string host = part(CURLUPART_HOST);
        for (char& c : host) c = char(std::tolower((unsigned char)c));
        return scheme + "://" + host + ":" + part(CURLUPART_PORT);
    }
};

struct Reply {
    std::string location;
    std::vector<std::string> setcookies;
};

size_t header(char* data, size_t size, size_t n, void* user)
{
    auto* r = static_cast<Reply*>(user);
    std::string line(data, size * n);
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
    const auto colon = line.find(':');
    if (colon != std::string::npos) {
        std::string name = line.substr(0, colon);
        for (char& c : name) c = char(std::tolower((unsigned char)c));
        std::string value = line.substr(colon + 1);
        while (!value.empty() && value.front() == ' ') value.erase(0, 1);
        if (name == "location") r->location = value;
        else if (name == "set-cookie") r->setcookies.push_back(value);
    } else if (line.rfind("HTTP/", 0) == 0) {
        // A new status line (after a 100 Continue): its headers start afresh.
        *r = Reply{};
    }
    return size * n;
}

bool printable(const std::string& s)
{
    for (unsigned char c : s)
        if (c < 0x20 || c == 0x7f) return false;
    return true;
}

}  // namespace

struct IdHTTPRequest {
    static std::string run(TIdHTTP& http, const String& url, const std::string* body,
                           const std::string& contenttype, const TIdHeaders& extra, bool download = false)
    {
        globalinit();
        Url where;
        const std::string first = url.toStdString();
        if (curl_url_set(where.u, CURLUPART_URL, first.c_str(), 0) != CURLUE_OK)
            throw EIdException("HTTP: not a valid address");
        const std::string firstorigin = where.origin();
        // Queries can hold tokens and passwords: messages show the address without one.
        const String shown = String(first.substr(0, first.find_first_of("?#")));
        bool post = body != nullptr;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(http.TotalTimeout);
        const bool bounded = download && http.TotalTimeout > 0;
        http.ResponseCode = 0;
        http.ResponseText = "";
        for (int hop = 0;; ++hop) {
            const std::string scheme = where.part(CURLUPART_SCHEME);
            if (scheme != "http" && scheme != "https") throw EIdException("HTTP: only http and https are spoken: " + shown);
            const std::string origin = where.origin();
            const std::string address = where.part(CURLUPART_URL);
            Easy e;
            if (!e.h) throw EIdException("HTTP: libcurl could not start");
            Body got;
            got.max = http.MaxSize;
            Reply reply;
            char error[CURL_ERROR_SIZE] = {};
            curl_easy_setopt(e.h, CURLOPT_URL, address.c_str());
            curl_easy_setopt(e.h, CURLOPT_PROTOCOLS_STR, "http,https");
            curl_easy_setopt(e.h, CURLOPT_FOLLOWLOCATION, 0L);
            curl_easy_setopt(e.h, CURLOPT_SSL_VERIFYPEER, 1L);
            curl_easy_setopt(e.h, CURLOPT_SSL_VERIFYHOST, 2L);
            const std::string cafile = http.CAFile.toStdString();
            if (!cafile.empty()) {
                // Both the system's store and the named file are trusted.
                curl_easy_setopt(e.h, CURLOPT_CAINFO, cafile.c_str());
                curl_easy_setopt(e.h, CURLOPT_CAPATH, "/etc/ssl/certs");
            }
            curl_easy_setopt(e.h, CURLOPT_CONNECTTIMEOUT_MS, long(std::max(http.ConnectTimeout, 1)));
            if (download) {
                curl_easy_setopt(e.h, CURLOPT_LOW_SPEED_LIMIT, std::max(http.LowSpeedBytes, 1L));
                curl_easy_setopt(e.h, CURLOPT_LOW_SPEED_TIME, long(std::max((http.ReadTimeout + 999) / 1000, 1)));
                if (bounded) {
                    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                                          deadline - std::chrono::steady_clock::now()).count();
                    curl_easy_setopt(e.h, CURLOPT_TIMEOUT_MS, long(std::max<long long>(left, 1)));
                }
            } else {
                curl_easy_setopt(e.h, CURLOPT_TIMEOUT_MS,
                                 long(std::max(http.ConnectTimeout, 1) + std::max(http.ReadTimeout, 1)));
            }
            curl_easy_setopt(e.h, CURLOPT_NOSIGNAL, 1L);
            curl_easy_setopt(e.h, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(http.MaxSize));
            curl_easy_setopt(e.h, CURLOPT_WRITEFUNCTION, collect);
            curl_easy_setopt(e.h, CURLOPT_WRITEDATA, &got);
            curl_easy_setopt(e.h, CURLOPT_HEADERFUNCTION, header);
            curl_easy_setopt(e.h, CURLOPT_HEADERDATA, &reply);
            curl_easy_setopt(e.h, CURLOPT_ERRORBUFFER, error);
            curl_easy_setopt(e.h, CURLOPT_USERAGENT, "Tavik");
            curl_slist* list = nullptr;
            auto add = [&](const std::string& name, const std::string& value) {
                if (!printable(name) || !printable(value) || name.find(':') != std::string::npos)
                    throw EIdException("HTTP: a header holds a line break or a control character");
                list = curl_slist_append(list, (name + ": " + value).c_str());
            };
            struct Free {
                curl_slist*& l;
                ~Free() { curl_slist_free_all(l); }
            } freelist{list};
            list = curl_slist_append(list, "Expect:");
            if (!http.Accept.IsEmpty()) add("Accept", http.Accept.toStdString());
            if (post && !contenttype.empty()) add("Content-Type", contenttype);
            // Headers of the request reach only the origin it was made to.
            if (origin == firstorigin)
                for (const auto& [n, v] : extra) add(n.toStdString(), v.toStdString());
            auto jar = http.cookies_.find(origin);
            if (jar != http.cookies_.end() && !jar->second.empty()) {
                std::string c;
                for (const auto& [n, v] : jar->second) c += (c.empty() ? "" : "; ") + n + "=" + v;
                add("Cookie", c);
            }
            curl_easy_setopt(e.h, CURLOPT_HTTPHEADER, list);
            if (post) {
                curl_easy_setopt(e.h, CURLOPT_POST, 1L);
                curl_easy_setopt(e.h, CURLOPT_POSTFIELDS, body->data());
                curl_easy_setopt(e.h, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body->size()));
            }
            const CURLcode rc = curl_easy_perform(e.h);
            long code = 0;
            curl_easy_getinfo(e.h, CURLINFO_RESPONSE_CODE, &code);
            http.ResponseCode = int(code);
            if (got.toolarge || rc == CURLE_FILESIZE_EXCEEDED)
                throw EIdException("HTTP: " + shown + ": the answer is larger than " + IntToStr(int(http.MaxSize)) +
                                   " bytes");
            // libcurl counts its own milliseconds: a timeout near the deadline is it.
            if (bounded && rc == CURLE_OPERATION_TIMEDOUT &&
                std::chrono::steady_clock::now() + std::chrono::milliseconds(100) >= deadline)
                throw EIdException("HTTP: " + shown + ": the download took longer than " +
                                   FloatToStr(http.TotalTimeout / 1000.0) + " s");
            if (rc != CURLE_OK) throw EIdException("HTTP: " + shown + ": " + String(error[0] ? error : curl_easy_strerror(rc)));
            for (const std::string& sc : reply.setcookies) {
                const std::string pair = sc.substr(0, sc.find(';'));
                const auto eq = pair.find('=');
                if (eq == std::string::npos || eq == 0) continue;
                std::string name = pair.substr(0, eq), value = pair.substr(eq + 1);
                std::string lower = sc;
                for (char& c : lower) c = char(std::tolower((unsigned char)c));
                if (value.empty() || lower.find("max-age=0") != std::string::npos)
                    http.cookies_[origin].erase(name);
                else
                    http.cookies_[origin][name] = value;
            }
            const bool redirect = code == 301 || code == 302 || code == 303 || code == 307 || code == 308;
            if (redirect && !reply.location.empty()) {
                if (hop >= 5) throw EIdException("HTTP: " + shown + ": more than 5 redirects");
                if (curl_url_set(where.u, CURLUPART_URL, reply.location.c_str(), 0) != CURLUE_OK)
                    throw EIdException("HTTP: " + shown + ": a redirect to no valid address");
                const std::string next = where.part(CURLUPART_SCHEME);
                if (scheme == "https" && next != "https")
                    throw EIdException("HTTP: " + shown + ": a redirect from https to " + String(next) + " is refused");
                // As browsers do: a POST redirected by 301, 302 or 303 goes on as a GET.
                if (code != 307 && code != 308) post = false;
                continue;
            }
            if (code < 200 || code > 299)
                throw EIdHTTPProtocolException(int(code), "HTTP/1.1 " + IntToStr(int(code)) + ": " + shown);
            return got.bytes;
        }
    }
};

namespace {

std::string fetch(TIdHTTP& http, const String& url) { return IdHTTPRequest::run(http, url, nullptr, "", {}); }

}  // namespace

void TIdHTTP::Get(const String& url, TStream* target)
{
    const std::string body = IdHTTPRequest::run(*this, url, nullptr, "", {}, true);
    if (target && !body.empty()) target->WriteBuffer(body.data(), int(body.size()));
}

String TIdHTTP::Get(const String& url) { return String(QString::fromUtf8(fetch(*this, url))); }

String TIdHTTP::Post(const String& url, const std::string& body, const TIdHeaders& headers)
{
    return String(QString::fromUtf8(IdHTTPRequest::run(*this, url, &body, ContentType.toStdString(), headers)));
}

String TIdHTTP::Post(const String& url, const TIdMultiPartFormDataStream& form, const TIdHeaders& headers)
{
    const std::string body = form.Body();
    return String(
        QString::fromUtf8(IdHTTPRequest::run(*this, url, &body, form.ContentType().toStdString(), headers)));
}

void TIdHTTP::ClearCookies() { cookies_.clear(); }

namespace {

std::string quoted(const std::string& s)
{
    std::string out;
    for (char c : s) {
        if (c == '"') out += "%22";
        else if (c == '\r' || c == '\n') out += ' ';
        else out += c;
    }
    return out;
}

}  // namespace

void TIdMultiPartFormDataStream::AddFormField(const String& name, const String& value)
{
    items_.push_back({name.toStdString(), "", "", value.toStdString(), false});
}

void TIdMultiPartFormDataStream::AddFile(const String& name, const String& path, const String& contenttype)
{
    std::ifstream in(path.toStdString(), std::ios::binary);
    if (!in) throw EIdException("HTTP: cannot read " + path);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    const std::string p = path.toStdString();
    const auto slash = p.find_last_of('/');
    AddFileData(name, String(slash == std::string::npos ? p : p.substr(slash + 1)), bytes.str(), contenttype);
}

void TIdMultiPartFormDataStream::AddFileData(const String& name, const String& filename, const std::string& bytes,
                                             const String& contenttype)
{
    items_.push_back({name.toStdString(), filename.toStdString(),
                      contenttype.IsEmpty() ? "application/octet-stream" : contenttype.toStdString(), bytes, true});
}

namespace {

std::string boundaryfor(const std::vector<std::string>& parts)
{
    // Derived from the content so that the same form always gives the same
    // body, and lengthened until no part contains it.
    std::mt19937_64 gen(parts.size());
    for (;;) {
        char buf[40];
        std::snprintf(buf, sizeof buf, "----TavikBoundary%016llx", (unsigned long long)gen());
        bool clash = false;
        for (const std::string& p : parts)
            if (p.find(buf) != std::string::npos) clash = true;
        if (!clash) return buf;
    }
}

}  // namespace

String TIdMultiPartFormDataStream::ContentType() const
{
    if (items_.empty()) return "application/x-www-form-urlencoded";
    std::vector<std::string> parts;
    for (const Item& i : items_) parts.push_back(i.bytes);
    return String("multipart/form-data; boundary=" + boundaryfor(parts));
}

std::string TIdMultiPartFormDataStream::Body() const
{
    std::vector<std::string> parts;
    for (const Item& i : items_) parts.push_back(i.bytes);
    // A form without fields is an empty body: a multipart text needs at
    // least one part (see ContentType).
    if (items_.empty()) return {};
    const std::string b = boundaryfor(parts);
    std::string out;
    for (const Item& i : items_) {
        out += "--" + b + "\r\nContent-Disposition: form-data; name=\"" + quoted(i.name) + "\"";
        if (i.file) out += "; filename=\"" + quoted(i.filename) + "\"\r\nContent-Type: " + i.contenttype;
        out += "\r\n\r\n" + i.bytes + "\r\n";
    }
    out += "--" + b + "--\r\n";
    return out;
}
