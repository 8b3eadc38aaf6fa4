#pragma once
// The pieces the soldiers' benchmarks build their storeys from: static boxes and cover nodes.
#include "characters/squad/cover_node_script.h"
#include "core/layers.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/physics/physics.h"

namespace bench {

inline void box(eng::Engine& e, const char* name, eng::Vec3 at, eng::Vec3 size) {
  eng::GameObject& o = e.createObject(name);
  o.addComponent<eng::BoxCollider>().size = size;
  o.transform().setPosition(at);
}

// A cover node at `at`, its back to the wall it hides behind when turned `facingY` degrees.
inline void node(eng::Engine& e, eng::Vec3 at, float facingY) {
  eng::GameObject& o = e.createObject("Cover Node");
  o.setTag("Cover");
  o.transform().setPosition(at);
  o.transform().setRotation(eng::Quat::euler(0, facingY, 0));
  o.addComponent<Brisvane::CoverNodeScript>().layerMask = layers::bit(layers::kGround);
}

}  // namespace bench
