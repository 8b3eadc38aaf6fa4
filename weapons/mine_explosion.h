#pragma once
// A ground mine, as two instances: one on the mine's body, one on its child trigger sphere
// (`isRadiusCollider`). A body stepping into the sphere sets it off (a beep, then the blast
// `damageDelay` later); a shot sets it off at once and the damage follows `damageDelay` later.
// The blast deals the full `explosionDamage` to everything within 1.5 × `radius` with a clear
// line back to the mine. A mine is never reset.
#include <vector>

#include "platform/audio/audio.h"
#include "platform/base/math.h"
#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/routine.h"
#include "platform/physics/types.h"

namespace eng {
class Collider;
class Rigidbody;
class SphereCollider;
}  // namespace eng
class WeaponEffects;

class MineExplosion : public eng::Behaviour<MineExplosion> {
 public:
  float explosionDamage = 200;
  float damageDelay = 0.2f;
  float blastForce = 15;
  eng::ClipRef explosionFX;
  eng::ClipRef beepFx;
  float radius = 1;  // from the child sphere at start
  uint32_t blastMask = eng::kDefaultRaycastLayers;   // set in the scene
  uint32_t initPosMask = eng::kDefaultRaycastLayers;  // set in the scene
  bool isRadiusCollider = false;  // this instance is on the trigger sphere
  bool triggered = false;         // set off by a body
  bool detonated = false;
  bool audioPlayed = false;
  bool hit = false;      // line-of-sight result
  bool hitInit = false;  // ground probe result
  eng::Ref<WeaponEffects> WeaponEffectsComponent;

  static void describe(eng::ClassBuilder<MineExplosion>& c);

  void start() override;
  void onTriggerEnter(eng::Collider& other) override;

  void ApplyDamage(float damage);
  eng::Routine Detonate();

 private:
  MineExplosion* body() const;  // the mine body's instance (the sphere's parent)
  eng::SphereCollider* sphere() const;
  std::vector<eng::Collider*> inReach_;
  std::vector<eng::GameObject*> hurt_;
  std::vector<eng::Rigidbody*> pushed_;
};
