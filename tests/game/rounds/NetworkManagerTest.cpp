// The network manager's start operations and seat barriers, without a course.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "game/network/NetworkManager.h"

namespace golf {
namespace {

// Builds a NetworkManager in a bare engine with no course scene loaded and checks what it stores
// and answers. The fixture gives each test a fresh engine, and Make adds the component to a new
// named object. The tests then call the start or disconnect operations and read the results back
// through the getters. The manager is also reached through the static Instance(), so only one of
// them may hold that place at a time.
class NetworkManagerTest : public ::testing::Test {
protected:
    NetworkManager* Make(const char* name) {
        auto* go = engine::GameObject::Create(name);
        return go->AddComponent<NetworkManager>();
    }
    engine::Engine engine;
};

TEST_F(NetworkManagerTest, ASecondManagerRemovesItselfAndTheFirstKeepsItsState) {
    NetworkManager* first = Make("First");
    first->StartGameplay(EGameType::Testplay, EModeType::Test, ERuleType::AddOn, "EasyWarmUp", "Tee1");
    // The second component must give way as soon as it is added, so Instance() is checked before
    // any frame has run. Its object is looked up by name only after a step, when the removal has
    // taken effect.
    Make("Second");
    EXPECT_EQ(NetworkManager::Instance(), first);
    EXPECT_EQ(first->MatchTeeName(), "Tee1");
    engine.Step(0.02f);
    EXPECT_FALSE(engine::GameObject::Find("Second"));
    EXPECT_EQ(NetworkManager::Instance(), first);
}

TEST_F(NetworkManagerTest, StartGameplayStoresTheGameAndAlwaysPlaysAddOn) {
    NetworkManager* nm = Make("NetworkManager");
    nm->StartGameplay(EGameType::AIPlay, EModeType::Multiplay, ERuleType::LongHit, "Scene", "TeeA");
    EXPECT_EQ(nm->GameType(), EGameType::AIPlay);
    EXPECT_EQ(nm->MatchRuleType(), ERuleType::AddOn);
    EXPECT_EQ(nm->MatchModeType(), EModeType::Multiplay);
    EXPECT_EQ(nm->MatchTeeName(), "TeeA");
    EXPECT_EQ(nm->EnterMatchSceneName(), "Scene");
    EXPECT_FALSE(nm->IsNetworkActive());  // a computer game started here starts nothing
}

TEST_F(NetworkManagerTest, AQuickMatchLeavesTeeAndSceneEmpty) {
    NetworkManager* nm = Make("NetworkManager");
    // Three of the five arguments are replaced: QuickMatch is stored as Multiplay plus a separate
    // quick flag, and the mode None becomes Multiplay.
    nm->StartGameplay(EGameType::QuickMatch, EModeType::None, ERuleType::LongHit, "Scene", "TeeA");
    EXPECT_EQ(nm->GameType(), EGameType::Multiplay);
    EXPECT_TRUE(nm->IsQuickMatch());
    EXPECT_EQ(nm->MatchTeeName(), "");
    EXPECT_EQ(nm->EnterMatchSceneName(), "");
    EXPECT_EQ(nm->MatchModeType(), EModeType::Multiplay);
}

TEST_F(NetworkManagerTest, BarriersWithNoSeat) {
    NetworkManager* nm = Make("NetworkManager");
    EXPECT_FALSE(nm->IsAllPlayerReady());
    EXPECT_FALSE(nm->IsAllPlayerRematchReady());
    // Without seats the two ready barriers stay closed, but the scene change barrier is open, so
    // nobody has to be waited for.
    EXPECT_TRUE(nm->IsAllSceneChangeReady());
    EXPECT_EQ(nm->ConnectPlayerCount(), 0);
    EXPECT_EQ(nm->GetPlayerByID(0), nullptr);
    EXPECT_EQ(nm->GetOwnerPlayer(), nullptr);
}

TEST_F(NetworkManagerTest, TheBackKeyOutsideAGameDoesNothingHarmful) {
    NetworkManager* nm = Make("NetworkManager");
    nm->Disconnect();
    EXPECT_EQ(nm->NetworkState(), NetworkManager::ENetworkState::Main);
    EXPECT_FALSE(nm->IsNetworkActive());
}

}  // namespace
}  // namespace golf
