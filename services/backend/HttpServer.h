// HTTP/1.1 + JSON front of the backend on 127.0.0.1: one event loop for every connection, so a
// slow or partial request never holds up another client. The only file of the server that sees
// HTTP. Bodies need a Content-Length of at most Backend::kMaxBody (a larger one is answered 413
// from its header, and the rest of the upload is read and dropped so that the client sees it).
//   POST /Client/<Operation>    JSON body; headers X-Session-Ticket, X-Request-Id
//   POST /Identity/<Operation>  the local sign-in stand-in (SocialSignIn, PlatformSignIn)
//   POST /Admin/<Operation>     SetClock, DeleteAccount: only with the test option
// Replies: {"data": ...} with 200, or {"error": {"code", "name", "message"}} with 4xx/5xx.
#pragma once

#include <memory>
#include <string>

namespace golf::backend {

class Backend;

class HttpServer {
public:
    // A request must be complete this long after its first byte, or it is answered 408 and
    // dropped; a keep-alive connection without a request is closed after the idle time.
    static constexpr int64_t kReadTimeoutMs = 3000;
    static constexpr int64_t kIdleTimeoutMs = 5000;

    HttpServer(Backend& backend, bool testAdmin);
    ~HttpServer();
    // Binds 127.0.0.1:port (0 picks a free port); returns the bound port or -1.
    int Bind(int port);
    // Serves until Stop; blocking.
    void Serve();
    void Stop();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace golf::backend
