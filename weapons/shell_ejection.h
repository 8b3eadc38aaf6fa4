#pragma once
// An ejected cartridge case from the object pool: rides with the weapon view for a moment, is
// released into the world (taking the player's walking speed along), clinks once on its first
// contact and goes back to the pool after `shellDuration` seconds.
#include <vector>

#include "platform/audio/audio.h"
#include "platform/core/component.h"
#include "platform/core/handle.h"

namespace eng {
class Rigidbody;
}
class WeaponBehavior;
class PlayerWeapons;
class WeaponCarrier;

class ShellEjection : public eng::Behaviour<ShellEjection> {
 public:
  // Runs right after the weapons, which set it up this frame.
  static constexpr int kExecutionOrder = -90;
  static void describe(eng::ClassBuilder<ShellEjection>& c) { c.order(kExecutionOrder); }

  eng::Ref<WeaponBehavior> WeaponBehaviorComponent;  // the weapon that ejected it
  eng::Ref<WeaponCarrier> FPSPlayerComponent;       // the player's stance and body
  eng::Ref<PlayerWeapons> PlayerWeaponsComponent;
  eng::Ref<eng::Rigidbody> RigidbodyComponent;
  eng::Ref<eng::Rigidbody> PlayerRigidbodyComponent;
  eng::ObjectRef playerObj;
  eng::ObjectRef gunObj;
  eng::ObjectRef myTransform;
  std::vector<eng::ClipRef> shellSounds;  // set in the scene
  bool parentState = true;  // attached to the weapon view
  bool soundState = true;   // no contact yet
  float rotateAmt = 0.1f;
  float shellRotateUp = 0.25f;
  float shellRotateSide = 0.25f;
  int shellDuration = 5;
  float startTime = 0;
  float shellRemovalTime = 0;
  int RBPoolIndex = 0;
  bool dzAiming = false;

  void update() override;
  void onCollisionEnter(const eng::Collision& collision) override;

  void InitializeShell();

 private:
  void releaseStep(float now);
  bool live_ = false;
};
