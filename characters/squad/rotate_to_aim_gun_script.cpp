#include "characters/squad/rotate_to_aim_gun_script.h"

#include <cmath>

#include "characters/squad/controller_script.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"

namespace Brisvane {

namespace {
// An Euler angle read back in [0, 360) as a signed one in (-180, 180].
float signedAngle(float a) {
  a = std::fmod(a, 360.0f);
  if (a > 180) a -= 360;
  if (a <= -180) a += 360;
  return a;
}
float limited(float a, float limit) {
  a = signedAngle(a);
  return std::fabs(a) > limit ? 0.0f : a;
}
}  // namespace

void RotateToAimGunScript::awake() {
  // Far targets only in performance mode: close ones are hit without the bend.
  minDistToAim = ControllerScript::pMode ? 10.0f : 0.0f;
  if (!spineBone) setEnabled(false);
}

void RotateToAimGunScript::Activate() {
  if (eng::GameObject* spine = spineBone.get()) lastSpineRotation = spine->transform().rotation();
  isEnabled = true;
}

eng::Vec3 RotateToAimGunScript::ClampedAngles(eng::Vec3 e) const {
  return {limited(e.x, maximumRotationAngles.x), limited(e.y, maximumRotationAngles.y),
          limited(e.z, maximumRotationAngles.z)};
}

void RotateToAimGunScript::lateUpdate() {
  if (!isEnabled || stopForCover) return;
  eng::GameObject* spineObj = spineBone.get();
  eng::GameObject* muzzleObj = bulletSpawnTransform.get();
  eng::GameObject* targetObj = targetTransform.get();
  if (!spineObj || !muzzleObj || !targetObj) return;
  eng::Transform& spine = spineObj->transform();
  eng::Transform& muzzle = muzzleObj->transform();
  const eng::Vec3 target = targetObj->transform().position();
  if ((target - muzzle.position()).sqrMagnitude() <= minDistToAim * minDistToAim) return;

  if (useHighQualityAiming && !ControllerScript::pMode)
    AimIteratively(spine, muzzle, target);
  else
    AimOnce(spine, muzzle, target);

  spine.setLocalEulerAngles(ClampedAngles(spine.localEulerAngles()));
  const eng::Quat eased = eng::slerp(lastSpineRotation, spine.rotation(), rotationSpeed * engine().deltaTime());
  spine.setRotation(eased);
  lastSpineRotation = eased;
}

void RotateToAimGunScript::AimOnce(eng::Transform& spine, eng::Transform& muzzle, eng::Vec3 target) {
  const eng::Quat turn = eng::fromToRotation(muzzle.forward(), target - muzzle.position());
  spine.setRotation(turn * spine.rotation());
}

void RotateToAimGunScript::AimIteratively(eng::Transform& spine, eng::Transform& muzzle, eng::Vec3 target) {
  // The muzzle sits away from the spine, so one turn aims it only roughly. Each pass turns the
  // spine about the point where the muzzle's line passes the spine (the backward ray meeting the
  // plane through the spine across the muzzle's line), so the muzzle's line swings onto the
  // target, until what is left is small.
  for (int i = 0; i < maxIterations; ++i) {
    const eng::Vec3 forward = muzzle.forward();
    const eng::Vec3 muzzlePos = muzzle.position();
    const eng::Vec3 pivot = muzzlePos + forward * eng::dot(spine.position() - muzzlePos, forward);
    const eng::Vec3 wanted = target - pivot;
    if (eng::angle(forward, wanted) <= minAngle) break;
    spine.setRotation(eng::fromToRotation(forward, wanted) * spine.rotation());
  }
}

}  // namespace Brisvane
