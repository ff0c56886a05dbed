/*
 * Compares the map cards shown to the player with the backend's economy table, then checks when a
 * card is locked and what a refused press says. The fixture builds the game's real player data
 * from the content scene, so the tests read the same rows the game uses. Lock and refusal tests
 * set score, coins and box times directly in that store and then call the view or the home screen.
 */
#include <gtest/gtest.h>

#include "content/scenes/AccountScene.h"
#include "engine/core/Engine.h"
#include "engine/platform/UtcClock.h"
#include "game/account/HomeScreens.h"
#include "game/account/PlayerData.h"
#include "services/backend/Economy.h"

using namespace golf;
using Check = PlayerData::EEntryfeeCheck;

namespace {
// The port and the clock are set before the store is made, so nothing in its start-up sees other
// values. The store is found again through PlayerData::Existing.
class MapTablesTest : public ::testing::Test {
protected:
    void SetUp() override {
        AccountConfig::Current().backend.port = 1;
        engine::UtcClock::Fix(*account::ParseDateTime("2026-12-27T10:00:00Z"));
        content::MakePlayerData();
        store = PlayerData::Existing();
    }
    // The fixed time is set through a static call, not through the fixture's engine, so it is
    // released after each test instead of holding for later ones.
    void TearDown() override { engine::UtcClock::Release(); }
    engine::Engine engine;
    PlayerData* store = nullptr;
};
}  // namespace

// Fees, rewards and score limits stand both in the cards and in the backend's table. If they drift
// apart, the player sees one price and the backend works with another, so a change to one side has
// to be made in the other too.
TEST_F(MapTablesTest, EveryMatchMapIsTheBackendsWithItsFeeRewardAndScore) {
    golf::backend::EconomySettings economy;
    ASSERT_NE(store, nullptr);
    std::set<std::string> seen;
    for (const auto& row : store->mapUIDatas) {
        seen.insert(row.enterTeeName);
        // The name has already gone into seen, so a map with a variable stake skips the number
        // comparison but still counts as having a card.
        if (economy.allInMaps.count(row.enterTeeName)) continue;  // the backend sets that stake
        auto it = economy.maps.find(row.enterTeeName);
        // The iterator is dereferenced on the next lines, so an unknown name has to end the test
        // here.
        ASSERT_NE(it, economy.maps.end()) << row.enterTeeName << " is unknown to the backend";
        EXPECT_EQ(row.entryfee, it->second.entryFee) << row.enterTeeName;
        EXPECT_EQ(row.reward, it->second.pot) << row.enterTeeName;
        EXPECT_EQ(row.entryrestrictionspoint, it->second.minScore) << row.enterTeeName;
    }
    // This is the other direction: a map the backend offers needs a card, or no player could
    // choose it here.
    for (const auto& [name, map] : economy.maps) EXPECT_TRUE(seen.count(name)) << name << " has no card";
    for (const auto& name : economy.allInMaps) EXPECT_TRUE(seen.count(name)) << name << " has no card";
}

// Each check looks at its own value alone. With a limit of 1200 and a fee of 500, a score of 1199
// stays locked despite 9999 coins, and 500 coins open an entry-fee card at a score of 0. Both
// limits are inclusive.
TEST_F(MapTablesTest, CardLocksByScoreCoinsAndTimedBoxes) {
    auto* view = engine::GameObject::Create("Card")->AddComponent<MapUIView>();
    struct Case {
        Check check;
        int score, coins;
        const char* boxTime;  // the map's box time, or nullptr for none stored
        bool locked;
    } cases[] = {
        {Check::None, 0, 0, nullptr, false},
        {Check::Score, 1199, 9999, nullptr, true},
        {Check::Score, 1200, 0, nullptr, false},  // the card opens by score; the fee is checked on press
        {Check::EntryFee, 0, 499, nullptr, true},
        {Check::EntryFee, 0, 500, nullptr, false},
        {Check::MovingBalloon, 0, 0, nullptr, false},                  // never taken: ready
        {Check::MovingBalloon, 0, 0, "2026-12-27T10:00:00Z", false},   // exactly now: ready
        {Check::MovingBalloon, 0, 0, "2026-12-27T10:00:01Z", true},
        {static_cast<Check>(9), 0, 0, nullptr, true},                  // an unknown check locks
    };
    for (auto& c : cases) {
        // A row without a box time has to find no entry at all, so the times of the rows before
        // are removed.
        store->dicShotOutBoxUpdateTimes.clear();
        if (c.boxTime) store->SetShotOutBoxUpdateTime("MovingBalloonBox-UpdateTime", c.boxTime);
        store->playerInfoData.score = c.score;
        store->Coin = c.coins;
        view->mapUIData.entryfeeCheck = c.check;
        view->mapUIData.entryfee = 500;
        view->mapUIData.entryrestrictionspoint = 1200;
        // The lock is worked out from the store at this call, so score, coins and box times have
        // to be in place first.
        view->SetLock();
        EXPECT_EQ(view->isLock, c.locked) << static_cast<int>(c.check) << " score " << c.score << " coins " << c.coins;
    }
}

// A press can be refused with or without a notice. For "Pro" the score is checked first: 1000 is
// refused silently even with 9999 coins, and with 1300 the 100 coins fall short of the fee, which
// brings up "ENTRY FEE 500".
TEST_F(MapTablesTest, AMatchCardRefusesWithTheEntryFeeNoticeOnlyWhereItShould) {
    auto* home = engine::GameObject::Create("home")->AddComponent<UIHome>();
    auto* popupObject = engine::GameObject::Create("notice");
    auto* notice = popupObject->AddComponent<ErrorPopup>();
    notice->Initialize();
    // The popup is put together by hand, so it needs a text component of its own to write the
    // message into.
    notice->messageText = engine::Ref<engine::Text>(popupObject->AddComponent<engine::Text>());
    home->messagePopup = engine::Ref<ErrorPopup>(notice);
    // On1vs1 takes a position in mapUIDatas. Looking it up by name keeps the rows valid when cards
    // are reordered; a name that is not found gives -1.
    auto index = [&](const std::string& tee) {
        for (size_t i = 0; i < store->mapUIDatas.size(); ++i)
            if (store->mapUIDatas[i].enterTeeName == tee) return static_cast<int>(i);
        return -1;
    };
    struct Case {
        const char* tee;
        int score, coins;
        const char* notice;  // nullptr: refused (or started) without a word
    } cases[] = {
        {"Quick Match", 1000, 50, "ENTRY FEE 100"},
        {"Rookie", 1000, 50, nullptr},      // an entry-fee card other than the quick match says nothing
        {"Pro", 1000, 9999, nullptr},       // too little score: no message at all
        {"Pro", 1300, 100, "ENTRY FEE 500"},  // score enough, coins not
    };
    for (auto& c : cases) {
        // Popup and text are reset for each row, or a notice from the row before would pass as
        // this row's answer.
        notice->Hide(false);
        notice->messageText->text.clear();
        store->playerInfoData.score = c.score;
        store->Coin = c.coins;
        home->On1vs1(index(c.tee));
        if (c.notice) {
            EXPECT_TRUE(notice->IsDisplayed()) << c.tee;
            EXPECT_EQ(notice->messageText->text, c.notice) << c.tee;
        } else {
            EXPECT_FALSE(notice->IsDisplayed()) << c.tee;
        }
    }
}
