#pragma once
// A course's single-play part: its map rows, the mode row of each of its tees and its targets
// (goal areas), read from the "single" object of the course file and built into the scene.
#include <optional>
#include <string>
#include <vector>

#include "engine/math/Vector.h"
#include "engine/ui/Sprite.h"
#include "game/core/MapRows.h"

namespace golf::content {

struct GoalAreaData {
    std::string name;
    engine::Vector3 center;
    engine::Vector3 size{20, 6, 20};
    float yaw = 0;
    // A ball inside a trigger rolls as on the trigger's layer: the layer of the ground it covers.
    int layer = 12;
    bool playEffectSound = true;
};

struct BalloonPathData {
    engine::Vector3 position;
    std::vector<engine::Vector3> points;  // 3k + 1 control points in the path's space
    int moveDirection = 1;
};

struct BalloonData {
    std::string name = "Balloon";
    engine::Vector3 position;
    float radius = 5;
    float speed = 1;
    float duration = 5;
    std::vector<BalloonPathData> paths;
};

struct RaftKindData {
    engine::Vector3 size{12, 1, 6};
    engine::Color color = engine::Color::FromBytes(150, 100, 55);
    int layer = 16;
};

struct RaftLaneData {
    engine::Vector3 spawnPoint;
    std::vector<std::pair<int, float>> kinds;  // kind index, weight
    int minSpeed = 3, maxSpeed = 6;
    float direction = 1;
    int minDistanceInterval = 5, maxDistanceInterval = 15;
    float spawnTimeInterval = 2;
};

struct RaftsData {
    float leftFinishX = -100, rightFinishX = 100;
    int spawnRaftNum = 10;
    std::vector<RaftKindData> kinds;
    std::vector<RaftLaneData> lanes;
};

struct SingleModeRow {
    std::string tee;
    std::string type;  // EasyWarmUp, DesertHighway, MovingBalloon
    int maxTurnCount = 4;
    std::string ruleContext;
};

struct SingleCourseData {
    std::vector<MapDetaile> maps;
    std::vector<SingleModeRow> modes;
    std::vector<GoalAreaData> goalAreas;
    std::vector<BalloonData> balloons;
    std::optional<RaftsData> rafts;
};

// The "single" object of a course file's text; an empty record when there is none. A fault names
// where it is and nothing is returned.
std::optional<SingleCourseData> ParseSingleCourse(const std::string& jsonText, std::string& error);
// Builds the targets and registers the rows in the active scene (after the round set-up).
void BuildSingleCourse(const SingleCourseData& data);
// Reads and builds the course's single-play part; false (with a log line) on a fault.
bool SetupSingleCourse(const std::string& courseName);

}  // namespace golf::content
