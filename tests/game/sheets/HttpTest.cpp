// The engine's HTTP client against the loopback feed server: each request ends exactly once,
// on the main thread, as an answer, an empty answer, an error or a time-out.
#include <gtest/gtest.h>

#include <thread>

#include "FeedServer.h"
#include "engine/core/Engine.h"
#include "engine/platform/Http.h"

namespace golf::test {
namespace {

using engine::Http;
using engine::HttpResponse;
using End = HttpResponse::End;

// Sends requests through the engine's HTTP client to a loopback server and checks how each one
// ends: its kind, status, text, number of callbacks and the thread they came on. A test sets up
// the server's routes first, then starts the request and runs engine frames until its callback has
// counted a call. Parsing of addresses is checked on its own at the end, without engine or server.
class HttpClient : public ::testing::Test {
protected:
    // A destructor's body runs before the members are destroyed, so the client shuts down while
    // the server and the engine still exist.
    ~HttpClient() override { Http::Shutdown(); }

    std::string Url(const std::string& gId) const {
        return "http://127.0.0.1:" + std::to_string(server.Port()) + "/feeds/cells/k/" + gId + "/public/basic";
    }

    struct Outcome {
        int calls = 0;
        HttpResponse response;
        std::thread::id thread;
    };

    // Runs frames until the first call, then for extraWait seconds more, so that a second call
    // would be counted too. The callback writes to a local by reference, so a request has to end
    // within these two waits.
    Outcome Fetch(const std::string& url, float timeout, double extraWait = 0.1) {
        Outcome out;
        Http::Get(url, timeout, [&](const HttpResponse& r) {
            ++out.calls;
            out.response = r;
            out.thread = std::this_thread::get_id();
        });
        PumpUntil(engine, [&] { return out.calls > 0; }, 5.0);
        PumpUntil(engine, [] { return false; }, extraWait);
        return out;
    }

    engine::Engine engine;
    FeedServer server;
};

TEST_F(HttpClient, EachKindOfEndArrivesOnceOnTheMainThread) {
    server.Serve("k", "ok", "hello");
    server.Set("k", "empty", {FeedServer::Mode::Empty, "", 200, 0});
    server.Set("k", "teapot", {FeedServer::Mode::Status, "short and stout", 418, 0});
    server.Set("k", "drop", {FeedServer::Mode::Drop, std::string(4000, 'x'), 200, 0});
    server.Set("k", "slow", {FeedServer::Mode::Delay, "late", 200, 1.0});
    struct Case {
        const char* gId;
        float timeout;
        End end;
        int status;
        const char* text;
    };
    // Status 0 stands where no complete answer arrived, and a null text skips the text check. No
    // route is set for "missing", which gives the 404.
    const Case cases[] = {
        {"ok", 5, End::Answer, 200, "hello"},
        {"empty", 5, End::Empty, 200, ""},
        {"teapot", 5, End::Error, 418, "short and stout"},
        {"missing", 5, End::Error, 404, nullptr},
        {"drop", 5, End::Error, 0, nullptr},
        {"slow", 0.25f, End::TimedOut, 0, nullptr},
    };
    for (const auto& c : cases) {
        // The slow case times out at 0.25 s while the server answers at 1.0 s. One more second of
        // frames reaches past that late answer, which must not cause a second call.
        Outcome out = Fetch(Url(c.gId), c.timeout, c.end == End::TimedOut ? 1.0 : 0.1);
        EXPECT_EQ(out.calls, 1) << c.gId;
        EXPECT_EQ(out.thread, std::this_thread::get_id()) << c.gId;
        EXPECT_EQ(out.response.end, c.end) << c.gId << ": " << out.response.error;
        EXPECT_EQ(out.response.status, c.status) << c.gId;
        if (c.text) {
            EXPECT_EQ(out.response.text, c.text) << c.gId;
        }
    }
}

TEST_F(HttpClient, TimeOutBoundsTheWholeRequest) {
    server.Set("k", "slow", {FeedServer::Mode::Delay, "late", 200, 2.0});
    auto start = std::chrono::steady_clock::now();
    Outcome out;
    Http::Get(Url("slow"), 0.3f, [&](const HttpResponse& r) {
        ++out.calls;
        out.response = r;
    });
    ASSERT_TRUE(PumpUntil(engine, [&] { return out.calls > 0; }, 5.0));
    double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(out.response.end, End::TimedOut);
    // The limit lies between the 0.3 s time-out and the 2.0 s delay, so waiting for the server's
    // answer would fail here.
    EXPECT_LT(took, 1.5);
}

TEST_F(HttpClient, UnusableAddressesEndInAnError) {
    for (const std::string url : {"ftp://127.0.0.1/x", "no address", "http://", "http://host:99999/",
                                  "http://127.0.0.1:1/nothing-listens"}) {
        Outcome out = Fetch(url, 2.0f);
        EXPECT_EQ(out.calls, 1) << url;
        EXPECT_EQ(out.response.end, End::Error) << url;
    }
}

TEST(HttpUrlParse, SplitsSchemeHostPortAndTarget) {
    engine::HttpUrl u;
    ASSERT_TRUE(engine::HttpUrl::Parse("https://Example.org/a/b?c=d", u));
    EXPECT_EQ(u.scheme, "https");
    EXPECT_EQ(u.host, "Example.org");
    EXPECT_EQ(u.port, 443);
    EXPECT_EQ(u.target, "/a/b?c=d");
    // The same object is parsed into again, so the 443 and the old target must be replaced. The
    // scheme is lower-cased, and a missing path becomes "/".
    ASSERT_TRUE(engine::HttpUrl::Parse("HTTP://127.0.0.1:8080", u));
    EXPECT_EQ(u.scheme, "http");
    EXPECT_EQ(u.port, 8080);
    EXPECT_EQ(u.target, "/");
    EXPECT_FALSE(engine::HttpUrl::Parse("http://user@host/", u));
    EXPECT_FALSE(engine::HttpUrl::Parse("http://host:0/", u));
    EXPECT_FALSE(engine::HttpUrl::Parse("http://host/a b", u));
    EXPECT_FALSE(engine::HttpUrl::Parse("http://ho st/", u));
}

}  // namespace
}  // namespace golf::test
