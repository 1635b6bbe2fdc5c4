#include "idhttp.h"

#include <curl/curl.h>

#include <mutex>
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

std::string fetch(TIdHTTP& http, const String& url)
{
    globalinit();
    Easy e;
    if (!e.h) throw EIdException("HTTP: libcurl could not start");
    Body body;
    body.max = http.MaxSize;
    char error[CURL_ERROR_SIZE] = {};
    const std::string u = url.toStdString();
    curl_easy_setopt(e.h, CURLOPT_URL, u.c_str());
    curl_easy_setopt(e.h, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e.h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e.h, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(e.h, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(e.h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e.h, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(e.h, CURLOPT_CONNECTTIMEOUT_MS, long(std::max(http.ConnectTimeout, 1)));
    curl_easy_setopt(e.h, CURLOPT_TIMEOUT_MS, long(std::max(http.ConnectTimeout, 1) + std::max(http.ReadTimeout, 1)));
    curl_easy_setopt(e.h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e.h, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(http.MaxSize));
    curl_easy_setopt(e.h, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(e.h, CURLOPT_WRITEDATA, &body);
    curl_easy_setopt(e.h, CURLOPT_ERRORBUFFER, error);
    curl_easy_setopt(e.h, CURLOPT_USERAGENT, "Tavik");
    http.ResponseCode = 0;
    http.ResponseText = "";
    const CURLcode rc = curl_easy_perform(e.h);
    long code = 0;
    curl_easy_getinfo(e.h, CURLINFO_RESPONSE_CODE, &code);
    http.ResponseCode = int(code);
    if (body.toolarge || rc == CURLE_FILESIZE_EXCEEDED)
        throw EIdException("HTTP: " + url + ": the answer is larger than " + IntToStr(int(http.MaxSize)) + " bytes");
    if (rc != CURLE_OK)
        throw EIdException("HTTP: " + url + ": " + String(error[0] ? error : curl_easy_strerror(rc)));
    if (code >= 400) throw EIdHTTPProtocolException(int(code), "HTTP/1.1 " + IntToStr(int(code)) + ": " + url);
    return body.bytes;
}

}  // namespace

void TIdHTTP::Get(const String& url, TStream* target)
{
    const std::string body = fetch(*this, url);
    if (target && !body.empty()) target->WriteBuffer(body.data(), int(body.size()));
}

String TIdHTTP::Get(const String& url) { return String(QString::fromUtf8(fetch(*this, url))); }
