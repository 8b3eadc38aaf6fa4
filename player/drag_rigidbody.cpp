/*
 * Lets the player hold a loose body on a spring and drop or throw it. While the use control is
 * held, grab() casts a ray and ties the body it finds to a joint on a helper object; from the next
 * frame carry() moves that helper along the view and the spring pulls the body after it.
 * endCarry() and DropObject() undo the tie and restore the body's drag. pressButtonUpState on the
 * player is the latch between carries: once set, the control must come up before another grab.
 */
#include "player/drag_rigidbody.h"

#include "platform/audio/audio.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/physics/physics.h"
#include "player/camera_control.h"
#include "player/fps_player.h"
#include "player/fps_rigid_body_walker.h"
#include "player/input_control.h"
#include "weapons/weapon_behavior.h"

void DragRigidbody::resolveLinks() {
  eng::GameObject& me = gameObject();
  if (!FPSPlayerComponent) FPSPlayerComponent = me.getComponent<FPSPlayer>();
  if (!FPSWalkerComponent) FPSWalkerComponent = me.getComponent<FPSRigidBodyWalker>();
  if (!InputComponent) InputComponent = me.getComponent<InputControl>();
  if (!CameraControlComponent)
    if (const FPSPlayer* p = FPSPlayerComponent.get()) CameraControlComponent = p->CameraControlComponent;
}

// Lengthens the reach by the share of the capsule left after playerHeightMod. With height 2 and a
// mod of 0.4 the share is 0.8 and the reach 2.5 / 0.8 = 3.125. At a share of 0.1 or less the plain
// reach stays.
void DragRigidbody::start() {
  resolveLinks();
  reachDistanceAmt = reachDistance;
  if (const FPSRigidBodyWalker* w = FPSWalkerComponent.get())
    if (const eng::CapsuleCollider* cap = w->capsule.get()) {
      // A crouch-height capsule at start must not stretch the reach without bound.
      const float share = 1 - w->playerHeightMod / cap->height;
      if (share > 0.1f) reachDistanceAmt = reachDistance / share;
    }
}

eng::Rigidbody* DragRigidbody::carried() const {
  const eng::SpringJoint* j = springJoint.get();
  return j ? j->connectedBody.get() : nullptr;
}

eng::Vec3 DragRigidbody::direction() const {
  const CameraControl* cc = CameraControlComponent.get();
  if (!cc) return eng::Vec3::forward();
  if (cc->thirdPersonActive) return cc->transform().forward();
  const FPSPlayer* p = FPSPlayerComponent.get();
  const WeaponBehavior* w = p ? p->WeaponBehaviorComponent.get() : nullptr;
  return w ? w->weaponLookDirection : cc->transform().forward();
}

void DragRigidbody::update() {
  resolveLinks();
  FPSPlayer* p = FPSPlayerComponent.get();
  const InputControl* in = InputComponent.get();
  // grab() and carry() dereference these links without checks of their own.
  if (!p || !in || !CameraControlComponent || !FPSWalkerComponent) return;
  const float now = static_cast<float>(engine().time().time);
  if (carrying)
    carry(now);
  else if (!in->useHold)
    p->pressButtonUpState = false;  // the control is up: the next hold may grab again
  else
    grab(now);
}

void DragRigidbody::grab(float now) {
  FPSPlayer& p = *FPSPlayerComponent.get();
  if (!(now - p.usePressTime > 0.3f && now - p.useReleaseTime > 0.3f)) return;
  if (p.pressButtonUpState || p.zoomed || p.hitPoints < 1) return;
  const CameraControl& cc = *CameraControlComponent.get();
  dragDirRay = direction();
  eng::RaycastHit hit;
  // The ray starts at the camera, so the boom length is added to the arm's reach: 2.5 + 6.5 = 9 in
  // third person.
  const float reach = reachDistanceAmt + cc.zoomDistance;
  if (!engine().ensureModule<eng::PhysicsWorld>().raycast(cc.transform().position(), dragDirRay, hit, reach,
                                                           layersToDrag)) {
    // A miss uses up this hold. A hit on something that cannot be moved returns without the latch,
    // so the ray is cast again next frame.
    p.pressButtonUpState = true;
    p.useReleaseTime = -8;
    return;
  }
  eng::Rigidbody* body = hit.rigidbody;
  if (!body || body->isKinematic) return;
  if (!springJoint) {
    eng::GameObject& dragger = engine().createObject("Rigidbody dragger");
    dragger.addComponent<eng::Rigidbody>().isKinematic = true;
    springJoint = &dragger.addComponent<eng::SpringJoint>();
  }
  eng::SpringJoint& joint = *springJoint.get();
  // The joint is placed before the body is connected, because the connected anchor is configured
  // from where the joint stands at that time.
  joint.transform().setPosition(attachToCenterOfMass ? body->worldCenterOfMass() : hit.point);
  joint.anchor = eng::Vec3();
  joint.autoConfigureConnectedAnchor = true;
  joint.spring = spring;
  joint.damper = damper;
  joint.maxDistance = distance;
  joint.connectedBody = body;
  carrying = true;
  dragState = false;
  carryDistance = hit.distance;
}

