// Course files and real shots on the EasyWarmUp course.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <set>

#include "content/courses/Courses.h"
#include "content/courses/ShotSession.h"
#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/render/Png.h"
#include "engine/render/Renderer.h"
#include "engine/render/Renderers.h"
#include "engine/render/Screen.h"
#include "game/gameplay/Effects.h"
#include "game/gameplay/GolfBall.h"
#include "game/gameplay/GolfTeeManager.h"
#include "game/core/Json.h"
#include "engine/platform/ContentDir.h"

namespace golf::content {
namespace {

using engine::Vector3;

// The smallest course text that parses, and the base the fault tests edit. Those tests find
// fragments such as "layer": 12 by exact text, so a change of spacing or wording here makes their
// search fail.
const char* kMinimal = R"({
  "name": "Mini",
  "surfaces": [{"name": "F", "layer": 12, "heightmap": {"origin": [-10, -10], "size": [20, 200], "cells": [1, 4]}}],
  "tees": [{"name": "T", "position": [0, 0, 0], "respawn": [0, 0.3, 0],
            "fieldGuide": {"points": [{"name": "0", "position": [0, 0, 0]}, {"name": "100", "position": [0, 0, 100]}]}}]
})";

// A heightmap of 1 by 4 cells gives (1 + 1) * (4 + 1) = 10 vertices and 1 * 4 * 2 = 8 triangles,
// stored as 24 indices. The last vertex lies at the far edge, origin -10 plus size 200, so z is
// 190.
TEST(CourseFileTest, AMinimalCourseReads) {
    std::string error;
    auto c = ParseCourse(kMinimal, error);
    ASSERT_TRUE(c) << error;
    ASSERT_EQ(c->surfaces.size(), 1u);
    EXPECT_EQ(c->surfaces[0].vertices.size(), 10u);
    EXPECT_EQ(c->surfaces[0].triangles.size(), 24u);
    EXPECT_EQ(c->surfaces[0].vertices.back().z, 190.0f);
    ASSERT_EQ(c->tees.size(), 1u);
    EXPECT_EQ(c->tees[0].guidePoints.size(), 2u);
    EXPECT_EQ(c->ball.settings.time, 3.5f);  // the defaults of a new ball
    EXPECT_EQ(c->ball.settings.airResitValue, 0.0003f);
}

// Each case swaps one fragment of the minimal course for a bad one and looks for the expected text
// anywhere in the error. The expected text carries the path of the value, with zero-based indices,
// so points[1] is the guide point named 100.
TEST(CourseFileTest, FaultsAreReportedWithWhereTheyAre) {
    struct Case {
        std::string from, to, expect;
    } cases[] = {
        {R"("name": "Mini",)", R"("name": 5,)", "course.name must be a text"},
        {R"("layer": 12)", R"("layer": 40)", "surfaces[0].layer must be 0 to 31"},
        {R"("layer": 12)", R"("layer": 1.5)", "surfaces[0].layer must be a whole number"},
        {R"("cells": [1, 4])", R"("cells": [1, 4], "heights": [1, 2])", "surfaces[0].heightmap.heights"},
        {R"("size": [20, 200])", R"("size": [20, -1])", "surfaces[0].heightmap.size must be positive"},
        {R"("heightmap": {"origin": [-10, -10], "size": [20, 200], "cells": [1, 4]})",
         R"("mesh": {"vertices": [[0,0,0],[1,0,0],[0,0,1]], "triangles": [0, 1, 3]})",
         "surfaces[0].mesh.triangles has an index out of range"},
        {R"("name": "100")", R"("name": 100)", "tees[0].fieldGuide.points[1].name must be a text"},
        {R"("respawn": [0, 0.3, 0])", R"("respawn": [0, "up", 0])", "tees[0].respawn[1] must be a number"},
        {R"("position": [0, 0, 0], "respawn")", R"("respawn")", "tees[0].position must be an array"},
    };
    for (const auto& c : cases) {
        std::string text = kMinimal;
        auto at = text.find(c.from);
        // A fragment that is no longer in kMinimal stops the test here. Otherwise the unedited
        // course would parse and the failure would point at the parser.
        ASSERT_NE(at, std::string::npos) << c.from;
        text.replace(at, c.from.size(), c.to);
        std::string error;
        EXPECT_FALSE(ParseCourse(text, error)) << c.to;
        EXPECT_NE(error.find(c.expect), std::string::npos) << error;
    }
    std::string error;
    // Text that is not JSON at all and a well-formed course without tees are refused with messages
    // of their own.
    EXPECT_FALSE(ParseCourse("{ not json", error));
    EXPECT_NE(error.find("not JSON"), std::string::npos);
    EXPECT_FALSE(ParseCourse(R"({"name": "X", "surfaces": [], "tees": []})", error));
    EXPECT_NE(error.find("tees is empty"), std::string::npos);
}

