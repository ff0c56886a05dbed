// The computer opponent's invented profile and its loadout.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "game/network/AIPlayer.h"
#include "game/network/MatchItemLinks.h"
#include "game/network/SeatLinks.h"
#include "services/backend/Catalog.h"

namespace golf {
namespace {

// The accepted ranges follow from taking a number from 11 to 100 off the own score and dropping
// the sign of the result. An own score of 1000 gives 900 to 989. An own score of 50 gives -50 to
// 39, so the lowest value is 0 and the highest is 50.
TEST(AIPlayerTest, TheGuestIsNamedFrom10000To10999WithAScoreJustBelowTheOwn) {
    struct Case {
        int own, lo, hi;  // the score drawn lies in [lo, hi]
    } cases[] = {
        {1000, 900, 989},
        {0, 11, 100},   // |0 - 100| .. |0 - 11|
        {50, 0, 50},    // |-50| .. |39|: both sides of zero
        {111, 11, 100},
        {100, 0, 89},
    };
    engine::Engine engine;
    // The fixed seed repeats the same draws on every run, so the checks on reached ends and on the
    // spread of numbers can't fail by chance from one run to the next.
    engine::Random::InitState(3);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.own);
        std::set<int> scores, numbers;
        for (int i = 0; i < 4000; ++i) {
            ProfileSnapshot p = AIPlayer::MakeProfile(c.own, "");
            // Searching backwards from position 0 can match only at the very start. This is
            // asserted first because the next step cuts off exactly these five letters and
            // std::stoi throws when no digits follow.
            ASSERT_EQ(p.name.rfind("Guest", 0), 0u);
            const int n = std::stoi(p.name.substr(5));
            ASSERT_GE(n, 10000);
            ASSERT_LE(n, 10999);
            numbers.insert(n);
            ASSERT_GE(p.score, c.lo);
            ASSERT_LE(p.score, c.hi);
            scores.insert(p.score);
            EXPECT_EQ(p.backendId, kComputerOpponentId);
            EXPECT_EQ(p.gradeRankNumber, 0);
        }
        // Both ends are reached.
        EXPECT_TRUE(scores.count(c.lo) && scores.count(c.hi));
        // There are 1000 possible numbers and 4000 draws. Even draws would miss about 18 of them,
        // so 900 leaves ample room while still catching a generator stuck in a narrow part of the
        // range.
        EXPECT_GT(numbers.size(), 900u);
    }
}

TEST(AIPlayerTest, TheLoadoutIsTheLastRowAtOrBelowTheScoreAndNeverTheFirstByDefault) {
    // Builds rows that differ only in standardScore, the value the lookup is tested on; their
    // other fields keep their defaults.
    auto rows = [](std::vector<float> scores) {
        std::vector<ItemDetaile> out;
        for (float s : scores) {
            ItemDetaile d;
            d.standardScore = s;
            out.push_back(d);
        }
        return out;
    };
    struct Case {
        std::vector<float> table;
        int score;
        int row;  // -1: none
    } cases[] = {
        {{}, 5000, -1},
        {{7000}, 5000, 0},  // a table of one row gives that row
        {{0, 3000, 6000}, 5000, 1},
        {{0, 3000, 6000}, 6000, 2},
        {{0, 3000, 6000}, 2999, 0},
        {{1000, 3000}, 0, 0},  // below every row: the first
    };
    // The result is compared by address, so it must point into the table passed in and not at a
    // copy. The table therefore stays in a local for as long as the pointer is used. With rows 0,
    // 3000 and 6000, a score of 5000 selects index 1, and exactly 6000 already selects index 2.
    for (const auto& c : cases) {
        auto table = rows(c.table);
        const ItemDetaile* got = AIPlayer::GetItemDetaile(table, c.score);
        if (c.row < 0) EXPECT_EQ(got, nullptr);
        else EXPECT_EQ(got, &table[static_cast<size_t>(c.row)]) << c.score;
    }
    // The built-in table is read at 5000 whatever the player's score: its 3000 row.
    auto builtIn = AIPlayer::DefaultLoadouts();
    EXPECT_EQ(AIPlayer::GetItemDetaile(builtIn, AIPlayer::kLoadoutScore)->standardScore, 3000);
}

