#pragma once
// Column-major 4x4 matrices for OpenGL, built from the game's left-handed frame.
#include "platform/base/math.h"

namespace eng::gl {

struct Mat4 {
  float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};  // column-major
  float& at(int row, int col) { return m[col * 4 + row]; }
  float at(int row, int col) const { return m[col * 4 + row]; }
};

inline Mat4 operator*(const Mat4& a, const Mat4& b) {
  Mat4 r;
  for (int row = 0; row < 4; ++row)
    for (int col = 0; col < 4; ++col) {
      float s = 0;
      for (int k = 0; k < 4; ++k) s += a.at(row, k) * b.at(k, col);
      r.at(row, col) = s;
    }
  return r;
}

// World to eye space: the camera's inverse pose, then z negated, since OpenGL looks down -z
// while the game's cameras look along +z.
inline Mat4 viewMatrix(Vec3 position, Quat rotation) {
  const Quat inv = rotation.inverse();
  const Vec3 cx = inv * Vec3::right(), cy = inv * Vec3::up(), cz = inv * Vec3::forward();
  const Vec3 t = inv * (-position);
  Mat4 v;
  const Vec3 cols[3] = {cx, cy, cz};
  for (int c = 0; c < 3; ++c) {
    v.at(0, c) = cols[c].x;
    v.at(1, c) = cols[c].y;
    v.at(2, c) = -cols[c].z;
  }
  v.at(0, 3) = t.x;
  v.at(1, 3) = t.y;
  v.at(2, 3) = -t.z;
  return v;
}

inline Mat4 perspective(float fovYDegrees, float aspect, float nearClip, float farClip) {
  const float f = 1.0f / std::tan(fovYDegrees * 0.5f * kDeg2Rad);
  Mat4 p;
  p.at(0, 0) = f / aspect;
  p.at(1, 1) = f;
  p.at(2, 2) = (farClip + nearClip) / (nearClip - farClip);
  p.at(2, 3) = 2 * farClip * nearClip / (nearClip - farClip);
  p.at(3, 2) = -1;
  p.at(3, 3) = 0;
  return p;
}

}  // namespace eng::gl