// Every tuning value of the ball is read from the course file: each is given its own value and
// arrives in the settings and on the built ball template.
TEST(CourseFileTest, TheBallSectionSetsEveryTuningValue) {
    // The key list comes from serialising a default BallSettings, so a field added to that
    // conversion is tested without an edit here.
    const Json defaults = BallSettings{};
    Json ball = Json::object();
    // Steps of 1/16 have an exact binary form, so the values pass through the JSON text unrounded
    // and the comparisons below can be exact.
    float value = 0.0625f;
    for (const auto& [key, v] : defaults.items()) {
        ASSERT_TRUE(v.is_number()) << key;
        ball[key] = value;
        value += 0.0625f;  // all different, all exact, all valid
    }
    Json course = Json::parse(kMinimal);
    course["ball"] = ball;
    std::string error;
    auto c = ParseCourse(course.dump(), error);
    ASSERT_TRUE(c) << error;
    // Since no two keys share a value, this fails both for a key that is ignored and for two keys
    // that are swapped.
    EXPECT_EQ(Json(c->ball.settings), ball);

    engine::Engine engine;
    engine::GameObject* templ = BuildCourse(*c);
    GolfBall* gb = templ->GetComponent<GolfBall>();
    ASSERT_NE(gb, nullptr);
    EXPECT_EQ(gb->settings, c->ball.settings);
    EXPECT_EQ(gb->time, c->ball.settings.time);  // the old names read the same values
    EXPECT_EQ(gb->FrictionFactor(), c->ball.settings.startFrictionFactor);

    // a copy of the template (a ball on the tee) keeps them, and its spin cap is the setting
    engine::GameObject* copy = engine::Instantiate(templ);
    // The copy is activated before its rigid body is read, so the spin cap is checked on a ball
    // that is in play.
    copy->SetActive(true);
    GolfBall* b = copy->GetComponent<GolfBall>();
    EXPECT_EQ(b->settings, c->ball.settings);
    EXPECT_EQ(b->rb->maxAngularVelocity, c->ball.settings.maxAngularVelocity);
    // A write through the copy's old name must reach the copy's own settings and leave the
    // template's alone. A name still bound to the template after Instantiate would fail one of the
    // two checks.
    b->OBAngle = 30.0f;
    EXPECT_EQ(b->settings.OBAngle, 30.0f);
    EXPECT_EQ(gb->settings.OBAngle, c->ball.settings.OBAngle);

    struct Case {
        const char* key;
        float bad;
        const char* expect;
    } faults[] = {{"time", 0, "ball.time must be positive"},
                  {"waterStopTime", -1, "ball.waterStopTime must be positive"},
                  {"coastTime", 0, "ball.coastTime must be positive"},
                  {"minRollingDecay", 0, "ball.minRollingDecay must be above 0"},
                  {"stopSqrSpeed", -0.5f, "ball.stopSqrSpeed must not be negative"}};
    for (const Case& f : faults) {
        // Each fault starts from a new copy of the good course. If the faults piled up, the bad
        // time of the first row could be reported in place of the later ones.
        Json bad = course;
        bad["ball"][f.key] = f.bad;
        EXPECT_FALSE(ParseCourse(bad.dump(), error)) << f.key;
        EXPECT_NE(error.find(f.expect), std::string::npos) << error;
    }
}

