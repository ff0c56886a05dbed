// Load on a real golf-backend: identical requests at once from several clients, and a server
// killed with SIGKILL in the middle of a stream of writes.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <ctime>
#include <set>

#include <sqlite3.h>

#include "services/backend/HttpServer.h"

#include "tests/integration/backend/BackendFixture.h"

namespace golf::backend::test {
namespace {

using namespace engine::backend;

std::unique_ptr<BackendClient> ClientFor(int port, int retries = 1) {
    ClientSettings s;
    s.port = port;
    s.retries = retries;
    s.timeoutSeconds = 10;
    return std::make_unique<BackendClient>(s);
}

LoginResult Login(BackendClient& c, const std::string& id) {
    auto r = Await<LoginResult>([&](auto ok, auto err) { c.LoginWithCustomID(id, true, false, ok, err); });
    EXPECT_TRUE(r.ok());
    return r.value.value_or(LoginResult{});
}

// A raw TCP connection to the server, for requests no client library would send.
struct RawConnection {
    int fd = -1;
    explicit RawConnection(int port) {
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(static_cast<uint16_t>(port));
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
            ::close(fd);
            fd = -1;
        }
    }
    ~RawConnection() {
        if (fd >= 0) ::close(fd);
    }
    bool Send(const std::string& data) {
        size_t sent = 0;
        while (sent < data.size()) {
            ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) return false;
            sent += static_cast<size_t>(n);
        }
        return true;
    }
    // Everything the server sends until it closes, or "" when it does not close in time.
    std::optional<std::string> ReadToClose(double seconds) {
        std::string got;
        auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < end) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0) continue;
            char buf[4096];
            ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            if (n <= 0) return got;
            got.append(buf, static_cast<size_t>(n));
        }
        return std::nullopt;
    }
};

