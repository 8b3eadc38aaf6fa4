#pragma once
// The game's math kit. Left-handed, y up, +z forward, +x right; angles in degrees.
#include <algorithm>
#include <cmath>
#include <limits>

namespace eng {

inline constexpr float kPi = 3.14159265358979323846f;
inline constexpr float kDeg2Rad = kPi / 180.0f;
inline constexpr float kRad2Deg = 180.0f / kPi;
inline constexpr float kInfinity = std::numeric_limits<float>::infinity();

struct Vec2 {
  float x = 0, y = 0;
  constexpr Vec2() = default;
  constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
  constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
  constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
  constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
  constexpr bool operator==(const Vec2&) const = default;
};

struct Vec3 {
  float x = 0, y = 0, z = 0;
  constexpr Vec3() = default;
  constexpr Vec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

  static constexpr Vec3 zero() { return {0, 0, 0}; }
  static constexpr Vec3 one() { return {1, 1, 1}; }
  static constexpr Vec3 up() { return {0, 1, 0}; }
  static constexpr Vec3 down() { return {0, -1, 0}; }
  static constexpr Vec3 forward() { return {0, 0, 1}; }
  static constexpr Vec3 back() { return {0, 0, -1}; }
  static constexpr Vec3 right() { return {1, 0, 0}; }
  static constexpr Vec3 left() { return {-1, 0, 0}; }

  constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
  constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
  constexpr Vec3 operator-() const { return {-x, -y, -z}; }
  constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
  constexpr Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
  constexpr Vec3& operator+=(Vec3 o) { x += o.x; y += o.y; z += o.z; return *this; }
  constexpr Vec3& operator-=(Vec3 o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
  constexpr Vec3& operator*=(float s) { x *= s; y *= s; z *= s; return *this; }
  constexpr bool operator==(const Vec3&) const = default;

  float magnitude() const { return std::sqrt(x * x + y * y + z * z); }
  constexpr float sqrMagnitude() const { return x * x + y * y + z * z; }
  // A near-zero vector normalises to zero, never to NaN.
  Vec3 normalized() const;
};
constexpr Vec3 operator*(float s, Vec3 v) { return v * s; }

struct Vec4 {
  float x = 0, y = 0, z = 0, w = 0;
  constexpr bool operator==(const Vec4&) const = default;
};

struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  constexpr Color() = default;
  constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}
  static constexpr Color white() { return {1, 1, 1, 1}; }
  static constexpr Color black() { return {0, 0, 0, 1}; }
  static constexpr Color red() { return {1, 0, 0, 1}; }
  static constexpr Color green() { return {0, 1, 0, 1}; }
  static constexpr Color blue() { return {0, 0, 1, 1}; }
  static constexpr Color yellow() { return {1, 0.92156863f, 0.015686275f, 1}; }
  static constexpr Color clear() { return {0, 0, 0, 0}; }
  constexpr bool operator==(const Color&) const = default;
};

