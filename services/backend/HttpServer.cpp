/*
 * Serves the backend over HTTP on the loopback address, with one event loop for the sockets and a
 * detached thread per request. Bytes go from Read to Parse, which cuts out one request at a time;
 * Dispatch hands it to a worker, Handle picks the backend call by path, and the reply returns
 * through the done queue to TakeDone, StartWrite and Flush. While serving, the loop thread alone
 * touches the connections; the done queue and the in-flight count are shared with the workers,
 * each under its own mutex. Bind must succeed before Serve, which runs until Stop.
 */
#include "services/backend/HttpServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <unordered_map>

#include "services/backend/Backend.h"

namespace golf::backend {

namespace {

using Steady = std::chrono::steady_clock;

// Steady time, so a change of the wall clock neither fires nor delays a deadline.
int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Steady::now().time_since_epoch()).count();
}

const char* Reason(int status) {
    switch (status) {
        case 200: return "OK";
        case 400: return "Bad Request";
        case 401: return "Unauthorized";
        case 403: return "Forbidden";
        case 404: return "Not Found";
        case 405: return "Method Not Allowed";
        case 408: return "Request Timeout";
        case 409: return "Conflict";
        case 413: return "Payload Too Large";
        case 431: return "Request Header Fields Too Large";
        case 500: return "Internal Server Error";
        case 501: return "Not Implemented";
        case 503: return "Service Unavailable";
        default: return "Error";
    }
}

std::string ErrorBody(int code, const std::string& message) {
    return nlohmann::json{{"error", {{"code", code}, {"name", ErrorName(code)}, {"message", message}}}}.dump();
}

std::string Lower(std::string s) {
    // The cast matters: std::tolower is undefined for a negative char, which a byte above 127 can
    // be.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string Trim(const std::string& s) {
    size_t a = s.find_first_not_of(" \t"), b = s.find_last_not_of(" \t");
    return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

struct Request {
    std::string method, path, body;
    std::unordered_map<std::string, std::string> headers;  // lower-case names
    // `name` must be given in lower case, as Parse stores it. A missing header and an empty one
    // both give an empty string.
    std::string Header(const char* name) const {
        auto it = headers.find(name);
        return it == headers.end() ? std::string() : it->second;
    }
};

}  // namespace

// One thread runs an epoll loop over every connection: reading, parsing and writing never
// block, so a slow or silent client holds only its own buffer. A complete request runs on a
// thread of its own (a match claim may wait there for the other player), and its reply comes
// back to the loop through an eventfd.
struct HttpServer::Impl {
    static constexpr size_t kMaxHeader = 16 * 1024;
    static constexpr size_t kMaxConnections = 4096;
    static constexpr int kMaxInFlight = 1024;

    // A served request goes Reading, Handling, Writing, then back to Reading, or to Draining if
    // closeAfter is set. A refused one skips Handling.
    enum class State { Reading, Handling, Writing, Draining };
    struct Conn {
        int fd = -1;
        // Not reused, unlike fd: a late reply is matched by id, so it cannot reach a newer
        // connection that was given the same descriptor.
        uint64_t id = 0;
        State state = State::Reading;
        std::string in, out;
        size_t outPos = 0;
        bool closeAfter = false;
        int64_t deadline = 0;  // steady ms: the request's read time-out, the idle time-out or the drain end
        // Tells a stalled request from an idle connection: Expire answers the first with 408 and
        // closes the second without a word.
        bool requestStarted = false;
    };
    struct Done {
        uint64_t id;
        std::string response;
        bool close;
    };

    Backend& backend;
    bool admin;
    int listenFd = -1, epollFd = -1, wakeFd = -1;
    std::atomic<bool> stopping{false};
    std::unordered_map<int, Conn> conns;  // by fd
    std::unordered_map<uint64_t, int> byId;
    uint64_t nextId = 1;
    std::mutex doneMutex;
    std::deque<Done> done;
    std::mutex flightMutex;
    std::condition_variable flightIdle;
    int inFlight = 0;

    Impl(Backend& b, bool a) : backend(b), admin(a) {}
    // Detached workers still use this object, so it waits for the last one before closing the
    // descriptors. Replies that finish after the loop has ended are not sent.
    ~Impl() {
        std::unique_lock<std::mutex> lock(flightMutex);
        flightIdle.wait(lock, [&] { return inFlight == 0; });
        lock.unlock();
        for (auto& [fd, c] : conns) ::close(fd);
        if (listenFd >= 0) ::close(listenFd);
        if (epollFd >= 0) ::close(epollFd);
        if (wakeFd >= 0) ::close(wakeFd);
    }

