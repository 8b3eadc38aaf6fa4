#pragma once
// Bends an agent's spine after animation so that its muzzle points at the enemy. Holds the aim's
// settings and its switch; the bending is added on top of these names.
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

  void Activate();
  void Deactivate() { isEnabled = false; }
  void SetTargetTransform(eng::GameObject* t) { targetTransform = t; }
};

}  // namespace Brisvane
