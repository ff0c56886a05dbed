// Load on a real golf-backend: identical requests at once from several clients, and a server
// killed with SIGKILL in the middle of a stream of writes.
#include <set>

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

}  // namespace
}  // namespace golf::backend::test