    // Each write adds to the eventfd's counter, so several wakes may merge into one event;
    // TakeDone therefore empties the whole queue.
    void Wake() {
        uint64_t one = 1;
        [[maybe_unused]] ssize_t n = ::write(wakeFd, &one, sizeof one);
    }

    void Watch(Conn& c, bool in, bool out) {
        epoll_event ev{};
        ev.events = (in ? EPOLLIN | EPOLLRDHUP : 0u) | (out ? EPOLLOUT : 0u);
        ev.data.fd = c.fd;
        epoll_ctl(epollFd, EPOLL_CTL_MOD, c.fd, &ev);
    }

    // Erases the Conn, so references to it dangle afterwards. Flush, StartWrite, Refuse, Parse and
    // Read can all end here; a caller that goes on must look the fd up again.
    void Close(int fd) {
        auto it = conns.find(fd);
        if (it == conns.end()) return;
        byId.erase(it->second.id);
        epoll_ctl(epollFd, EPOLL_CTL_DEL, fd, nullptr);
        ::close(fd);
        conns.erase(it);
    }

    static std::string Response(int status, const std::string& body, bool close) {
        std::string r = "HTTP/1.1 " + std::to_string(status) + " " + Reason(status) +
                        "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
                        (close ? "\r\nConnection: close\r\n\r\n" : "\r\nConnection: keep-alive\r\n\r\n");
        return r + body;
    }

    // Answers at once from the loop; `drain` reads and drops what the client still sends, so it
    // sees the answer rather than a reset.
    void Refuse(Conn& c, int status, int code, const std::string& message) {
        LogLine("HTTP request refused: " + std::to_string(status) + " " + message);
        c.closeAfter = true;
        c.in.clear();
        StartWrite(c, Response(status, ErrorBody(code, message), true));
    }

    // closeAfter must be set before this call, since both Watch and Flush act on it. Flushing at
    // once lets a short reply leave without waiting for EPOLLOUT; the connection may be gone on
    // return.
    void StartWrite(Conn& c, std::string response) {
        c.out = std::move(response);
        c.outPos = 0;
        c.state = State::Writing;
        c.deadline = NowMs() + 10000;  // a client that does not read its answer is let go
        Watch(c, c.closeAfter, true);  // a closing connection keeps reading (and dropping) its input
        Flush(c);
    }

    void Flush(Conn& c) {
        while (c.outPos < c.out.size()) {
            // MSG_NOSIGNAL turns a write to a closed peer into an error instead of a SIGPIPE that
            // would end the process.
            ssize_t n = ::send(c.fd, c.out.data() + c.outPos, c.out.size() - c.outPos, MSG_NOSIGNAL);
            if (n > 0) {
                c.outPos += static_cast<size_t>(n);
                continue;
            }
            // The socket buffer is full: outPos keeps the place and the next EPOLLOUT resumes from
            // there.
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
            Close(c.fd);
            return;
        }
        c.out.clear();
        c.outPos = 0;
        if (c.closeAfter) {
            // Half-close, then drop input for a moment before the full close.
            ::shutdown(c.fd, SHUT_WR);
            c.state = State::Draining;
            // Read closes the connection when the client ends its side; otherwise Expire does so
            // after these 2 seconds.
            c.deadline = NowMs() + 2000;
            Watch(c, true, false);
            return;
        }
        // The state must be Reading before Parse is called, or it returns at once. Clearing
        // requestStarted gives a pipelined request its own full read time-out.
        c.state = State::Reading;
        c.requestStarted = false;
        c.deadline = NowMs() + HttpServer::kIdleTimeoutMs;
        Watch(c, true, false);
        Parse(c);  // a pipelined request may already be waiting
    }

    void Accept() {
        for (;;) {
            int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (fd < 0) return;
            // Over the limit a connection is still accepted and then closed; left in the queue, it
            // would make epoll report the listening socket again and again.
            if (conns.size() >= kMaxConnections) {
                ::close(fd);
                continue;
            }
            int one = 1;
            setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            Conn c;
            c.fd = fd;
            c.id = nextId++;
            c.deadline = NowMs() + HttpServer::kIdleTimeoutMs;
            epoll_event ev{};
            ev.events = EPOLLIN | EPOLLRDHUP;
            ev.data.fd = fd;
            epoll_ctl(epollFd, EPOLL_CTL_ADD, fd, &ev);
            byId[c.id] = fd;
            conns.emplace(fd, std::move(c));
        }
    }