TEST(BackendLoad, PartialRequestsHoldUpNobodyAndAreDroppedAfterTheReadTimeOut) {
    ServerProcess server(ServerProcess::FreshDb("partial"));
    ASSERT_TRUE(server.Running());
    auto normal = ClientFor(server.Port());
    Login(*normal, "patient");
    // Two hundred requests that stop half-way: in the header, or in the body.
    std::vector<std::unique_ptr<RawConnection>> hanging;
    for (int i = 0; i < 200; ++i) {
        hanging.push_back(std::make_unique<RawConnection>(server.Port()));
        ASSERT_GE(hanging.back()->fd, 0);
        ASSERT_TRUE(hanging.back()->Send(i % 2 ? "POST /Client/GetTitleData HTTP/1.1\r\nHost: a\r\nContent-Le"
                                               : "POST /Client/GetTitleData HTTP/1.1\r\nHost: a\r\nContent-Length: 40\r\n\r\n{\"Ke"));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    auto start = std::chrono::steady_clock::now();
    auto answered = Await<UserDataResult>([&](auto ok, auto err) { normal->GetUserData("", {"Score"}, ok, err); });
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    ASSERT_TRUE(answered.ok());
    // Waiting behind them would take their read time-out; a loaded machine may take a while anyway.
    EXPECT_LT(ms, golf::backend::HttpServer::kReadTimeoutMs / 3.0) << "a normal request waited behind the partial ones";
    // Each stalled request is answered with a time-out and closed.
    int dropped = 0;
    for (auto& h : hanging) {
        auto got = h->ReadToClose(golf::backend::HttpServer::kReadTimeoutMs / 1000.0 + 3);
        dropped += got && got->rfind("HTTP/1.1 408", 0) == 0;
    }
    EXPECT_EQ(dropped, 200);
}

TEST(BackendLoad, ABodyOverTheLimitIsRefusedFromItsHeaderAndTheClientSeesWhy) {
    ServerProcess server(ServerProcess::FreshDb("oversize"));
    ASSERT_TRUE(server.Running());
    RawConnection c(server.Port());
    ASSERT_GE(c.fd, 0);
    ASSERT_TRUE(c.Send("POST /Client/GetTitleData HTTP/1.1\r\nHost: a\r\nContent-Length: 50000000\r\n\r\n"));
    // The client goes on sending what it declared; the server reads and drops it until it has
    // told the client, so the client gets the answer rather than a reset.
    std::string chunk(64 * 1024, 'x');
    bool sent = true;
    for (int i = 0; i < 16 && sent; ++i) sent = c.Send(chunk);
    EXPECT_TRUE(sent);
    ::shutdown(c.fd, SHUT_WR);
    auto got = c.ReadToClose(5);
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(got->rfind("HTTP/1.1 413", 0), 0u) << got->substr(0, 200);
    EXPECT_NE(got->find("\"code\":1108"), std::string::npos);
    // Bad framing gets a clear status too.
    struct Case {
        std::string request;
        const char* status;
    } cases[] = {
        {"POST /Client/GetTitleData HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n", "HTTP/1.1 501"},
        {"POST /Client/GetTitleData HTTP/1.1\r\nContent-Length: -4\r\n\r\n", "HTTP/1.1 400"},
        {"GARBAGE\r\n\r\n", "HTTP/1.1 400"},
        {"GET /Client/GetTitleData HTTP/1.1\r\nConnection: close\r\n\r\n", "HTTP/1.1 405"},
        {"POST /Nowhere/At HTTP/1.1\r\nContent-Length: 0\r\nConnection: close\r\n\r\n", "HTTP/1.1 404"},
        {"POST /Client/GetTitleData HTTP/1.1\r\nContent-Length: 2\r\nConnection: close\r\n\r\n{}", "HTTP/1.1 401"},
    };
    for (const auto& k : cases) {
        RawConnection r(server.Port());
        ASSERT_TRUE(r.Send(k.request));
        ::shutdown(r.fd, SHUT_WR);
        auto reply = r.ReadToClose(5);
        ASSERT_TRUE(reply.has_value()) << k.request;
        EXPECT_EQ(reply->rfind(k.status, 0), 0u) << k.request << " -> " << reply->substr(0, 80);
    }
}

const std::string kPack = "Bundle-Ball-T2-0010000-10-0000200";  // 10 SNIPER balls for 2000 coins

const ItemInstance* Sniper(const InventoryResult& inv) {
    for (const auto& i : inv.Inventory)
        if (i.ItemId == "Ball-T2-0010000") return &i;
    return nullptr;
}

int64_t Balls(const InventoryResult& inv) {
    const ItemInstance* s = Sniper(inv);
    return s ? s->RemainingUses.value_or(0) : 0;
}

TEST(BackendLoad, IdenticalPurchasesAndBoxClaimsFromSeveralClientsEndExactlyRight) {
    ServerProcess server(ServerProcess::FreshDb("load"));
    ASSERT_TRUE(server.Running());
    std::vector<std::unique_ptr<BackendClient>> clients;
    for (int i = 0; i < 4; ++i) {
        clients.push_back(ClientFor(server.Port()));
        Login(*clients.back(), "one-account");  // four sessions of one player
    }
    constexpr int kEach = 10;
    int done = 0, boxes = 0;
    for (auto& c : clients)
        for (int i = 0; i < kEach; ++i)
            c->ExecuteScript("GetRewardBox", {{"Box", "FreeBox"}, {"catalogversion", "v1"}}, true,
                             [&](const ExecuteScriptResult& r) { boxes += r.Text("result") == "ok", ++done; },
                             [&](const BackendError&) { ++done; });
    ASSERT_TRUE(Pump([&] { return done == 4 * kEach; }, 30));
    EXPECT_EQ(boxes, 1);
    auto before = Await<InventoryResult>([&](auto ok, auto err) { clients[0]->GetUserInventory(ok, err); }).value.value();
    EXPECT_EQ(before.VirtualCurrency.at("GJ"), 50 + 7);
    EXPECT_EQ(before.VirtualCurrency.at("GC"), 3000 + 400);

    done = 0;
    int bought = 0, refused = 0;
    for (auto& c : clients)
        for (int i = 0; i < kEach; ++i)
            c->PurchaseItem(kPack, "GC", 2000, "v1", [&](const std::vector<ItemInstance>&) { ++bought, ++done; },
                            [&](const BackendError& e) { refused += e.code == 1059, ++done; });
    ASSERT_TRUE(Pump([&] { return done == 4 * kEach; }, 30));
    EXPECT_EQ(bought, 1);
    EXPECT_EQ(refused, 4 * kEach - 1);
    auto after = Await<InventoryResult>([&](auto ok, auto err) { clients[1]->GetUserInventory(ok, err); }).value.value();
    EXPECT_EQ(after.VirtualCurrency.at("GC"), 1400);
    const int64_t stack = Balls(before) + 10;  // the free box may have given SNIPER balls too
    ASSERT_EQ(Balls(after), stack);

    // Forty uses of the stack at once: exactly as many as it holds are granted, then it is gone.
    std::string instance = Sniper(after)->ItemInstanceId;
    done = 0;
    int used = 0, short_ = 0;
    for (auto& c : clients)
        for (int i = 0; i < kEach; ++i)
            c->ConsumeItem(instance, 1, [&](const ConsumeItemResult&) { ++used, ++done; },
                           [&](const BackendError& e) { short_ += e.code == 1111 || e.code == 1104, ++done; });
    ASSERT_TRUE(Pump([&] { return done == 4 * kEach; }, 30));
    EXPECT_EQ(used, stack);
    EXPECT_EQ(short_, 4 * kEach - stack);
    auto last = Await<InventoryResult>([&](auto ok, auto err) { clients[2]->GetUserInventory(ok, err); }).value.value();
    EXPECT_EQ(Sniper(last), nullptr);
    EXPECT_EQ(last.VirtualCurrency.at("GC"), 1400);
}

TEST(BackendLoad, SigkillLosesNothingAcknowledged) {
    const std::string db = ServerProcess::FreshDb("kill");
    auto server = std::make_unique<ServerProcess>(db);
    ASSERT_TRUE(server->Running());
    auto writer = ClientFor(server->Port(), 0), buyer = ClientFor(server->Port(), 0);
    Login(*writer, "survivor");
    Login(*buyer, "survivor");
    constexpr int kWrites = 400;
    std::set<int> acknowledged;
    int answered = 0, purchases = 0, purchaseAnswers = 0;
    for (int i = 0; i < kWrites; ++i) {
        writer->UpdateUserData({{"k" + std::to_string(i), std::to_string(i)}}, "",
                               [&, i] { acknowledged.insert(i), ++answered; }, [&](const BackendError&) { ++answered; });
        if (i % 100 == 0)
            buyer->PurchaseItem(kPack, "GC", 2000, "v1",
                                [&](const std::vector<ItemInstance>&) { ++purchases, ++purchaseAnswers; },
                                [&](const BackendError&) { ++purchaseAnswers; });
    }
    ASSERT_TRUE(Pump([&] { return acknowledged.size() >= 60; }, 30));
    server->Stop(SIGKILL);
    ASSERT_TRUE(Pump([&] { return answered == kWrites && purchaseAnswers == kWrites / 100; }, 60));
    ASSERT_LT(acknowledged.size(), static_cast<size_t>(kWrites)) << "the kill came too late to test anything";

    server = std::make_unique<ServerProcess>(db);
    ASSERT_TRUE(server->Running());
    auto check = ClientFor(server->Port());
    Login(*check, "survivor");
    auto data = Await<UserDataResult>([&](auto ok, auto err) { check->GetUserData("", {}, ok, err); });
    ASSERT_TRUE(data.ok());
    for (int i : acknowledged) EXPECT_EQ(data.value->Data.count("k" + std::to_string(i)), 1u) << "lost write k" << i;
    auto inv = Await<InventoryResult>([&](auto ok, auto err) { check->GetUserInventory(ok, err); }).value.value();
    // Balance and cards agree with each other, and with at least every acknowledged purchase.
    int64_t applied = (3000 - inv.VirtualCurrency.at("GC")) / 2000;
    EXPECT_GE(applied, purchases);
    EXPECT_EQ(Balls(inv), applied * 10);
}

// What a database file holds as a reader sees it (its log included): its size in bytes, and how
// many request-log replies were made at or before `utcMs`; -1 each when it cannot be read.
struct DbContents {
    int64_t bytes = -1, repliesUpTo = -1;
};
DbContents ReadDb(const std::string& path, int64_t utcMs) {
    DbContents c;
    sqlite3* h = nullptr;
    if (sqlite3_open_v2(path.c_str(), &h, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_busy_timeout(h, 5000);
        auto number = [&](const std::string& sql) -> int64_t {
            sqlite3_stmt* st = nullptr;
            int64_t v = -1;
            if (sqlite3_prepare_v2(h, sql.c_str(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
                v = sqlite3_column_int64(st, 0);
            sqlite3_finalize(st);
            return v;
        };
        const int64_t pages = number("PRAGMA page_count"), pageSize = number("PRAGMA page_size");
        if (pages >= 0 && pageSize > 0) c.bytes = pages * pageSize;
        c.repliesUpTo = number("SELECT COUNT(*) FROM request_log WHERE created <= " + std::to_string(utcMs));
    }
    sqlite3_close(h);
    return c;
}

// A long burst of writes, each with its own request id, while the server's clock moves on by
// more than the request log keeps a reply: once pruning has run, the database stops growing.
// Each round waits for the prune of the round before it, so a round's replies are all the log
// holds, however the machine's load delays the server's periodic prune.
TEST(BackendLoad, TheDatabaseStopsGrowingOncePruningRuns) {
    const std::string db = ServerProcess::FreshDb("soak");
    ServerProcess server(db);
    ASSERT_TRUE(server.Running());
    auto admin = ClientFor(server.Port());
    constexpr int64_t kMinuteMs = 60 * 1000, kKeptMs = 60 * kMinuteMs;  // the server keeps a reply an hour
    std::tm start{};
    start.tm_year = 2031 - 1900, start.tm_mon = 2, start.tm_mday = 1;
    const int64_t startMs = static_cast<int64_t>(timegm(&start)) * 1000;
    auto setClock = [&](int64_t minutes) {
        char utc[64];
        std::snprintf(utc, sizeof utc, "2031-03-01T%02lld:%02lld:00.000Z", static_cast<long long>(minutes / 60),
                      static_cast<long long>(minutes % 60));
        ASSERT_TRUE((Await<nlohmann::json>([&](auto ok, auto err) { admin->Call("/Admin/SetClock", {{"Utc", utc}}, ok, err); }).ok()));
    };
    setClock(0);
    std::vector<std::unique_ptr<BackendClient>> writers;
    for (int i = 0; i < 4; ++i) {
        ClientSettings s;
        s.port = server.Port();
        s.workers = 8;
        writers.push_back(std::make_unique<BackendClient>(s));
        Login(*writers.back(), "soak-" + std::to_string(i));
    }
    constexpr int kRounds = 10, kWritesPerRound = 600;
    std::vector<int64_t> sizes;
    for (int round = 0; round < kRounds; ++round) {
        const int64_t minutes = round * 61;  // each round's replies are past keeping by the next round
        setClock(minutes);
        if (round > 0) {
            const int64_t pastKeeping = startMs + minutes * kMinuteMs - kKeptMs;
            int64_t left = -1;
            EXPECT_TRUE(WaitFor([&] { return (left = ReadDb(db, pastKeeping).repliesUpTo) == 0; }, 60))
                << left << " replies past keeping were not pruned before round " << round;
        }
        int answered = 0, failed = 0;
        for (int i = 0; i < kWritesPerRound; ++i)
            writers[i % writers.size()]->UpdateUserData({{"note", std::string(200, static_cast<char>('a' + i % 26))}}, "",
                                                         [&] { ++answered; }, [&](const BackendError&) { ++failed; });
        ASSERT_TRUE(Pump([&] { return answered + failed == kWritesPerRound; }, 120));
        ASSERT_EQ(failed, 0);
        sizes.push_back(ReadDb(db, 0).bytes);
        ASSERT_GT(sizes.back(), 0) << "the database could not be read";
    }
    // Without pruning every round adds its six hundred replies (about 120 KB): six rounds would
    // add some 700 KB. With it, the pages the last round's replies freed hold the next round's.
    const int64_t round = kWritesPerRound * 200;
    EXPECT_GT(sizes[0], round) << "the first round did not write at all";
    EXPECT_LT(sizes.back(), sizes[3] + 2 * round) << "grew from " << sizes[3] << " to " << sizes.back();
    // The checkpoints copy the log into the file, which ends at the database's size.
    uintmax_t file = 0;
    EXPECT_TRUE(WaitFor([&] { return (file = std::filesystem::file_size(db)) == static_cast<uintmax_t>(sizes.back()); }, 60))
        << "the file holds " << file << " bytes of the database's " << sizes.back();
}

// Scores far apart: the favourite gains little for a win and the outsider loses nothing, with no
// turn-round at the large gaps. The scores are set in the database while the server is down.
TEST(BackendLoad, TheScoreChangeAtLargeGapsFollowsTheGap) {
    const std::string db = ServerProcess::FreshDb("gaps");
    auto server = std::make_unique<ServerProcess>(db);
    ASSERT_TRUE(server->Running());
    std::vector<std::string> ids;
    for (const char* name : {"fav", "outsider", "club", "champ"}) {
        auto c = ClientFor(server->Port());
        ids.push_back(Login(*c, std::string("gap-") + name).BackendId);
    }
    server.reset();
    sqlite3* handle = nullptr;
    ASSERT_EQ(sqlite3_open(db.c_str(), &handle), SQLITE_OK);
    for (auto [id, score] : {std::pair{ids[1], 0}, std::pair{ids[3], 2000}}) {
        std::string sql = "UPDATE user_data SET value = '" + std::to_string(score) + "' WHERE player_id = '" + id + "' AND key = 'Score'";
        ASSERT_EQ(sqlite3_exec(handle, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    }
    sqlite3_close(handle);
    server = std::make_unique<ServerProcess>(db);
    ASSERT_TRUE(server->Running());
    struct Case {
        int winner, loser;
        int64_t winnerAfter, loserAfter;  // the old formula gave 1045 / 0 and 2045 / 955
    } cases[] = {{0, 1, 1005, 0}, {3, 2, 2005, 1000}};
    for (const auto& k : cases) {
        auto w = ClientFor(server->Port()), l = ClientFor(server->Port());
        Login(*w, k.winner == 0 ? "gap-fav" : "gap-champ");
        Login(*l, k.loser == 1 ? "gap-outsider" : "gap-club");
        auto script = [&](BackendClient& c, const char* fn, nlohmann::json args) {
            return Await<ExecuteScriptResult>([&](auto ok, auto err) { c.ExecuteScript(fn, args, true, ok, err); }).value.value();
        };
        script(*w, "UpdateOtherPlayInfo", {{"OtherBackendId", ids[k.loser]}, {"OtherPlayerScore", 0}, {"MapName", "Rookie"}});
        script(*l, "UpdateOtherPlayInfo", {{"OtherBackendId", ids[k.winner]}, {"OtherPlayerScore", 0}, {"MapName", "Rookie"}});
        script(*w, "PayToEntryFee", {{"MapName", "Rookie"}});
        script(*l, "PayToEntryFee", {{"MapName", "Rookie"}});
        bool lossDone = false;
        ExecuteScriptResult loss;
        l->ExecuteScript("GetRewardCoin", {{"Win", false}, {"MapName", "Rookie"}}, true,
                         [&](const ExecuteScriptResult& r) { loss = r, lossDone = true; }, [&](const BackendError&) { lossDone = true; });
        ExecuteScriptResult win = script(*w, "GetRewardCoin", {{"Win", true}, {"MapName", "Rookie"}});
        ASSERT_TRUE(Pump([&] { return lossDone; }));
        EXPECT_EQ(win.Int("score"), k.winnerAfter);
        EXPECT_EQ(win.Int("otherScore"), k.loserAfter);
        EXPECT_EQ(loss.Int("score"), k.loserAfter);
        EXPECT_EQ(win.Int("coin"), 400);
    }
}

}  // namespace
}  // namespace golf::backend::test
