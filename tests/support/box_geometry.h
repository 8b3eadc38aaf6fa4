#pragma once
// Level geometry as bare triangles: axis-aligned boxes, for building navigation meshes in tests
// and benchmarks without a scene. Header-only, so benchmark programs include it too.
//
//   eng::testing::BoxGeometry g;
//   g.floor(-10, 10, -10, 10).box({0, 1, 0}, {1, 2, 4});
//   nav.build(g.vertices, g.indices);
#include <vector>

#include "platform/base/math.h"

namespace eng::testing {

struct BoxGeometry {
  std::vector<Vec3> vertices;
  std::vector<int> indices;  // three per triangle

  // Twelve triangles, eight corners of their own.
  BoxGeometry& box(Vec3 center, Vec3 size) {
    const int b = static_cast<int>(vertices.size());
    const Vec3 h = size * 0.5f;
    for (int i = 0; i < 8; ++i)
      vertices.push_back(center + Vec3{(i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z});
    static constexpr int kFaces[12][3] = {{0, 1, 3}, {0, 3, 2}, {4, 6, 7}, {4, 7, 5}, {0, 4, 5}, {0, 5, 1},
                                          {2, 3, 7}, {2, 7, 6}, {0, 2, 6}, {0, 6, 4}, {1, 5, 7}, {1, 7, 3}};
    for (const auto& f : kFaces)
      for (int k : f) indices.push_back(b + k);
    return *this;
  }
  // A floor half a metre thick whose top is at y = 0.
  BoxGeometry& floor(float x0, float x1, float z0, float z1) {
    return box({(x0 + x1) / 2, -0.25f, (z0 + z1) / 2}, {x1 - x0, 0.5f, z1 - z0});
  }
};

}  // namespace eng::testing