// A parent path, an absolute path, a subfolder, an empty name and a backslash path are all refused
// as names. A well-formed name without a file gets a different message, which shows that the two
// checks are separate.
TEST(CourseFileTest, CourseNamesCannotReachOtherFolders) {
    std::string error;
    for (const char* name : {"../EasyWarmUp", "/etc/passwd", "a/b", "", "..\\x"}) {
        EXPECT_FALSE(LoadCourse(name, error)) << name;
        EXPECT_NE(error.find("not a course name"), std::string::npos) << name;
    }
    EXPECT_FALSE(LoadCourse("NoSuchCourse", error));
    EXPECT_NE(error.find("no course file"), std::string::npos);
}

// Shares one loaded course between the tests and gives each Shoot call a session of its own.
class EasyWarmUpTest : public ::testing::Test {
protected:
    // The course is read on the first call and kept for the rest of the run. If loading fails, the
    // failure is reported on that first call only, and later callers get an empty CourseData.
    static const CourseData& Course() {
        static CourseData course = [] {
            std::string error;
            auto c = LoadCourse("EasyWarmUp", error);
            EXPECT_TRUE(c) << error;
            return c.value_or(CourseData{});
        }();
        return course;
    }
    // Plays one shot in a new session. The seed is set before Load, so random numbers drawn while
    // loading or playing both follow from it. EXPECT is used because gtest's ASSERT macros need a
    // function that returns void; on failure the caller gets a default ShotResult.
    static ShotResult Shoot(ShotInput in, unsigned seed = 1) {
        ShotSession s;
        engine::Random::InitState(seed);
        std::string error;
        EXPECT_TRUE(s.Load(Course(), "", error)) << error;
        auto r = s.Play(in, error);
        EXPECT_TRUE(r) << error;
        return r.value_or(ShotResult{});
    }
};

TEST_F(EasyWarmUpTest, HoldsTheSurfacesVolumesAndTeeTheGameNeeds) {
    const CourseData& c = Course();
    std::set<int> layers;
    float fairwayEnd = 0, roughLeft = 0, roughRight = 0;
    for (const auto& s : c.surfaces) {
        layers.insert(s.layer);
        for (const auto& v : s.vertices) {
            // The far edge of layer 12 is compared below with the longest shot. With a driver
            // distance of 570 and a bonus of 5 % that is 570 * 1.2 * 1.05 + 100, or about 818.
            if (s.layer == 12) fairwayEnd = std::max(fairwayEnd, v.z);
            if (s.layer == 13) roughLeft = std::min(roughLeft, v.x), roughRight = std::max(roughRight, v.x);
        }
    }
    for (int l : {4, 12, 13, 15, 16}) EXPECT_TRUE(layers.count(l)) << l;
    EXPECT_LT(roughLeft, -60.0f);
    EXPECT_GT(roughRight, 60.0f);
    // the longest carry a shot can be given (a full, perfect pull) plus its roll fits on the fairway
    EXPECT_GT(fairwayEnd, c.ball.driverDistance * 1.2f * (1 + c.ball.perfectBonusPercent / 100) + 100);
    int ob = 0, water = 0;
    for (const auto& v : c.volumes) {
        // The condition adds 1 or 0, so a volume with the tag that is not a trigger does not
        // count.
        ob += v.tag == "OBArea" && v.trigger;
        water += v.layer == 4 && v.trigger;
    }
    EXPECT_GE(ob, 3);
    EXPECT_EQ(water, 1);
    // The size is asserted before tees[0] is read, since an empty list would make the next lines
    // read out of range.
    ASSERT_EQ(c.tees.size(), 1u);
    EXPECT_EQ(c.tees[0].name, "EasyWarmUp");
    EXPECT_GE(c.tees[0].guidePoints.size(), 20u);
}

