#pragma once
// On the player: picks up a loose physics object with the use control, carries it in front of
// the view on a spring and throws it with the fire control. A body that drifts out of reach is
// dropped.
#include <cstdint>

#include "platform/base/math.h"
#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/physics/types.h"

namespace eng {
class Rigidbody;
class SpringJoint;
}  // namespace eng
class FPSPlayer;
class FPSRigidBodyWalker;
class InputControl;
class CameraControl;

class DragRigidbody : public eng::Behaviour<DragRigidbody> {
 public:
  // After the player's own frame (its use-control times), beside the weapons.
  static constexpr int kExecutionOrder = -100;

  eng::Ref<FPSPlayer> FPSPlayerComponent;
  eng::Ref<FPSRigidBodyWalker> FPSWalkerComponent;
  eng::Ref<InputControl> InputComponent;
  eng::Ref<CameraControl> CameraControlComponent;

  float spring = 75;
  float damper = 1;
  float distance = 0;
  float drag = 10;
  float angularDrag = 5;
  float reachDistance = 2.5f;
  float throwForce = 7;
  bool attachToCenterOfMass = false;
  bool dropOnPlayerCollision = false;
  uint32_t layersToDrag = eng::kDefaultRaycastLayers;  // set in the scene

  // State.
  eng::Ref<eng::SpringJoint> springJoint;  // on "Rigidbody dragger", made on the first grab
  bool dragState = false;  // the carried body's drag has been swapped
  float oldDrag = 0;
  float oldAngularDrag = 0;
  float reachDistanceAmt = 2.5f;
  eng::Vec3 dragDirRay;      // the grab direction
  eng::Vec3 dragDirRayCast;  // the carry direction
  bool carrying = false;
  float carryDistance = 0;

  static void describe(eng::ClassBuilder<DragRigidbody>& c) { c.order(kExecutionOrder); }

  void start() override;
  void update() override;
  void onCollisionEnter(const eng::Collision& collision) override;

  void DropObject();

 private:
  void resolveLinks();
  eng::Vec3 direction() const;
  void grab(float now);
  void carry(float now);
  void endCarry(float now);
  eng::Rigidbody* carried() const;
};
