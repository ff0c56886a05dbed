#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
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
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t len = sizeof a;
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
        port = ntohs(a.sin_port);
        if (listening) listen(fd, 16);
        else close(fd), fd = -1;
    }
    ~Socket() {
        if (fd >= 0) close(fd);
    }
};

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
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_FALSE(done);  // nothing runs until the queue is drained
    EXPECT_GE(MainThreadQueue::Pending(), 1u);
    ASSERT_TRUE(PumpUntil(done));
    EXPECT_EQ(where, std::this_thread::get_id());
    EXPECT_EQ(error.name, "Timeout");
    EXPECT_EQ(error.code, 0);
    EXPECT_EQ(error.httpStatus, 0);
    auto took = std::chrono::steady_clock::now() - started;
    EXPECT_LT(took, std::chrono::seconds(2));
}

TEST(BackendClient, NobodyListeningIsAConnectionFailure) {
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
        server_.Post(R"(/Client/(\w+))", [this](const httplib::Request& req, httplib::Response& res) {
            lastTicket = req.get_header_value("X-Session-Ticket");
            lastRequestId = req.get_header_value("X-Request-Id");
            lastBody = req.body;
            res.status = status;
            res.set_content(body, "application/json");
        });
        port = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~CannedServer() {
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
    for (const auto& c : cases) {
        server.status = c.status;
        server.body = c.body;
        bool done = false;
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
    EXPECT_EQ(json::parse(server.lastBody)["CreateAccount"], true);
    EXPECT_EQ(client.SessionTicket(), "T-123");
    server.body = R"({"data":{"Data":{}}})";
    done = false;
    client.GetTitleData({"Maintanence"}, [&](const auto&) { done = true; }, [&](const BackendError&) { done = true; });
    ASSERT_TRUE(PumpUntil(done));
    EXPECT_EQ(server.lastTicket, "T-123");
    EXPECT_EQ(server.lastRequestId.size(), 32u);
    EXPECT_EQ(json::parse(server.lastBody)["Keys"][0], "Maintanence");
}

TEST(ExecuteScriptResult, ReadsFieldsSentAsTextOrAsValues) {
    ExecuteScriptResult r;
    r.FunctionResult = {{"result", "ok"}, {"count", "3"}, {"coin", -5}, {"bad", "x1"},
                        {"userData", R"({"Data":{"RewardPointBox":{"Value":"4"}}})"}, {"data", {{"result", "ok"}}},
                        {"broken", "{"}};
    EXPECT_EQ(r.Text("result"), "ok");
    EXPECT_EQ(r.Text("missing"), "");
    EXPECT_EQ(r.Int("count"), 3);
    EXPECT_EQ(r.Int("coin"), -5);
    EXPECT_EQ(r.Int("bad", 0), 0);
    EXPECT_EQ(r.Json("userData")["Data"]["RewardPointBox"]["Value"], "4");
    EXPECT_EQ(r.Json("data")["result"], "ok");
    EXPECT_TRUE(r.Json("broken").is_null());
    EXPECT_TRUE(r.Json("missing").is_null());
}

}  // namespace
}  // namespace engine::backend