// The scene is registered with a running engine and loaded by name, and its objects are then found
// through the manager, tags and types. GetRespawnTr has to come before GetDistance, because it
// makes the tee current and reads its guide points.
TEST_F(EasyWarmUpTest, TheSceneIsRegisteredAndBuildsTheCourseObjects) {
    engine::Engine engine;
    RegisterCourseScenes();
    ASSERT_TRUE(engine.HasScene("EasyWarmUp"));
    ASSERT_TRUE(engine.LoadScene("EasyWarmUp"));
    GolfTeeManager* m = GolfTeeManager::Instance();
    ASSERT_EQ(m->MaxTeeNum(), 1);
    EXPECT_EQ(m->GetMatchTee("EasyWarmUp"), "EasyWarmUp");
    ASSERT_NE(m->GetRespawnTr("EasyWarmUp"), nullptr);
    EXPECT_NE(engine::GameObject::FindWithTag("CameraPoint"), nullptr);
    EXPECT_NE(engine::GameObject::FindWithTag("FieldGuide"), nullptr);
    EXPECT_FALSE(engine::GameObject::FindGameObjectsWithTag("OBArea").empty());
    EXPECT_NEAR(m->GetDistance({0, 0, 333}), 333, 1e-3f);
    // one ground mesh per surface layer, holding every region of that layer
    std::set<int> layers;
    // Both totals count triangle indices. Equal sums show that merging the surfaces of a layer
    // into one mesh neither drops nor doubles a region.
    size_t triangles = 0, expected = 0;
    for (const auto& s : Course().surfaces) layers.insert(s.layer), expected += s.triangles.size();
    int meshes = 0;
    for (auto* mc : engine::FindObjectsOfType<engine::MeshCollider>()) {
        ++meshes;
        triangles += mc->triangles().size();
        EXPECT_TRUE(layers.count(mc->GetGameObject()->Layer()));
    }
    EXPECT_EQ(meshes, static_cast<int>(layers.size()));
    EXPECT_EQ(triangles, expected);
}

// The flight of the step model as a point mass, the way the physics integrates it.
Vector3 ReferenceLanding(Vector3 v, const BallTemplateData& b, float g) {
    Vector3 x{0, 0.3f, 0};
    // This has to equal the engine's fixed step, because another step size would integrate to a
    // different landing point.
    const float dt = 0.02f;
    // The cap is 2000 * 0.02 = 40 seconds of flight. A ball still in the air then returns its last
    // position.
    for (int i = 0; i < 2000; ++i) {
        const float speed = v.Magnitude();
        // Drag points against the velocity and grows with the square of the speed.
        const Vector3 drag = -v.Normalized() * (speed * speed * b.settings.airResitValue);
        // The velocity is updated first and the position then moves with the new velocity.
        // Swapping the two lines would shift the whole flight.
        v += (drag / b.bodyMass + Vector3{0, -g, 0}) * dt;
        x += v * dt;
        // The ground is taken as flat at y = 0, so the ball touches when its centre is one radius
        // up. The first position at or below that height is returned without interpolation, so it
        // can overshoot by up to one step.
        if (x.y <= b.radius) return x;
    }
    return x;
}

