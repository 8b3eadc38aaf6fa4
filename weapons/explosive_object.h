#pragma once
// Barrels, and the body of grenades: damage wears `hitPoints` down; at zero the object detonates
// once, after `damageDelay`: the explosion effect and sound, and damage falling off with distance
// to everything in `radius` that nothing shields, by layer (props and explosives in turn, so
// barrels set each other off; the player; NPC bodies), and a push for physics bodies. A barrel
// placed in the scene goes afterwards; a pooled one (a grenade) is reset and returned.
#include <vector>

#include "platform/base/math.h"
#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/routine.h"
#include "platform/physics/types.h"

namespace eng {
class AudioSource;
class Collider;
class Rigidbody;
}  // namespace eng
class WeaponEffects;

class ExplosiveObject : public eng::Behaviour<ExplosiveObject> {
 public:
  float hitPoints = 100;
  float initialHitPoints = 100;
  float explosionDamage = 200;
  float damageDelay = 0.2f;
  float blastForce = 15;
  float radius = 7;
  uint32_t blastMask = eng::kDefaultRaycastLayers;  // set in the scene
  bool detonated = false;
  bool audioPlayed = false;
  int objectPoolIndex = 0;  // 0: placed in the scene; else the pool entry it came from
  float explosionDamageAmt = 0;
  eng::Ref<eng::AudioSource> aSource;  // holds the explosion sound
  eng::Ref<eng::Collider> hitCollider;
  eng::Ref<eng::Rigidbody> hitRigidbody;
  eng::Ref<WeaponEffects> WeaponEffectsComponent;  // the player's; found when unset

  static void describe(eng::ClassBuilder<ExplosiveObject>& c);

  void awake() override;
  void start() override;

  void ApplyDamage(float damage);
  eng::Routine Detonate();
  eng::Routine DetectDestroyed();
  void ResetExplosiveObject();

 private:
  void showMesh(bool on);
  std::vector<eng::Collider*> inReach_;
  std::vector<eng::GameObject*> hurt_;
  std::vector<eng::Rigidbody*> pushed_;
  bool initialRecorded_ = false;
};
