// A TCP client in the shape of Indy's TIdTCPClient, over POSIX sockets.
//
// Promises: every call ends within its bound (ConnectTimeout for Connect,
// WriteTimeout for one Write, ReadTimeout for one read); a peer that never
// answers or never reads costs no more than that. Errors raise
// EIdSocketError; the client is then disconnected. Writing to a peer that
// has gone never ends the program (no SIGPIPE).
#pragma once

#include <cstddef>
#include <string>

#include "idhttp.h"

class EIdSocketError : public EIdException {
public:
    using EIdException::EIdException;
    String ClassName() const override { return "EIdSocketError"; }
};

class TIdTCPClient : public TObject {
public:
    TIdTCPClient() = default;
    ~TIdTCPClient() override;
    TIdTCPClient(const TIdTCPClient&) = delete;
    TIdTCPClient& operator=(const TIdTCPClient&) = delete;
    String ClassName() const override { return "TIdTCPClient"; }

    String Host = "127.0.0.1";
    int Port = 0;
    int ConnectTimeout = 3000;  // milliseconds
    int WriteTimeout = 10000;   // milliseconds for one Write
    int ReadTimeout = 3000;     // milliseconds for one read

    // Connects to Host:Port (an address or a name the resolver answers at
    // once from the hosts file). A connection already open is kept.
    void Connect();
    void Disconnect();
    // True while the socket is open and the peer has not closed it; what the
    // peer has sent is kept for the reads. Never raises.
    bool Connected();
    // Sends all `len` bytes.
    void Write(const void* data, size_t len);
    void Write(const std::string& bytes) { Write(bytes.data(), bytes.size()); }
    // Bytes received and not yet read (waits for none).
    size_t InputBufferSize();
    // One byte of the input, waiting at most ReadTimeout for it.
    unsigned char ReadByte();
    // Drops every byte waiting in the input; returns how many.
    size_t DrainInput();

private:
    int fd_ = -1;
    std::string input_;
    // Moves what the socket holds into input_, waiting at most waitMs for
    // the first byte; false when the peer has closed the connection.
    bool fill(int waitMs);
    void fail(const String& what);
};
