#pragma once
// Physics on Bullet: colliders, rigid bodies, the spring joint, the world and its queries.
//
//   auto& box = level.addComponent<eng::BoxCollider>();
//   box.size = {10, 1, 10};
//   auto& body = crate.addComponent<eng::Rigidbody>();
//   crate.addComponent<eng::BoxCollider>();
//   body.addForce({0, 5, 0}, eng::ForceMode::Impulse);
//   engine.ensureModule<eng::PhysicsWorld>().raycast(from, dir, hit, 50);
//
// See world.h for the phases, events and query rules, rigidbody.h for bodies and forces,
// colliders.h for shapes.
#include "platform/physics/colliders.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/types.h"
#include "platform/physics/world.h"
