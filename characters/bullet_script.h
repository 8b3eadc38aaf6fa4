#pragma once
// An agent's projectile: it flies by casting one ray ahead of itself per frame (no physics body)
// and, on contact, delivers its damage by message to what it hit, leaves a hit or miss effect and
// pushes a loose body one frame later.
#include <cstdint>
#include <string>

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/routine.h"

namespace eng {
class Collider;
}

namespace Brisvane {

class BulletScript : public eng::Behaviour<BulletScript> {
 public:
  std::string damageMethodName = "Damage";
  float speed = 1000;
  uint32_t layerMask = 0;
  float maxLifeTime = 3;
  float damage = 16;  // 1 in team deathmatch
  float bulletForce = 100;
  eng::ObjectRef hitEffect;
  float hitEffectDestroyTime = 1;
  std::string hitEffectTag = "HitBox";
  eng::ObjectRef missEffect;
  float missEffectDestroyTime = 1;
  float timeToDestroyAfterHitting = 0.5f;
  eng::Ref<eng::Collider> hitCollider;  // the last hit
  eng::ObjectRef target;                // homing target
  float homingTrackingSpeed = 3;
  float minDistToDetonate = 0.5f;
  float minDistToDetonateSqr = 0.25f;
  std::string friendlyTag;
  bool hasHit = false;

  static void describe(eng::ClassBuilder<BulletScript>& c);

  void awake() override;
  void update() override;

  void SetAsHoming(eng::GameObject* t);
  void SetDistToDetonate(float x) { minDistToDetonateSqr = x * x; }
};

}  // namespace Brisvane
