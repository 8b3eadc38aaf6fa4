#pragma once
// The agents' area blast (a grenade's or a barrel's explosion) and the destructible barrel that
// sets one off. A pooled blast goes off again on each activation.
#include <cstdint>
#include <string>
#include <vector>

#include "characters/operation_names.h"
#include "characters/squad/ai_types.h"
#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/routine.h"

namespace eng {
class Collider;
class PhysicsWorld;
class Rigidbody;
}  // namespace eng

namespace Brisvane {

class ExplosionScript : public eng::Behaviour<ExplosionScript> {
 public:
  std::string damageMethodName = ops::Damage;
  float explosionRadius = 5;
  float explosionPower = 10;
  float upwardsPower = 10;
  float damage = 200;
  eng::ObjectRef source;  // whose blast it is (a thrower's gun), named to what it hurts; none: no one's
  uint32_t layerMask = 0;
  float explosionTime = 5;  // the blast object's lifetime (a pooled one is switched off then)
  bool scaleDamageByDistance = true;
  bool shouldDoSingleHitboxDamage = false;

  static void describe(eng::ClassBuilder<ExplosionScript>& c);
  void onEnable() override;
  void start() override;
  void update() override;

  void Explode();
  // The push of the bodies the blast reached, a frame after the damage.
  eng::Routine PushBodies();

 private:
  bool lineClear(eng::PhysicsWorld& physics, eng::Vec3 centre, eng::Collider& col) const;
  eng::Vec3 centre_;
  bool exploded_ = false;
  // Reused buffers: what lies in reach and the bodies to push.
  std::vector<eng::Collider*> inReach_;
  std::vector<eng::Ref<eng::Rigidbody>> bodies_;
};

// Blast damage at `distance` from the centre: full at the centre, falling linearly to zero at
// the radius (a non-positive radius gives full damage).
float scaledBlastDamage(float damage, float distance, float radius);

class ExplosiveBarrelScript : public eng::Behaviour<ExplosiveBarrelScript> {
 public:
  float health = 50;
  eng::ObjectRef explosion;
  bool exploded = false;

  static void describe(eng::ClassBuilder<ExplosiveBarrelScript>& c);
  void Damage(float damage);
  void SingleHitBoxDamage(float damage) { Damage(damage); }
  void Detonate();
};

}  // namespace Brisvane
