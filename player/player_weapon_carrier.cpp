/*
 * Gives weapon code one narrow way to reach the player. Each call first runs resolve(), which
 * fills and caches links to the player's components. Queries copy live values into a fresh struct
 * or hand back a pointer, and commands write straight into the component that owns the value, so
 * nothing about the weapon is stored here. Because a link can still be empty, queries then fall
 * back to defaults or null and commands do nothing for that part.
 */
#include "player/player_weapon_carrier.h"

#include "platform/animation/animator.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/physics/colliders.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/render.h"
#include "player/camera_control.h"
#include "player/fps_player.h"
#include "player/fps_rigid_body_walker.h"
#include "player/input_control.h"
#include "player/ironsights.h"
#include "player/player_character.h"
#include "player/smooth_mouse_look.h"
#include "player/weapon_pivot.h"
#include "weapons/weapon_behavior.h"

void PlayerWeaponCarrier::resolve() const {
  // The player resolves its rig at its own start; until then, and for links it never found,
  // look again on each use (cheap: a few null tests once everything is found).
  if (resolved_) return;
  // The queries are const but have to store the links they find, and the link fields, unlike
  // `resolved_`, are not mutable.
  auto* self = const_cast<PlayerWeaponCarrier*>(this);
  eng::GameObject& me = gameObject();
  if (!FPSPlayerComponent) self->FPSPlayerComponent = me.getComponent<FPSPlayer>();
  if (!FPSWalkerComponent) self->FPSWalkerComponent = me.getComponent<FPSRigidBodyWalker>();
  if (!InputComponent) self->InputComponent = me.getComponent<InputControl>();
  if (!IronsightsComponent) self->IronsightsComponent = me.getComponent<Ironsights>();
  // These three links are copied from the player component, not searched for, so they stay empty
  // for as long as the player's own copies are.
  if (const FPSPlayer* p = FPSPlayerComponent.get()) {
    if (!CameraControlComponent) self->CameraControlComponent = p->CameraControlComponent;
    if (!MouseLookComponent) self->MouseLookComponent = p->MouseLookComponent;
    if (!WeaponPivotComponent) self->WeaponPivotComponent = p->WeaponPivotComponent;
  }
  // All seven links must be present before the search stops. If one never turns up, every call
  // keeps searching for it, while the links already found go on working. Nothing here clears the
  // flag again, so each method still tests the link it uses.
  self->resolved_ = FPSPlayerComponent && FPSWalkerComponent && InputComponent && IronsightsComponent &&
                    CameraControlComponent && MouseLookComponent && WeaponPivotComponent;
}

void PlayerWeaponCarrier::readControls(CarrierControls& out) const {
  resolve();
  // Reset before the early return, so a caller that reuses its struct never sees last frame's
  // presses when there is no input component.
  out = CarrierControls{};
  const InputControl* in = InputComponent.get();
  if (!in) return;
  out.fireHold = in->fireHold;
  out.firePress = in->firePress;
  out.reloadPress = in->reloadPress;
  out.fireModePress = in->fireModePress;
  out.meleePress = in->meleePress;
  out.flashlightPress = in->flashlightPress;
  out.zoomPress = in->zoomPress;
  out.grenadeHold = in->grenadeHold;
  out.selectNextPress = in->selectNextPress;
  out.selectPrevPress = in->selectPrevPress;
  out.selectGrenPress = in->selectGrenPress;
  // The index is the number in the field's name: entry 0 is `selectWeap0Press` and entry 9 is
  // `selectWeap9Press`.
  const bool numbers[10] = {in->selectWeap0Press, in->selectWeap1Press, in->selectWeap2Press, in->selectWeap3Press,
                            in->selectWeap4Press, in->selectWeap5Press, in->selectWeap6Press, in->selectWeap7Press,
                            in->selectWeap8Press, in->selectWeap9Press};
  for (int i = 0; i < 10; ++i) out.selectWeapPress[i] = numbers[i];
  out.holsterPress = in->holsterPress;
  out.dropPress = in->dropPress;
  out.toggleCameraHold = in->toggleCameraHold;
  out.dpadLeftPress = in->xboxDpadLeftPress;
  out.dpadRightPress = in->xboxDpadRightPress;
  out.dpadUpPress = in->xboxDpadUpPress;
  out.dpadDownPress = in->xboxDpadDownPress;
  out.mouseWheel = in->mouseWheel;
}

