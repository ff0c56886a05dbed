/*
 * Runs BackendClient against small servers on the loopback address, all inside the test process:
 * one that stays silent, one with canned replies, one that holds a request and one that hangs up.
 * A test starts a call, and the answer comes back as a task on MainThreadQueue. The test thread
 * then drains that queue until a callback sets a flag, or shows that no callback came. The server
 * is declared before the client in the tests, so the client ends first and its server is still
 * there while it does.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <poll.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "engine/backend/BackendClient.h"
#include "engine/core/MainThreadQueue.h"

namespace engine::backend {
namespace {

using nlohmann::json;

// A listening socket that never answers (or, once closed, a port nobody listens on).
struct Socket {
    int fd = -1;
    int port = 0;
    explicit Socket(bool listening) {
        fd = socket(AF_INET, SOCK_STREAM, 0);
        // The zeroed address leaves the port at 0, which makes bind pick a free one; getsockname
        // then reads back the number chosen.
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t len = sizeof a;
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
        port = ntohs(a.sin_port);
        // Listening is enough for a client to connect: the kernel completes the handshake up to
        // the backlog of 16 without any accept, so the client then waits for a reply. In the other
        // case the descriptor is closed but the port number kept, and -1 tells the destructor
        // there is nothing left to close.
        if (listening) listen(fd, 16);
        else close(fd), fd = -1;
    }
    ~Socket() {
        if (fd >= 0) close(fd);
    }
};

// Takes the flag by reference because the callbacks that set it run inside Drain, on this same
// thread, and the loop must see the change. A false result means the time ran out first.
bool PumpUntil(const bool& done, double seconds = 5) {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done && std::chrono::steady_clock::now() < end) {
        MainThreadQueue::Drain();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done;
}

ClientSettings On(int port) {
    ClientSettings s;
    s.port = port;
    // Short, so that the test against the silent socket ends quickly. Tests that need the call to
    // stay open longer raise it themselves.
    s.timeoutSeconds = 0.3;
    return s;
}

TEST(BackendClient, ATimedOutCallReportsTimeoutOnTheMainThread) {
    Socket silent(true);
    BackendClient client(On(silent.port));
    bool done = false;
    BackendError error;
    std::thread::id where;
    auto started = std::chrono::steady_clock::now();
    client.GetTitleData({}, [&](const auto&) { done = true; },
                        [&](const BackendError& e) { error = e, where = std::this_thread::get_id(), done = true; });
    // Sleeps past the 0.3 s timeout without draining, so the failure is already queued but its
    // callback has not run.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_FALSE(done);  // nothing runs until the queue is drained
    EXPECT_GE(MainThreadQueue::Pending(), 1u);
    ASSERT_TRUE(PumpUntil(done));
    EXPECT_EQ(where, std::this_thread::get_id());
    EXPECT_EQ(error.name, "Timeout");
    // Both numbers stay 0 because no reply arrived to take them from.
    EXPECT_EQ(error.code, 0);
    EXPECT_EQ(error.httpStatus, 0);
    auto took = std::chrono::steady_clock::now() - started;
    // The half second slept above counts too, so about 1.5 s is left for delivering the answer.
    EXPECT_LT(took, std::chrono::seconds(2));
}

TEST(BackendClient, NobodyListeningIsAConnectionFailure) {
    // The port was free a moment ago and is closed again, so connecting is refused at once and the
    // error gets a different name from a timeout.
    Socket closed(false);
    BackendClient client(On(closed.port));
    bool done = false;
    BackendError error;
    client.GetAccountInfo([&](const AccountInfo&) { done = true; }, [&](const BackendError& e) { error = e, done = true; });
    ASSERT_TRUE(PumpUntil(done));
    EXPECT_EQ(error.name, "ConnectionFailed");
}

// A stand-in server with canned replies, to see how the library reads what comes back.
class CannedServer {
public:
    CannedServer() {
        // One pattern serves any method name under /Client/. The handler runs on a server thread
        // and shares the public fields with the test without a lock. The tests keep the order by
        // setting status and body before they start a call, and by reading the last* fields after
        // its callback has been delivered.
        server_.Post(R"(/Client/(\w+))", [this](const httplib::Request& req, httplib::Response& res) {
            lastTicket = req.get_header_value("X-Session-Ticket");
            lastRequestId = req.get_header_value("X-Request-Id");
            lastBody = req.body;
            res.status = status;
            res.set_content(body, "application/json");
        });
        // Binding happens before the thread starts, so the port is known by the time the
        // constructor returns; the wait after it holds the constructor until the server is
        // running.
        port = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~CannedServer() {
        // Stopping makes listen_after_bind return. Joining first would wait for a thread that has
        // no reason to end.
        server_.stop();
        thread_.join();
    }
    int port = 0;
    int status = 200;
    std::string body;
    std::string lastTicket, lastRequestId, lastBody;

private:
    httplib::Server server_;
    std::thread thread_;
};

TEST(BackendClient, RepliesErrorsAndMalformedRepliesAreTyped) {
    CannedServer server;
    BackendClient client(On(server.port));
    // An empty errorName means the success callback is expected. The rows cover a good reply, an
    // error object whose name and code are passed on, valid JSON lacking the account's fields,
    // text that is not JSON, and an HTTP failure whose body holds no error object, which is
    // reported as HttpError with code 0.
    struct Case {
        int status;
        std::string body;
        std::string errorName;
        int code;
    } cases[] = {
        {200, R"({"data":{"AccountInfo":{"BackendId":"A1","TitleDisplayName":"Ann"}}})", "", 0},
        {404, R"({"error":{"code":1001,"name":"AccountNotFound","message":"no account"}})", "AccountNotFound", 1001},
        {200, R"({"data":{"AccountInfo":{}}})", "InvalidReply", 0},
        {200, "<html>", "InvalidReply", 0},
        {500, "{}", "HttpError", 0},
    };
    // One client goes through all the rows, so a failed call must leave it able to make the next.
    for (const auto& c : cases) {
        server.status = c.status;
        server.body = c.body;
        bool done = false;
        // Both callbacks set done, so these two tell which one ran. They are made anew for each
        // row, and nothing carries over from the row before.
        std::optional<AccountInfo> info;
        std::optional<BackendError> error;
        client.GetAccountInfo([&](const AccountInfo& a) { info = a, done = true; },
                              [&](const BackendError& e) { error = e, done = true; });
        ASSERT_TRUE(PumpUntil(done)) << c.body;
        if (c.errorName.empty()) {
            ASSERT_TRUE(info.has_value()) << c.body;
            EXPECT_EQ(info->TitleDisplayName, "Ann");
            continue;
        }
        ASSERT_TRUE(error.has_value()) << c.body;
        EXPECT_EQ(error->name, c.errorName) << c.body;
        EXPECT_EQ(error->code, c.code);
        // The status is compared for the rows where the server reported the failure. For an
        // unreadable reply that came with status 200, the test leaves httpStatus open.
        if (c.errorName != "InvalidReply") {
            EXPECT_EQ(error->httpStatus, c.status);
        }
    }
}

TEST(BackendClient, ALoginKeepsItsTicketForTheNextCalls) {
    CannedServer server;
    BackendClient client(On(server.port));
    server.body = R"({"data":{"BackendId":"P1","SessionTicket":"T-123","NewlyCreated":true,"InfoResultPayload":{"TitleData":{"1.0.0-1-g":"v1-m1"}}}})";
    bool done = false;
    LoginResult login;
    client.LoginWithAndroidDeviceID("dev", true, true, [&](const LoginResult& r) { login = r, done = true; },
                                    [&](const BackendError&) { done = true; });
    ASSERT_TRUE(PumpUntil(done));
    EXPECT_EQ(login.TitleData->at("1.0.0-1-g"), "v1-m1");
    // Must be read before the next call, because the server keeps just the latest request body.
    EXPECT_EQ(json::parse(server.lastBody)["CreateAccount"], true);
    EXPECT_EQ(client.SessionTicket(), "T-123");
    // This reply carries no ticket, so the one seen on the next request can only be the one the
    // client kept from the login.
    server.body = R"({"data":{"Data":{}}})";
    done = false;
    client.GetTitleData({"Maintanence"}, [&](const auto&) { done = true; }, [&](const BackendError&) { done = true; });
    ASSERT_TRUE(PumpUntil(done));
    EXPECT_EQ(server.lastTicket, "T-123");
    // The request id is checked by length alone, since its value is not known in advance.
    EXPECT_EQ(server.lastRequestId.size(), 32u);
    EXPECT_EQ(json::parse(server.lastBody)["Keys"][0], "Maintanence");
}

TEST(ExecuteScriptResult, ReadsFieldsSentAsTextOrAsValues) {
    ExecuteScriptResult r;
    // The nested braces build a JSON object. It mixes plain text, a number sent as text, a real
    // number, text that is no number, an object packed into a string, a real object and a string
    // that is not valid JSON.
    r.FunctionResult = {{"result", "ok"}, {"count", "3"}, {"coin", -5}, {"bad", "x1"},
                        {"userData", R"({"Data":{"RewardPointBox":{"Value":"4"}}})"}, {"data", {{"result", "ok"}}},
                        {"broken", "{"}};
    EXPECT_EQ(r.Text("result"), "ok");
    EXPECT_EQ(r.Text("missing"), "");
    // The text "3" and the number -5 both come out as integers, so callers need not know which
    // form was sent.
    EXPECT_EQ(r.Int("count"), 3);
    EXPECT_EQ(r.Int("coin"), -5);
    // "x1" does not read as a number, so the fallback given as second argument is returned.
    EXPECT_EQ(r.Int("bad", 0), 0);
    // The value of userData is a string that Json parses first, while data below is already an
    // object and is used as it is.
    EXPECT_EQ(r.Json("userData")["Data"]["RewardPointBox"]["Value"], "4");
    EXPECT_EQ(r.Json("data")["result"], "ok");
    // Text that cannot be parsed gives null rather than an exception, the same answer as for a
    // missing field.
    EXPECT_TRUE(r.Json("broken").is_null());
    EXPECT_TRUE(r.Json("missing").is_null());
}

// A real server whose handler holds every request until released (or, as a bound on a failing
// test, until a few seconds pass).
class StallingServer {
public:
    StallingServer() {
        server_.Post(R"(/Client/(\w+))", [this](const httplib::Request&, httplib::Response& res) {
            // The wait below lets go of this mutex while it sleeps, which is what allows
            // WaitEntered, Holding and Release to run while a request is held.
            std::unique_lock lock(mutex_);
            ++entered_;
            // The same condition variable serves the test waiting for an arrival and the handlers
            // waiting for the release, so all sleepers are woken and each checks its own
            // condition.
            cv_.notify_all();
            cv_.wait_for(lock, std::chrono::seconds(4), [&] { return released_; });
            // Records that the 4 s bound ended the wait. Without it Holding would still say true
            // after the reply had gone out.
            if (!released_) gaveUp_ = true;
            res.set_content(R"({"data":{"Data":{}}})", "application/json");
        });
        port = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~StallingServer() {
        // Comes before stop and join, because a handler still holding a request would otherwise
        // keep the destructor waiting until its 4 s bound.
        Release();
        server_.stop();
        thread_.join();
    }
    bool WaitEntered() {
        std::unique_lock lock(mutex_);
        // The condition tests a count, so a request that arrived before this call is noticed at
        // once rather than missed.
        return cv_.wait_for(lock, std::chrono::seconds(5), [&] { return entered_ > 0; });
    }
    // Still holding the request: neither released nor timed out by itself.
    bool Holding() {
        std::lock_guard lock(mutex_);
        return entered_ > 0 && !released_ && !gaveUp_;
    }
    void Release() {
        std::lock_guard lock(mutex_);
        released_ = true;
        cv_.notify_all();
    }
    int port = 0;

private:
    httplib::Server server_;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable cv_;
    int entered_ = 0;
    bool released_ = false, gaveUp_ = false;
};

TEST(BackendClient, EndingWithACallInFlightNeitherWaitsForItNorAnswersIt) {
    StallingServer server;
    auto s = On(server.port);
    // Far longer than the 4 s the server may hold the request, so a timeout in the client cannot
    // be what ends the call.
    s.timeoutSeconds = 30;
    auto client = std::make_unique<BackendClient>(s);
    bool called = false;
    client->GetTitleData({}, [&](const auto&) { called = true; }, [&](const BackendError&) { called = true; });
    // Makes sure the call is truly in flight. Ending the client earlier could stop it before
    // anything was sent, and the test would show nothing.
    ASSERT_TRUE(server.WaitEntered());
    client.reset();
    // the client ended while the server still held its call: it did not wait for the reply
    EXPECT_TRUE(server.Holding());
    server.Release();
    // No callback is expected, so there is no flag to wait for. Instead the queue is drained for
    // 200 ms after the release, which gives a late answer time to turn up.
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
    while (std::chrono::steady_clock::now() < end) {
        MainThreadQueue::Drain();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_FALSE(called);
}

TEST(BackendClient, AnAnswerPostedBeforeTheClientEndsIsNotDelivered) {
    CannedServer server;
    server.body = R"({"data":{"Data":{}}})";
    auto client = std::make_unique<BackendClient>(On(server.port));
    bool called = false;
    // Empties out tasks left by earlier tests, so the single pending task counted below is this
    // call's answer.
    MainThreadQueue::Clear();
    client->GetTitleData({}, [&](const auto&) { called = true; }, [&](const BackendError&) { called = true; });
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Watches the count without draining, so the answer stays queued while the client is ended.
    // That is the case wanted here: the reply has arrived but has not been delivered.
    while (MainThreadQueue::Pending() == 0 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(MainThreadQueue::Pending(), 1u);
    client.reset();
    // Whether the queued task runs or not, it must not reach the callback of a client that is
    // gone.
    MainThreadQueue::Drain();
    EXPECT_FALSE(called);
}

// Reads each request's head and closes the connection without a reply: a transport failure
// after the call reached the server. Counts what arrived.
class DroppingServer {
public:
    DroppingServer() : socket_(true) {
        port = socket_.port;
        thread_ = std::thread([this] {
            while (!stop_) {
                pollfd p{socket_.fd, POLLIN, 0};
                // Waits at most 10 ms at a time, so the loop comes back to check stop_ and the
                // destructor's join ends soon.
                if (poll(&p, 1, 10) <= 0) continue;
                int c = accept(socket_.fd, nullptr, nullptr);
                if (c < 0) continue;
                std::string head;
                char buf[1024];
                // Headers may arrive in several pieces, so reading goes on until the blank line
                // that ends them. A body is not waited for. A peer that is silent for 1 s, closes
                // or fails also ends the loop.
                while (head.find("\r\n\r\n") == std::string::npos) {
                    pollfd q{c, POLLIN, 0};
                    if (poll(&q, 1, 1000) <= 0) break;
                    ssize_t n = recv(c, buf, sizeof buf, 0);
                    if (n <= 0) break;
                    head.append(buf, static_cast<size_t>(n));
                }
                // Counted before the close, so the number already includes this request when the
                // client notices the lost connection. A connection that sent no bytes is not
                // counted.
                if (!head.empty()) ++arrived;
                close(c);
            }
        });
    }
    ~DroppingServer() {
        stop_ = true;
        // The thread uses socket_, which is closed only after this body, when the members are
        // destroyed.
        thread_.join();
    }
    int port = 0;
    std::atomic<int> arrived{0};

private:
    Socket socket_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

TEST(BackendClient, OnlyACallWithARequestIdIsResentAfterATransportFailure) {
    struct Case {
        const char* what;
        bool withRequestId;
        int arrivals;
    } cases[] = {{"title data", true, 2}, {"social sign-in", false, 1}};
    for (const auto& c : cases) {
        DroppingServer server;
        auto s = On(server.port);
        // Long enough that the dropped connection ends the call and not the timeout.
        s.timeoutSeconds = 5;
        s.retries = 1;
        BackendClient client(s);
        bool done = false;
        BackendError error;
        auto fail = [&](const BackendError& e) { error = e, done = true; };
        if (c.withRequestId)
            client.GetTitleData({}, [&](const auto&) { done = true; }, fail);
        else
            client.SocialSignIn("user", "secret", "", {}, [&](const SignInResult&) { done = true; }, fail);
        ASSERT_TRUE(PumpUntil(done)) << c.what;
        // Both calls fail with the same name, so the number of arrivals is what tells them apart.
        EXPECT_EQ(error.name, "ConnectionFailed") << c.what;
        EXPECT_EQ(server.arrived.load(), c.arrivals) << c.what;
    }
}

}  // namespace
}  // namespace engine::backend
