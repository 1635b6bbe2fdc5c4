// An HTTP client in the shape of Indy's TIdHTTP, over libcurl.
//
// Promises: TLS peers are verified (certificate chain and host name) against
// the system's store plus CAFile when one is named, and the check cannot be
// switched off; only http and https are spoken, redirects included (at most
// 5, never from https to http); every request ends within ConnectTimeout
// plus ReadTimeout milliseconds, except a download into a stream, which goes
// on as long as it moves at least LowSpeedBytes bytes a second over every
// ReadTimeout (a large file on a slow line); a body larger than MaxSize bytes is
// refused; nothing is retried. Errors raise EIdException (no connection, a
// timeout, TLS failure, too large, a refused redirect) or
// EIdHTTPProtocolException (any status outside 200..299; ResponseCode holds
// it). A failed Get leaves the target stream without the partial body.
//
// Cookies that replies set are kept in memory for this client, per origin
// (scheme, host and port), and sent only back to that origin. Headers given
// to one request go with that request only, and are dropped when a redirect
// leads to another origin.
#pragma once

#include "vcl/vcl.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

class EIdException : public Exception {
public:
    using Exception::Exception;
    String ClassName() const override { return "EIdException"; }
};

class EIdHTTPProtocolException : public EIdException {
public:
    EIdHTTPProtocolException(int code, const String& msg) : EIdException(msg), ErrorCode(code) {}
    String ClassName() const override { return "EIdHTTPProtocolException"; }
    int ErrorCode;
};

// A multipart/form-data body: fields and files in the order added, joined
// by a boundary that none of their bytes contains.
class TIdMultiPartFormDataStream : public TObject {
public:
    String ClassName() const override { return "TIdMultiPartFormDataStream"; }
    void AddFormField(const String& name, const String& value);
    // The file's bytes are read when added; a missing file raises EIdException.
    void AddFile(const String& name, const String& path, const String& contenttype);
    // Bytes in memory, sent as a file part named `filename`.
    void AddFileData(const String& name, const String& filename, const std::string& bytes, const String& contenttype);
    // "multipart/form-data; boundary=...", or an empty form's
    // "application/x-www-form-urlencoded" (a multipart body needs a part).
    String ContentType() const;
    std::string Body() const;

private:
    struct Item {
        std::string name, filename, contenttype, bytes;
        bool file = false;
    };
    std::vector<Item> items_;
};

// Extra request headers: name and value pairs, for one request.
using TIdHeaders = std::vector<std::pair<String, String>>;

class TIdHTTP : public TObject {
public:
    TIdHTTP() = default;
    String ClassName() const override { return "TIdHTTP"; }

    int ConnectTimeout = 10000;     // milliseconds
    int ReadTimeout = 30000;        // milliseconds for the whole transfer
    long LowSpeedBytes = 100;       // bytes a second a download must keep up
    int TotalTimeout = 0;           // milliseconds a download may take in all (0: no bound)
    long long MaxSize = 64LL << 20; // bytes of a body
    int ResponseCode = 0;           // of the last request, 0 when none answered
    String ResponseText;            // its status line's reason, when given
    String Accept;                  // the Accept header, none when empty
    String ContentType;             // of request bodies, none when empty
    String CAFile;                  // a PEM file trusted beside the system's store

    // The body of a GET into `target`, appended at its position; bounded by
    // the low-speed limit rather than by ReadTimeout, and by TotalTimeout
    // over all its redirects when that is set.
    void Get(const String& url, TStream* target);
    // The body of a GET as text (UTF-8).
    String Get(const String& url);
    // POSTs `body` (sent as given, with ContentType) and returns the reply as
    // text (UTF-8).
    String Post(const String& url, const std::string& body, const TIdHeaders& headers = {});
    String Post(const String& url, const TIdMultiPartFormDataStream& form, const TIdHeaders& headers = {});
    // Forgets every cookie.
    void ClearCookies();

private:
    std::map<std::string, std::map<std::string, std::string>> cookies_;  // origin -> name -> value
    friend struct IdHTTPRequest;
};
