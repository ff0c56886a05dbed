// The match courses: every match map of the home screen is a course scene of its own with one
// tee named as the map (both seats play from it), a field guide and the map's wind rules.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "content/courses/CourseData.h"
#include "content/courses/Courses.h"
#include "content/courses/MatchCourse.h"
#include "content/scenes/AccountScene.h"
#include "engine/core/Engine.h"
#include "game/account/PlayerData.h"
#include "game/core/GameSetting.h"
#include "game/gameplay/GolfTeeManager.h"
#include "services/backend/Economy.h"

namespace golf::content {
namespace {

// Walks the rows of the home screen's maps and follows each one to its course, its wind rules and
// its fee, so a map added in one place but not in the others is caught. The player data and the
// settings exist before LoadMatchMaps runs, and everything after it reads what those hold. The
// tee's name is the key that ties a row, its scene, its course and the backend's map together.
TEST(MatchCourseTest, EveryMatchMapRowIsACourseWithOneTeeOfItsNameAGuideAndWindRules) {
    engine::Engine engine;
    AccountConfig::Current().backend.port = 1;
    MakePlayerData();
    PlayerData* store = PlayerData::Existing();
    ASSERT_NE(store, nullptr);
    GameSetting::Instance();
    LoadMatchMaps();
    golf::backend::EconomySettings economy;
    std::set<std::string> rows;
    for (const auto& row : store->mapUIDatas) {
        SCOPED_TRACE(row.enterTeeName);
        // Collected before the quick match is skipped, so the checks after the loop see every row.
        rows.insert(row.enterTeeName);
        if (row.gameType == EGameType::QuickMatch) {
            // The quick match plays on a map the host draws: it has no course of its own.
            EXPECT_EQ(row.enterSceneName, "");
            EXPECT_EQ(store->GetEnterSceneName(row.enterTeeName), "");
            continue;
        }
        EXPECT_EQ(store->GetEnterSceneName(row.enterTeeName), row.enterTeeName);
        std::string error;
        auto course = LoadCourse(row.enterSceneName, error);
        // The course is read through below, so a failed load ends the test with its message.
        ASSERT_TRUE(course) << error;
        ASSERT_EQ(course->tees.size(), 1u);
        EXPECT_EQ(course->tees[0].name, row.enterTeeName);
        EXPECT_GT(course->tees[0].guidePoints.size(), 10u);
        auto detail = GameSetting::Instance()->GetMapDetaile(row.enterTeeName);
        ASSERT_TRUE(detail) << "no map row with wind rules";
        EXPECT_LE(detail->minWindPower, detail->maxWindPower);
        EXPECT_GT(detail->turnTime, 0);
        // Every match map is the backend's, with the backend's fee and a pot of both fees.
        if (economy.allInMaps.count(row.enterTeeName)) continue;
        auto it = economy.maps.find(row.enterTeeName);
        ASSERT_NE(it, economy.maps.end());
        // Both players pay the fee, so a fee of 100 needs a pot of 200, and the row must promise
        // that same amount.
        EXPECT_EQ(it->second.pot, 2 * it->second.entryFee);
        EXPECT_EQ(row.reward, it->second.pot);
    }
    // Without this an empty or shortened list of rows would pass, since the loop checks only the
    // rows it finds.
    for (const char* name : {"Rookie", "Pro", "Champion", "Grand", "All In", "All In 2"}) EXPECT_TRUE(rows.count(name)) << name;
    // Looks the other way round as well: an all-in map the backend knows must have a row to enter
    // it from.
    for (const auto& name : economy.allInMaps) EXPECT_TRUE(rows.count(name)) << name;
}

TEST(MatchCourseTest, AMatchCourseSceneSeatsItsMatchOnTheTeeOfTheMapName) {
    for (const char* map : {"Rookie", "All In", "All In 2"}) {
        SCOPED_TRACE(map);
        // A new engine for each map, so the tee manager found below belongs to the scene just
        // loaded. The scenes are registered again before each load.
        engine::Engine engine;
        RegisterCourseScenes();
        ASSERT_TRUE(engine.LoadScene(map));
        GolfTeeManager* tees = GolfTeeManager::Instance();
        ASSERT_NE(tees, nullptr);
        EXPECT_EQ(tees->GetMatchTee(map), map);
        EXPECT_NE(tees->GetRespawnTr(map), nullptr);
        // The course brought its match row: the map's wind rules can be chosen.
        GameSetting::Instance()->SetMapDetaile(map, EGameType::Multiplay);
        ASSERT_NE(GameSetting::Instance()->CurrentMap(), nullptr);
        EXPECT_EQ(GameSetting::Instance()->CurrentMap()->mapName, map);
    }
}

TEST(MatchCourseTest, MatchRowsThatDoNotReadAreRefusedWithWhere) {
    // Each fault is a part of the expected message, with the place where reading failed. The first
    // row is the one that reads: it leaves out turnTime and arrowSpeed, so those are optional,
    // while a missing driverDistance is refused. A turnTime that is given must still be above 0.
    struct Case {
        const char* match;
        const char* fault;  // nullptr: reads
    } cases[] = {
        {R"({"maps": [{"mapName": "A", "driverDistance": 570, "minWindPower": 1, "maxWindPower": 3}]})", nullptr},
        {R"({"maps": [{"mapName": "A"}]})", "match.maps[0].driverDistance must be above 0"},
        {R"({"maps": []})", "match.maps must list at least one map"},
        {R"({"maps": [{"minWindPower": 1}]})", "match.maps[0].mapName must be a non-empty text"},
        {R"({"maps": [{"mapName": "A", "driverDistance": 570, "minWindPower": 4, "maxWindPower": 3}]})", "match.maps[0]: the wind powers"},
        {R"({"maps": [{"mapName": "A", "driverDistance": 570, "turnTime": 0}]})", "match.maps[0].turnTime must be above 0"},
        {R"({"maps": [{"mapName": "A", "arrowSpeed": "fast"}]})", "match.maps[0].arrowSpeed must be a number"},
        {R"({"maps": [{"mapName": "A", "driverDistance": 1}, {"mapName": "A", "driverDistance": 1}]})", "names 'A' twice"},
        {R"({"maps": [{"mapName": "A", "driverDistance": 1, "usableWindDirect": {"North": true}}]})", "North is no wind direction"},
        {R"({"maps": [{"mapName": "A", "driverDistance": 1, "usableWindDirect": {"Up": false, "Down": false, "Left": false, "LeftUp": false,
            "LeftDown": false, "Right": false, "RightUp": false, "RightDown": false}}]})", "must allow at least one direction"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.match);
        std::string error;
        // The row is only the match part, so it is wrapped into a course text here.
        auto rows = ParseMatchMaps(std::string(R"({"name": "X", "match": )") + c.match + "}", error);
        if (!c.fault) {
            ASSERT_TRUE(rows) << error;
            // The count is checked before the first row is read by index.
            ASSERT_EQ(rows->size(), 1u);
            EXPECT_EQ((*rows)[0].maxWindPower, 3);
        } else {
            EXPECT_FALSE(rows);
            EXPECT_NE(error.find(c.fault), std::string::npos) << error;
        }
    }
    std::string error;
    // A course without a match part is valid and gives an empty list, while an empty maps list is
    // refused above. Callers therefore have to tell no result from an empty one.
    auto none = ParseMatchMaps(R"({"name": "X"})", error);
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->empty());
}

}  // namespace
}  // namespace golf::content
