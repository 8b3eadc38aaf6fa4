#pragma once
// What a rigid body with interpolation on is shown between. Between two physics steps such a
// body's transform shows a pose interpolated from where the last step started to where it ended
// (and whatever moved it after the step), so that a body seen at a frame rate other than the
// physics rate moves smoothly instead of standing still in frames without a step. Inside the
// steps (physics-step hooks, the simulation, contacts and physics-step routines) the transform
// holds the physics pose, as it does for every body; a hand-made move between steps still
// teleports the body.
#include <cstdint>

#include "platform/base/math.h"

namespace eng::physics_detail {

struct PoseHistory {
  Vec3 startPosition;  // where the last physics step started from
  Quat startRotation;
  bool started = false;
  Vec3 physicsPosition;  // the physics pose, kept while an in-between one is shown
  Quat physicsRotation;
  Vec3 shownPosition;  // the in-between pose last shown
  Quat shownRotation;
  uint64_t shownVersion = 0;  // the transform's version right after it was shown
  bool showing = false;
};

}  // namespace eng::physics_detail
