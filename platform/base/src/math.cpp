#include "platform/base/math.h"

namespace eng {

namespace {

// Below this length a vector has no usable direction.
constexpr float kNormaliseEpsilon = 1e-5f;

// Rotation whose columns are the images of +x, +y, +z (an orthonormal basis).
Quat fromBasis(Vec3 r, Vec3 u, Vec3 f) {
  const float m00 = r.x, m01 = u.x, m02 = f.x;
  const float m10 = r.y, m11 = u.y, m12 = f.y;
  const float m20 = r.z, m21 = u.z, m22 = f.z;
  const float trace = m00 + m11 + m22;
  Quat q;
  // Take the largest of w, x, y, z as the divisor so nothing cancels badly.
  if (trace > 0) {
    const float s = 0.5f / std::sqrt(trace + 1.0f);
    q = {(m21 - m12) * s, (m02 - m20) * s, (m10 - m01) * s, 0.25f / s};
  } else if (m00 > m11 && m00 > m22) {
    const float s = 2.0f * std::sqrt(1.0f + m00 - m11 - m22);
    q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
  } else if (m11 > m22) {
    const float s = 2.0f * std::sqrt(1.0f + m11 - m00 - m22);
    q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
  } else {
    const float s = 2.0f * std::sqrt(1.0f + m22 - m00 - m11);
    q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
  }
  return q.normalized();
}

// Degrees into [0, 360). Float noise just under 360 reads as 0 rather than 359.99997.
float wrapDegrees(double deg) {
  double r = std::fmod(deg, 360.0);
  if (r < 0) r += 360.0;
  if (r > 360.0 - 1e-4) r = 0;
  return r == 0 ? 0.0f : static_cast<float>(r);
}

}  // namespace

// --- Vec3 members ---------------------------------------------------------------------------

Vec3 Vec3::normalized() const {
  const float m = magnitude();
  return m > kNormaliseEpsilon ? *this / m : zero();
}

// --- Quat members ---------------------------------------------------------------------------

Quat Quat::euler(float x, float y, float z) {
  // q = qy * qx * qz, expanded.
  const float hx = x * kDeg2Rad * 0.5f, hy = y * kDeg2Rad * 0.5f, hz = z * kDeg2Rad * 0.5f;
  const float sx = std::sin(hx), cx = std::cos(hx);
  const float sy = std::sin(hy), cy = std::cos(hy);
  const float sz = std::sin(hz), cz = std::cos(hz);
  return {cy * sx * cz + sy * cx * sz, sy * cx * cz - cy * sx * sz, cy * cx * sz - sy * sx * cz,
          cy * cx * cz + sy * sx * sz};
}

Vec3 Quat::eulerAngles() const {
  // Work on the rotation matrix of R = Ry(b) Rx(a) Rz(c), in double: near the poles the
  // small elements carry the answer.
  const Quat q = normalized();
  const double x = q.x, y = q.y, z = q.z, w = q.w;
  const double m00 = 1 - 2 * (y * y + z * z), m02 = 2 * (x * z + w * y);
  const double m10 = 2 * (x * y + w * z), m12 = 2 * (y * z - w * x);
  const double m20 = 2 * (x * z - w * y), m22 = 1 - 2 * (x * x + y * y);

  const double cosA = std::sqrt(m02 * m02 + m22 * m22);
  const double a = std::atan2(-m12, cosA);
  // At a pole only b - c (or b + c) is defined: put it all in y and leave z at 0.
  const double b = cosA > 1e-4 ? std::atan2(m02, m22) : std::atan2(-m20, m00);
  // z from what is left once y and x are undone, so the three always rebuild q exactly.
  const double sa = std::sin(a), ca = std::cos(a), sb = std::sin(b), cb = std::cos(b);
  const double c = std::atan2(ca * m10 + sa * (sb * m00 + cb * m20), cb * m00 - sb * m20);

  constexpr double kToDeg = 180.0 / 3.14159265358979323846;
  return {wrapDegrees(a * kToDeg), wrapDegrees(b * kToDeg), wrapDegrees(c * kToDeg)};
}

Quat Quat::inverse() const {
  const float n = x * x + y * y + z * z + w * w;
  if (n < 1e-12f) return identity();
  const float inv = 1.0f / n;
  return {-x * inv, -y * inv, -z * inv, w * inv};
}

Quat Quat::normalized() const {
  const float n = std::sqrt(x * x + y * y + z * z + w * w);
  if (n < 1e-6f) return identity();
  const float inv = 1.0f / n;
  return {x * inv, y * inv, z * inv, w * inv};
}

Quat operator*(Quat a, Quat b) {
  return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
          a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
          a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x,
          a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

Vec3 operator*(Quat q, Vec3 v) {
  const Vec3 u{q.x, q.y, q.z};
  const Vec3 t = cross(u, v) * 2.0f;
  return v + t * q.w + cross(u, t);
}

// --- Scalars --------------------------------------------------------------------------------

float inverseLerp(float a, float b, float v) { return a != b ? clamp01((v - a) / (b - a)) : 0.0f; }

float moveTowards(float current, float target, float maxDelta) {
  if (std::fabs(target - current) <= maxDelta) return target;
  return current + sign(target - current) * maxDelta;
}

float moveTowardsAngle(float current, float target, float maxDelta) {
  const float delta = deltaAngle(current, target);
  if (-maxDelta < delta && delta < maxDelta) return target;
  return moveTowards(current, current + delta, maxDelta);
}

float repeat(float t, float length) {
  if (!(length > 0)) return 0;
  return clamp(t - std::floor(t / length) * length, 0.0f, length);
}

float pingPong(float t, float length) {
  t = repeat(t, length * 2.0f);
  return length - std::fabs(t - length);
}

float deltaAngle(float current, float target) {
  float delta = repeat(target - current, 360.0f);
  if (delta > 180.0f) delta -= 360.0f;
  return delta;
}

float lerpAngle(float a, float b, float t) { return a + deltaAngle(a, b) * clamp01(t); }

bool approximately(float a, float b) {
  // The absolute floor is a normal float: phones flush denormals to zero.
  const float tolerance =
      std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), std::numeric_limits<float>::min() * 8);
  return std::fabs(b - a) < tolerance;
}

