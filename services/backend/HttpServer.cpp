#include "services/backend/HttpServer.h"

#include <httplib.h>

#include "services/backend/Backend.h"

namespace golf::backend {

struct HttpServer::Impl {
    Backend& backend;
    bool admin;
    httplib::Server server;
    Impl(Backend& b, bool a) : backend(b), admin(a) {}
};

namespace {
void Send(httplib::Response& res, const Reply& r) {
    res.status = r.http;
    res.set_content(r.body.dump(), "application/json");
}
}  // namespace

HttpServer::HttpServer(Backend& backend, bool testAdmin) : impl_(std::make_unique<Impl>(backend, testAdmin)) {
    auto& svr = impl_->server;
    // A keep-alive connection holds a worker while it idles: enough workers for many clients,
    // and idle connections let go after a short while.
    svr.new_task_queue = [] { return new httplib::ThreadPool(512); };
    svr.set_read_timeout(3, 0);
    svr.set_keep_alive_timeout(2);
    svr.set_payload_max_length(Backend::kMaxBody + 1);
    svr.set_keep_alive_max_count(100000);
    svr.set_tcp_nodelay(true);
    svr.set_read_timeout(30, 0);
    Backend* b = &backend;
    svr.Post(R"(/Client/([A-Za-z]+))", [b](const httplib::Request& req, httplib::Response& res) {
        Send(res, b->Handle(req.matches[1], req.get_header_value("X-Session-Ticket"),
                            req.get_header_value("X-Request-Id"), req.body));
    });
    svr.Post(R"(/Identity/([A-Za-z]+))", [b](const httplib::Request& req, httplib::Response& res) {
        Send(res, b->HandleIdentity(req.matches[1], req.body));
    });
    if (testAdmin)
        svr.Post(R"(/Admin/([A-Za-z]+))", [b](const httplib::Request& req, httplib::Response& res) {
            Send(res, b->HandleAdmin(req.matches[1], req.body));
        });
    svr.set_error_handler([](const httplib::Request& req, httplib::Response& res) {
        if (!res.body.empty()) return;
        int code = res.status == 413 ? kRequestTooLarge : kUnknownOperation;
        LogLine(req.method + " " + req.path + " refused: HTTP " + std::to_string(res.status));
        nlohmann::json body = {{"error", {{"code", code}, {"name", ErrorName(code)},
                                          {"message", "HTTP " + std::to_string(res.status)}}}};
        res.set_content(body.dump(), "application/json");
    });
}

HttpServer::~HttpServer() = default;

int HttpServer::Bind(int port) {
    if (port == 0) return impl_->server.bind_to_any_port("127.0.0.1");
    return impl_->server.bind_to_port("127.0.0.1", port) ? port : -1;
}

void HttpServer::Serve() { impl_->server.listen_after_bind(); }
void HttpServer::Stop() { impl_->server.stop(); }

}  // namespace golf::backend