TEST_F(EasyWarmUpTest, AStraightPerfectShotRestsOnTheFairwayAtItsCarryAndRoll) {
    // The perfect bonus is added to the pull rate, not multiplied with it: a rate of 0.7 launches
    // at 570 * 0.75 / 3.5 = 122.1 and a rate of 1.2 at 570 * 1.25 / 3.5 = 203.6.
    for (float rate : {0.7f, 1.0f, 1.2f}) {
        ShotResult r = Shoot({0, rate, 0, {}});
        EXPECT_EQ(r.flightType, "Strait");
        EXPECT_TRUE(r.perfect);
        // carry: 570 yards a full pull, 5 % more when perfect
        EXPECT_NEAR(r.launchVelocity.z, 570.0f * (rate + 0.05f) / 3.5f, 1e-2f);
        ASSERT_TRUE(r.landed);
        const Vector3 ref = ReferenceLanding(r.launchVelocity, Course().ball, 9.81f);
        // At a launch speed of 203.6 one step of 0.02 covers about 4 units, so the tolerance of 5
        // allows the two flights to touch down a step apart.
        EXPECT_NEAR(r.landingPoint.z, ref.z, 5.0f) << rate;
        EXPECT_EQ(r.surface, "Fairway");
        EXPECT_GE(r.restPoint.z, r.landingPoint.z);
        EXPECT_LE(r.restPoint.z - r.landingPoint.z, 30.0f);  // the roll on a fairway with backspin
        EXPECT_LT(std::fabs(r.restPoint.x), 3.0f);
        EXPECT_NEAR(r.distance, r.restPoint.z, 0.5f);
        // The recorded full shot further down takes 267 steps, which at 0.02 seconds each is 5.34
        // seconds and well inside these limits.
        EXPECT_GT(r.timeToRest, 3.0f);
        EXPECT_LT(r.timeToRest, 10.0f);
    }
}

TEST_F(EasyWarmUpTest, ASliceEndsInTheRoughOrOutOfBounds) {
    // A positive side angle sends the ball towards +x. The third input adds spin to the 45 degree
    // shot and carries it out of bounds.
    for (ShotInput in : {ShotInput{0, 1.2f, 30, {}}, ShotInput{0, 1.2f, 45, {}}, ShotInput{0, 1.2f, 45, {1, 20, 0}}}) {
        ShotResult r = Shoot(in);
        EXPECT_EQ(r.flightType, "Slice");
        EXPECT_TRUE(r.surface == "Rough" || r.outOfBounds) << r.surface;
        EXPECT_GT(r.restPoint.x, 25.0f);
        // Neither the rough nor out of bounds scores a distance, however far the ball went.
        EXPECT_EQ(r.distance, 0.0f);
    }
    ShotResult ob = Shoot({0, 1.2f, 45, {1, 20, 0}});
    EXPECT_TRUE(ob.outOfBounds);
    // Out of bounds there is no ground surface to report, so the layer stays 0.
    EXPECT_EQ(ob.surfaceLayer, 0);
}

// The sign of the side angle picks the side: -30 ends in the pond on the left, 18 in the bunker on
// the right. An angle of 18 still counts as a Pull, while the 30 of the slice test is already a
// Slice.
TEST_F(EasyWarmUpTest, AHookIntoThePondAndAPullIntoTheBunker) {
    ShotResult water = Shoot({0, 0.8f, -30, {}});
    EXPECT_EQ(water.flightType, "Hook");
    EXPECT_EQ(water.surface, "Hazard");
    EXPECT_EQ(water.distance, 0.0f);
    ShotResult bunker = Shoot({0, 0.95f, 18, {}});
    EXPECT_EQ(bunker.flightType, "Pull");
    EXPECT_EQ(bunker.surface, "Bunker");
}

TEST_F(EasyWarmUpTest, TheSameInputsAndSeedGiveTheSameRestPoint) {
    // No input is zero, so every part of the shot takes part in the comparison.
    const ShotInput in{0.7f, 1.1f, 7.5f, {1, 2, -1}};
    ShotResult a = Shoot(in, 42);
    ShotResult b = Shoot(in, 42);
    EXPECT_EQ(a.restPoint, b.restPoint);
    EXPECT_EQ(a.landingPoint, b.landingPoint);
    EXPECT_EQ(a.steps, b.steps);
    // Comparing the whole JSON also covers the result fields that have no line of their own here.
    EXPECT_EQ(a.ToJson("EasyWarmUp"), b.ToJson("EasyWarmUp"));
    // and a second shot in the same session, from a fresh ball, lands where the first did
    ShotSession s;
    engine::Random::InitState(42);
    std::string error;
    ASSERT_TRUE(s.Load(Course(), "", error));
    auto first = s.Play(in, error);
    // Random is not seeded again between the two shots, so the second runs on from whatever state
    // the first left behind.
    auto second = s.Play(in, error);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->restPoint, a.restPoint);
    EXPECT_NEAR(Vector3::Distance(second->restPoint, first->restPoint), 0.0f, 0.01f);
}

