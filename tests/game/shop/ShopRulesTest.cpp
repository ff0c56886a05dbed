#include <gtest/gtest.h>

#include "game/account/AccountRules.h"
#include "game/shop/ShopRules.h"

using namespace golf::shop;

namespace {
int64_t Ms(int h, int m, int s) { return (static_cast<int64_t>(h) * 3600 + m * 60 + s) * 1000; }
}  // namespace

TEST(BoxCountdowns, FreeBoxAndRewardPointTextsCountTotalHours) {
    struct Case {
        int64_t remaining;
        const char* freeBox;
        const char* points;
    } cases[] = {
        {Ms(0, 0, 30), "0h 1m", "0H 1M"},      // a started minute counts in the last hour
        {Ms(2, 0, 30), "2h 0m", "2H 0M"},      // before it the seconds are dropped
        {Ms(0, 59, 1), "1h 0m", "1H 0M"},      // 60 minutes carry into the hours
        {Ms(11, 59, 59), "11h 59m", "11H 59M"},
        {Ms(3, 0, 30), "3h 0m", "3H 0M"},
        {Ms(26, 5, 0), "26h 5m", "26H 5M"},    // a wait over a day keeps its whole hours
        {0, "0h 0m", "0H 0M"},
    };
    for (auto& c : cases) {
        EXPECT_EQ(FreeBoxTimerText(c.remaining), c.freeBox) << c.remaining;
        EXPECT_EQ(RewardPointTimerText(c.remaining), c.points) << c.remaining;
    }
}

TEST(SlotTimers, HourMinuteAndOpenNowPrice) {
    struct Case {
        int64_t remaining;
        const char* hour;
        const char* minute;
        int price;
    } cases[] = {
        {Ms(0, 0, 30), "0", "01", 1},
        {Ms(0, 59, 30), "1", "00", 6},
        {Ms(1, 0, 30), "1", "00", 7},
        {Ms(3, 59, 59), "3", "59", 24},
        {Ms(0, 10, 0), "0", "10", 1},   // exactly ten minutes: one jewel
        {Ms(0, 10, 1), "0", "11", 2},   // a second more starts the next ten
        {Ms(0, 25, 30), "0", "26", 3},
        {Ms(0, 30, 0), "0", "30", 3},
        {Ms(27, 0, 0), "27", "00", 162},  // the price counts every minute left, past a day too
    };
    for (auto& c : cases) {
        auto t = SlotTimerOf(c.remaining);
        EXPECT_EQ(t.hour, c.hour) << c.remaining;
        EXPECT_EQ(t.minute, c.minute) << c.remaining;
        EXPECT_EQ(t.price, c.price) << c.remaining;
    }
}

TEST(CardGrid, PlacesAndRevealOrderFor3And5And6Cards) {
    struct Case {
        int cards;
        std::vector<std::pair<int, int>> places;  // row, place of card 1, 2, ...
        std::vector<int> reveal;                  // card numbers from 1
    } cases[] = {
        {1, {{1, 0}}, {1}},
        {3, {{1, 0}, {1, 1}, {0, 0}}, {3, 1, 2}},
        {5, {{1, 0}, {1, 1}, {0, 0}, {0, 1}, {1, 2}}, {3, 4, 1, 2, 5}},
        {6, {{1, 0}, {1, 1}, {0, 0}, {0, 1}, {1, 2}, {0, 2}}, {3, 4, 6, 1, 2, 5}},
    };
    for (auto& c : cases) {
        auto places = PlaceCards(c.cards, {3, 3});
        ASSERT_EQ(places.size(), c.places.size());
        for (size_t i = 0; i < places.size(); ++i) {
            EXPECT_EQ(places[i].row, c.places[i].first) << c.cards << " card " << i + 1;
            EXPECT_EQ(places[i].place, c.places[i].second) << c.cards << " card " << i + 1;
        }
        auto order = RevealOrder(places, 2);
        std::vector<int> numbers;
        for (int k : order) numbers.push_back(k + 1);
        EXPECT_EQ(numbers, c.reveal) << c.cards;
    }
}

TEST(CardGrid, AFullRowSendsTheCardOnAndNoPlaceDropsIt) {
    // Rows of 3: card 7 belongs to the full first row and finds the last row full too.
    auto places = PlaceCards(7, {3, 3});
    EXPECT_EQ(places[6].row, -1);
    EXPECT_EQ(RevealOrder(places, 2).size(), 6u);
    // A first row of 2: card 6 goes on to the last row's free place.
    places = PlaceCards(6, {2, 4});
    EXPECT_EQ(places[5].row, 1);
    EXPECT_EQ(places[5].place, 3);
    // No rows at all: every card is dropped.
    for (auto& p : PlaceCards(2, {})) EXPECT_EQ(p.row, -1);
}

TEST(UpgradeBars, FillNeverNaN) {
    struct Case {
        int cards, need;
        bool atMax;
        float fill;
    } cases[] = {
        {5, 10, false, 0.5f}, {12, 10, false, 1.0f}, {0, 10, false, 0.0f},
        {3, 0, true, 1.0f},   // no next level at the maximum: full
        {3, 0, false, 0.0f},  // no next level known below it: empty
        {-2, 10, false, 0.0f},
    };
    for (auto& c : cases) EXPECT_FLOAT_EQ(UpgradeBarFill(c.cards, c.need, c.atMax), c.fill) << c.cards << "/" << c.need;
}

TEST(Numbers, ThousandsSeparated) {
    struct Case {
        int64_t v;
        const char* text;
    } cases[] = {{0, "0"}, {999, "999"}, {1000, "1,000"}, {25000, "25,000"}, {1234567, "1,234,567"}, {-4500, "-4,500"}};
    for (auto& c : cases) EXPECT_EQ(Thousands(c.v), c.text);
}

TEST(BoxTimes, WithoutAZoneTheyAreUtc) {
    const int64_t noon = *golf::account::ParseDateTime("2026-12-27T12:00:00.000Z");
    struct Case {
        const char* text;
        std::optional<int64_t> at;
    } cases[] = {
        {"2026-12-27T12:00:00.000Z", noon},
        {"2026-12-27T12:00:00", noon},
        {"2026-12-27T12:00:00.000", noon},
        {"2026-12-27 12:00:00", noon},
        {"2026-12-27T21:00:00+09:00", noon},
        {"2026-12-27", noon - 12 * 3600 * 1000},
        {"unlock", std::nullopt},
        {"", std::nullopt},
        {"2026-13-27T12:00:00", std::nullopt},
    };
    for (auto& c : cases) EXPECT_EQ(golf::shop::ParseBoxTime(c.text), c.at) << c.text;
}
