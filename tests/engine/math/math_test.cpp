/*
 * Pins down the conventions of the math types: which way positive angles turn, what the forward
 * axis is, and how zero vectors and exact halves are treated. Results that pass through
 * floating-point rotation are compared with a tolerance.
 */
#include <gtest/gtest.h>

#include "engine/math/Quaternion.h"

using namespace engine;

static void ExpectNear(const Vector3& a, const Vector3& b, float tol = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

TEST(Quaternion, EulerTurnsAboutWorldAxesLikeTheEngineConvention) {
    // yaw 90 turns forward (+z) to +x; pitch 90 turns forward down (-y); roll 90 turns right (+x) to +y
    ExpectNear(Quaternion::Euler(0, 90, 0) * Vector3::forward(), {1, 0, 0});
    ExpectNear(Quaternion::Euler(90, 0, 0) * Vector3::forward(), {0, -1, 0});
    ExpectNear(Quaternion::Euler(0, 0, 90) * Vector3::right(), {0, 1, 0});
}

TEST(Quaternion, EulerAnglesRoundTrip) {
    const Vector3 cases[] = {{10, 20, 30}, {0, 270, 0}, {350, 45, 5}, {80, 10, 200}, {0, 0, 0}};
    for (const Vector3& e : cases) {
        Quaternion q = Quaternion::Euler(e);
        // Compares rotations, not angles, since different Euler triples can describe the same
        // rotation.
        Quaternion back = Quaternion::Euler(q.EulerAngles());
        EXPECT_LT(Quaternion::Angle(q, back), 0.05f) << e.ToString();
    }
}

TEST(Quaternion, LookRotationPointsForwardAlongTheDirection) {
    // Includes directions that aren't unit length, and straight up, which is parallel to the usual
    // up vector and so leaves the roll undetermined. Only the forward axis is checked.
    Vector3 dirs[] = {{1, 0, 0}, {0, 0, -1}, {1, 1, 1}, {0, 1, 0}, {-3, 0.5f, 2}};
    for (const Vector3& d : dirs) ExpectNear(Quaternion::LookRotation(d) * Vector3::forward(), d.Normalized());
}

TEST(Vector3, AngleProjectAndClamp) {
    EXPECT_NEAR(Vector3::Angle({1, 0, 0}, {0, 0, 1}), 90.0f, 1e-4f);
    ExpectNear(Vector3::ProjectOnPlane({1, 2, 3}, Vector3::up()), {1, 0, 3});
    EXPECT_NEAR(Vector3::ClampMagnitude({3, 4, 0}, 1).Magnitude(), 1.0f, 1e-5f);
    // A zero vector has no direction, and the result must be zero, not a division by zero.
    EXPECT_EQ(Vector3{}.Normalized(), Vector3::zero());
}

TEST(Mathf, RoundToIntHalvesGoToEven) {
    EXPECT_EQ(Mathf::RoundToInt(2.5f), 2);
    EXPECT_EQ(Mathf::RoundToInt(3.5f), 4);
    EXPECT_EQ(Mathf::RoundToInt(-2.5f), -2);
    // Just above the half, so ordinary rounding applies; only exact ties go to the even neighbour.
    EXPECT_EQ(Mathf::RoundToInt(2.51f), 3);
}