float roundHalfEven(float f) {
  float r = std::round(f);  // halves away from zero
  if (std::fabs(f - std::trunc(f)) == 0.5f) r = 2.0f * std::round(f * 0.5f);
  // -0.4 and -0.5 would give -0, which prints as "-0" on a score line.
  return r == 0 ? 0.0f : r;
}

int roundToIntHalfEven(float f) {
  const float r = roundHalfEven(f);
  if (std::isnan(r)) return 0;
  if (r >= 2147483648.0f) return std::numeric_limits<int>::max();
  if (r < -2147483648.0f) return std::numeric_limits<int>::min();
  return static_cast<int>(r);
}

float smoothStep(float from, float to, float t) {
  t = clamp01(t);
  t = t * t * (3.0f - 2.0f * t);
  return to * t + from * (1.0f - t);
}

float smoothDamp(float current, float target, float& velocity, float smoothTime, float maxSpeed,
                 float deltaTime) {
  if (!(deltaTime > 0)) return current;
  smoothTime = std::max(0.0001f, smoothTime);
  const float omega = 2.0f / smoothTime;
  const float x = omega * deltaTime;
  const float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);

  const float originalTarget = target;
  const float maxChange = std::max(0.0f, maxSpeed) * smoothTime;
  const float change = clamp(current - target, -maxChange, maxChange);
  target = current - change;

  const float temp = (velocity + omega * change) * deltaTime;
  velocity = (velocity - omega * temp) * e;
  float out = target + (change + temp) * e;
  // The approximation can step past the target on long frames; stop there instead.
  if ((originalTarget - current > 0) == (out > originalTarget)) {
    out = originalTarget;
    velocity = 0;
  }
  return out;
}

float smoothDampAngle(float current, float target, float& velocity, float smoothTime,
                      float maxSpeed, float deltaTime) {
  return smoothDamp(current, current + deltaAngle(current, target), velocity, smoothTime, maxSpeed,
                    deltaTime);
}

// --- Vectors --------------------------------------------------------------------------------

Vec3 moveTowards(Vec3 current, Vec3 target, float maxDelta) {
  const Vec3 to = target - current;
  const float sq = to.sqrMagnitude();
  if (sq == 0 || (maxDelta >= 0 && sq <= maxDelta * maxDelta)) return target;
  return current + to * (maxDelta / std::sqrt(sq));
}

float angle(Vec3 a, Vec3 b) {
  const float denom = std::sqrt(a.sqrMagnitude() * b.sqrMagnitude());
  if (denom < 1e-15f) return 0;
  return std::acos(clamp(dot(a, b) / denom, -1.0f, 1.0f)) * kRad2Deg;
}

float signedAngle(Vec3 from, Vec3 to, Vec3 axis) {
  return angle(from, to) * sign(dot(axis, cross(from, to)));
}

Vec3 project(Vec3 v, Vec3 onNormal) {
  const float sq = onNormal.sqrMagnitude();
  if (sq < 1e-15f) return Vec3::zero();
  return onNormal * (dot(v, onNormal) / sq);
}

Vec3 clampMagnitude(Vec3 v, float maxLength) {
  maxLength = std::max(0.0f, maxLength);
  const float sq = v.sqrMagnitude();
  if (sq <= maxLength * maxLength) return v;
  return v * (maxLength / std::sqrt(sq));
}

