/*
 * Pins how the AI and map rows draw random values and answer lookups. Draws are repeated until the
 * full set of possible results can be compared, while lookups are checked at their boundaries and
 * for empty or unknown input. Several rows keep their defaults on purpose, because the expected
 * values rely on them.
 */
#include <gtest/gtest.h>

#include <set>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "game/core/MapRows.h"

using namespace golf;

TEST(ItemDetaile, DrawsStayInTheirHalfOpenRanges) {
    // A fixed seed makes the 400 draws the same on every run.
    engine::Random::InitState(3);
    ItemDetaile d;
    d.minBallCount = 0;
    d.maxBallCount = 3;
    d.ballId = {"a", "b"};
    d.driverId = {{"drv", 2, 5}, {"one", 1, 1}};
    std::set<int> counts, levels;
    for (int i = 0; i < 400; ++i) {
        counts.insert(d.GetBallCount());
        levels.insert(d.GetDriverUpgradeLevel("drv"));
    }
    // The range 0 to 3 would also allow 2, but with two entries in ballId only 0 and 1 are
    // expected.
    EXPECT_EQ(counts, (std::set<int>{0, 1}));
    EXPECT_EQ(levels, (std::set<int>{2, 3, 4}));
    // Equal bounds, here 1 and 1, give that value although a half-open range would be empty. An
    // empty or unknown id gives level 1 as well.
    EXPECT_EQ(d.GetDriverUpgradeLevel("one"), 1);
    EXPECT_EQ(d.GetDriverUpgradeLevel(""), 1);
    EXPECT_EQ(d.GetDriverUpgradeLevel("missing"), 1);
    d.minBallCount = d.maxBallCount = 1;
    EXPECT_EQ(d.GetBallCount(), 1);
    EXPECT_EQ(ItemDetaile{}.GetAvatarId(), "");
}

TEST(AIInfo, RowForAScore) {
    AIInfo info;
    info.arrItemDetailes.resize(3);
    info.arrItemDetailes[0].standardScore = 0;
    info.arrItemDetailes[1].standardScore = 1000;
    info.arrItemDetailes[2].standardScore = 3000;
    // The row with the highest standardScore not above the score wins: 2500 falls to the 1000 row,
    // and 3000 already reaches its own. A score below every row gets the first one.
    EXPECT_EQ(info.GetDetaile(2500), &info.arrItemDetailes[1]);
    EXPECT_EQ(info.GetDetaile(3000), &info.arrItemDetailes[2]);
    EXPECT_EQ(info.GetDetaile(-5), &info.arrItemDetailes[0]);
    EXPECT_EQ(AIInfo{}.GetDetaile(10), nullptr);
}

TEST(MapList, LookupsByTypeWithTheirLogs) {
    MapList list;
    MapDetaile tut, warm, match;
    tut.mapName = "Tutorial";
    warm.mapName = "EasyWarmUp";
    match.mapName = "EasyWarmUp";
    // Both lists hold an "EasyWarmUp"; 99 against the default 15 shows which list answered.
    match.turnTime = 99;
    list.singlePlayMapList = {warm, tut};
    list.multiPlayMapList = {match};
    // For the Tutorial type the name passed in does not decide: "EasyWarmUp" still yields the
    // tutorial map.
    EXPECT_EQ(list.GetMapDetaile("EasyWarmUp", EGameType::Tutorial)->mapName, "Tutorial");
    EXPECT_FLOAT_EQ(list.GetMapDetaile("EasyWarmUp", EGameType::Multiplay)->turnTime, 99);
    EXPECT_FLOAT_EQ(list.GetMapDetaile("EasyWarmUp", EGameType::Singleplay)->turnTime, 15);
    engine::LogCapture log;
    EXPECT_EQ(list.GetMapDetaile("", EGameType::Singleplay), nullptr);
    EXPECT_EQ(list.GetMapDetaile("Nope", EGameType::Singleplay), nullptr);
    EXPECT_TRUE(log.Contains("Null Map Name"));
    EXPECT_TRUE(log.Contains("Find Not Map Name"));
}

TEST(MapDetaile, ACopyHasItsOwnWindDirections) {
    MapDetaile src;
    MapDetaile copy = src.Copy();
    copy.usableWindDirect.Left = false;
    EXPECT_TRUE(src.usableWindDirect.Left);
    EXPECT_EQ(Json(src).dump(),
              R"({"mapName":"","driverDistance":0.0,"IsUsableItem":true,"turnTime":15.0,"arrowSpeed":2.5,"minWindPower":1,"maxWindPower":1,"usableWindDirect":{"Up":true,"Down":true,"Left":true,"LeftUp":true,"LeftDown":true,"Right":true,"RightUp":true,"RightDown":true}})");
}
