#pragma once
// One damageable body part of a squad agent, on the part's collider: turns a hit into damage to
// the agent's health with the part's multiplier (a multiplier of 10 or more is a head, and a
// head hit counts), remembers what the part took this frame, and passes area damage on
// unmultiplied so that a blast hurts the agent once.
#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/routine.h"
#include "weapons/damage_receivers.h"

namespace eng {
class Rigidbody;
}

namespace Brisvane {

class HealthScript;

class HitBox : public eng::Behaviour<HitBox>, public AgentHitReceiver {
 public:
  static constexpr float kHeadMultiplier = 10;

  float damageMultiplyer = 1;
  eng::Ref<eng::Rigidbody> myRigidBody;  // on the same object, found on creation
  eng::Ref<HealthScript> myScript;       // the owning agent's health; without one, no damage
  bool canDoSingleHealthBoxDamage = true;
  float damageTakenThisFrame = 0;

  static void describe(eng::ClassBuilder<HitBox>& c);

  void awake() override;

  void Damage(float damage) override;
  void ApplyDamage(float damage) { Damage(damage); }
  // A hit with a push, applied to the part's body one frame later; no head-hit step.
  void Damage(float damage, float force, eng::Vec3 dir);
  void ApplyDamage(float damage, float force, eng::Vec3 dir) { Damage(damage, force, dir); }
  void SingleHitBoxDamage(float damage) override;
  eng::Routine StoreDamageTakenRecently(float damage);
  eng::Routine AddForceVector(eng::Vec3 fv);
};

}  // namespace Brisvane