Vec3 slerp(Vec3 a, Vec3 b, float t) {
  t = clamp01(t);
  const float la = a.magnitude(), lb = b.magnitude();
  if (la < kNormaliseEpsilon || lb < kNormaliseEpsilon) return lerp(a, b, t);
  const Vec3 da = a / la, db = b / lb;
  const float length = la + (lb - la) * t;
  const float d = clamp(dot(da, db), -1.0f, 1.0f);
  if (d > 0.9995f) return (da + (db - da) * t).normalized() * length;
  Vec3 axis = cross(da, db);
  if (axis.sqrMagnitude() < 1e-12f) {
    // Opposite: as in fromToRotation, swing about up where up allows.
    axis = Vec3::up() - da * da.y;
    if (axis.sqrMagnitude() < 1e-6f) axis = Vec3::right() - da * da.x;
  }
  return angleAxis(std::acos(d) * kRad2Deg * t, axis) * da * length;
}

Vec3 smoothDamp(Vec3 current, Vec3 target, Vec3& velocity, float smoothTime, float maxSpeed,
                float deltaTime) {
  if (!(deltaTime > 0)) return current;
  smoothTime = std::max(0.0001f, smoothTime);
  const float omega = 2.0f / smoothTime;
  const float x = omega * deltaTime;
  const float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);

  const Vec3 originalTarget = target;
  const float maxChange = std::max(0.0f, maxSpeed) * smoothTime;
  Vec3 change = current - target;
  const float sq = change.sqrMagnitude();
  if (sq > maxChange * maxChange) change = change * (maxChange / std::sqrt(sq));
  target = current - change;

  const Vec3 temp = (velocity + change * omega) * deltaTime;
  velocity = (velocity - temp * omega) * e;
  Vec3 out = target + (change + temp) * e;
  if (dot(originalTarget - current, out - originalTarget) > 0) {
    out = originalTarget;
    velocity = Vec3::zero();
  }
  return out;
}

// --- Rotations ------------------------------------------------------------------------------

Quat angleAxis(float deg, Vec3 axis) {
  const Vec3 n = axis.normalized();
  if (n == Vec3::zero()) return Quat::identity();
  const float h = deg * kDeg2Rad * 0.5f;
  const float s = std::sin(h);
  return {n.x * s, n.y * s, n.z * s, std::cos(h)};
}

Quat lookRotation(Vec3 forward, Vec3 up) {
  const Vec3 f = forward.normalized();
  if (f == Vec3::zero()) return Quat::identity();
  const Vec3 r = cross(up, f).normalized();
  // Up is zero or along forward: no roll to honour, so take the shortest turn from +z.
  if (r == Vec3::zero()) return fromToRotation(Vec3::forward(), f);
  return fromBasis(r, cross(f, r), f);
}

Quat fromToRotation(Vec3 from, Vec3 to) {
  const Vec3 a = from.normalized(), b = to.normalized();
  if (a == Vec3::zero() || b == Vec3::zero()) return Quat::identity();
  const float d = dot(a, b);
  if (d < -1.0f + 1e-6f) {
    // Opposite: no unique axis. Turn about up where possible so a half turn keeps the
    // horizon level.
    Vec3 axis = Vec3::up() - a * a.y;
    if (axis.sqrMagnitude() < 1e-6f) axis = Vec3::right() - a * a.x;
    return angleAxis(180.0f, axis);
  }
  // Half-way quaternion: (a x b, 1 + a.b) normalised is the rotation by the angle between them.
  const Vec3 c = cross(a, b);
  return Quat{c.x, c.y, c.z, 1.0f + d}.normalized();
}

Quat slerpUnclamped(Quat a, Quat b, float t) {
  float d = dot(a, b);
  if (d < 0) {  // shortest way
    b = {-b.x, -b.y, -b.z, -b.w};
    d = -d;
  }
  float wa, wb;
  if (d > 0.9995f) {
    wa = 1.0f - t;
    wb = t;
  } else {
    const float theta = std::acos(std::min(d, 1.0f));
    const float s = std::sin(theta);
    wa = std::sin((1.0f - t) * theta) / s;
    wb = std::sin(t * theta) / s;
  }
  return Quat{a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb}
      .normalized();
}

Quat slerp(Quat a, Quat b, float t) { return slerpUnclamped(a, b, clamp01(t)); }

Quat lerp(Quat a, Quat b, float t) {
  t = clamp01(t);
  const float sb = dot(a, b) < 0 ? -t : t;
  const float sa = 1.0f - t;
  return Quat{a.x * sa + b.x * sb, a.y * sa + b.y * sb, a.z * sa + b.z * sb, a.w * sa + b.w * sb}
      .normalized();
}

float angle(Quat a, Quat b) {
  // atan2 of the relative rotation stays exact for small angles, where acos(dot) is noise.
  const Quat r = a.inverse() * b;
  const float s = std::sqrt(r.x * r.x + r.y * r.y + r.z * r.z);
  return 2.0f * std::atan2(s, std::fabs(r.w)) * kRad2Deg;
}

Quat rotateTowards(Quat from, Quat to, float maxDeg) {
  const float total = angle(from, to);
  if (total == 0) return to;
  return slerpUnclamped(from, to, std::min(1.0f, maxDeg / total));
}

}  // namespace eng
