#pragma once
// The static level geometry: the triangles of the colliders that nothing simulated moves. The
// navigation mesh is built from it; PhysicsWorld::appendStaticTriangles reads the same.
//
//   std::vector<eng::Vec3> vertices;
//   std::vector<int> indices;
//   eng::appendStaticTriangles(engine, vertices, indices, walkableLayers);
#include <cstdint>
#include <vector>

#include "platform/base/math.h"
#include "platform/physics/types.h"

namespace eng {

class Engine;

// Level geometry is an enabled collider that is not a trigger and does not move with a
// non-kinematic rigid body (kinematic ones are level geometry: lifts, doors).
bool isStaticGeometry(const Collider& collider);

// Appends, in world space, the triangles (three indices each, after what is there) of every
// static-geometry collider on an active scene object whose layer is in the mask, object by
// object in creation order. Reads the scene as it is now, so it serves while a scene is being
// built, before its colliders have joined the physics world.
void appendStaticTriangles(const Engine& engine, std::vector<Vec3>& vertices, std::vector<int>& indices,
                           uint32_t layerMask = kAllLayers);

}  // namespace eng