// The list has one place for the default ball plus the number of places asked for, whether or not
// they could be filled. Asking for 3 therefore gives 4 entries, and callers can rely on that
// length.
TEST(AIPlayerTest, TheBallListHoldsTheDefaultBallThenDistinctBallsAndStopsAfterSixteenDraws) {
    engine::Engine engine;
    engine::Random::InitState(9);
    ItemDetaile row;
    row.ballId = {"A", "B", "C"};
    int full = 0, cut = 0;
    for (int trial = 0; trial < 2000; ++trial) {
        auto list = AIPlayer::DrawBallList(row, 3, "D");
        ASSERT_EQ(list.size(), 4u);
        EXPECT_EQ(list[0], "D");
        // Distinct balls of the row, then (when the 16 draws ran out first) empty places only.
        std::set<std::string> drawn;
        // Set at the first empty place. A ball found after that would mean the list has a gap,
        // which the loop reports.
        bool ended = false;
        for (size_t i = 1; i < list.size(); ++i) {
            if (list[i].empty()) {
                ended = true;
                continue;
            }
            EXPECT_FALSE(ended) << "a ball after an empty place";
            EXPECT_TRUE(row.ballId.end() != std::find(row.ballId.begin(), row.ballId.end(), list[i]));
            EXPECT_TRUE(drawn.insert(list[i]).second) << "drawn twice: " << list[i];
        }
        (ended ? cut : full)++;
    }
    // If each draw picks one of the three balls evenly, some ball is missed in 16 draws with a
    // chance of about 3 * (2/3)^16, or 0.5 percent. That is around 9 of the 2000 trials, so both
    // outcomes should occur and full lists should dominate.
    EXPECT_GT(full, 1900);
    EXPECT_GT(cut, 0);  // three of three within 16 draws fails now and then
    // More places than distinct balls: the extra ones stay empty.
    row.ballId = {"A"};
    auto list = AIPlayer::DrawBallList(row, 3, "D");
    EXPECT_EQ(list, (std::vector<std::string>{"D", "A", "", ""}));
    row.ballId.clear();
    // A row without balls must still give the requested places, all empty, and asking for no
    // places leaves just the default ball.
    EXPECT_EQ(AIPlayer::DrawBallList(row, 2, "D"), (std::vector<std::string>{"D", "", ""}));
    EXPECT_EQ(AIPlayer::DrawBallList(row, 0, "D"), (std::vector<std::string>{"D"}));
}

TEST(AIPlayerTest, EveryItemOfTheBuiltInLoadoutsIsInTheCatalog) {
    const auto catalog = golf::backend::BuildCatalogFromTables();
    auto rows = AIPlayer::DefaultLoadouts();
    // The lookup takes the last row at or below a score, so the rows must rise strictly; with two
    // equal scores the earlier row could not be chosen.
    for (size_t i = 1; i < rows.size(); ++i) EXPECT_LT(rows[i - 1].standardScore, rows[i].standardScore);
    for (const auto& r : rows) {
        for (const auto& id : r.avatarId) EXPECT_NE(catalog.Find(id), nullptr) << id;
        for (const auto& d : r.driverId) {
            EXPECT_NE(catalog.Find(d.id), nullptr) << d.id;
            EXPECT_LE(d.minLevel, d.maxLevel);
        }
        for (const auto& id : r.ballId) EXPECT_NE(catalog.Find(id), nullptr) << id;
        // Balls in a list are distinct, so a count above the row's size would leave places empty
        // however the draws fell.
        EXPECT_LE(r.maxBallCount, static_cast<int>(r.ballId.size()));
    }
}

// The match screens as the seats reach them: what they were told to show.
class ShownItems : public engine::Component, public IMatchItemsView {
public:
    // Keeps one entry per call, so a test can tell items shown once from items shown twice or not
    // at all.
    std::vector<UsedItemData> shown;
    void SetupOtherPlayer(const UsedItemData& items) override { shown.push_back(items); }
    void ShowBallList(bool) override {}
    void HideBallList(bool) override {}
    void SetSelectedCard(bool, const std::string&) override {}
    void RemoveOtherUseBall(const std::string&) override {}
    std::vector<std::string> OtherBallIds() const override { return {}; }
    int EmoticonCount() const override { return kDefaultEmoticonCount; }
    void ShowEmoticon(int, int) override {}
};

class StoreServices : public ISeatServices {
public:
    std::vector<std::string> pictures;
    std::string DefaultBallId() const override { return "Ball-Default"; }
    std::string DefaultPictureName(int index) const override {
        // An index outside the list gives an empty name, which is how the picture test stands for
        // a store without a second picture.
        return index >= 0 && index < static_cast<int>(pictures.size()) ? pictures[static_cast<size_t>(index)] : "";
    }
};