void DragRigidbody::carry(float now) {
  FPSPlayer& p = *FPSPlayerComponent.get();
  FPSRigidBodyWalker& walker = *FPSWalkerComponent.get();
  const InputControl& in = *InputComponent.get();
  const CameraControl& cc = *CameraControlComponent.get();
  eng::Rigidbody* body = carried();
  // Runs once per carry. A second pass would save the carry values, 10 and 5 by default, as the
  // body's own. Gravity switched on here stays on after the drop.
  if (body && !dragState) {
    oldDrag = body->drag;
    oldAngularDrag = body->angularDrag;
    dragState = true;
    if (!body->useGravity) {
      body->useGravity = true;
      if (eng::AudioSource* a = body->getComponent<eng::AudioSource>(); a && a->enabled()) {
        a->pitch = engine().random().range(0.75f, 1.0f) * engine().timeScale();
        a->play();
      }
    }
  }
  if (body) {
    body->drag = drag;
    body->angularDrag = angularDrag;
  }
  if (!(in.useHold && now - p.usePressTime > 0.3f && body && !p.zoomed && p.hitPoints >= 1)) {
    endCarry(now);
    return;
  }
  const eng::Vec3 cam = cc.transform().position();
  dragDirRayCast = direction();
  springJoint->transform().setPosition(cam + dragDirRayCast * carryDistance);
  if (!in.firePress) {
    // The limit is 1.4 times the grab reach, 12.6 for a reach of 9, so a body that lags behind the
    // view is not dropped at once.
    if (eng::distance(body->position(), cam) < 1.4f * (reachDistanceAmt + cc.zoomDistance)) {
      walker.holdingObject = true;
      return;
    }
    endCarry(now);  // drifted out of reach
    return;
  }
  // Scaling by mass gives bodies of mass 1 or more the same gain in speed, 7 by default. A mass of
  // 0.8 gets an impulse of 3.5 and gains about 4.4.
  const float mass = body->mass < 1 ? 0.5f : body->mass;
  body->addForceAtPosition(dragDirRayCast * (throwForce * mass), body->position(), eng::ForceMode::Impulse);
  if (WeaponBehavior* w = p.WeaponBehaviorComponent.get()) w->shootStartTime = now;
  endCarry(now);
}

void DragRigidbody::endCarry(float now) {
  FPSRigidBodyWalker& walker = *FPSWalkerComponent.get();
  if (!carried()) {
    walker.holdingObject = false;
    walker.dropTime = now;
    if (eng::SpringJoint* j = springJoint.get()) j->connectedBody.reset();
  } else {
    DropObject();
  }
  carrying = false;
  dragState = false;
  if (FPSPlayer* p = FPSPlayerComponent.get()) p->pressButtonUpState = true;
}

void DragRigidbody::DropObject() {
  if (FPSRigidBodyWalker* w = FPSWalkerComponent.get()) {
    w->holdingObject = false;
    w->dropTime = static_cast<float>(engine().time().time);
  }
  if (eng::Rigidbody* body = carried()) {
    // Before the first carry frame nothing has been saved, and restoring would write values left
    // from an earlier body.
    if (dragState) {
      body->drag = oldDrag;
      body->angularDrag = oldAngularDrag;
    }
    springJoint->connectedBody.reset();
  }
  dragState = false;
  carrying = false;
}

void DragRigidbody::onCollisionEnter(const eng::Collision& collision) {
  if (!dropOnPlayerCollision || !carrying) return;
  eng::Rigidbody* body = carried();
  if (body && collision.rigidbody == body) {
    DropObject();
    if (FPSPlayer* p = FPSPlayerComponent.get()) p->pressButtonUpState = true;
  }
}
