// The three leaderboard requests on a database of 100,000 players, called on the backend in
// this process (no HTTP): the top ten, the eleven around a player drawn at random, and the
// friends' board of a player with 50 friends. Reported per request: p50 and p99 in ms.
// Goal: each p99 under 2 ms.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "services/backend/Backend.h"

using namespace golf::backend;
using Steady = std::chrono::steady_clock;

namespace {

constexpr int kPlayers = 100000;
constexpr int kFriends = 50;
// Enough samples for a steady p99: of 3000 sorted times, 29 lie above the one picked.
constexpr int kCalls = 3000;

// The first id is the account made by the login, and the ticket is its session. The other ids
// belong to rows inserted straight into the database.
struct Board {
    Clock clock;
    std::unique_ptr<Backend> backend;
    std::string ticket;
    std::vector<std::string> ids;
};

BackendOptions Options(const std::string& path) {
    BackendOptions o;
    o.dbPath = path;
    o.seed = 1;
    return o;
}

// Built on the first call and shared by the three benchmarks, so the players are inserted once per
// process. The object is never deleted, so no destructor runs for it at exit.
Board& Shared() {
    static Board* board = [] {
        auto* b = new Board;
        auto dir = std::filesystem::temp_directory_path() / ("golf-backend-bench-" + std::to_string(getpid()));
        std::filesystem::create_directories(dir);
        std::string path = (dir / "board.db").string();
        for (const char* s : {"", "-wal", "-shm", ".key"}) std::filesystem::remove(path + s);
        b->clock.Fix(1900000000000);
        {
            // This backend has to run first, because the inserts below rely on the tables being
            // there. Its scope closes it before the database is opened directly.
            Backend first(Options(path), b->clock);
            Reply r = first.Handle("LoginWithCustomID", "", "", R"({"CustomId":"bench","CreateAccount":true})");
            b->ticket = r.body["data"]["SessionTicket"];
            b->ids.push_back(r.body["data"]["BackendId"]);
        }
        {
            Db db(path);
            // A fixed seed, so repeated runs fill the board with the same scores.
            std::mt19937 rng(5);
            std::uniform_int_distribution<int> score(0, 5000), dist(0, 400000), when(0, 86400000);
            // One transaction around all the inserts spares a commit for each row.
            Transaction tx(db);
            // Starts at 1 because the login account already holds place 0, which makes kPlayers
            // accounts in total.
            for (int i = 1; i < kPlayers; ++i) {
                // Holds the letter, 15 digits and the closing null; player 42 becomes
                // B000000000000042.
                char id[17];
                std::snprintf(id, sizeof id, "B%015d", i);
                b->ids.push_back(id);
                db.Prepare("INSERT INTO accounts (player_id, display_name, created, last_login) VALUES (?, ?, 0, 0)")
                    .Bind(1, std::string(id)).Bind(2, "Player" + std::to_string(i)).Exec();
                db.Prepare("INSERT INTO statistics (player_id, name, value, updated) VALUES (?, 'grade', ?, ?), (?, 'best', ?, ?)")
                    .Bind(1, std::string(id)).Bind(2, score(rng)).Bind(3, when(rng))
                    .Bind(4, std::string(id)).Bind(5, dist(rng)).Bind(6, when(rng)).Exec();
                if (i <= kFriends) {
                    std::string social = "friend" + std::to_string(i);
                    db.Prepare("INSERT INTO identities (kind, ext_id, player_id) VALUES ('social', ?, ?)")
                        .Bind(1, social).Bind(2, std::string(id)).Exec();
                    // The friendship is stored in both directions, one row each way.
                    db.Prepare("INSERT INTO identity_friends (user_id, friend_id) VALUES ('bench-social', ?), (?, 'bench-social')")
                        .Bind(1, social).Bind(2, social).Exec();
                }
            }
            // Ties the identity used in the friend rows to the login account, whose ticket the
            // requests carry.
            db.Prepare("INSERT INTO identities (kind, ext_id, player_id) VALUES ('social', 'bench-social', ?)")
                .Bind(1, b->ids[0]).Exec();
            tx.Commit();
            // The rows went in directly: let the schema step that counts them into rank
            // buckets run again when the backend opens.
            db.Exec("DROP TABLE stat_buckets");
            db.SetUserVersion(4);
            // Run after the rows are in, so that the query planner's statistics describe the full
            // tables.
            db.Exec("ANALYZE");
        }
        b->backend = std::make_unique<Backend>(Options(path), b->clock);
        return b;
    }();
    return *board;
}

// Fetches the shared board before the timed loop, so filling the database is not measured. Each
// sample covers one Handle call, while building the request and reading the reply stay outside it.
template <class MakeBody>
void Measure(benchmark::State& state, const char* op, MakeBody body) {
    Board& b = Shared();
    std::vector<double> ms;
    ms.reserve(kCalls);
    int rows = 0, failures = 0;
    for (auto _ : state) {
        for (int i = 0; i < kCalls; ++i) {
            std::string request = body(i);
            auto t0 = Steady::now();
            Reply r = b.backend->Handle(op, b.ticket, "", request);
            ms.push_back(std::chrono::duration<double, std::milli>(Steady::now() - t0).count());
            // A failed call still leaves its time among the samples but adds no rows, so failures
            // pull rows_per_call down.
            if (r.http != 200) ++failures;
            else rows += static_cast<int>(r.body["data"]["Leaderboard"].size());
        }
    }
    std::sort(ms.begin(), ms.end());
    // With 3000 samples the p50 is index 1500 and the p99 is index 2970, which is why the times
    // must be sorted first.
    state.counters["p50_ms"] = ms[ms.size() / 2];
    state.counters["p99_ms"] = ms[ms.size() * 99 / 100];
    state.counters["rows_per_call"] = static_cast<double>(rows) / static_cast<double>(ms.size());
    state.counters["failures"] = failures;
}

void BM_LeaderboardTop(benchmark::State& state) {
    Measure(state, "GetLeaderboard", [](int) { return std::string(R"({"StatisticName":"grade","StartPosition":0,"MaxResultsCount":10})"); });
}

void BM_LeaderboardAroundPlayer(benchmark::State& state) {
    // Lives outside the lambda, so the draws continue from call to call and repeat the same
    // sequence in every run.
    std::mt19937 rng(9);
    Measure(state, "GetLeaderboardAroundPlayer", [&](int) {
        const auto& ids = Shared().ids;
        std::string who = ids[std::uniform_int_distribution<size_t>(0, ids.size() - 1)(rng)];
        return R"({"StatisticName":"best","MaxResultsCount":11,"BackendId":")" + who + "\"}";
    });
}

void BM_FriendLeaderboard(benchmark::State& state) {
    Measure(state, "GetFriendLeaderboard", [](int) { return std::string(R"({"StatisticName":"best","StartPosition":0,"MaxResultsCount":50})"); });
}

}  // namespace

// One iteration is enough because Measure makes its own kCalls calls. The time column therefore
// shows the whole batch, and the figures per request are in the counters.
BENCHMARK(BM_LeaderboardTop)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LeaderboardAroundPlayer)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FriendLeaderboard)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