    void Read(Conn& c) {
        char buf[16384];
        bool peerDone = false;
        for (;;) {
            ssize_t n = ::recv(c.fd, buf, sizeof buf, 0);
            if (n > 0) {
                bool closing = c.state == State::Draining || (c.state == State::Writing && c.closeAfter);
                if (closing) continue;  // what a refused client still sends is dropped
                // The time-out runs from a request's first byte and later bytes do not extend it,
                // so a client sending one byte at a time is still cut off.
                if (!c.requestStarted) {
                    c.requestStarted = true;
                    c.deadline = NowMs() + HttpServer::kReadTimeoutMs;
                }
                c.in.append(buf, static_cast<size_t>(n));
                // Input that arrives during Handling or Writing waits for its turn, up to the size
                // of one largest request; beyond that the connection is closed without an answer.
                if (c.state != State::Reading && c.in.size() > kMaxHeader + Backend::kMaxBody) return Close(c.fd);
                continue;
            }
            if (n == 0) {
                peerDone = true;
                break;
            }
            if (errno == EAGAIN || errno == EWOULDBLOCK) break;
            return Close(c.fd);
        }
        // Parse may close and erase the connection, so the fd is kept to look it up again.
        int fd = c.fd;
        if (c.state == State::Reading) Parse(c);
        if (!peerDone) return;
        // The client is done sending; a request in hand still gets its answer.
        auto it = conns.find(fd);
        if (it == conns.end()) return;
        Conn& now = it->second;
        now.closeAfter = true;
        // Input is no longer watched, because a finished peer stays readable and would wake the
        // loop on every pass.
        if (now.state == State::Handling) Watch(now, false, false);
        else if (now.state == State::Writing) Watch(now, false, true);
        else Close(fd);
    }

    void Parse(Conn& c) {
        if (c.state != State::Reading || c.in.empty()) return;
        if (!c.requestStarted) {
            c.requestStarted = true;
            c.deadline = NowMs() + HttpServer::kReadTimeoutMs;
        }
        // An incomplete request stays in c.in, and the next Read parses it again from the start.
        size_t end = c.in.find("\r\n\r\n");
        if (end == std::string::npos) {
            if (c.in.size() > kMaxHeader) Refuse(c, 431, kRequestTooLarge, "request header too large");
            return;
        }
        Request req;
        size_t lineEnd = c.in.find("\r\n");
        std::string line = c.in.substr(0, lineEnd);
        // Splits at the first and last space: "POST /Client/Abc HTTP/1.1" gives "POST",
        // "/Client/Abc" and "HTTP/1.1". With a single space s1 equals s2 and the line is refused.
        size_t s1 = line.find(' '), s2 = line.rfind(' ');
        if (s1 == std::string::npos || s2 == s1) return Refuse(c, 400, kInvalidRequest, "malformed request line");
        req.method = line.substr(0, s1);
        req.path = line.substr(s1 + 1, s2 - s1 - 1);
        std::string version = line.substr(s2 + 1);
        if (version != "HTTP/1.1" && version != "HTTP/1.0")
            return Refuse(c, 400, kInvalidRequest, "unknown HTTP version");
        size_t pos = lineEnd + 2;
        // `end` is where the last header line stops, so after that line pos is end + 2 and the
        // loop ends. Without headers lineEnd equals `end`, and the loop never starts.
        while (pos < end) {
            size_t e = c.in.find("\r\n", pos);
            std::string h = c.in.substr(pos, e - pos);
            pos = e + 2;
            size_t colon = h.find(':');
            if (colon == std::string::npos) return Refuse(c, 400, kInvalidRequest, "malformed header");
            // A repeated header replaces the earlier value.
            req.headers[Lower(Trim(h.substr(0, colon)))] = Trim(h.substr(colon + 1));
        }
        // The length of a chunked body is not known here, and its bytes would be taken for the
        // next request.
        if (!req.Header("transfer-encoding").empty())
            return Refuse(c, 501, kInvalidRequest, "only bodies with a Content-Length are read");
        size_t length = 0;
        std::string cl = req.Header("content-length");
        if (!cl.empty()) {
            // Digits alone rule out signs and blanks, and 12 of them cannot overflow std::stoull.
            // A missing header means an empty body.
            if (cl.size() > 12 || !std::all_of(cl.begin(), cl.end(), [](char ch) { return std::isdigit(static_cast<unsigned char>(ch)); }))
                return Refuse(c, 400, kInvalidRequest, "bad Content-Length");
            length = static_cast<size_t>(std::stoull(cl));
        }
        // A body over the limit is refused from its header, before any of it is read.
        if (length > Backend::kMaxBody) return Refuse(c, 413, kRequestTooLarge, "request body too large");
        // The 4 is the blank line's "\r\n\r\n". With end = 100 and length = 20, 124 bytes are
        // needed, the body starts at 104, and anything after byte 124 stays for the next request.
        if (c.in.size() < end + 4 + length) return;
        req.body = c.in.substr(end + 4, length);
        c.in.erase(0, end + 4 + length);
        std::string conn = Lower(req.Header("connection"));
        // HTTP/1.1 keeps the connection unless told "close"; HTTP/1.0 closes it unless told
        // "keep-alive".
        c.closeAfter = conn == "close" || (version == "HTTP/1.0" && conn != "keep-alive");
        Dispatch(c, std::move(req));
    }