// Each block below depends on its own link, so a missing component leaves only its own fields at
// their defaults and the rest are still filled.
void PlayerWeaponCarrier::readStance(CarrierStance& out) const {
  resolve();
  out = CarrierStance{};
  if (const FPSRigidBodyWalker* w = FPSWalkerComponent.get()) {
    out.inputX = w->inputX;
    out.inputY = w->inputY;
    out.sprintActive = w->sprintActive;
    out.canRun = w->canRun;
    out.cancelSprint = w->cancelSprint;
    out.moving = w->moving;
    out.crouched = w->crouched;
    out.prone = w->prone;
    out.proneMove = w->proneMove;
    out.grounded = w->grounded;
    out.jumping = w->jumping;
    out.fallingDistance = w->fallingDistance;
    out.hideWeapon = w->hideWeapon;
    out.holdingObject = w->holdingObject;
    out.holdingBreath = w->holdingBreath;
    out.climbing = w->climbing;
    out.lowerGunForSwim = w->lowerGunForSwim;
    out.lowerGunForClimb = w->lowerGunForClimb;
    out.forwardSprintOnly = w->forwardSprintOnly;
    out.sprintReload = w->sprintReload;
    out.playerParented = w->playerParented;
    out.playerHeightMod = w->playerHeightMod;
    // The collider and the rigidbody are links of the walker and are tested separately, since
    // either may be empty while the walker itself is present.
    if (const eng::CapsuleCollider* cap = w->capsule.get()) out.capsuleRadius = cap->radius;
    if (const eng::Rigidbody* rb = w->RigidbodyComponent.get()) out.bodyVelocity = rb->velocity();
  }
  if (const FPSPlayer* p = FPSPlayerComponent.get()) {
    out.hitPoints = p->hitPoints;
    out.zoomed = p->zoomed;
    out.canBackstab = p->canBackstab;
    out.bulletTime = p->bulletTimeActive;
  }
  // This is the same flag setReloading() writes, so a reload started through the carrier shows up
  // in the next stance read. `zoomed` above pairs with setZoomed() in the same way.
  if (const Ironsights* aim = IronsightsComponent.get()) out.reloading = aim->reloading;
  if (const CameraControl* cc = CameraControlComponent.get()) {
    out.thirdPerson = cc->thirdPersonActive;
    out.cameraRotating = cc->rotating;
    out.zoomDistance = cc->zoomDistance;
    if (const eng::Camera* cam = cc->getComponent<eng::Camera>()) out.nearClip = cam->nearClip;
  }
  if (const SmoothMouseLook* look = MouseLookComponent.get()) {
    out.dzAiming = look->dzAiming;
    // The look's `inputY` is the view pitch with recoil included, not to be confused with the
    // walker's `inputY` copied above.
    out.lookPitch = look->inputY;
  }
  if (const WeaponPivot* pivot = WeaponPivotComponent.get()) out.deadzoneZooming = pivot->deadzoneZooming;
}

// Prefers the player's own camera and falls back to the engine's main camera, so a view is
// available even before the camera link is resolved. Callers must still handle null when neither
// exists.
eng::Transform* PlayerWeaponCarrier::viewTransform() const {
  resolve();
  if (CameraControl* cc = CameraControlComponent.get()) return &cc->transform();
  if (eng::Camera* main = eng::Camera::main(engine())) return &main->transform();
  return nullptr;
}