struct Quat {
  float x = 0, y = 0, z = 0, w = 1;
  constexpr Quat() = default;
  constexpr Quat(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
  static constexpr Quat identity() { return {0, 0, 0, 1}; }
  constexpr bool operator==(const Quat&) const = default;

  // Euler angles in degrees, applied z, then x, then y.
  static Quat euler(float x, float y, float z);
  static Quat euler(Vec3 e) { return euler(e.x, e.y, e.z); }
  // Read back with every angle in [0, 360).
  Vec3 eulerAngles() const;
  Quat inverse() const;
  Quat normalized() const;
};
Quat operator*(Quat a, Quat b);
Vec3 operator*(Quat q, Vec3 v);

// --- Scalars --------------------------------------------------------------------------------

constexpr float clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
constexpr float clamp01(float v) { return clamp(v, 0.0f, 1.0f); }
constexpr float lerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
constexpr float lerp(float a, float b, float t) { return lerpUnclamped(a, b, clamp01(t)); }
// Where v lies between a and b, clamped to [0, 1]; 0 when a == b.
float inverseLerp(float a, float b, float v);
// Steps towards target by at most maxDelta, never past it.
float moveTowards(float current, float target, float maxDelta);
// As moveTowards, but takes the short way round the circle.
float moveTowardsAngle(float current, float target, float maxDelta);
// Shortest signed turn from current to target, in (-180, 180].
float deltaAngle(float current, float target);
// Interpolates the short way round; t clamped.
float lerpAngle(float a, float b, float t);
// Wraps t into [0, length]; 0 when length <= 0.
float repeat(float t, float length);
// Bounces t between 0 and length.
float pingPong(float t, float length);
// Equal within a relative tolerance (and a tiny absolute one near zero).
bool approximately(float a, float b);
// 1 for zero and positive values, -1 for negative ones.
constexpr float sign(float f) { return f >= 0 ? 1.0f : -1.0f; }
// Halves go to the even neighbour (2.5 -> 2); a zero result is always +0.
float roundHalfEven(float f);
// As roundHalfEven; saturates outside the int range, NaN gives 0.
int roundToIntHalfEven(float f);
// Eases from -> to with zero slope at both ends; t clamped. (Not the shader edge form.)
float smoothStep(float from, float to, float t);

// Critically damped spring towards target. velocity is the caller's state between calls.
// smoothTime is at least 0.0001; maxSpeed < 0 counts as 0; deltaTime <= 0 leaves everything.
// Never overshoots the target. Pass kInfinity for no speed limit.
float smoothDamp(float current, float target, float& velocity, float smoothTime, float maxSpeed,
                 float deltaTime);
// As smoothDamp, but takes the short way round the circle.
float smoothDampAngle(float current, float target, float& velocity, float smoothTime,
                      float maxSpeed, float deltaTime);

// --- Vectors --------------------------------------------------------------------------------

constexpr float dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// The usual formula; in this left-handed frame cross(up, forward) == right.
constexpr Vec3 cross(Vec3 a, Vec3 b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline float distance(Vec3 a, Vec3 b) { return (a - b).magnitude(); }
constexpr Vec3 lerpUnclamped(Vec3 a, Vec3 b, float t) { return a + (b - a) * t; }
constexpr Vec3 lerp(Vec3 a, Vec3 b, float t) { return lerpUnclamped(a, b, clamp01(t)); }
// Component-wise product.
constexpr Vec3 scale(Vec3 a, Vec3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
constexpr Vec3 minV(Vec3 a, Vec3 b) {
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)};
}
constexpr Vec3 maxV(Vec3 a, Vec3 b) {
  return {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)};
}
// Steps towards target by at most maxDelta, never past it.
Vec3 moveTowards(Vec3 current, Vec3 target, float maxDelta);
// Unsigned angle in degrees, [0, 180]; 0 when either vector is (near) zero.
float angle(Vec3 a, Vec3 b);
// Angle from -> to, signed like a rotation about axis: signedAngle(forward, right, up) == 90.
float signedAngle(Vec3 from, Vec3 to, Vec3 axis);
// v projected onto the line of onNormal; zero for a (near) zero normal.
Vec3 project(Vec3 v, Vec3 onNormal);
inline Vec3 projectOnPlane(Vec3 v, Vec3 planeNormal) { return v - project(v, planeNormal); }
// Mirrors direction off a plane with unit normal n.
constexpr Vec3 reflect(Vec3 direction, Vec3 n) {
  return direction - n * (2.0f * dot(n, direction));
}
// Shortens v to at most maxLength (negative counts as 0).
Vec3 clampMagnitude(Vec3 v, float maxLength);
// Turns a towards b on the sphere, lerping the length; t clamped.
Vec3 slerp(Vec3 a, Vec3 b, float t);
// Vector form of smoothDamp, one spring along the whole offset (maxSpeed caps the length).
Vec3 smoothDamp(Vec3 current, Vec3 target, Vec3& velocity, float smoothTime, float maxSpeed,
                float deltaTime);

// --- Rotations ------------------------------------------------------------------------------

constexpr float dot(Quat a, Quat b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
// Rotation of deg about axis; identity for a zero axis.
Quat angleAxis(float deg, Vec3 axis);
// Rotation whose +z is forward and whose +y is as close to up as it can be. A zero forward
// gives identity; a forward parallel to up gives the shortest turn from +z (straight up is a
// pure pitch).
Quat lookRotation(Vec3 forward, Vec3 up = Vec3::up());
// Shortest rotation taking from's direction to to's. Zero vectors give identity; opposite
// ones turn 180 degrees about up's part perpendicular to from (forward -> back is a yaw).
Quat fromToRotation(Vec3 from, Vec3 to);
// Spherical, shortest way; t clamped to [0, 1].
Quat slerp(Quat a, Quat b, float t);
Quat slerpUnclamped(Quat a, Quat b, float t);
// Normalised linear blend, shortest way; t clamped. Cheaper than slerp for small steps.
Quat lerp(Quat a, Quat b, float t);
// Angle in degrees between two rotations, [0, 180].
float angle(Quat a, Quat b);
// Turns from towards to by at most maxDeg, never past it.
Quat rotateTowards(Quat from, Quat to, float maxDeg);
// Where point ends up after turning by q about pivot.
inline Vec3 rotatePointAround(Vec3 point, Vec3 pivot, Quat q) {
  return pivot + q * (point - pivot);
}

// --- Colours --------------------------------------------------------------------------------

// Per channel, alpha included; t clamped.
constexpr Color lerp(Color a, Color b, float t) {
  t = clamp01(t);
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
          a.a + (b.a - a.a) * t};
}

}  // namespace eng
