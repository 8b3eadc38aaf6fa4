/*
 * Collects the triangles of level geometry from a scene. It walks the engine's objects, keeps the
 * active ones on a wanted layer, and lets each collider that passes isStaticGeometry append to the
 * caller's arrays.
 */
#include "platform/physics/static_geometry.h"

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/physics/colliders.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/src/internal.h"
#include "platform/physics/world.h"

namespace eng {

bool isStaticGeometry(const Collider& c) {
  if (!c.enabled() || c.isTrigger) return false;
  // Things that the simulation moves are not level geometry; kinematic ones are.
  const Rigidbody* body = c.attachedRigidbody();
  // A collider without a body counts as static.
  return !body || body->isKinematic;
}

void appendStaticTriangles(const Engine& engine, std::vector<Vec3>& vertices, std::vector<int>& indices,
                           uint32_t layerMask) {
  std::vector<GameObject*> objects;
  engine.allObjects(objects);
  std::vector<Collider*> colliders;
  for (GameObject* o : objects) {
    // Bit n of the mask admits layer n: a mask of 5 takes layers 0 and 2.
    if (!o->activeInHierarchy() || !((layerMask >> o->layer()) & 1u)) continue;
    colliders.clear();
    o->getComponents(colliders);
    for (const Collider* c : colliders)
      if (isStaticGeometry(*c)) c->appendWorldTriangles(vertices, indices);
  }
}

void PhysicsWorld::appendStaticTriangles(std::vector<Vec3>& vertices, std::vector<int>& indices) {
  eng::appendStaticTriangles(impl_->engine(), vertices, indices);
}

}  // namespace eng
