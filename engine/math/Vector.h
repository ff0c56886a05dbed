/*
 * Plain value types for 2D and 3D arithmetic, defined inline apart from ToString. Operators return
 * new values and only the compound assignments change their object. Methods that divide by a
 * length first handle a zero or tiny one, returning a defined value in its place; the bare
 * division operators make no such check. The quaternion code relies on these results to detect
 * unusable directions.
 */
#pragma once
// 2D and 3D vectors in world units (one unit is one yard in the game).
#include <cmath>
#include <string>

#include "engine/math/Mathf.h"

namespace engine {

struct Vector2 {
    float x = 0, y = 0;
    constexpr Vector2() = default;
    constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}
    Vector2 operator+(const Vector2& o) const { return {x + o.x, y + o.y}; }
    Vector2 operator-(const Vector2& o) const { return {x - o.x, y - o.y}; }
    Vector2 operator-() const { return {-x, -y}; }
    Vector2 operator*(float s) const { return {x * s, y * s}; }
    Vector2 operator/(float s) const { return {x / s, y / s}; }
    Vector2& operator+=(const Vector2& o) { x += o.x; y += o.y; return *this; }
    Vector2& operator-=(const Vector2& o) { x -= o.x; y -= o.y; return *this; }
    Vector2& operator*=(float s) { x *= s; y *= s; return *this; }
    // Exact comparison, with no tolerance: values that differ only by rounding are unequal, and
    // NaN never equals itself.
    bool operator==(const Vector2& o) const { return x == o.x && y == o.y; }
    float Magnitude() const { return std::sqrt(x * x + y * y); }
    float SqrMagnitude() const { return x * x + y * y; }
    Vector2 Normalized() const {
        float m = Magnitude();
        // Too short to give a reliable direction, so the result is exactly zero and not unit
        // length; callers must allow for that.
        return m > 1e-5f ? *this / m : Vector2{};
    }
    static float Dot(const Vector2& a, const Vector2& b) { return a.x * b.x + a.y * b.y; }
    static float Distance(const Vector2& a, const Vector2& b) { return (a - b).Magnitude(); }
    static Vector2 Lerp(const Vector2& a, const Vector2& b, float t) {
        // t outside 0 to 1 is held at the ends, so the result never passes a or b.
        t = Mathf::Clamp01(t);
        return a + (b - a) * t;
    }
    static constexpr Vector2 zero() { return {0, 0}; }
    static constexpr Vector2 one() { return {1, 1}; }
    std::string ToString() const;
};
// Lets the scalar stand on the left as well.
inline Vector2 operator*(float s, const Vector2& v) { return v * s; }

