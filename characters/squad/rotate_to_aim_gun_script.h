#pragma once
// Bends an agent's spine after animation so that its muzzle points at the enemy: the turn from the
// muzzle's forward direction to the enemy, limited per local axis, eased in from last frame.
#include "platform/core/component.h"
#include "platform/core/handle.h"

namespace Brisvane {

class RotateToAimGunScript : public eng::Behaviour<RotateToAimGunScript> {
 public:
  eng::ObjectRef spineBone;
  eng::ObjectRef bulletSpawnTransform;
  eng::ObjectRef targetTransform;
  eng::Vec3 maximumRotationAngles{90, 90, 90};
  float rotationSpeed = 5;
  bool isEnabled = false;
  float minDistToAim = 10;
  int maxIterations = 2;
  float minAngle = 5;
  bool useHighQualityAiming = false;
  bool stopForCover = false;
  eng::Quat lastSpineRotation;

  void awake() override;
  void lateUpdate() override;

  void Activate();
  // The spine's local Euler angles with every angle beyond its limit set back to 0; angles are
  // read signed, in (-180, 180].
  eng::Vec3 ClampedAngles(eng::Vec3 localEuler) const;
  void Deactivate() { isEnabled = false; }
  void SetTargetTransform(eng::GameObject* t) { targetTransform = t; }

 private:
  void AimOnce(eng::Transform& spine, eng::Transform& muzzle, eng::Vec3 target);
  void AimIteratively(eng::Transform& spine, eng::Transform& muzzle, eng::Vec3 target);
};

}  // namespace Brisvane