// Shots as this course played them when these values were recorded: every step of each flight
// (position and velocity, to the bit), the rest point and the step count. Any change to the
// physics, the step model or the course builder that moves a ball by one bit shows here.
struct RecordedShot {
    ShotInput in;
    const char* surface;
    Vector3 rest;
    int steps;
    // One 64-bit value stands for the whole flight. A mismatch tells that some step changed, but
    // not which one.
    uint64_t trace;
};
// The hex floats hold the exact bits, which rounded decimals might not: 0x1.5c8774p+9 is about
// 697.06. The out-of-bounds row rests at a height of about 11.6, so that shot ends in the air. The
// last row repeats the first, which shows that the shots in between leave nothing behind that
// alters a later one.
const RecordedShot kRecorded[] = {
    {{0, 1.2f, 0, {}}, "Fairway", {0x1.1f9048p-5, 0x1.fffff6p-3, 0x1.5c8774p+9}, 267, 0xf53cb2e7878d1d87ull},
    {{0, 0.7f, 0, {}}, "Fairway", {0x1.474a1cp-5, 0x1.f61218p-3, 0x1.ec0626p+8}, 280, 0xd138e543da72970cull},
    {{0, 1.2f, 30, {}}, "Rough", {0x1.dd4634p+5, 0x1.f32862p-3, 0x1.50d674p+9}, 264, 0x143d8176aaf5aa2aull},
    {{0, 1.2f, 45, {1, 20, 0}}, "None", {0x1.6a52f2p+6, 0x1.730cfp+3, 0x1.290746p+9}, 209, 0x8ce4fa4552cb3b2ull},
    {{0, 0.8f, -30, {}}, "Hazard", {-0x1.03578p+6, 0x1.f2a4acp-3, 0x1.f5d462p+8}, 261, 0xa9cdbc866069ccd8ull},
    {{0, 0.95f, 18, {}}, "Bunker", {0x1.2d57fep+5, 0x1.fdf194p-3, 0x1.1d5518p+9}, 264, 0x16063e8fd57ef45aull},
    {{0.7f, 1.1f, 7.5f, {1, 2, -1}}, "Fairway", {0x1.41dfdap+4, 0x1.f7c456p-3, 0x1.403a26p+9}, 271, 0x400302bd48fa3836ull},
    {{-2, 1.0f, 2, {-1, 5, 1}}, "Fairway", {-0x1.cbdecap+2, 0x1.fda13cp-3, 0x1.39f8cp+9}, 273, 0xb8050702eadd5c04ull},
    {{1.5f, 0.5f, -12, {0, 3, -1}}, "Rough", {-0x1.c43b22p+4, 0x1.f40b34p-3, 0x1.628c84p+8}, 284, 0x462fcce39ad9e720ull},
    {{0, 1.2f, 0, {}}, "Fairway", {0x1.1f9048p-5, 0x1.fffff6p-3, 0x1.5c8774p+9}, 267, 0xf53cb2e7878d1d87ull},
};

TEST_F(EasyWarmUpTest, ShotsReplayTheRecordedFlightsBitForBit) {
    ShotSession s;
    // Recording is switched on before the first Play, since the trace is compared for every row.
    s.SetRecordTrace(true);
    // Seeded once for the whole table. The rows share one session and one random sequence, so
    // their order is part of the recording.
    engine::Random::InitState(1);
    std::string error;
    ASSERT_TRUE(s.Load(Course(), "", error)) << error;
    for (const RecordedShot& row : kRecorded) {
        auto r = s.Play(row.in, error);
        ASSERT_TRUE(r) << error;
        EXPECT_EQ(r->surface, row.surface);
        EXPECT_EQ(r->restPoint, row.rest);
        EXPECT_EQ(r->steps, row.steps);
        // The trace catches a flight that took another path and still came to rest at the same
        // point after the same number of steps.
        EXPECT_EQ(r->trace, row.trace);
    }
}

