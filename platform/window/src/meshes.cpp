#include "platform/window/src/meshes.h"

#include <cmath>

#include "platform/base/math.h"

namespace eng::gl {

namespace {

constexpr int kSegments = 20;  // around the round shapes
constexpr int kRings = 10;     // pole to pole on a sphere

struct Builder {
  std::vector<MeshVertex>& out;
  void vertex(Vec3 p, Vec3 n) { out.push_back({p.x, p.y, p.z, n.x, n.y, n.z}); }
  // A triangle turned so that its winding faces `outward`.
  void tri(Vec3 a, Vec3 b, Vec3 c, Vec3 na, Vec3 nb, Vec3 nc, Vec3 outward) {
    if (dot(cross(b - a, c - a), outward) < 0) {
      std::swap(b, c);
      std::swap(nb, nc);
    }
    vertex(a, na);
    vertex(b, nb);
    vertex(c, nc);
  }
  void flat(Vec3 a, Vec3 b, Vec3 c, Vec3 outward) {
    Vec3 n = cross(b - a, c - a).normalized();
    if (dot(n, outward) < 0) n = -n;
    tri(a, b, c, n, n, n, outward);
  }
  void quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 outward) {
    flat(a, b, c, outward);
    flat(a, c, d, outward);
  }
};

Vec3 ring(float angle, float radius, float y) {
  return {std::cos(angle) * radius, y, std::sin(angle) * radius};
}

void box(Builder& b) {
  const float h = 0.5f;
  const Vec3 c[8] = {{-h, -h, -h}, {h, -h, -h}, {h, h, -h}, {-h, h, -h},
                     {-h, -h, h},  {h, -h, h},  {h, h, h},  {-h, h, h}};
  b.quad(c[0], c[1], c[2], c[3], {0, 0, -1});
  b.quad(c[5], c[4], c[7], c[6], {0, 0, 1});
  b.quad(c[4], c[0], c[3], c[7], {-1, 0, 0});
  b.quad(c[1], c[5], c[6], c[2], {1, 0, 0});
  b.quad(c[3], c[2], c[6], c[7], {0, 1, 0});
  b.quad(c[4], c[5], c[1], c[0], {0, -1, 0});
}

// A sphere of radius r whose upper half is lifted by `lift` and lower half lowered by it (a
// capsule for lift > 0), then scaled; normals follow the scale.
void roundBody(Builder& b, float r, float lift, Vec3 scale, int segments = kSegments, int ringCount = kRings) {
  struct Ring {
    float theta;  // 0 at the top pole
    float y;      // offset of the ring
  };
  std::vector<Ring> rings;
  for (int i = 0; i <= ringCount; ++i) {
    const float theta = kPi * static_cast<float>(i) / static_cast<float>(ringCount);
    if (lift > 0 && i == ringCount / 2) {  // the equator twice: the straight part between the caps
      rings.push_back({theta, lift});
      rings.push_back({theta, -lift});
    } else {
      rings.push_back({theta, i < ringCount / 2 ? lift : -lift});
    }
  }
  auto point = [&](const Ring& ring, int seg, Vec3& normal) {
    const float phi = 2 * kPi * static_cast<float>(seg) / static_cast<float>(segments);
    const Vec3 n{std::sin(ring.theta) * std::cos(phi), std::cos(ring.theta), std::sin(ring.theta) * std::sin(phi)};
    normal = Vec3(n.x / scale.x, n.y / scale.y, n.z / scale.z).normalized();
    const Vec3 p = n * r + Vec3(0, ring.y, 0);
    return Vec3(p.x * scale.x, p.y * scale.y, p.z * scale.z);
  };
  for (std::size_t i = 0; i + 1 < rings.size(); ++i) {
    for (int s = 0; s < segments; ++s) {
      Vec3 n00, n01, n10, n11;
      const Vec3 p00 = point(rings[i], s, n00), p01 = point(rings[i], s + 1, n01);
      const Vec3 p10 = point(rings[i + 1], s, n10), p11 = point(rings[i + 1], s + 1, n11);
      const Vec3 out = (p00 + p01 + p10 + p11) * 0.25f;
      // At the poles one side of the strip collapses to a point: one triangle is empty.
      if ((p00 - p01).sqrMagnitude() > 1e-12f) b.tri(p00, p10, p01, n00, n10, n01, out);
      if ((p10 - p11).sqrMagnitude() > 1e-12f) b.tri(p01, p10, p11, n01, n10, n11, out);
    }
  }
}

void disc(Builder& b, int segments) {
  for (int s = 0; s < segments; ++s) {
    const float a0 = 2 * kPi * static_cast<float>(s) / static_cast<float>(segments);
    const float a1 = 2 * kPi * static_cast<float>(s + 1) / static_cast<float>(segments);
    b.flat({0, 0.5f, 0}, ring(a0, 0.5f, 0.5f), ring(a1, 0.5f, 0.5f), {0, 1, 0});
  }
}

void cylinder(Builder& b) {
  for (int s = 0; s < kSegments; ++s) {
    const float a0 = 2 * kPi * static_cast<float>(s) / kSegments;
    const float a1 = 2 * kPi * static_cast<float>(s + 1) / kSegments;
    const Vec3 t0 = ring(a0, 0.5f, 0.5f), t1 = ring(a1, 0.5f, 0.5f);
    const Vec3 d0 = ring(a0, 0.5f, -0.5f), d1 = ring(a1, 0.5f, -0.5f);
    const Vec3 n0 = ring(a0, 1, 0), n1 = ring(a1, 1, 0);
    const Vec3 out = ring((a0 + a1) / 2, 1, 0);
    b.tri(t0, d0, d1, n0, n0, n1, out);
    b.tri(t0, d1, t1, n0, n1, n1, out);
    b.flat({0, 0.5f, 0}, t0, t1, {0, 1, 0});
    b.flat({0, -0.5f, 0}, d1, d0, {0, -1, 0});
  }
}

void ramp(Builder& b) {
  const float h = 0.5f;
  // Rises towards +z: the low edge at the front (-z) on the floor, the high edge at the back.
  const Vec3 lf{-h, -h, -h}, rf{h, -h, -h}, lb{-h, -h, h}, rb{h, -h, h}, lt{-h, h, h}, rt{h, h, h};
  b.quad(lf, rf, rb, lb, {0, -1, 0});             // floor
  b.quad(lb, rb, rt, lt, {0, 0, 1});              // back wall
  b.quad(lf, lt, rt, rf, {0, 1, -1});             // slope
  b.flat(lf, lb, lt, {-1, 0, 0});                 // sides
  b.flat(rf, rt, rb, {1, 0, 0});
}

}  // namespace

