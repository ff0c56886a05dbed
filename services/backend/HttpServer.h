// HTTP/1.1 + JSON front of the backend on 127.0.0.1 (cpp-httplib). The only file of the server
// that sees HTTP.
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