    void Dispatch(Conn& c, Request req) {
        {
            std::lock_guard<std::mutex> lock(flightMutex);
            if (inFlight >= kMaxInFlight) {
                // Set while flightMutex is held: closing makes Flush drain rather than parse a
                // pipelined request, which would come back to Dispatch and lock the same mutex
                // again.
                c.closeAfter = true;
                StartWrite(c, Response(503, ErrorBody(kInternalError, "the server is busy"), true));
                return;
            }
            ++inFlight;
        }
        c.state = State::Handling;
        Watch(c, true, false);
        uint64_t id = c.id;
        bool close = c.closeAfter;
        // The thread gets the id and its own copy of the request, not the Conn, which the loop may
        // erase meanwhile.
        std::thread([this, id, close, req = std::move(req)] {
            std::string response = Handle(req, close);
            {
                std::lock_guard<std::mutex> lock(doneMutex);
                done.push_back({id, std::move(response), close});
            }
            // The wake comes before the count drops, because at zero ~Impl may close wakeFd and
            // destroy this object. The notify is sent under the lock for the same reason.
            Wake();
            std::lock_guard<std::mutex> lock(flightMutex);
            if (--inFlight == 0) flightIdle.notify_all();
        }).detach();
    }

    // Runs on the worker threads, so the backend is called from several of them at once. It must
    // not touch the connections.
    std::string Handle(const Request& req, bool close) {
        // Matches when only letters follow the prefix: "/Client/Abc" gives op "Abc", while
        // "/Client/", "/Client/Abc/1" and "/Client/Abc?x" all end in the 404.
        auto route = [&](const char* prefix, std::string& op) {
            size_t n = std::strlen(prefix);
            if (req.path.compare(0, n, prefix) != 0) return false;
            op = req.path.substr(n);
            return !op.empty() && std::all_of(op.begin(), op.end(), [](char ch) { return std::isalpha(static_cast<unsigned char>(ch)); });
        };
        std::string op;
        Reply r;
        if (req.method != "POST") {
            r = {405, nlohmann::json::parse(ErrorBody(kUnknownOperation, "only POST is served"))};
        } else if (route("/Client/", op)) {
            r = backend.Handle(op, req.Header("x-session-ticket"), req.Header("x-request-id"), req.body);
        } else if (route("/Identity/", op)) {
            r = backend.HandleIdentity(op, req.body);
        } else if (admin && route("/Admin/", op)) {
            r = backend.HandleAdmin(op, req.body);
        } else {
            LogLine(req.method + " " + req.path.substr(0, 128) + " refused: HTTP 404");
            r = {404, nlohmann::json::parse(ErrorBody(kUnknownOperation, "HTTP 404"))};
        }
        return Response(r.http, r.body.dump(), close);
    }

