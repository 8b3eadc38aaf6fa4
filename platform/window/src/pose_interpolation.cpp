#include "platform/window/pose_interpolation.h"

#include <algorithm>

#include "platform/core/game_object.h"
#include "platform/physics/rigidbody.h"

namespace eng {

namespace {
constexpr float kJump = 2.0f;  // metres in one step
}  // namespace

void PoseInterpolation::runPhase(ModulePhase phase, float) {
  // After the simulation has written the poses back, before contact hooks can move anything.
  if (phase != ModulePhase::PhysicsContacts) return;
  for (Body& b : bodies_) b.seen = false;
  for (Component* c : engine_.liveComponents(TypeInfo::of<Rigidbody>())) {
    if (c->destroyed() || &c->gameObject().engine() != &engine_) continue;
    auto* rb = static_cast<Rigidbody*>(c);
    if (rb->interpolation == RigidbodyInterpolation::None || rb->isKinematic || !rb->isActiveAndEnabled()) continue;
    const Transform& t = rb->transform();
    auto it = std::find_if(bodies_.begin(), bodies_.end(), [&](const Body& b) { return b.body.get() == rb; });
    if (it == bodies_.end()) {
      Body nb;
      nb.body = Ref<Rigidbody>(rb);
      nb.transform = &t;
      nb.previous = nb.current = t.position();
      bodies_.push_back(nb);
      it = bodies_.end() - 1;
    }
    // A jump (a teleport, a respawn) is not smoothed over.
    const Vec3 now = t.position();
    it->previous = (now - it->current).sqrMagnitude() < kJump * kJump ? it->current : now;
    it->current = now;
    it->version = t.worldVersion();
    it->seen = true;
  }
  std::erase_if(bodies_, [](const Body& b) { return !b.seen || !b.body; });
}

void PoseInterpolation::prepare() {
  anyOffset_ = false;
  const double step = engine_.time().fixedDeltaTime;
  const float alpha = step > 0 ? static_cast<float>(std::clamp(engine_.fixedStepRemainder() / step, 0.0, 1.0)) : 1.0f;
  for (Body& b : bodies_) {
    b.offset = Vec3();
    if (!b.body || b.transform->worldVersion() != b.version) continue;  // moved since the step
    // Drawn one step behind, between the last two poses: never ahead of the simulation.
    b.offset = lerpUnclamped(b.previous, b.current, alpha) - b.current;
    anyOffset_ = anyOffset_ || b.offset.sqrMagnitude() > 0;
  }
}

Vec3 PoseInterpolation::offsetFor(const Transform& t) const {
  if (!anyOffset_) return {};
  for (const Transform* p = &t; p; p = p->parent())
    for (const Body& b : bodies_)
      if (b.transform == p) return b.offset;
  return {};
}

}  // namespace eng
