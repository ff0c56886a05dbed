// The leaderboard screen as the main scene builds it, without a backend: portraits applied to
// the bars they were asked for, and another player's profile from its user data.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "content/scenes/UiScenes.h"
#include "engine/core/Engine.h"
#include "engine/core/Transform.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/Http.h"
#include "engine/render/Png.h"
#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"
#include "game/account/HomeScreens.h"
#include "game/account/PlayerData.h"
#include "game/shop/LeaderboardList.h"
#include "game/shop/LeaderboardScreen.h"
#include "game/ui/InterfaceManager.h"
#include "tests/common/PictureServer.h"
#include "tests/game/shop/MainSceneFixture.h"

using namespace engine;
using namespace golf;
using Entry = engine::backend::LeaderboardEntry;

namespace {

// An entry whose values follow from its rank: rank 7 is "P7" at position 6 with value 4993. With
// `profile` false the profile stays unset, which differs from a profile with an empty address.
Entry Player(int rank, const std::string& avatarUrl, bool profile = true) {
    Entry e;
    e.BackendId = "P" + std::to_string(rank);
    e.DisplayName = "Player " + std::to_string(rank);
    e.Position = rank - 1;
    e.StatValue = 5000 - rank;
    if (profile) e.Profile = engine::backend::PlayerProfile{e.BackendId, e.DisplayName, avatarUrl};
    return e;
}

// Works on the grade board's list; `board` and `list` belong to the scene and are only borrowed
// here.
class LeaderboardTest : public golf::test::MainSceneFixture {
protected:
    void SetUp() override {
        LoadMainScene("golf-shop-board");
        // An assertion that fails in LoadMainScene returns only from there, and `store` may then
        // still be null.
        if (HasFatalFailure()) return;
        // The tests compare with the first default picture, so there has to be one.
        ASSERT_FALSE(store->defualtProfilePictures.empty());
        board = GameObject::Find("leaderboard")->GetComponent<UILeaderboard>();
        ASSERT_NE(board, nullptr);
        list = board->ListOf(UILeaderboard::EBoard::Grade);
        ASSERT_NE(list, nullptr);
    }
    UILeaderboard* board = nullptr;
    LeaderBoardScroller* list = nullptr;
};

TEST_F(LeaderboardTest, PortraitsByAddressCacheAndSizeAndLateOnesDropped) {
    auto cached = Sprite::Solid("cached", 128, 128, Color::white());
    // Put in the cache before the rows are added, since AddData decides there whether to start a
    // download.
    store->dicPortraits["P2"] = cached;
    const int before = list->DownloadsStarted();
    // No profile: no picture; no address: the default; a cached player: no download; else one.
    list->AddData({Player(1, "", false), Player(2, "http://127.0.0.1:9/p2.png"), Player(3, ""),
                   Player(4, "http://127.0.0.1:9/p4.png")},
                  LeaderBoardType::rookie, true, false);
    ASSERT_EQ(list->_data.size(), 4u);
    EXPECT_EQ(list->_data[0].portrait, nullptr);
    EXPECT_EQ(list->_data[1].portrait, cached);
    EXPECT_EQ(list->_data[2].portrait, store->defualtProfilePictures[0]);
    // Of the two players with an address, P2 is cached, so only P4 starts a download.
    EXPECT_EQ(list->DownloadsStarted(), before + 1);
    EXPECT_EQ(list->_data[3].portrait, store->defualtProfilePictures[0]);  // until its own comes

    struct Case {
        int w, h;
        // A picture is used only if neither side is too small: 48 x 64 and 64 x 48 are refused, 64
        // x 64 is taken. The refused sizes come first, while the row still has the default,
        // because a taken picture stays in it.
        bool used;
    } cases[] = {{48, 64, false}, {64, 48, false}, {64, 64, true}, {128, 128, true}};
    for (auto& c : cases) {
        // Drops what an earlier case cached, so the count below speaks for this case alone.
        store->dicPortraits.erase("P4");
        auto pic = Sprite::Solid("p4", c.w, c.h, Color::black());
        // Calls the download's callback directly with player, row index, generation and picture,
        // so no network is involved.
        list->OnCompleteGetPictures("P4", 3, list->Generation(), pic);
        EXPECT_EQ(list->_data[3].portrait, c.used ? pic : store->defualtProfilePictures[0]) << c.w << "x" << c.h;
        EXPECT_EQ(store->dicPortraits.count("P4"), c.used ? 1u : 0u) << c.w << "x" << c.h;
    }
    // A picture that comes after the board was built again, or for another player's row, leaves the rows alone.
    const uint64_t old = list->Generation();
    list->AddData({Player(5, ""), Player(6, "")}, LeaderBoardType::rookie, true, false);
    auto late = Sprite::Solid("late", 128, 128, Color::black());
    // Row 1 exists but the generation is old; in the next call the generation is current but row 0
    // now belongs to P5. Each call thus tests one of the two guards.
    list->OnCompleteGetPictures("P4", 1, old, late);
    list->OnCompleteGetPictures("P4", 0, list->Generation(), late);
    EXPECT_EQ(list->_data[0].portrait, store->defualtProfilePictures[0]);
    EXPECT_EQ(list->_data[1].portrait, store->defualtProfilePictures[0]);
    // A player listed again whose picture is cached is not downloaded again.
    const int downloads = list->DownloadsStarted();
    list->AddData({Player(4, "http://127.0.0.1:9/p4.png")}, LeaderBoardType::rookie, true, false);
    EXPECT_EQ(list->DownloadsStarted(), downloads);
    // The late picture was kept out of the rows but still cached under P4, so it turns up as soon
    // as P4 is listed again.
    EXPECT_EQ(list->_data[0].portrait, late);
}

// Pictures served over HTTP on this machine: a 128 x 128 one, a 48 x 64 one, and an address that
// answers 404.
class PortraitServer : public golf::test::PictureServer {
public:
    PortraitServer() {
        Picture("/big.png", 128, 128);
        Picture("/small.png", 48, 64);
    }
    // Adds the leading slash, so tests pass bare names; "missing.png" was never registered and
    // gets the 404.
    std::string Url(const std::string& name) const { return PictureServer::Url("/" + name); }
};

TEST_F(LeaderboardTest, PortraitsDownloadedOnceAndSmallOrMissingOnesGiveTheDefault) {
    PortraitServer server;
    const int before = list->DownloadsStarted();
    list->AddData({Player(1, server.Url("big.png")), Player(2, server.Url("small.png")), Player(3, server.Url("missing.png"))},
                  LeaderBoardType::rookie, true, false);
    EXPECT_EQ(list->DownloadsStarted(), before + 3);
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Waits for the requests to finish and also for the big picture to reach its row, because the
    // answer is applied during an engine step. The 10 second limit keeps a lost answer from
    // hanging the test.
    while ((Http::InFlight() > 0 || list->_data[0].portrait == store->defualtProfilePictures[0]) &&
           std::chrono::steady_clock::now() < end) {
        engine.Step(1.0f / 60.0f);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    for (int i = 0; i < 3; ++i) engine.Step(1.0f / 60.0f);  // the last answers' callbacks
    ASSERT_NE(list->_data[0].portrait, nullptr);
    // 128 is the served width, and the cache entry checked next shows that the picture was stored
    // for its player.
    EXPECT_EQ(list->_data[0].portrait->width, 128);
    EXPECT_EQ(store->dicPortraits.count("P1"), 1u);
    EXPECT_EQ(list->_data[1].portrait, store->defualtProfilePictures[0]);
    EXPECT_EQ(store->dicPortraits.count("P2"), 0u);
    EXPECT_EQ(list->_data[2].portrait, store->defualtProfilePictures[0]);
    EXPECT_EQ(store->dicPortraits.count("P3"), 0u);
    // Listed again: the cached picture, no new download; the small one is asked for again.
    const int downloads = list->DownloadsStarted();
    list->AddData({Player(1, server.Url("big.png")), Player(2, server.Url("small.png"))}, LeaderBoardType::rookie, true, false);
    // Only the small picture is requested again, as a refused one is never cached.
    EXPECT_EQ(list->DownloadsStarted(), downloads + 1);
    EXPECT_EQ(list->_data[0].portrait, store->dicPortraits["P1"]);
    while (Http::InFlight() > 0 && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    // Ends the HTTP work while the local server still exists; it is destroyed when this scope
    // closes.
    Http::Shutdown();
}

// Feeds user data straight into the board's callback and reads the profile popup it opens: score,
// level and which of the two buttons is offered.
TEST_F(LeaderboardTest, AnotherPlayersProfileFromItsUserData) {
    auto* popup = InterfaceManager::Existing()->GetPopupComponent<ProfilePopup>("profilePopup");
    ASSERT_NE(popup, nullptr);
    // Wraps plain key and value pairs in the result type a user data request delivers.
    auto data = [](std::map<std::string, std::string> kv) {
        engine::backend::UserDataResult r;
        for (auto& [k, v] : kv) r.Data[k].Value = v;
        return r;
    };
    struct Case {
        const char* what;
        engine::backend::UserDataResult r;
        bool isFriend;
        int score;
        const char* level;
        // `matchOn` is expected only for an idle friend and `confirm` otherwise; without a "Score"
        // the entry's own value counts, 5000 - 7 = 4993, and without an upgrade level "LV 1" is
        // shown.
        bool matchOn, confirm;
    } cases[] = {
        {"no score: the board's value", data({{"Win", "3"}, {"Lose", "1"}}), false, 4993, "LV 1", false, true},
        {"score and state of a stranger", data({{"Score", "1200"}, {"PlayerState", "Idle"}, {"driverUpgradeLevel", "3"}}),
         false, 1200, "LV 3", false, true},
        {"an idle friend", data({{"Score", "900"}, {"PlayerState", "Idle"}}), true, 900, "LV 1", true, false},
    };
    for (auto& c : cases) {
        // Friendship is decided by this list, so it is rebuilt for each case.
        store->listFriendBackendId.clear();
        if (c.isFriend) store->listFriendBackendId.push_back("P7");
        // Hidden first, so that IsDisplayed proves this case opened the popup and not the one
        // before.
        popup->Hide(false);
        // Sets the selected player by hand, since the user data holds neither the name nor the
        // fallback score.
        board->selectFriend = Player(7, "");
        board->selectedFirendBackendId = "P7";
        board->OnCompleteFriendSelect(c.r);
        EXPECT_TRUE(popup->IsDisplayed()) << c.what;
        EXPECT_EQ(popup->textName->text, "Player 7") << c.what;
        EXPECT_EQ(popup->textScore->text, std::to_string(c.score)) << c.what;
        EXPECT_EQ(popup->textDriverUpgradeLevel->text, c.level) << c.what;
        EXPECT_EQ(popup->matchOnButtonObj->ActiveSelf(), c.matchOn) << c.what;
        EXPECT_EQ(popup->confirmButtonObj->ActiveSelf(), c.confirm) << c.what;
        EXPECT_EQ(popup->selectedBackendId, "P7") << c.what;
        // The callback must use up the selection, leaving no player behind for a later answer.
        EXPECT_FALSE(board->selectFriend.has_value()) << c.what;
    }
}

}  // namespace
