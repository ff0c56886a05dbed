// 8 clients call the script function "UpdatePlayerState" over HTTP on a real backend (the
// server runs in this process, on loopback); the same SQLite writes are then done directly on
// a database of the same settings. Reported: calls per second, p99 latency, the raw write rate
// and the ratio of the two rates. Goals: >= 5000 calls/s, p99 < 10 ms, ratio >= 0.33.
#include <benchmark/benchmark.h>
#include <httplib.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>
#include <vector>

#include "services/backend/Backend.h"
#include "services/backend/HttpServer.h"

using namespace golf::backend;
using Steady = std::chrono::steady_clock;

namespace {

// BM_ScriptCalls starts the backend and its HTTP server, logs in one account per client, then lets
// the client threads post their calls in a closed loop: each waits for a reply before sending the
// next request. Their latencies are merged once the threads have joined. RawWritesPerSecond then
// repeats as many write transactions on a second database, while the server gets no more calls.
// FreshDb supplies both database paths.
constexpr int kClients = 8;
constexpr int kCallsPerClient = 2500;

std::string FreshDb(const char* name) {
    auto dir = std::filesystem::temp_directory_path() / ("golf-backend-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    std::string path = (dir / name).string();
    // SQLite's write-ahead log and shared-memory files go with the main file, since a leftover log
    // must not be paired with a new database.
    for (const char* s : {"", "-wal", "-shm"}) std::filesystem::remove(path + s);
    return path;
}

// The writes one "UpdatePlayerState" call makes, in one immediate transaction.
double RawWritesPerSecond(int count) {
    Db db(FreshDb("raw.db"));
    db.Exec("CREATE TABLE user_data (player_id TEXT NOT NULL, ro INTEGER NOT NULL, key TEXT NOT NULL, value TEXT NOT NULL,"
            " public INTEGER NOT NULL, updated INTEGER NOT NULL, PRIMARY KEY (player_id, ro, key));"
            "CREATE TABLE request_log (player_id TEXT NOT NULL, request_id TEXT NOT NULL, reply TEXT NOT NULL,"
            " created INTEGER NOT NULL, PRIMARY KEY (player_id, request_id));");
    // The clock starts after the schema exists, so opening the file and creating tables are not
    // counted.
    auto start = Steady::now();
    for (int i = 0; i < count; ++i) {
        Transaction tx(db);
        // Players repeat every eight writes: i = 0 and i = 8 both give P0, so the first eight rows
        // are inserted and later ones take the ON CONFLICT update.
        std::string player = "P" + std::to_string(i % kClients);
        db.Prepare("INSERT INTO user_data (player_id, ro, key, value, public, updated) VALUES (?, 0, ?, ?, ?, ?) "
                   "ON CONFLICT (player_id, ro, key) DO UPDATE SET value = excluded.value, public = excluded.public, "
                   "updated = excluded.updated")
            .Bind(1, player).Bind(2, "PlayerState").Bind(3, i % 2 ? "Idle" : "Playing").Bind(4, 1).Bind(5, i).Exec();
        // The request id contains i, so this key never repeats and the table grows by one row per
        // transaction.
        db.Prepare("INSERT INTO request_log (player_id, request_id, reply, created) VALUES (?, ?, ?, ?)")
            .Bind(1, player).Bind(2, "ExecuteScript:" + std::to_string(i)).Bind(3, R"({"data":{"result":"ok"}})").Bind(4, i).Exec();
        // Committing inside the loop makes every iteration pay for its own commit, as separate
        // calls would.
        tx.Commit();
    }
    return count / std::chrono::duration<double>(Steady::now() - start).count();
}

void BM_ScriptCalls(benchmark::State& state) {
    Clock clock;
    BackendOptions options;
    options.dbPath = FreshDb("server.db");
    options.titleData = {{"1.0.0-1-g", "v1-m1"}};
    Backend backend(options, clock);
    HttpServer server(backend, false);
    // The port comes from Bind, which must run before the serving thread starts and before a
    // client connects.
    int port = server.Bind(0);
    std::thread serving([&] { server.Serve(); });

    std::vector<std::string> tickets;
    for (int i = 0; i < kClients; ++i) {
        // Logins go straight to Handle and finish before the timed part; tickets[c] belongs to
        // client c.
        Reply r = backend.Handle("LoginWithCustomID", "", "",
                                 nlohmann::json{{"CustomId", "bench-" + std::to_string(i)}, {"CreateAccount", true}}.dump());
        tickets.push_back(r.body["data"]["SessionTicket"]);
    }

    for (auto _ : state) {
        // Each thread appends only to its own inner vector, so no lock is needed; the shared
        // failure count is atomic.
        std::vector<std::vector<double>> latencies(kClients);
        std::atomic<int> failures{0};
        auto start = Steady::now();
        std::vector<std::thread> threads;
        for (int c = 0; c < kClients; ++c)
            threads.emplace_back([&, c] {
                httplib::Client client("127.0.0.1", port);
                // One kept-alive connection per thread spares later calls the TCP setup.
                client.set_keep_alive(true);
                client.set_tcp_nodelay(true);
                httplib::Headers headers = {{"X-Session-Ticket", tickets[c]}};
                latencies[c].reserve(kCallsPerClient);
                for (int i = 0; i < kCallsPerClient; ++i) {
                    // Headers is a multimap, so without the erase each call would add another id
                    // beside the old ones.
                    headers.erase("X-Request-Id");
                    headers.emplace("X-Request-Id", std::to_string(c) + "-" + std::to_string(i));
                    std::string body = nlohmann::json{{"FunctionName", "UpdatePlayerState"},
                                                      {"FunctionParameter", {{"State", i % 2 ? "Idle" : "Playing"}}},
                                                      {"GeneratePlayStreamEvent", true}}
                                           .dump();
                    auto t0 = Steady::now();
                    auto res = client.Post("/Client/ExecuteScript", headers, body, "application/json");
                    latencies[c].push_back(std::chrono::duration<double, std::milli>(Steady::now() - t0).count());
                    // A failed call still leaves its latency in the samples and counts towards the
                    // rate.
                    if (!res || res->status != 200) ++failures;
                }
            });
        for (auto& t : threads) t.join();
        double seconds = std::chrono::duration<double>(Steady::now() - start).count();
        std::vector<double> all;
        for (auto& l : latencies) all.insert(all.end(), l.begin(), l.end());
        std::sort(all.begin(), all.end());
        // With 8 * 2500 = 20000 sorted samples this reads index 19800, and the median below reads
        // index 10000.
        double p99 = all[static_cast<size_t>(all.size() * 0.99)];
        double p50 = all[all.size() / 2];
        double rate = all.size() / seconds;
        double raw = RawWritesPerSecond(static_cast<int>(all.size()));
        state.counters["calls_per_s"] = rate;
        state.counters["p99_ms"] = p99;
        state.counters["p50_ms"] = p50;
        state.counters["raw_sqlite_writes_per_s"] = raw;
        state.counters["ratio"] = rate / raw;
        state.counters["failures"] = failures.load();
        std::printf("backend: %.0f script calls/s (goal >= 5000), p50 %.2f ms, p99 %.2f ms (goal < 10), raw SQLite %.0f "
                    "writes/s, ratio %.2f (goal >= 0.33), failures %d\n",
                    rate, p50, p99, raw, rate / raw, failures.load());
    }
    // Stop comes first because join waits for Serve to return.
    server.Stop();
    serving.join();
}

}  // namespace

// One iteration already makes all 20000 calls; real time is used because the work happens on other
// threads.
BENCHMARK(BM_ScriptCalls)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