TEST(AIPlayerTest, TheComputersEquipmentIsShownAsAnOpponentsAndKeptAsItsAnnouncedItems) {
    struct Case {
        const char* what;
        std::vector<std::string> balls;
        int minBalls, maxBalls;
        std::vector<std::string> expected;  // sorted after the default ball; "" for places left empty
    } cases[] = {
        {"two of two balls", {"B1", "B2"}, 2, 2, {"B1", "B2"}},
        {"no ball in the row", {}, 2, 2, {"", ""}},
        {"more places than balls", {"B1"}, 3, 3, {"", "", "B1"}},
        {"no place for a ball", {"B1", "B2"}, 0, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        engine::Engine engine;
        engine::Random::InitState(5);
        StoreServices services;
        // The services object lives on this iteration's stack, so it is uninstalled at the end of
        // the body, before it is destroyed.
        InstallSeatServices(&services);
        auto* view = engine::GameObject::Create("Screens")->AddComponent<ShownItems>();
        engine::GameObject* go = engine::GameObject::Create("AIPlayer");
        go->SetActive(false);
        auto* ai = go->AddComponent<AIPlayer>();
        ItemDetaile row;
        row.avatarId = {"Avatar-A"};
        // The lowest and highest level are both 3, which leaves the level draw one possible
        // result. The announced record carries it as the text "3", while the seat keeps the number
        // 3.
        row.driverId = {{"Driver-D", 3, 3}};
        row.ballId = c.balls;
        row.minBallCount = c.minBalls;
        row.maxBallCount = c.maxBalls;
        ai->itemArr = {row};
        ai->SendUsedItemData();

        ASSERT_EQ(view->shown.size(), 1u);
        const UsedItemData& items = view->shown[0];
        EXPECT_EQ(items._avatarId, "Avatar-A");
        EXPECT_EQ(items._driverId, "Driver-D");
        EXPECT_EQ(items._driverLevel, "3");
        ASSERT_TRUE(items._ballItemIds.has_value());
        // A copy is sorted, because the shown record is compared with the seat's own record
        // further down and must keep its drawn order.
        auto balls = *items._ballItemIds;
        ASSERT_EQ(balls.size(), c.expected.size() + 1);
        EXPECT_EQ(balls[0], "Ball-Default");
        // The draw order is random, so everything after the default ball is sorted before
        // comparing. Empty strings sort first, which is why one ball in three places is expected
        // as two empty entries and then B1.
        std::sort(balls.begin() + 1, balls.end());
        EXPECT_EQ(std::vector<std::string>(balls.begin() + 1, balls.end()), c.expected);
        // What the banner and the avatar panel were given is what the seat keeps and checks picks by.
        EXPECT_EQ(ai->AvatarID, "Avatar-A");
        EXPECT_EQ(ai->DriverID, "Driver-D");
        EXPECT_EQ(ai->UsedDriverLevel, 3);
        EXPECT_TRUE(ai->HasUsedItems());
        EXPECT_EQ(ai->UsedItems(), items);
        InstallSeatServices(nullptr);
    }
}

TEST(AIPlayerTest, WithoutALoadoutTableNothingIsShownOrAnnounced) {
    engine::Engine engine;
    auto* view = engine::GameObject::Create("Screens")->AddComponent<ShownItems>();
    engine::GameObject* go = engine::GameObject::Create("AIPlayer");
    go->SetActive(false);
    auto* ai = go->AddComponent<AIPlayer>();
    // itemArr was left empty, so there is no row to choose. The call must return without reaching
    // the view or marking the seat as having announced its items.
    ai->SendUsedItemData();
    EXPECT_TRUE(view->shown.empty());
    EXPECT_FALSE(ai->HasUsedItems());
}

TEST(AIPlayerTest, TheGuestsPictureIsTheStoresSecondDefaultPicture) {
    const struct {
        std::vector<std::string> pictures;
        const char* address;
    } cases[] = {
        {{"Account/Portrait0", "Account/Portrait1"}, "sprite:Account/Portrait1"},
        {{"Account/Portrait0"}, ""},  // no second picture: no address
        {{}, ""},
    };
    // The second picture is index 1. A list of one picture has nothing there, and the address must
    // then be empty instead of a bare "sprite:" prefix.
    for (const auto& c : cases) {
        engine::Engine engine;
        StoreServices services;
        services.pictures = c.pictures;
        InstallSeatServices(&services);
        EXPECT_EQ(AIPlayer::DefaultPictureAddress(), c.address);
        InstallSeatServices(nullptr);
    }
}

TEST(AIPlayerTest, AnOwnPictureAddressNamesAPictureAndNoDownloadAddressDoes) {
    const struct {
        const char* address;
        std::optional<std::string> name;
    } cases[] = {
        {"sprite:Account/Portrait1", "Account/Portrait1"},
        {"sprite:", std::nullopt},
        {"", std::nullopt},
        {"https://graph.example/v3.2/7/picture?type=square", std::nullopt},
        {"Sprite:Account/Portrait1", std::nullopt},
    };
    // A name is found only after the exact lower-case prefix and only when something follows it,
    // so "sprite:" alone and "Sprite:" with a capital both give nothing.
    for (const auto& c : cases) EXPECT_EQ(OwnPictureName(c.address), c.name) << c.address;
    EXPECT_EQ(OwnPictureName(OwnPictureAddress("Account/Portrait1")), "Account/Portrait1");
    EXPECT_EQ(OwnPictureAddress(""), "");
}

}  // namespace
}  // namespace golf
