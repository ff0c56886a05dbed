// The shot's arithmetic: flight type, curve, launch velocity, torque, rolling friction, stop test.
#include <gtest/gtest.h>

#include <cmath>

#include "game/gameplay/ShotMath.h"

namespace golf {
namespace {

using engine::Vector3;

struct FlightCase {
    float x, a;
    EBallFlightType type;
    bool perfect;
    float y;      // the pull's rewritten y
    float curve;
};

class FlightTypeTest : public ::testing::TestWithParam<FlightCase> {};

TEST_P(FlightTypeTest, TypePerfectFlagRewrittenPullAndCurve) {
    const FlightCase& c = GetParam();
    Vector3 pull{c.x, 0, 1.0f};
    bool perfect = false;
    // Takes pull and perfect by reference and rewrites pull.y, which CurvePower then reads, so the
    // two calls cannot change places.
    EBallFlightType t = shot::FlightTypeByForce(pull, c.a, 4.0f, 21.0f, perfect);
    EXPECT_EQ(t, c.type) << "x=" << c.x << " a=" << c.a;
    EXPECT_EQ(perfect, c.perfect);
    EXPECT_NEAR(pull.y, c.y, 1e-5f);
    EXPECT_NEAR(shot::CurvePower(pull, c.a, 4.0f), c.curve, 1e-5f);
}

// The rewritten y is half of x + a, with a negative sum turned positive in some rows: x 0, a -10
// gives 5. Outside the perfect range the curve is 0.008 y, limited to 0.18 either way: x 1, a 45
// gives y 23 and 0.184, cut to 0.18. Inside it the curve is 0 for side pulls under 1.5, else twice
// 0.008 y for a positive x: x 2, a 3 gives y 2.5 and 0.04.
INSTANTIATE_TEST_SUITE_P(
    Table, FlightTypeTest,
    ::testing::Values(
        // perfect range (open at 4): curve only when the side pull reaches 1.5
        FlightCase{2, 3, EBallFlightType::Strait, true, 2.5f, 0.04f},
        FlightCase{1, 3, EBallFlightType::Strait, true, 2.0f, 0.0f},
        FlightCase{-2, -3, EBallFlightType::Strait, true, -2.5f, -0.02f},  // k < 0: k itself
        FlightCase{-2, 3, EBallFlightType::Strait, true, 0.5f, -0.008f},   // pull rule made y >= 0: -2k
        FlightCase{1.5f, 0, EBallFlightType::Strait, true, 0.75f, 0.012f},
        FlightCase{-1.5f, 0, EBallFlightType::Strait, true, 0.75f, -0.012f},
        FlightCase{0, 0, EBallFlightType::Strait, true, 0.0f, 0.0f},
        // a = 4 exactly is outside the perfect range
        FlightCase{1, 4, EBallFlightType::Fade, false, 2.5f, 0.02f},
        FlightCase{-1, -10, EBallFlightType::Draw, false, -5.5f, -0.044f},
        FlightCase{1, -10, EBallFlightType::Push, false, -4.5f, -0.036f},
        FlightCase{-1, 10, EBallFlightType::Pull, false, 4.5f, 0.036f},
        FlightCase{0, -10, EBallFlightType::Pull, false, 5.0f, 0.04f},
        // the +-21 thresholds: 21 exactly is not a slice, -21 exactly not a hook
        FlightCase{0, 21, EBallFlightType::Pull, false, 10.5f, 0.084f},
        FlightCase{1, 21, EBallFlightType::Fade, false, 11.0f, 0.088f},
        FlightCase{0, -21, EBallFlightType::Pull, false, 10.5f, 0.084f},
        FlightCase{-1, -21, EBallFlightType::Draw, false, -11.0f, -0.088f},
        FlightCase{0, 21.01f, EBallFlightType::Slice, false, 10.505f, 0.08404f},
        FlightCase{0, -21.01f, EBallFlightType::Hook, false, -10.505f, -0.08404f},
        FlightCase{-5, 30, EBallFlightType::Slice, false, 12.5f, 0.1f},
        FlightCase{0, -30, EBallFlightType::Hook, false, -15.0f, -0.12f},
        FlightCase{1, 45, EBallFlightType::Slice, false, 23.0f, 0.18f},     // 0.184 clamped
        FlightCase{-1, -45, EBallFlightType::Hook, false, -23.0f, -0.18f}));

// The function only raises the flag, so a caller has to reset it before each shot or an earlier
// perfect stays on.
TEST(FlightTypeTest, PerfectFlagIsNeverCleared) {
    Vector3 pull{0, 0, 1};
    bool perfect = true;
    EXPECT_EQ(shot::FlightTypeByForce(pull, 30, 4, 21, perfect), EBallFlightType::Slice);
    EXPECT_TRUE(perfect);
}

TEST(LaunchVelocityTest, AimsAtTheTargetInTheFlightTimeLiftedByTenUnitsPerSecond) {
    const float g = 9.81f, t = 3.5f;
    Vector3 v = shot::LaunchVelocity({0, 0, 684}, 0, t, g);
    EXPECT_NEAR(v.x, 0, 1e-5f);
    EXPECT_NEAR(v.z, 684 / t, 1e-3f);
    // The lift of 10 t plus the 0.5 g t t that gravity takes back, spread over t: 10 + 17.17 =
    // 27.17 here.
    EXPECT_NEAR(v.y, (10 * t + 0.5f * g * t * t) / t, 1e-4f);
    // the sideways pull comes off world x; a target above the ball raises y
    Vector3 w = shot::LaunchVelocity({7, 3.5f, 350}, 2, t, g);
    EXPECT_NEAR(w.x, 5 / t, 1e-5f);
    EXPECT_NEAR(w.y, v.y + 1.0f, 1e-4f);
    EXPECT_NEAR(w.z, 100, 1e-4f);
}

TEST(LaunchVelocityTest, AFlightTimeThatIsNotPositiveNeverGivesNaN) {
    // Zero would divide by zero, and NaN fails each ordinary comparison, so a plain test for t <=
    // 0 would let it through, as it would infinity.
    for (float t : {0.0f, -1.0f, NAN, INFINITY}) {
        Vector3 v = shot::LaunchVelocity({0, 0, 600}, 0, t, 9.81f);
        EXPECT_TRUE(v.IsFinite()) << t;
    }
}

TEST(LaunchTest, TorqueSignFollowsTheSideWind) {
    EXPECT_EQ(shot::LaunchTorque(0), (Vector3{12, 12, 0}));
    // Only the sign counts, not the strength, and zero goes with the positive side.
    EXPECT_EQ(shot::LaunchTorque(0.0035f), (Vector3{12, 12, 0}));
    EXPECT_EQ(shot::LaunchTorque(-0.0035f), (Vector3{-12, -12, 0}));
}

TEST(LaunchTest, CurveAxisFromLaunchVelocity) {
    // A z greater than x gives the +x axis; otherwise the sign of x chooses between +z and -z,
    // with x = 0 on the -z side.
    EXPECT_EQ(shot::ShootingDirection({0, 27, 195}), (Vector3{1, 0, 0}));
    EXPECT_EQ(shot::ShootingDirection({-5, 27, -10}), (Vector3{0, 0, 1}));   // z <= x, x < 0
    EXPECT_EQ(shot::ShootingDirection({5, 27, 5}), (Vector3{0, 0, -1}));     // z == x, x >= 0
    EXPECT_EQ(shot::ShootingDirection({0, 27, 0}), (Vector3{0, 0, -1}));
}

struct RollCase {
    float factor;
    float backspin;
    float kept;  // share of the speed kept after one step
};

class RollingTest : public ::testing::TestWithParam<RollCase> {};

TEST_P(RollingTest, OneStepKeepsTheExpectedShare) {
    const RollCase& c = GetParam();
    const Vector3 v{3, 0, 40};
    // RawFriction gives a change of velocity for one step, and ClampFriction limits it so that
    // adding it can stop the ball but not turn it back.
    Vector3 f = shot::ClampFriction(v, shot::RawFriction(v, 0.3f, c.factor, c.backspin));
    Vector3 after = v + f;
    EXPECT_NEAR(after.Magnitude() / v.Magnitude(), c.kept, 1e-4f) << c.factor << " " << c.backspin;
    EXPECT_GE(Vector3::Dot(after, v), 0.0f);  // never reversed
}

// The share lost is 0.3 x factor x (1 + backspin / 100), at least 0.01. Factor 0.5 with backspin
// 80 loses 0.15 x 1.8 = 0.27 and keeps 0.73; factor 2.1 with 180 would lose 1.764, more than the
// whole speed, so 0 is kept.
INSTANTIATE_TEST_SUITE_P(Table, RollingTest,
                         ::testing::Values(RollCase{0.5f, 0, 0.85f},    // fairway
                                           RollCase{0.6f, 0, 0.82f},    // rough
                                           RollCase{0.2f, 0, 0.94f},    // road
                                           RollCase{2.1f, 0, 0.37f},    // bunker
                                           RollCase{0.5f, 80, 0.73f},   // fairway with backspin 80
                                           RollCase{0.5f, 180, 0.58f},  // and 180
                                           RollCase{2.1f, 180, 0.0f},   // would reverse: stops instead
                                           RollCase{3.0f, 180, 0.0f},   // would grow: stops instead
                                           RollCase{0.0f, 0, 0.99f},    // no friction still slows
                                           RollCase{0.05f, 0, 0.985f}));

TEST(RollingTest, AFrictionlessSurfaceStillComesToRestInBoundedTime) {
    Vector3 v{0, 0, 150};
    int steps = 0;
    // The 100000 cap ends the loop if the ball would never stop. Losing 1% a step from 150, the
    // ball moves under 0.03 per step once its speed is below 1.5, after 459 steps.
    while (!shot::ShouldStop(v.Magnitude() * 0.02f, v) && steps < 100000) {
        v = v + shot::ClampFriction(v, shot::RawFriction(v, 0.3f, 0.0f, 0.0f));
        ++steps;
    }
    EXPECT_LT(steps, 1000);  // 20 s of physics steps
}

TEST(RollingTest, ZeroAndNonFiniteInputsGiveNoFriction) {
    EXPECT_EQ(shot::ClampFriction({}, shot::RawFriction({}, 0.3f, 0.5f, 0)), Vector3{});
    // A NaN friction is replaced by none, since adding it would make the velocity NaN for good.
    EXPECT_EQ(shot::ClampFriction({1, 0, 0}, {NAN, 0, 0}), Vector3{});
}

// Either limit alone is enough. Movement must be below 0.03, so 0.03 itself does not stop; for
// speed, 0.1414 squared is 0.019994 and stops, 0.1415 squared is 0.020022 and does not.
TEST(StopTest, EitherSmallMovementOrSmallSpeedStops) {
    struct Case {
        float moved;
        Vector3 v;
        bool stop;
    } cases[] = {
        {0.029f, {0, 0, 50}, true},     // pressed against a wall: moved too little
        {0.03f, {0, 0, 50}, false},
        {5.0f, {0.1f, 0, 0.1f}, false},  // |v|^2 a hair above 0.02
        {5.0f, {0.0f, 0, 0.1414f}, true},
        {5.0f, {0.0f, 0, 0.1415f}, false},
    };
    for (const auto& c : cases) EXPECT_EQ(shot::ShouldStop(c.moved, c.v), c.stop) << c.moved << " " << c.v.z;
}

}  // namespace
}  // namespace golf
