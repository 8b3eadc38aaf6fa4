/*
 * Measures how far the view has run ahead of a smoothed copy of itself and passes that lag,
 * limited by stance, to Ironsights as a side and raise offset. update links its partners, picks
 * limit and gain, reads the view's angles, derives the lag, advances the smoothed copy and last
 * places the weapon object. The smoothed angles and their damping speeds carry over between
 * frames, so the lag has to be taken before they are advanced.
 */
#include "player/gun_sway.h"

#include <cmath>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/render/render.h"
#include "player/camera_control.h"
#include "player/fps_player.h"
#include "player/fps_rigid_body_walker.h"
#include "player/input_control.h"
#include "player/ironsights.h"
#include "player/smooth_mouse_look.h"
#include "weapons/player_weapons.h"
#include "weapons/weapon_behavior.h"

// Fills only links that are still empty, so preset links are kept and repeated calls are harmless.
// The order matters: the camera control leads to the player and look objects, and those lead to
// their components.
void GunSway::resolveLinks() {
  if (!myTransform) myTransform = &gameObject();
  if (!CameraControlComponent) {
    const PlayerWeapons* inv = getComponent<PlayerWeapons>();
    eng::GameObject* cam = inv ? inv->mainCamTransform.get() : nullptr;
    if (!cam)
      if (eng::Camera* main = eng::Camera::main(engine())) cam = &main->gameObject();
    if (cam) CameraControlComponent = cam->getComponent<CameraControl>();
  }
  if (CameraControl* cc = CameraControlComponent.get()) {
    if (!playerObj) playerObj = cc->playerObj;
    if (!cameraObj)
      if (eng::Transform* parent = cc->transform().parent()) cameraObj = &parent->gameObject();
  }
  if (eng::GameObject* look = cameraObj.get())
    if (!SmoothMouseLookComponent) SmoothMouseLookComponent = look->getComponent<SmoothMouseLook>();
  if (eng::GameObject* p = playerObj.get()) {
    if (!FPSWalkerComponent) FPSWalkerComponent = p->getComponent<FPSRigidBodyWalker>();
    if (!IronsightsComponent) IronsightsComponent = p->getComponent<Ironsights>();
    if (!FPSPlayerComponent) FPSPlayerComponent = p->getComponent<FPSPlayer>();
    if (!InputComponent) InputComponent = p->getComponent<InputControl>();
  }
  // SmoothMouseLookComponent is left out because update tests it for null, whereas the links
  // listed here are dereferenced without a test.
  linked_ = CameraControlComponent && cameraObj && FPSWalkerComponent && IronsightsComponent && FPSPlayerComponent &&
            InputComponent;
}

void GunSway::start() { resolveLinks(); }

void GunSway::update() {
  if (!linked_) resolveLinks();
  if (!linked_) return;
  const FPSPlayer& player = *FPSPlayerComponent.get();
  WeaponBehaviorComponent = player.WeaponBehaviorComponent;
  swayVal = player.zoomed ? swayAmount * 0.5f : swayAmount;
  eng::Engine& e = engine();
  const float ts = e.timeScale();
  const float dt = e.time().deltaTime;
  // Written as negated comparisons so that NaN is rejected too; the lag below divides by dt.
  if (!(ts > 0) || !(dt > 0)) return;

  const WeaponBehavior* w = WeaponBehaviorComponent.get();
  const float unzoomed = w ? w->swayAmountUnzoomed : 1;
  const float zoomed = w ? w->swayAmountZoomed : 1;
  const FPSRigidBodyWalker& walker = *FPSWalkerComponent.get();
  Ironsights& aim = *IronsightsComponent.get();
  // Sprinting is tested before zoom, so it wins when both hold. With swayVal and the weapon factor
  // at 1, the limit is 0.02 when sprinting and 0.035 at the hip.
  if (walker.canRun && walker.sprintActive) {
    swingAmt = swayVal * 0.02f * unzoomed;
    swingSpeed = swayVal * 0.000025f * unzoomed;
  } else if (player.zoomed && w && !w->isMelee() && !aim.reloading) {
    swingAmt = swayVal * 0.025f * zoomed;
    swingSpeed = swayVal * 0.0001f * zoomed;
  } else {
    swingAmt = swayVal * 0.035f * unzoomed;
    swingSpeed = swayVal * 0.00015f * unzoomed;
  }

  // The view's angles.
  const eng::Transform& look = cameraObj->transform();
  const eng::Transform& cam = CameraControlComponent->transform();
  const eng::Vec3 world = look.eulerAngles();
  const eng::Vec3 local = look.localEulerAngles();
  zAxis1 = cam.localEulerAngles().z;
  zAxis2 = local.z;
  targetRotation.x = world.x;
  targetRotation.y = player.removePrefabRoot ? world.y : local.y;
  // Starts from the camera's current roll rather than from last frame's result, and moves at most
  // 0.0625 degrees per second towards the look object's roll.
  targetRotation.z = eng::moveTowardsAngle(zAxis1, zAxis2, 0.0625f * dt);

  // Positional sway: last frame's turn, scaled to a lag.
  const SmoothMouseLook* mouse = SmoothMouseLookComponent.get();
  // For a short time after the player was moved the lag is not recomputed; the previous values are
  // clamped and handed on again.
  const bool justMoved = mouse && static_cast<float>(e.time().time) - mouse->playerMovedTime < 0.2f * ts;
  if (!justMoved) {
    if (dzAiming) {
      localRaise = -0.002f * InputComponent->lookY;
      localSide = -0.002f * InputComponent->lookX;
    } else {
      // Dividing by dt makes this a turning speed. A view 2 degrees ahead with swingSpeed 0.00015
      // and dt 0.02 gives 0.015, inside the hip limit of 0.035.
      localRaise = eng::deltaAngle(targetRotation2.x, targetRotation.x) * swingSpeed / dt;
      localSide = -eng::deltaAngle(targetRotation2.y, targetRotation.y) * swingSpeed / dt;
    }
  }
  aim.side = eng::clamp(localSide, -swingAmt, swingAmt);
  aim.raise = eng::clamp(localRaise, -swingAmt, swingAmt);

  targetRotation2.x = eng::smoothDampAngle(targetRotation2.x, targetRotation.x, dampVelocity1, dampSpeed, eng::kInfinity, dt);
  targetRotation2.y = eng::smoothDampAngle(targetRotation2.y, targetRotation.y, dampVelocity2, dampSpeed, eng::kInfinity, dt);
  // The target falls back to 0 once the weapon stops shooting, so the damped roll returns to level
  // without a separate reset.
  const float kick = w && w->shooting ? w->randZkick : 0;
  zDamp = eng::smoothDamp(zDamp, kick, zDampVel, 0.075f, eng::kInfinity, dt);

  // The weapon object stays with the camera and turns with the view.
  eng::Transform& me = transform();
  me.setPosition(cam.position());
  // A leanPos of 1 rolls the weapon by -10 degrees, on top of the view's roll and the shot's kick.
  tempEulerAngles = eng::Vec3(targetRotation.x, targetRotation.y, targetRotation.z + zDamp - 10 * walker.leanPos);
  me.setLocalEulerAngles(tempEulerAngles);
}