TEST_F(EasyWarmUpTest, TheCoursesEffectsAreParticleBurstsShownWhereTheyArePutForTheirLifetime) {
    engine::Engine engine;
    RegisterCourseScenes();
    ASSERT_TRUE(engine.LoadScene("EasyWarmUp"));
    // One step runs before the checks, so the effects are looked at in a scene that is already
    // running. Each must exist, own a particle system and still be hidden.
    engine.Step(engine::Engine::kFixedDeltaTime);
    EffectManager* m = EffectManager::Instance();
    for (const char* id : {"perfect", "water", "center", "success", "fail", "fairway", "rough", "bunker", "hazard", "ob"}) {
        EffectBase* e = m->GetParticle(id);
        ASSERT_NE(e, nullptr) << id;
        ASSERT_NE(e->Particle(), nullptr) << id;
        EXPECT_FALSE(e->GetGameObject()->ActiveSelf()) << id;
    }
    EffectBase* splash = m->Show("water");
    ASSERT_NE(splash, nullptr);
    const Vector3 at{-50, 0, 480};
    // The effect is moved after Show and before the next step, so the burst of that step has to
    // start at the new place.
    splash->GetTransform()->SetPosition(at);
    engine.Step(engine::Engine::kFixedDeltaTime);
    engine::ParticleSystem* ps = splash->Particle();
    ASSERT_FALSE(ps->Particles().empty());
    for (const auto& p : ps->Particles()) EXPECT_LT(Vector3::Distance(ps->WorldPosition(p), at), 1.0f);
    EXPECT_FLOAT_EQ(splash->Duration(), 1.5f);
    // With the step above, 0.02 + 1.4 = 1.42 seconds have passed, just short of the 1.5 second
    // lifetime. The next 0.2 brings it to 1.62, and the effect must be hidden with its particles
    // cleared.
    engine.RunFor(1.4f, engine::Engine::kFixedDeltaTime);
    EXPECT_TRUE(splash->GetGameObject()->ActiveSelf());
    engine.RunFor(0.2f, engine::Engine::kFixedDeltaTime);
    EXPECT_FALSE(splash->GetGameObject()->ActiveSelf());
    EXPECT_TRUE(ps->Particles().empty());
}

