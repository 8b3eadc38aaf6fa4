#pragma once
// An agent's thrown grenade: held in the hand with gravity off, launched on a 45° arc at the aim
// point, warns the agents around it at its first bounce after a short delay, and goes off into
// its explosion when the fuse (lit on release) burns down. A thrower's pooled grenade is the same
// object throw after throw: each activation puts it back in the hand as it came from the template.
#include <cstdint>

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/routine.h"

namespace eng {
class Rigidbody;
}

namespace Brisvane {

class GunScript;

class GrenadeScript : public eng::Behaviour<GrenadeScript> {
 public:
  float timeTilExplode = 3;
  eng::ObjectRef explosion;
  eng::Vec3 target;
  float warningRadius = 7;  // compared squared; the escape distance uses it as it is
  float timeUntilWarningCanBeGiven = 1;
  bool hasTarget = false;
  uint32_t layerMask = 0;
  bool warned = false;
  bool canBeWarnedYet = false;
  eng::Ref<eng::Rigidbody> rigidBody;  // own body when unset
  float runAwayBuffer = 3;
  eng::Ref<GunScript> thrower;  // whose pool the blast comes from; none: a plain copy

  static void describe(eng::ClassBuilder<GrenadeScript>& c);
  void awake() override;
  void onEnable() override;
  void fixedUpdate() override;
  void onCollisionEnter(const eng::Collision& c) override;

  // Throws at the aim point and lights the fuse.
  void SetTarget(eng::Vec3 aimPoint);
  // Lets go without a throw (the thrower was interrupted): it falls and the fuse is lit.
  void Release();

  // The launch speed along the pitched-up forward direction that carries a 45° throw over
  // horizontal distance `d` to a point `h` above the hand under gravity `g`. Always finite;
  // where no 45° arc reaches the point (h ≥ d) the throw is made as if the point were level.
  static float launchSpeed(float d, float h, float g);
  bool released() const { return released_; }

  eng::Routine Fuse();
  eng::Routine AllowWarning();
  void Explode();

 private:
  void lightFuse();
  void WarnTargets();
  bool released_ = false;
  bool exploded_ = false;
  bool launchPending_ = false;
  eng::Vec3 launchVelocity_;  // handed over as a force during the next physics step
};

}  // namespace Brisvane