eng::Transform* PlayerWeaponCarrier::weaponPivot() const {
  resolve();
  WeaponPivot* pivot = WeaponPivotComponent.get();
  return pivot ? &pivot->transform() : nullptr;
}

eng::Animator* PlayerWeaponCarrier::cameraAnimator() const {
  resolve();
  CameraControl* cc = CameraControlComponent.get();
  return cc ? cc->AnimatorComponent.get() : nullptr;
}

// The body model's animator, which registers with the walker when it starts.
eng::Animator* PlayerWeaponCarrier::bodyAnimator() const {
  // Goes through the walker on every call instead of caching the model, so an animator that
  // registers late is picked up. Null if any step of the chain is empty.
  resolve();
  const FPSRigidBodyWalker* w = FPSWalkerComponent.get();
  const PlayerCharacter* model = w ? w->PlayerCharacterComponent.get() : nullptr;
  return model ? model->anim.get() : nullptr;
}

eng::Collider* PlayerWeaponCarrier::bodyCollider() const {
  resolve();
  FPSRigidBodyWalker* w = FPSWalkerComponent.get();
  return w ? w->capsule.get() : nullptr;
}

eng::Rigidbody* PlayerWeaponCarrier::body() const {
  resolve();
  FPSRigidBodyWalker* w = FPSWalkerComponent.get();
  return w ? w->RigidbodyComponent.get() : nullptr;
}

// Only ever raises the walker's flag; nothing in this class lowers it again.
void PlayerWeaponCarrier::hideWeapon() {
  resolve();
  if (FPSRigidBodyWalker* w = FPSWalkerComponent.get()) w->hideWeapon = true;
}

void PlayerWeaponCarrier::setZoomed(bool zoomed) {
  resolve();
  if (FPSPlayer* p = FPSPlayerComponent.get()) p->zoomed = zoomed;
}

void PlayerWeaponCarrier::setReloading(bool reloading) {
  resolve();
  if (Ironsights* aim = IronsightsComponent.get()) aim->reloading = reloading;
}

// Replaces the previous offset instead of adding to it, so the caller passes the full value each
// time. setClimbMove() works the same way.
void PlayerWeaponCarrier::setSwitchMove(float offset) {
  resolve();
  if (Ironsights* aim = IronsightsComponent.get()) aim->switchMove = offset;
}

void PlayerWeaponCarrier::setClimbMove(float offset) {
  resolve();
  if (Ironsights* aim = IronsightsComponent.get()) aim->climbMove = offset;
}

// The aim view, the player and the camera each keep their own reference to the drawn weapon, so
// all three are changed in one call to keep them from disagreeing. The aim view holds the slot
// object in two fields, and both must match.
void PlayerWeaponCarrier::drawWeapon(WeaponBehavior* weapon, eng::GameObject* slot) {
  resolve();
  if (Ironsights* aim = IronsightsComponent.get()) {
    aim->gun = slot;
    aim->gunObj = slot;
    aim->WeaponBehaviorComponent = weapon;
  }
  if (FPSPlayer* p = FPSPlayerComponent.get()) p->WeaponBehaviorComponent = weapon;
  if (CameraControl* cc = CameraControlComponent.get()) cc->gun = slot;
}

void PlayerWeaponCarrier::zeroCameraAngles() {
  resolve();
  if (CameraControl* cc = CameraControlComponent.get()) cc->CameraAnglesAnim = eng::Vec3();
}

// Adds to what is already there, so kicks that land before the look consumes them stack: 1 then 2
// leaves 3. `x` turns the view sideways and a positive `y` lifts it.
void PlayerWeaponCarrier::addRecoil(float x, float y) {
  resolve();
  if (SmoothMouseLook* look = MouseLookComponent.get()) {
    look->recoilX += x;
    look->recoilY += y;
  }
}

void PlayerWeaponCarrier::UpdateHitTime() {
  resolve();
  if (FPSPlayer* p = FPSPlayerComponent.get()) p->UpdateHitTime();
}
