// Many downloads at once run on a few workers; each still ends once, in time, on the main thread.
#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/platform/Http.h"

namespace engine {
namespace {

using End = HttpResponse::End;

// Answers "/hold/<n>" with "<n>" once released (or, as a bound on a failing test, after a few
// seconds) and "/now" at once; remembers which held requests reached it.
class HoldingServer {
public:
    HoldingServer() {
        // enough server threads for every held request and one more, whatever the machine
        server_.new_task_queue = [] { return new httplib::ThreadPool(64); };
        server_.Get("/now", [](const httplib::Request&, httplib::Response& res) { res.set_content("now", "text/plain"); });
        server_.Get(R"(/hold/(\d+))", [this](const httplib::Request& req, httplib::Response& res) {
            std::unique_lock lock(mutex_);
            seen_.insert(req.matches[1]);
            cv_.notify_all();
            cv_.wait_for(lock, std::chrono::seconds(5), [&] { return released_; });
            res.set_content(req.matches[1], "text/plain");
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~HoldingServer() {
        Release();
        server_.stop();
        thread_.join();
    }
    int Port() const { return port_; }
    std::string Now() const { return "http://127.0.0.1:" + std::to_string(port_) + "/now"; }
    std::string Url(int n) const { return "http://127.0.0.1:" + std::to_string(port_) + "/hold/" + std::to_string(n); }
    bool WaitSeen(size_t count) {
        std::unique_lock lock(mutex_);
        return cv_.wait_for(lock, std::chrono::seconds(5), [&] { return seen_.size() >= count; });
    }
    bool Seen(int n) {
        std::lock_guard lock(mutex_);
        return seen_.count(std::to_string(n)) > 0;
    }
    void Release() {
        std::lock_guard lock(mutex_);
        released_ = true;
        cv_.notify_all();
    }

private:
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
    std::mutex mutex_;
    std::condition_variable cv_;
    std::set<std::string> seen_;
    bool released_ = false;
};

size_t ThreadsOfThisProcess() {
    size_t n = 0;
    for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator("/proc/self/task")) ++n;
    return n;
}

bool Pump(Engine& engine, const std::function<bool()>& done, double seconds) {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end) return false;
        engine.Step(0.01f);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

class HttpPool : public ::testing::Test {
protected:
    ~HttpPool() override { Http::Shutdown(); }
    Engine engine;
    HoldingServer server;
};

TEST_F(HttpPool, ManyDownloadsAtOnceUseAFewWorkersAndEachEndsOnceWithItsOwnAnswer) {
    // one download first, so that the server's threads and the client's workers all exist
    bool warm = false;
    Http::Get(server.Now(), 5.0f, [&](const HttpResponse& r) { warm = r.Ok(); });
    ASSERT_TRUE(Pump(engine, [&] { return warm; }, 5.0));
    const size_t before = ThreadsOfThisProcess();
    constexpr int kDownloads = 40;
    std::vector<int> calls(kDownloads, 0);
    std::vector<HttpResponse> answers(kDownloads);
    for (int i = 0; i < kDownloads; ++i)
        Http::Get(server.Url(i), 20.0f, [&, i](const HttpResponse& r) {
            ++calls[i];
            answers[i] = r;
        });
    ASSERT_TRUE(server.WaitSeen(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));  // let any further workers start
    // the same few workers, not a thread or two per download
    EXPECT_LE(ThreadsOfThisProcess(), before + 1);
    EXPECT_EQ(Http::InFlight(), kDownloads);
    server.Release();
    ASSERT_TRUE(Pump(engine, [&] { return Http::InFlight() == 0; }, 10.0));
    Pump(engine, [] { return false; }, 0.05);
    for (int i = 0; i < kDownloads; ++i) {
        EXPECT_EQ(calls[i], 1) << i;
        EXPECT_EQ(answers[i].end, End::Answer) << i;
        EXPECT_EQ(answers[i].text, std::to_string(i)) << i;
    }
}

TEST_F(HttpPool, ARequestWaitingForAWorkerStillEndsAtItsDeadline) {
    std::vector<int> held;
    for (int i = 0; i < 12; ++i) Http::Get(server.Url(i), 20.0f, [&held, i](const HttpResponse&) { held.push_back(i); });
    ASSERT_TRUE(server.WaitSeen(1));
    int calls = 0;
    HttpResponse late;
    Http::Get(server.Url(99), 0.3f, [&](const HttpResponse& r) {
        ++calls;
        late = r;
    });
    ASSERT_TRUE(Pump(engine, [&] { return calls > 0; }, 5.0));
    EXPECT_EQ(late.end, End::TimedOut);
    EXPECT_FALSE(server.Seen(99));  // it never got a worker
    EXPECT_TRUE(held.empty());
    server.Release();
    ASSERT_TRUE(Pump(engine, [&] { return held.size() == 12u; }, 10.0));
    Pump(engine, [] { return false; }, 0.05);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(server.Seen(99));
}

TEST_F(HttpPool, TransfersCutOffAtTheirDeadlineGiveTheirWorkersBack) {
    // more held transfers than workers, each with a short time-out; the server keeps holding them
    std::vector<End> cut;
    for (int i = 0; i < 20; ++i) Http::Get(server.Url(i), 0.2f, [&](const HttpResponse& r) { cut.push_back(r.end); });
    ASSERT_TRUE(server.WaitSeen(1));
    HttpResponse after;
    int calls = 0;
    Http::Get(server.Now(), 3.0f, [&](const HttpResponse& r) { after = r, ++calls; });
    // the last held transfers may still be waiting out their deadlines when the quick one is
    // answered beside them: wait for every callback
    ASSERT_TRUE(Pump(engine, [&] { return calls > 0 && cut.size() == 20u; }, 5.0));
    EXPECT_EQ(after.end, End::Answer);  // served while the server still held the others
    EXPECT_EQ(cut, std::vector<End>(20, End::TimedOut));
}

TEST_F(HttpPool, ShutdownCutsOffRunningAndWaitingRequestsWithoutWaitingAndTheNextGetWorks) {
    int calls = 0;
    for (int i = 0; i < 10; ++i) Http::Get(server.Url(i), 20.0f, [&](const HttpResponse&) { ++calls; });
    ASSERT_TRUE(server.WaitSeen(1));
    Http::Shutdown();
    EXPECT_EQ(Http::InFlight(), 0);
    server.Release();
    Pump(engine, [] { return false; }, 0.1);
    EXPECT_EQ(calls, 0);  // their callbacks were dropped

    HttpResponse again;
    Http::Get(server.Url(7), 5.0f, [&](const HttpResponse& r) { again = r, ++calls; });
    ASSERT_TRUE(Pump(engine, [&] { return calls > 0; }, 5.0));
    EXPECT_EQ(again.end, End::Answer);
    EXPECT_EQ(again.text, "7");
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

TEST(HttpEngines, AnEndingEngineEndsItsOwnDownloadsAndTheLastOneEndsTheWorkers) {
    HoldingServer server;
    {
        // a first request from here, so that every thread of the server exists
        httplib::Client direct("127.0.0.1", server.Port());
        ASSERT_TRUE(direct.Get("/now"));
    }
    const size_t idle = ThreadsOfThisProcess();
    auto a = std::make_unique<Engine>();
    int aCalls = 0;
    Http::Get(server.Url(1), 20.0f, [&](const HttpResponse&) { ++aCalls; });
    auto b = std::make_unique<Engine>();
    HttpResponse bAnswer;
    int bCalls = 0;
    Http::Get(server.Url(2), 20.0f, [&](const HttpResponse& r) { bAnswer = r, ++bCalls; });
    ASSERT_TRUE(server.WaitSeen(2));
    EXPECT_EQ(Http::InFlight(), 2);
    a.reset();
    ASSERT_TRUE(Pump(*b, [] { return Http::InFlight() == 1; }, 5.0));  // a's cut off at once
    server.Release();
    ASSERT_TRUE(Pump(*b, [&] { return bCalls > 0; }, 5.0));
    EXPECT_EQ(bAnswer.text, "2");
    EXPECT_EQ(aCalls, 0);
    b.reset();
    EXPECT_EQ(ThreadsOfThisProcess(), idle);  // no worker outlives the last engine
}

TEST(HttpLimits, AnAnswerLongerThanTheCapEndsInAnErrorWithoutItsBody) {
    Engine engine;
    httplib::Server server;
    const std::string body(100000, 'x');
    server.Get("/sized", [&](const httplib::Request&, httplib::Response& res) { res.set_content(body, "text/plain"); });
    // No length announced: the cap holds as the bytes arrive.
    server.Get("/streamed", [&](const httplib::Request&, httplib::Response& res) {
        res.set_chunked_content_provider("text/plain", [&](size_t offset, httplib::DataSink& sink) {
            if (offset >= body.size()) {
                sink.done();
                return true;
            }
            sink.write(body.data() + offset, std::min<size_t>(4096, body.size() - offset));
            return true;
        });
    });
    const int port = server.bind_to_any_port("127.0.0.1");
    std::thread thread([&] { server.listen_after_bind(); });
    while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    struct Case {
        const char* path;
        size_t cap;
        End end;
    } cases[] = {{"/sized", 0, End::Answer},      {"/sized", 200000, End::Answer}, {"/sized", 100000, End::Answer},
                 {"/sized", 99999, End::Error},   {"/sized", 1000, End::Error},    {"/streamed", 200000, End::Answer},
                 {"/streamed", 20000, End::Error}};
    for (const auto& c : cases) {
        HttpResponse answer;
        int calls = 0;
        Http::Get("http://127.0.0.1:" + std::to_string(port) + c.path, 10.0f,
                  [&](const HttpResponse& r) { answer = r, ++calls; }, c.cap);
        ASSERT_TRUE(Pump(engine, [&] { return calls > 0; }, 10.0)) << c.path << " " << c.cap;
        EXPECT_EQ(answer.end, c.end) << c.path << " " << c.cap;
        if (c.end == End::Answer) EXPECT_EQ(answer.text.size(), body.size()) << c.path << " " << c.cap;
        else EXPECT_TRUE(answer.text.empty()) << c.path << " " << c.cap;
    }
    Http::Shutdown();
    server.stop();
    thread.join();
}

}  // namespace
}  // namespace engine
