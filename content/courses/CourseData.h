#pragma once
// A course as data: its surfaces, volumes, tees with their field guides, and the ball template.
// Course files are JSON (content/courses/<Name>.json); see the README of this folder.
#include <optional>
#include <string>
#include <vector>

#include "engine/math/Vector.h"
#include "engine/ui/Sprite.h"
#include "game/gameplay/BallAbility.h"
#include "game/gameplay/ShotMath.h"
#include "game/gameplay/Surfaces.h"

namespace golf::content {

// A static triangle mesh on one physics layer (height-mapped regions are expanded into these).
struct SurfaceData {
    std::string name;
    int layer = 0;
    std::vector<engine::Vector3> vertices;
    std::vector<int> triangles;
    std::optional<engine::Color> color;  // none: the surface colour of its layer
};

// A box: a trigger (out-of-bounds, water) or a solid obstacle.
struct VolumeData {
    std::string name;
    std::string tag = "Untagged";
    int layer = 0;
    engine::Vector3 center;
    engine::Vector3 size{1, 1, 1};
    float yaw = 0;
    bool trigger = true;
};

struct GuidePointData {
    std::string name;  // yards from the tee
    engine::Vector3 position;  // in the tee's space
};

struct TeeData {
    std::string name;
    bool active = true;
    engine::Vector3 position;
    float yaw = 0;  // degrees about the up axis; 0 plays along +z
    engine::Vector3 peg;          // positions below are in the tee's space
    engine::Vector3 respawn;
    engine::Vector3 cameraPoint{0, 3, -8};
    std::optional<engine::Vector3> fieldSpot;
    engine::Vector3 guidePosition;
    std::vector<GuidePointData> guidePoints;
};

struct BallTemplateData {
    float radius = 0.25f;
    int layer = layers::Ball;
    // the rigid body
    float bodyMass = 0.3f;
    float bodyDrag = 0.0f;
    float bodyAngularDrag = 0.05f;
    float friction = 0.6f;
    float bounciness = 0.3f;
    // the shot constants and step model
    BallSettings settings;
    // the ability
    float driverDistance = 570.0f;
    float perfectBonusPercent = 5.0f;
    float ballWindResistPercent = 1.0f;
    float backspinPercent = 80.0f;
    float windHorizontalPower = 0.0035f;
    Priction prictions;
};

struct CourseData {
    std::string name;
    engine::Vector3 gravity{0, -9.81f, 0};
    float groundFriction = 0.6f;
    float groundBounciness = 0.0f;
    std::vector<SurfaceData> surfaces;
    std::vector<VolumeData> volumes;
    std::vector<TeeData> tees;
    BallTemplateData ball;
};

// Reads a course file's text. Every fault names where it is; nothing is half-read.
std::optional<CourseData> ParseCourse(const std::string& jsonText, std::string& error);
// Reads content/courses/<name>.json (or a given folder).
std::optional<CourseData> LoadCourse(const std::string& name, std::string& error);
std::string CourseFolder();
// Names of the course files in the folder, sorted.
std::vector<std::string> CourseNames();

}  // namespace golf::content
