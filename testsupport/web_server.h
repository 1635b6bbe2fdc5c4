// A loopback web server for the tests of the web service client, on
// cpp-httplib: 127.0.0.1 on a free port, plain or TLS, answering from a
// per-test table of paths and recording every request whole (method, path,
// query and form values, headers, body). It stops when it goes out of scope.
#pragma once

#include <httplib.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "testsupport/tool_run.h"

namespace testsupport {

// Runs an httplib server on its own thread, so a test can point the client at url() and afterwards
// check what arrived. The constructors end in start(), which binds, launches the thread and waits
// for it to listen. Each GET or POST is copied into a Request, logged, then answered from the
// route table. Routes and log are shared between the test's thread and the server's, so m_ guards
// both.
class WebServer {
public:
    struct Request {
        std::string method, path, body;
        std::multimap<std::string, std::string> params;  // query and url-encoded form values
        std::multimap<std::string, std::string> headers;
        std::vector<httplib::MultipartFormData> files;  // the parts of a multipart body
        bool has(const std::string& header) const { return headers.count(header) > 0; }
        std::string header(const std::string& name) const
        {
            // The copied map compares names case-sensitively, unlike httplib's own header map, so
            // ask with the case the client sent. A missing header and an empty one both give "".
            auto it = headers.find(name);
            return it == headers.end() ? "" : it->second;
        }
        std::string param(const std::string& name) const
        {
            auto it = params.find(name);
            return it == params.end() ? "" : it->second;
        }
    };
    struct Answer {
        int status = 200;
        std::string body;
        std::multimap<std::string, std::string> headers;
    };
    using Handler = std::function<Answer(const Request&)>;

    // A self-signed certificate for 127.0.0.1, made with openssl in `dir`.
    static bool makeCertificate(const std::string& dir, std::string& cert, std::string& key)
    {
        // Both paths are set before openssl runs, so they are filled in even when the result is
        // false.
        cert = dir + "/cert.pem";
        key = dir + "/key.pem";
        return runTool({"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", cert,
                        "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1", "-days", "1"})
                   .exitCode == 0;
    }

    WebServer() : server_(std::make_unique<httplib::Server>()) { start(); }
    WebServer(const std::string& cert, const std::string& key)
        : server_(std::make_unique<httplib::SSLServer>(cert.c_str(), key.c_str())), tls_(true)
    {
        start();
    }
    ~WebServer()
    {
        // stop() makes the listening call return, so the join can end. The thread uses the routes,
        // log and mutex, so it must be gone before they are destroyed.
        server_->stop();
        if (thread_.joinable()) thread_.join();
    }

    void route(const std::string& path, Answer a)
    {
        std::lock_guard<std::mutex> l(m_);
        // A fixed answer is stored as a handler that ignores its request, so serving knows one
        // kind of route. Setting a path again replaces its earlier route.
        routes_[path] = [a](const Request&) { return a; };
    }
    void route(const std::string& path, Handler h)
    {
        std::lock_guard<std::mutex> l(m_);
        routes_[path] = std::move(h);
    }
    std::string url(const std::string& path = "/") const
    {
        return std::string(tls_ ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_) + path;
    }
    // Returns a copy, so the caller can walk it while further requests are being logged.
    std::vector<Request> requests() const
    {
        std::lock_guard<std::mutex> l(m_);
        return log_;
    }

private:
    void start()
    {
        auto serve = [this](const httplib::Request& in, httplib::Response& out) {
            Request r;
            r.method = in.method;
            r.path = in.path;
            r.body = in.body;
            for (const auto& [k, v] : in.params) r.params.emplace(k, v);
            for (const auto& [k, v] : in.headers) r.headers.emplace(k, v);
            for (const auto& [k, f] : in.files) r.files.push_back(f);
            // The handler is copied out under the lock and called after it is released. A handler
            // may therefore call route() or requests(), which would deadlock on this non-recursive
            // mutex if it were still held.
            Handler h;
            {
                std::lock_guard<std::mutex> l(m_);
                // Logged before the lookup, so a request for an unknown path is recorded too,
                // although it gets the 404.
                log_.push_back(r);
                auto it = routes_.find(in.path);
                if (it != routes_.end()) h = it->second;
            }
            Answer a = h ? h(r) : Answer{404, "no such path", {}};
            out.status = a.status;
            for (const auto& [k, v] : a.headers) out.set_header(k, v);
            out.set_content(a.body, "text/html; charset=utf-8");
        };
        server_->Get(".*", serve);
        server_->Post(".*", serve);
        server_->set_read_timeout(5, 0);
        server_->set_write_timeout(5, 0);
        // Binding comes before the thread starts, so url() has the real port once the constructor
        // returns.
        port_ = server_->bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_->listen_after_bind(); });
        // Waits in steps of 1 ms, 5000 at most, until the server listens.
        for (int i = 0; i < 5000 && !server_->is_running(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    std::unique_ptr<httplib::Server> server_;
    bool tls_ = false;
    int port_ = 0;
    std::thread thread_;
    mutable std::mutex m_;
    std::map<std::string, Handler> routes_;
    std::vector<Request> log_;
};

}  // namespace testsupport
