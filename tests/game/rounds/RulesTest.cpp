// The two scoring rules on a turn record, the half-even rounding, and the turn order helpers.
#include <gtest/gtest.h>

#include <vector>

#include "game/rounds/GameManager.h"
#include "game/rounds/Mode.h"
#include "game/rounds/Rules.h"

namespace golf {
namespace {

// Checks the scoring and turn order rules as plain calculations, with no engine or scene. Each
// test walks a table of inputs and expected results, and the scoring table uses this type to list
// the two counters after every turn. A rule object changes the TurnInfo passed to it, so one
// record is carried through all turns of a case and a wrong step also shows in the turns after it.
struct RuleCase {
    const char* name;
    bool addOn;
    std::vector<float> turns;
    std::vector<std::pair<int, int>> after;  // (best, total) after each turn
};

TEST(RulesTest, EachRuleKeepsItsTwoCounters) {
    // Under LongHit the first counter is the latest distance and the second the longest so far, so
    // 300 then 120 gives 120 and 300. Under AddOn the first is the longest and the second the sum,
    // which gives 300 and 420.
    const RuleCase cases[] = {
        {"LongHit", false, {200, 0, 250}, {{200, 200}, {0, 200}, {250, 250}}},
        {"AddOn", true, {200, 0, 250}, {{200, 200}, {200, 200}, {250, 450}}},
        {"LongHit shorter second", false, {300, 120}, {{300, 300}, {120, 300}}},
        {"AddOn shorter second", true, {300, 120}, {{300, 300}, {300, 420}}},
    };
    for (const auto& c : cases) {
        TurnInfo t;
        BrennickRule longHit;
        TotalDriveRule addOn;
        for (size_t i = 0; i < c.turns.size(); ++i) {
            if (c.addOn) addOn.SetBrennick(t, c.turns[i]);
            else longHit.SetBrennick(t, c.turns[i]);
            EXPECT_EQ(t.BestDistance(), c.after[i].first) << c.name << " turn " << i;
            EXPECT_EQ(t.TotalDistance(), c.after[i].second) << c.name << " turn " << i;
        }
    }
}

TEST(RulesTest, HalvesRoundToTheEvenNeighbour) {
    // Exact halves go to the even number, so 250.5 falls to 250 and 251.5 rises to 252. The values
    // just beside a half show that ordinary rounding is unaffected.
    const std::pair<float, int> cases[] = {{250.5f, 250}, {251.5f, 252}, {250.49f, 250}, {250.51f, 251}, {0.5f, 0}, {1.5f, 2}};
    for (auto [in, out] : cases) {
        TurnInfo best, total;
        best.SetBestDistance(in);
        total.SetTotalDistance(in);
        EXPECT_EQ(best.BestDistance(), out) << in;
        EXPECT_EQ(total.TotalDistance(), out) << in;
    }
}

TEST(RulesTest, AResetRecordIsEmpty) {
    TurnInfo t;
    t.IsFields = {true, false};
    t.SetTotalDistance(120);
    t.Reset();
    EXPECT_TRUE(t.IsFields.empty());
    EXPECT_EQ(t.BestDistance(), 0);
    EXPECT_EQ(t.TotalDistance(), 0);
}

TEST(RulesTest, OnlyTheTwoFairwaysCountAsIn) {
    const std::pair<EFieldType, bool> cases[] = {{EFieldType::Fairway, true}, {EFieldType::Fairway2, true},
                                                 {EFieldType::Rough, false},  {EFieldType::Bunker, false},
                                                 {EFieldType::Hazard, false}, {EFieldType::Road, false},
                                                 {EFieldType::None, false}};
    for (auto [f, in] : cases) EXPECT_EQ(Mode::IsFieldIn(f), in) << static_cast<int>(f);
}

TEST(RulesTest, TestModeShowsTheSurfaceOfEachLanding) {
    const std::pair<EFieldType, const char*> cases[] = {
        {EFieldType::Hazard, "hazard"}, {EFieldType::Fairway, "fairway"}, {EFieldType::Fairway2, "fairway"},
        {EFieldType::Rough, "rough"},   {EFieldType::Bunker, "bunker"},   {EFieldType::Road, "ob"},
        {EFieldType::None, "ob"},       {static_cast<EFieldType>(16), "ob"}};
    // A value outside the named surfaces, such as 16, must fall through to "ob" like Road and
    // None.
    for (auto [f, id] : cases) EXPECT_STREQ(TestMode::FieldTypeEffect(f), id) << static_cast<int>(f);
}

TEST(RulesTest, TheFirstTurnGoesToTheStrictlyHighestScore) {
    // The start-up sends the index before the first golfer; the turn then passes to the next one.
    struct Case {
        std::vector<int> scores;
        int firstGolfer;
    };
    const Case cases[] = {{{0}, 0}, {{120}, 0}, {{120, 120}, 0}, {{0, 0}, 0}, {{50, 80}, 1}, {{80, 50}, 0}};
    for (const auto& c : cases) {
        const int sent = GameManager::StartUpIndex(c.scores);
        // For scores 50 and 80, index 0 is sent and the step to the next golfer makes 1 the first.
        // A tie such as 120 and 120 goes to golfer 0, because a later score must be strictly
        // higher to win.
        EXPECT_EQ(GameManager::NextGolferIndex(sent, static_cast<int>(c.scores.size())), c.firstGolfer);
    }
    EXPECT_EQ(GameManager::StartUpIndex({}), -1);
}

TEST(RulesTest, TurnsPassInOrderAndNeverDivideByNoGolfer) {
    // The rows agree with (current + 1) % count: -1 of 2 gives 0, and 5 of 2 gives 6 % 2 = 0. A
    // count of zero has to be caught before the remainder is taken and gives 0.
    const struct {
        int current, count, next;
    } cases[] = {{0, 1, 0}, {0, 2, 1}, {1, 2, 0}, {-1, 2, 0}, {5, 2, 0}, {0, 0, 0}, {3, 0, 0}};
    for (auto c : cases) EXPECT_EQ(GameManager::NextGolferIndex(c.current, c.count), c.next) << c.current << "/" << c.count;
}

}  // namespace
}  // namespace golf