// Also carries scales, directions and Euler angles in degrees, so what the components mean depends
// on the use.
struct Vector3 {
    float x = 0, y = 0, z = 0;
    constexpr Vector3() = default;
    constexpr Vector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
    // Implicit, so a Vector2 can be passed wherever a Vector3 is taken; z becomes 0.
    constexpr Vector3(const Vector2& v) : x(v.x), y(v.y), z(0) {}
    Vector3 operator+(const Vector3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    Vector3 operator-(const Vector3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    Vector3 operator-() const { return {-x, -y, -z}; }
    Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
    Vector3 operator/(float s) const { return {x / s, y / s, z / s}; }
    Vector3& operator+=(const Vector3& o) { x += o.x; y += o.y; z += o.z; return *this; }
    Vector3& operator-=(const Vector3& o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
    Vector3& operator*=(float s) { x *= s; y *= s; z *= s; return *this; }
    Vector3& operator/=(float s) { x /= s; y /= s; z /= s; return *this; }
    bool operator==(const Vector3& o) const { return x == o.x && y == o.y && z == o.z; }
    bool operator!=(const Vector3& o) const { return !(*this == o); }
    float Magnitude() const { return std::sqrt(x * x + y * y + z * z); }
    // Avoids the square root; compare it with a squared limit, as LookAt does with 1e-12 for a
    // distance of 1e-6.
    float SqrMagnitude() const { return x * x + y * y + z * z; }
    Vector3 Normalized() const {
        float m = Magnitude();
        return m > 1e-5f ? *this / m : Vector3{};
    }
    // Explicit because it drops z.
    explicit operator Vector2() const { return {x, y}; }
    bool IsFinite() const { return std::isfinite(x) && std::isfinite(y) && std::isfinite(z); }

    static float Dot(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    static Vector3 Cross(const Vector3& a, const Vector3& b) {
        // Order matters, since swapping the arguments flips the sign. up x forward gives right,
        // which LookRotation depends on.
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    static Vector3 Scale(const Vector3& a, const Vector3& b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
    static float Distance(const Vector3& a, const Vector3& b) { return (a - b).Magnitude(); }
    static Vector3 Lerp(const Vector3& a, const Vector3& b, float t) {
        t = Mathf::Clamp01(t);
        return a + (b - a) * t;
    }
    // t beyond 0 to 1 extrapolates: t = 2 lands as far past b as b is from a.
    static Vector3 LerpUnclamped(const Vector3& a, const Vector3& b, float t) { return a + (b - a) * t; }
    static Vector3 MoveTowards(const Vector3& cur, const Vector3& target, float maxDelta) {
        Vector3 d = target - cur;
        float m = d.Magnitude();
        // Returning the target itself avoids overshoot and rounding. The zero test matters when
        // maxDelta is negative, where the division below would otherwise be by zero.
        if (m <= maxDelta || m == 0.0f) return target;
        // From the origin towards (10, 0, 0) with maxDelta 3, this gives (3, 0, 0).
        return cur + d / m * maxDelta;
    }
    static Vector3 ClampMagnitude(const Vector3& v, float maxLength) {
        float m = v.Magnitude();
        // Keeps the direction and shortens the length: (3, 4, 0) limited to 2 is scaled by 0.4 to
        // (1.2, 1.6, 0). Shorter vectors come back unchanged.
        return m > maxLength && m > 0 ? v * (maxLength / m) : v;
    }
    static Vector3 Project(const Vector3& v, const Vector3& onNormal) {
        float d = Dot(onNormal, onNormal);
        // Dividing by the squared length means onNormal need not be a unit vector: (3, 4, 0) on
        // (2, 0, 0) is scaled by 6 / 4 to (3, 0, 0).
        return d < 1e-12f ? Vector3{} : onNormal * (Dot(v, onNormal) / d);
    }
    // With a near-zero normal Project gives zero, so v comes back whole.
    static Vector3 ProjectOnPlane(const Vector3& v, const Vector3& n) { return v - Project(v, n); }
    // Unsigned angle in degrees between two directions.
    static float Angle(const Vector3& a, const Vector3& b) {
        float d = std::sqrt(a.SqrMagnitude() * b.SqrMagnitude());
        // A zero-length input has no direction, and the angle is reported as 0.
        if (d < 1e-15f) return 0.0f;
        // The clamp keeps rounding from taking acos out of its domain for parallel vectors.
        return std::acos(Mathf::Clamp(Dot(a, b) / d, -1.0f, 1.0f)) * Mathf::Rad2Deg;
    }
    static constexpr Vector3 zero() { return {0, 0, 0}; }
    static constexpr Vector3 one() { return {1, 1, 1}; }
    static constexpr Vector3 up() { return {0, 1, 0}; }
    static constexpr Vector3 down() { return {0, -1, 0}; }
    // z is forward, y up and x right; Quaternion::Euler and LookRotation build on these axes.
    static constexpr Vector3 forward() { return {0, 0, 1}; }
    static constexpr Vector3 back() { return {0, 0, -1}; }
    static constexpr Vector3 right() { return {1, 0, 0}; }
    static constexpr Vector3 left() { return {-1, 0, 0}; }
    std::string ToString() const;
};
inline Vector3 operator*(float s, const Vector3& v) { return v * s; }

}  // namespace engine
