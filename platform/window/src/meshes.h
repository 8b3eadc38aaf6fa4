#pragma once
// Vertex data of the primitive meshes, each inside the unit box (-0.5..0.5 on every axis), so
// that a renderer's `size` scales it to its extents; the capsule is twice as tall as wide
// before scaling, like a standing body (its `size` is its full extents too).
#include <cstddef>
#include <vector>

#include "platform/render/render.h"

namespace eng::gl {

struct MeshVertex {
  float px, py, pz;
  float nx, ny, nz;
};

struct MeshRange {
  int first = 0;  // first vertex in the shared buffer
  int count = 0;
};

inline constexpr std::size_t kMeshKinds = 8;  // MeshKind values; Custom draws as a box
inline std::size_t meshIndex(MeshKind k) { return k == MeshKind::Custom ? 0 : static_cast<std::size_t>(k); }
// Coarse capsule and sphere for the pieces of characters' figures: a crowd of them costs a
// fraction of the triangles of the round primitives, and at their size nobody sees facets.
inline constexpr std::size_t kFigureLimbMesh = kMeshKinds;
inline constexpr std::size_t kFigureRoundMesh = kMeshKinds + 1;
// Coarser still for figures far from the eye, where a piece covers a few pixels.
inline constexpr std::size_t kFigureLimbFarMesh = kMeshKinds + 2;
inline constexpr std::size_t kFigureRoundFarMesh = kMeshKinds + 3;
// The top face of a coarse cylinder: the blended shadow under a figure, no sides to shade.
inline constexpr std::size_t kShadowDiscMesh = kMeshKinds + 4;
inline constexpr std::size_t kMeshSlots = kMeshKinds + 5;  // meshes in the shared buffer

// Every primitive one after the other, triangles wound counter-clockwise seen from outside
// in the game's left-handed frame; `ranges` is indexed by meshIndex, then the figures' meshes.
void buildMeshes(std::vector<MeshVertex>& vertices, MeshRange (&ranges)[kMeshSlots]);

}  // namespace eng::gl
