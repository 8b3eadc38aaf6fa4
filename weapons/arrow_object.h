#pragma once
// A bow's arrow from the object pool: flies as a trigger, tests the way ahead with a short ray
// each frame, sticks where it strikes (riding a moving body through a holder), hurts what it
// struck by layer, and can then be picked up as ammunition. It goes back to the pool
// `waitDuration` seconds after the hit; it drops as a free body when what it stuck in goes.
#include "platform/base/math.h"
#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/physics/types.h"

namespace eng {
class BoxCollider;
class Collider;
class Renderer;
class Rigidbody;
}  // namespace eng
class AmmoPickup;
class WeaponCarrier;

class ArrowObject : public eng::Behaviour<ArrowObject> {
 public:
  // Runs right after the weapons, which launch it.
  static constexpr int kExecutionOrder = -90;

  float damage = 50;
  float damageAdd = 20;
  float force = 3;
  float waitDuration = 30;
  float hitCheckDist = 0.4f;
  uint32_t rayMask = eng::kDefaultRaycastLayers;  // set in the scene
  float damageAddAmt = 0;
  float velFactor = 0;
  float visibleDelay = 0;
  int objectPoolIndex = 0;
  bool hit = false;
  bool falling = false;
  float hitTime = 0;
  float startTime = 0;
  eng::Ref<eng::Collider> hitCol;
  eng::ObjectRef emptyObject;  // the holder that follows a moving target
  eng::Vec3 scale = eng::Vec3::one();
  eng::Vec3 initialColSize{0.05f, 0.05f, 0.6f};
  eng::Ref<eng::Rigidbody> myRigidbody;
  eng::Ref<eng::BoxCollider> myBoxCol;
  eng::Ref<eng::Renderer> myMeshRenderer;
  eng::Ref<AmmoPickup> AmmoPickupComponent;
  eng::Ref<WeaponCarrier> FPSPlayerComponent;  // the player who shot it

  static void describe(eng::ClassBuilder<ArrowObject>& c);

  void update() override;

  void InitializeProjectile();
  void HitTarget(const eng::RaycastHit& hit);
  // Lets go of what it stuck in: a free body on the ground, to be picked up.
  void Drop();
  // Back under the pool, switched off.
  void Recycle();

 private:
  void links();
};
