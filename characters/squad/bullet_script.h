#pragma once
// An agent's projectile: it flies by casting one ray ahead of itself per frame (no physics body)
// and, on contact, delivers its damage by message to what it hit, leaves a hit or miss effect and
// pushes a loose body one frame later.
#include <cstdint>
#include <string>

#include "characters/operation_names.h"
#include "characters/squad/ai_types.h"
#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/routine.h"

namespace eng {
class Collider;
struct RaycastHit;
}  // namespace eng

namespace Brisvane {

class GunScript;

class BulletScript : public eng::Behaviour<BulletScript> {
 public:
  std::string damageMethodName = ops::Damage;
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
  eng::Ref<GunScript> shooter;  // whose pools the marks come from; none: plain copies

  static void describe(eng::ClassBuilder<BulletScript>& c);
  void awake() override;
  // A projectile is (re)launched each time it is switched on: a pooled copy is the same object
  // fired again. Its damage is decided here, from "TDM".
  void onEnable() override;
  void update() override;

  // While a gun fires: a shot's first flight step runs as its copy is switched on, before the
  // gun can name itself on it, and a mark made then comes from that gun's pools too.
  class Firing {
   public:
    explicit Firing(GunScript* gun) : previous_(firing_) { firing_ = gun; }
    ~Firing() { firing_ = previous_; }
    Firing(const Firing&) = delete;
    Firing& operator=(const Firing&) = delete;

   private:
    GunScript* previous_;
  };

  void SetAsHoming(eng::GameObject* t);
  void SetDistToDetonate(float x) { minDistToDetonateSqr = x * x; }

  // One step of flight over dt seconds: a ray ahead, then move or hit.
  void Fly(float dt);
  // What a contact does: damage by tag, a hit or miss mark, the push a frame later.
  void Hit(const eng::RaycastHit& hit);

 private:
  void Mark(eng::GameObject& effect, eng::Vec3 pos, eng::Quat rot, float lifetime);
  static inline GunScript* firing_ = nullptr;  // the gun firing now (main thread only)
  void Finish();
  float templateDamage_ = 16;
  bool teamMatch_ = false;
  float age_ = 0;
  double removeAt_ = -1;
  uint64_t hitFrame_ = 0;
  bool pushPending_ = false;
  eng::Vec3 pushPoint_, pushDir_;
};

}  // namespace Brisvane
