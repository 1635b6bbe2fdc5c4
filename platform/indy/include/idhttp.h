// An HTTP client in the shape of Indy's TIdHTTP, over libcurl.
//
// Promises: TLS peers are verified (certificate chain and host name) and
// cannot be switched off; only http and https are spoken, redirects
// included (at most 5); every request ends within ConnectTimeout plus
// ReadTimeout milliseconds; a body larger than MaxSize bytes is refused.
// Errors raise EIdException (no connection, a timeout, TLS failure, too
// large) or EIdHTTPProtocolException (the server answered a status of 400 or
// above; ResponseCode holds it). A failed Get leaves the target stream
// without the partial body.
#pragma once

#include "vcl/vcl.h"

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

class TIdHTTP : public TObject {
public:
    TIdHTTP() = default;
    String ClassName() const override { return "TIdHTTP"; }

    int ConnectTimeout = 10000;     // milliseconds
    int ReadTimeout = 30000;        // milliseconds for the whole transfer
    long long MaxSize = 64LL << 20; // bytes of a body
    int ResponseCode = 0;           // of the last request, 0 when none answered
    String ResponseText;            // its status line's reason, when given

    // The body of a GET into `target`, appended at its position.
    void Get(const String& url, TStream* target);
    // The body of a GET as text (UTF-8).
    String Get(const String& url);
};
