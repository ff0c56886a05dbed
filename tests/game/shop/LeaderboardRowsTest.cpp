/*
 * Checks how AddLeaderBoardRows turns pages of ranked entries into the bars and separators of a
 * leaderboard. Ranks makes a page, the function adds it to a row list, and Shape flattens that
 * list into strings to compare with the ones Numbers builds. A call whose first flag is true
 * starts the list afresh, and one with false appends to it, so the top page has to be added before
 * the page around the player.
 */
#include <gtest/gtest.h>

#include "game/shop/LeaderboardRows.h"

using namespace golf;
using Entry = engine::backend::LeaderboardEntry;

namespace {
std::vector<Entry> Ranks(int from, int to) {  // ranks from..to (positions from-1..to-1)
    std::vector<Entry> out;
    for (int r = from; r <= to; ++r) {
        Entry e;
        e.BackendId = "P" + std::to_string(r);
        e.DisplayName = "Player " + std::to_string(r);
        e.Position = r - 1;
        // Scores fall as ranks rise: rank 1 has 4999, which the second test expects as text.
        e.StatValue = 5000 - r;
        out.push_back(e);
    }
    return out;
}
// "S:text" for a separator, the rank for a bar.
std::vector<std::string> Shape(const std::vector<LeaderBoardRow>& rows) {
    std::vector<std::string> s;
    for (auto& r : rows) s.push_back(r.separator ? "S:" + r.position : std::to_string(r.number));
    return s;
}
std::vector<std::string> Numbers(int from, int to) {
    std::vector<std::string> s;
    for (int r = from; r <= to; ++r) s.push_back(std::to_string(r));
    return s;
}
}  // namespace

TEST(LeaderBoardRows, TopThenAroundThePlayerWithAndWithoutSeparator) {
    struct Case {
        int aroundFrom, aroundTo;
        std::vector<std::string> expected;
    };
    auto join = [](std::vector<std::string> a, const std::vector<std::string>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    // The separator names the position of the first bar after the gap, with a comma for thousands.
    std::vector<std::string> sep11 = {"S:11 POSITION"}, sep1230 = {"S:1,230 POSITION"};
    Case cases[] = {
        {9, 19, Numbers(1, 19)},                                    // overlapping: no separator
        {11, 20, join(join(Numbers(1, 10), sep11), Numbers(11, 20))},  // directly after: the 11th keeps its bar
        {1230, 1240, join(join(Numbers(1, 10), sep1230), Numbers(1230, 1240))},
    };
    for (auto& c : cases) {
        std::vector<LeaderBoardRow> rows;
        // In the first case ranks 9 and 10 are on both pages but listed once: 10 + 11 - 2 = 19
        // bars.
        AddLeaderBoardRows(rows, Ranks(1, 10), LeaderBoardType::rookie, true, false, "P12");
        AddLeaderBoardRows(rows, Ranks(c.aroundFrom, c.aroundTo), LeaderBoardType::rookie, false, true, "P12");
        EXPECT_EQ(Shape(rows), c.expected) << c.aroundFrom;
    }
}

TEST(LeaderBoardRows, EmptyPagesOwnBarAndTypes) {
    std::vector<LeaderBoardRow> rows;
    AddLeaderBoardRows(rows, Ranks(1, 3), LeaderBoardType::distance, true, false, "P2");
    AddLeaderBoardRows(rows, {}, LeaderBoardType::distance, true, false, "P2");  // empty: not even cleared
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_TRUE(rows[1].me);
    EXPECT_FALSE(rows[0].me);
    EXPECT_EQ(rows[0].type, LeaderBoardType::distance);
    EXPECT_EQ(rows[0].score, "4999");
    // The same player twice is listed once; a grade board's bars take the rank look.
    AddLeaderBoardRows(rows, Ranks(2, 2), LeaderBoardType::rookie, false, false, "P2");
    EXPECT_EQ(rows.size(), 3u);
    // Replaces the three distance rows, so the type read next belongs to the new page.
    AddLeaderBoardRows(rows, Ranks(1, 2), LeaderBoardType::pro, true, false, "");
    EXPECT_EQ(rows[0].type, LeaderBoardType::rookie);
}
