// Interpolated rigid bodies: the poses shown between physics steps (see interpolation.h).
#include <algorithm>

#include "platform/core/engine.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/src/internal.h"

namespace eng {

namespace {
bool interpolated(const physics_detail::BodyState& b) {
  return b.inWorld && !b.kinematic && b.rb && b.rb->interpolation != RigidbodyInterpolation::None;
}
}  // namespace

Vec3 Rigidbody::position() const {
  const physics_detail::BodyState* b = state_.p;
  return b && b->poses.showing ? b->poses.physicsPosition : transform().position();
}

Quat Rigidbody::rotation() const {
  const physics_detail::BodyState* b = state_.p;
  return b && b->poses.showing ? b->poses.physicsRotation : transform().rotation();
}

namespace physics_detail {

void WorldImpl::rememberStepStarts() {
  for (BodyState* b : bodies_) {
    if (!interpolated(*b)) continue;
    const Transform& t = b->rb->transform();
    b->poses.startPosition = t.position();
    b->poses.startRotation = t.rotation();
    b->poses.started = true;
  }
}

// Puts the physics pose back before the physics-step hooks read it. Moves made since the
// in-between pose was shown are kept and taken at the next step as for any body: a body placed
// through its Rigidbody stays where it was put; a transform moved by hand (or with its parent)
// moves the physics pose by as much, and a rotation set by hand is kept as set. A moved part is
// not interpolated across.
void WorldImpl::restorePhysicsPoses() {
  for (BodyState* b : bodies_) {
    PoseHistory& h = b->poses;
    if (!h.showing) continue;
    h.showing = false;
    if (!b->rb) continue;
    Transform& t = b->rb->transform();
    const uint64_t now = t.worldVersion();
    if (now == h.shownVersion) {
      t.setPositionAndRotation(h.physicsPosition, h.physicsRotation);
      b->version = t.worldVersion();  // the body is where it was: no teleport
      continue;
    }
    if (now == b->version) {  // teleported through the Rigidbody: Bullet is there already
      h.started = false;
      continue;
    }
    const bool moved = !(t.position() == h.shownPosition);
    const bool turned = !(t.rotation() == h.shownRotation);
    const Vec3 position = moved ? h.physicsPosition + (t.position() - h.shownPosition) : h.physicsPosition;
    const Quat rotation = turned ? t.rotation() : h.physicsRotation;
    if (moved) h.startPosition = position;
    if (turned) h.startRotation = rotation;
    t.setPositionAndRotation(position, rotation);
  }
}

void WorldImpl::showInterpolated() {
  const Time& time = engine_.time();
  const float step = time.fixedDeltaTime;
  // How far the frame is into the physics step to come.
  const float alpha = step > 0 ? std::clamp(float((time.time - time.fixedTime) / step), 0.0f, 1.0f) : 1.0f;
  for (BodyState* b : bodies_) {
    if (!interpolated(*b)) continue;
    PoseHistory& h = b->poses;
    Transform& t = b->rb->transform();
    // Moved by hand since the last step: that move is for the next step to take, not to blend.
    if (t.worldVersion() != b->version) {
      h.started = false;
      continue;
    }
    h.physicsPosition = t.position();
    h.physicsRotation = t.rotation();
    if (!h.started) {
      h.startPosition = h.physicsPosition;
      h.startRotation = h.physicsRotation;
      h.started = true;
    }
    h.shownPosition = lerp(h.startPosition, h.physicsPosition, alpha);
    h.shownRotation = slerp(h.startRotation, h.physicsRotation, alpha);
    t.setPositionAndRotation(h.shownPosition, h.shownRotation);
    h.shownVersion = t.worldVersion();
    b->version = h.shownVersion;  // what the transform shows is not a hand-made move
    h.showing = true;
  }
}

}  // namespace physics_detail
}  // namespace eng