void buildMeshes(std::vector<MeshVertex>& vertices, MeshRange (&ranges)[kMeshSlots]) {
  vertices.clear();
  Builder b{vertices};
  auto addAt = [&](std::size_t slot, auto&& make) {
    MeshRange& r = ranges[slot];
    r.first = static_cast<int>(vertices.size());
    make();
    r.count = static_cast<int>(vertices.size()) - r.first;
  };
  auto add = [&](MeshKind kind, auto&& make) { addAt(meshIndex(kind), make); };
  add(MeshKind::Box, [&] { box(b); });
  add(MeshKind::Sphere, [&] { roundBody(b, 0.5f, 0, Vec3::one()); });
  // Radius 0.5 and half height 1 before the y scale of one half: extents 1 x 1 x 1.
  add(MeshKind::Capsule, [&] { roundBody(b, 0.5f, 0.5f, {1, 0.5f, 1}); });
  add(MeshKind::Cylinder, [&] { cylinder(b); });
  add(MeshKind::Plane, [&] { b.quad({-0.5f, 0, -0.5f}, {0.5f, 0, -0.5f}, {0.5f, 0, 0.5f}, {-0.5f, 0, 0.5f}, {0, 1, 0}); });
  add(MeshKind::Quad, [&] { b.quad({-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}, {0, 0, -1}); });
  add(MeshKind::Ramp, [&] { ramp(b); });
  ranges[meshIndex(MeshKind::Custom)] = ranges[meshIndex(MeshKind::Box)];
  addAt(kFigureLimbMesh, [&] { roundBody(b, 0.5f, 0.5f, {1, 0.5f, 1}, 8, 4); });
  addAt(kFigureRoundMesh, [&] { roundBody(b, 0.5f, 0, Vec3::one(), 10, 6); });
  addAt(kFigureLimbFarMesh, [&] { roundBody(b, 0.5f, 0.5f, {1, 0.5f, 1}, 6, 2); });
  addAt(kFigureRoundFarMesh, [&] { roundBody(b, 0.5f, 0, Vec3::one(), 6, 4); });
  addAt(kShadowDiscMesh, [&] { disc(b, 12); });
}

}  // namespace eng::gl
