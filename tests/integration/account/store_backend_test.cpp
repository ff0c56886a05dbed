// The player store's script calls against a real golf-backend: presence, the match snapshot and a
// friend's state, with the replies applied on the engine's main thread.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/MainThreadQueue.h"
#include "game/account/PlayerData.h"
#include "game/account/Requests.h"
#include "tests/integration/account/AccountProcesses.h"

using namespace golf;
using namespace golf::account::test;

namespace {

// Steps the engine until the store has no request in flight (or ten seconds pass).
void Settle(engine::Engine& e) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    do {
        e.Step(1.0f / 60.0f);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    } while ((golf::account::RequestsInFlight() > 0 || engine::MainThreadQueue::Pending() > 0) &&
             std::chrono::steady_clock::now() < end);
}

// Signs the store in with a custom id; its backend id ("" when the login failed).
std::string SignIn(engine::Engine& e, PlayerData& store, const std::string& customId) {
    std::string me;
    store.Client().LoginWithCustomID(customId, true, false, [&](const engine::backend::LoginResult& r) { me = r.BackendId; },
                                     [](const auto&) {});
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (me.empty() && std::chrono::steady_clock::now() < end) {
        e.Step(1.0f / 60.0f);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    store.BackendID = me;
    return me;
}

TEST(StoreAgainstBackend, PresenceSnapshotAndAFriendsState) {
    auto dir = TestDir("store");
    Backend b((dir / "b.db").string());
    ASSERT_GT(b.Port(), 0);
    engine::Engine e;
    AccountConfig::Current().backend.port = b.Port();
    auto* store = engine::GameObject::Create("PlayerData")->AddComponent<PlayerData>();
    const std::string me = SignIn(e, *store, "store-test");
    ASSERT_FALSE(me.empty());

    // The presence the friend-match join asks for, by the member name sent.
    std::vector<std::string> seen;
    for (EPlayerState s : {EPlayerState::Matched, EPlayerState::Idle}) {
        store->UpdatePlayerState(s);
        Settle(e);
        store->GetFriendState(me, [&](const std::string& state) { seen.push_back(state); });
        Settle(e);
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"Matched", "Idle"}));
    // Changes in quick succession: the backend ends on the last one.
    seen.clear();
    for (EPlayerState s : {EPlayerState::WaitMatch, EPlayerState::Matched, EPlayerState::Playing, EPlayerState::Pause})
        store->UpdatePlayerState(s);
    Settle(e);
    store->GetFriendState(me, [&](const std::string& state) { seen.push_back(state); });
    Settle(e);
    EXPECT_EQ(seen, (std::vector<std::string>{"Pause"}));

    // The round's snapshot: stored, the second callback replaces the first, then read back.
    int first = 0, second = 0;
    store->UpdateSyncData(R"({"keys":["turn"],"values":["3"]})", [&] { ++first; });
    store->UpdateSyncData(R"({"keys":["turn","wind"],"values":["4","2"]})", [&] { ++second; });
    Settle(e);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 2);
    std::map<std::string, std::string> got;
    AccountLinks::Current().setSyncData = [&](const std::map<std::string, std::string>& d) { got = d; };
    store->GetSyncData(me);
    Settle(e);
    AccountLinks::Current().setSyncData = nullptr;
    EXPECT_EQ(got, (std::map<std::string, std::string>{{"turn", "4"}, {"wind", "2"}}));
    EXPECT_EQ(golf::account::RequestsInFlight(), 0);
}

// The friend-match mailbox is made once per account: a load that finds it (a second run, a
// second load) uses it without a refused request, and its members are kept.
TEST(StoreAgainstBackend, TheMailboxIsMadeOnceAndFoundAfterwards) {
    auto dir = TestDir("store-mailbox");
    Backend b((dir / "b.db").string(), 0, {}, (dir / "backend.log").string());
    ASSERT_GT(b.Port(), 0);
    engine::Engine e;
    AccountConfig::Current().backend.port = b.Port();
    auto* store = engine::GameObject::Create("PlayerData")->AddComponent<PlayerData>();
    const std::string me = SignIn(e, *store, "mailbox-test");
    ASSERT_FALSE(me.empty());
    engine::LogCapture log;
    size_t firstLoadLog = 0;
    for (int load = 0; load < 3; ++load) {
        SCOPED_TRACE(load);
        store->CreateSharedGroup();
        Settle(e);
        EXPECT_EQ(store->sharedGroupId, me + "_MatchRequest");
        EXPECT_TRUE(store->IsPolling()) << "the set-up ends by starting the poll";
        if (load == 0) firstLoadLog = b.Log().size();
    }
    EXPECT_FALSE(log.Contains("Backend : ")) << "no request of the set-up failed";
    // The first load finds no mailbox and makes it; later loads find it.
    const std::string later = b.Log().substr(firstLoadLog);
    EXPECT_EQ(later.find("refused"), std::string::npos) << later;
    EXPECT_NE(b.Log().find("GetSharedGroupData refused: SharedGroupNotFound"), std::string::npos) << "the log is the backend's";
}

// The match gate asked twice before the first answer came: the second check replaces the first's
// callback, and the callback that stands runs once (not once per reply).
TEST(StoreAgainstBackend, AMatchGateCheckReplacedBeforeItsReplyRunsOnlyTheLatestCallbackOnce) {
    auto dir = TestDir("store-gate");
    Backend b((dir / "b.db").string(), 0, {}, (dir / "backend.log").string());
    ASSERT_GT(b.Port(), 0);
    engine::Engine e;
    AccountConfig::Current().backend.port = b.Port();
    auto* store = engine::GameObject::Create("PlayerData")->AddComponent<PlayerData>();
    ASSERT_FALSE(SignIn(e, *store, "gate-test").empty());
    int first = 0, second = 0, failed = 0;
    store->GetMaintanenceTitleData([&] { ++first; }, [&] { ++failed; });
    store->GetMaintanenceTitleData([&] { ++second; }, [&] { ++failed; });
    Settle(e);
    EXPECT_EQ(first, 0) << "a replaced callback is dropped";
    EXPECT_EQ(second, 1);
    EXPECT_EQ(failed, 0);
    // A check on its own answers once, and a later one answers again.
    store->GetMaintanenceTitleData([&] { ++first; });
    Settle(e);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
}

}  // namespace