    void TakeDone() {
        uint64_t drain;
        // The eventfd is emptied before the queue is taken. A reply pushed after the swap then
        // makes it readable again; in the other order that wake could be lost.
        while (::read(wakeFd, &drain, sizeof drain) > 0) {
        }
        std::deque<Done> ready;
        {
            std::lock_guard<std::mutex> lock(doneMutex);
            ready.swap(done);
        }
        for (auto& d : ready) {
            auto it = byId.find(d.id);
            if (it == byId.end()) continue;  // the client went away
            Conn& c = conns.at(it->second);
            // The client may have finished sending since the request was dispatched, so a
            // closeAfter set meanwhile is kept.
            c.closeAfter = c.closeAfter || d.close;
            StartWrite(c, std::move(d.response));
        }
    }

    void Expire() {
        int64_t now = NowMs();
        // The fds are collected first because Close erases from conns, which would break the loop
        // over it. Handling is exempt: its time is up to the backend.
        std::vector<int> late;
        for (auto& [fd, c] : conns)
            if (c.state != State::Handling && c.deadline <= now) late.push_back(fd);
        for (int fd : late) {
            Conn& c = conns.at(fd);
            if (c.state == State::Reading && c.requestStarted) {
                // A request that stalls is answered with a time-out and dropped.
                c.closeAfter = true;
                LogLine("HTTP request dropped: incomplete after " + std::to_string(HttpServer::kReadTimeoutMs) + " ms");
                c.in.clear();
                StartWrite(c, Response(408, ErrorBody(kInvalidRequest, "request incomplete"), true));
                // Shortens the usual 10 seconds for writing. StartWrite may already have closed
                // the connection, hence the check.
                if (conns.count(fd)) conns.at(fd).deadline = now + 2000;
            } else {
                Close(fd);
            }
        }
    }

    void Loop() {
        epoll_event events[256];
        int64_t lastScan = NowMs();
        while (!stopping.load()) {
            // The 100 ms limit lets the loop notice `stopping` and run Expire even when no socket
            // is active.
            int n = epoll_wait(epollFd, events, 256, 100);
            for (int i = 0; i < n; ++i) {
                int fd = events[i].data.fd;
                if (fd == listenFd) {
                    Accept();
                    continue;
                }
                if (fd == wakeFd) {
                    TakeDone();
                    continue;
                }
                // An earlier event of the same batch may have closed this connection, and so may
                // the Flush below, so it is looked up each time.
                auto it = conns.find(fd);
                if (it == conns.end()) continue;
                uint32_t ev = events[i].events;
                if (ev & EPOLLOUT) {
                    Flush(it->second);
                    it = conns.find(fd);
                    if (it == conns.end()) continue;
                }
                // Hang-ups and errors go to Read as well, where recv reports the end or the
                // failure and the connection is dealt with.
                if (ev & (EPOLLIN | EPOLLRDHUP | EPOLLHUP | EPOLLERR)) Read(it->second);
            }
            if (NowMs() - lastScan >= 100) {
                lastScan = NowMs();
                Expire();
            }
        }
    }
};

HttpServer::HttpServer(Backend& backend, bool testAdmin) : impl_(std::make_unique<Impl>(backend, testAdmin)) {}

// Defined here, where Impl is a complete type; destroying it waits for the requests still running.
HttpServer::~HttpServer() = default;

// Returns the port in use, or -1 on failure. With port 0 the system picks a free one, which
// getsockname then reads back.
int HttpServer::Bind(int port) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    int one = 1;
    // Lets a restarted server take its port again while old connections linger in TIME_WAIT.
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 1024) != 0) {
        ::close(fd);
        return -1;
    }
    socklen_t len = sizeof addr;
    getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    auto& m = *impl_;
    m.listenFd = fd;
    m.epollFd = epoll_create1(EPOLL_CLOEXEC);
    m.wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    for (int watched : {m.listenFd, m.wakeFd}) {
        epoll_event ev{};
        ev.events = EPOLLIN;
        ev.data.fd = watched;
        epoll_ctl(m.epollFd, EPOLL_CTL_ADD, watched, &ev);
    }
    return ntohs(addr.sin_port);
}

// Blocks the calling thread until Stop. If Bind failed there is no epollFd, and it returns at
// once.
void HttpServer::Serve() {
    if (impl_->epollFd >= 0) impl_->Loop();
}

// The flag is set before the wake, so the loop finds it when it rechecks. It is not cleared again:
// a later Serve returns at once.
void HttpServer::Stop() {
    impl_->stopping.store(true);
    if (impl_->wakeFd >= 0) impl_->Wake();
}

}  // namespace golf::backend