// A perfect drive half a second into its flight, drawn from the tee's camera: the ball, its trail,
// the sparks it leaves and the course's surfaces in their layers' colours. The picture is kept as
// golf-EasyWarmUpFlight.png in the temporary folder.
TEST_F(EasyWarmUpTest, AShotInFlightIsDrawnWithItsTrailFromTheTeesCamera) {
    engine::LoadSpriteFolder(engine::ContentPath("sprites"));
    ShotSession s;
    auto* renderer = s.Engine().GetOrAddSystem<engine::SoftwareRenderer>();
    renderer->SetSize(540, 960);
    // With automatic drawing off, a picture is made only by RenderNow, so no other frame comes
    // between the two that are compared.
    renderer->SetAutoRender(false);
    std::string error;
    ASSERT_TRUE(s.Load(Course(), "", error)) << error;
    // Spawn puts a ball on the tee without playing a shot to its end as Play does, so the test can
    // stop the flight halfway.
    ASSERT_TRUE(s.Spawn(error)) << error;
    GolfBall* ball = s.LastBall();
    ball->Shooting({}, {0, 0, 1.0f}, 0);  // a full straight pull
    ASSERT_TRUE(ball->IsPerfect());
    // 25 steps of 0.02 seconds make the half second. The launch speed is about 570 * 1.05 / 3.5 =
    // 171, so the ball is some 85 units out before drag is taken off.
    for (int i = 0; i < 25; ++i) s.Engine().Step(engine::Engine::kFixedDeltaTime);
    ASSERT_FALSE(ball->isLand);

    engine::Camera* cam = engine::Camera::Main();
    ASSERT_NE(cam, nullptr);
    const engine::Transform* camPoint = engine::GameObject::FindWithTag("CameraPoint")->GetTransform();
    EXPECT_LT(Vector3::Distance(cam->GetTransform()->Position(), camPoint->Position()), 1e-3f);
    // A dot product above 0.9999 allows the two directions to differ by less than one degree.
    EXPECT_GT(Vector3::Dot(cam->GetTransform()->Forward(), camPoint->Forward()), 0.9999f);

    renderer->RenderNow();
    // Held by value, because this first frame is still read after the second RenderNow.
    const engine::RenderImage frame = renderer->Image();
    const std::string png = (std::filesystem::temp_directory_path() / "golf-EasyWarmUpFlight.png").string();
    EXPECT_TRUE(renderer->SavePng(png));
    std::printf("the frame is in %s\n", png.c_str());
    // Screen y counts up from the bottom and image rows count down from the top, so y = 0 maps to
    // row 959 of 960. The clamp keeps the read inside the image even after the range check has
    // failed.
    auto pixelAt = [&](const engine::RenderImage& img, const Vector3& world) {
        const Vector3 p = cam->WorldToScreenPoint(world);
        EXPECT_GT(p.z, 0.0f);
        const int x = static_cast<int>(p.x), y = img.height - 1 - static_cast<int>(p.y);
        EXPECT_TRUE(x >= 0 && y >= 0 && x < img.width && y < img.height) << x << "," << y;
        return img.At(std::clamp(x, 0, img.width - 1), std::clamp(y, 0, img.height - 1));
    };
    // Channel 0 is the lowest byte. For 0x00112233 channel 0 gives 0x33 and channel 2 gives 0x11.
    auto channel = [](uint32_t p, int c) { return static_cast<int>((p >> (8 * c)) & 0xFF); };

    // What the trail and the ball cover changes when they are hidden.
    auto* trail = ball->perfectFXObject->GetComponent<engine::TrailRenderer>();
    ASSERT_TRUE(trail && trail->Points().size() > 10);
    const Vector3 head = ball->GetTransform()->Position();
    const Vector3 middle = trail->Points()[trail->Points().size() / 2].position;
    ASSERT_GT(head.z, 60.0f);
    // The middle of the trail must lie well behind the ball, or both samples could fall on the
    // same pixels.
    ASSERT_GT(head.z - middle.z, 30.0f);
    const uint32_t ballPixel = pixelAt(frame, head), trailPixel = pixelAt(frame, middle);
    ball->GetComponent<engine::MeshRenderer>()->visible = false;
    // All trails and particle systems are switched off, not just the ball's own, so that nothing
    // else covers the two sampled points in the second frame.
    for (auto* t : engine::FindObjectsOfType<engine::TrailRenderer>()) t->SetEnabled(false);
    for (auto* p : engine::FindObjectsOfType<engine::ParticleSystem>()) p->SetEnabled(false);
    renderer->RenderNow();
    EXPECT_NE(pixelAt(renderer->Image(), head), ballPixel);
    EXPECT_NE(pixelAt(renderer->Image(), middle), trailPixel);
    EXPECT_GT(channel(trailPixel, 0), channel(trailPixel, 2) + 40);  // the perfect shot's gold

    // The sky above the course, the fairway under the ball, the rough beside it.
    const engine::Color sky = cam->backgroundColor;
    // The background is not shaded, so a pixel near the top edge must match the packed colour
    // exactly.
    EXPECT_EQ(frame.At(frame.width / 2, 2), engine::raster::PackColor(sky));
    const uint32_t fairway = pixelAt(frame, {10, 0, 40}), rough = pixelAt(frame, {-40, 0, 250});
    EXPECT_GT(channel(fairway, 1), channel(fairway, 0));
    EXPECT_GT(channel(fairway, 1), channel(rough, 1));  // the fairway is the lighter green
    EXPECT_GT(channel(rough, 1), channel(rough, 2));
    // The screen state is shared by the whole process, so it is reset for the tests that run after
    // this one.
    engine::Screen::Reset();
}

}  // namespace
}  // namespace golf::content
