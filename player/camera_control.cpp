/*
 * Places the player's camera once a frame, either at eye height or on a zoomable boom around the
 * body. update() first settles which view is active, then smooths the body position into
 * tempLerpPos and the eye height into dampOrg, passes control to the step for that view and ends
 * with the landing dip. thirdPersonActive says which view is wanted and tpState which one was last
 * set up; when they differ, the view step does a one-time handover. The links filled by start()
 * feed all of this.
 */
#include "player/camera_control.h"

#include <algorithm>
#include <cmath>

#include "platform/animation/animator.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/physics/world.h"
#include "player/cam_and_weap_anims.h"
#include "player/fps_player.h"
#include "player/fps_rigid_body_walker.h"
#include "player/gun_sway.h"
#include "player/input_control.h"
#include "player/ironsights.h"
#include "player/player_character.h"
#include "player/smooth_delta_time.h"
#include "player/smooth_mouse_look.h"
#include "player/world_recenter.h"
#include "weapons/player_weapons.h"
#include "weapons/weapon_behavior.h"

namespace {
constexpr float kTapFrames = 30;         // a tap is released within this many frame times
constexpr float kOrbitHoldSeconds = 0.2f;
constexpr float kRigidFollowSeconds = 0.75f;
constexpr float kMinDirectionScale = 0.01f;

float signedAngle(float a) {
  a = std::fmod(a, 360.0f);
  if (a > 180) a -= 360;
  if (a < -180) a += 360;
  return a;
}
}  // namespace

// Whole turns are dropped first, so 370 between -360 and 360 gives 10, not 360. NaN and infinity
// count as 0 and cannot reach the camera rotation.
float CameraControl::ClampAngle(float angle, float min, float max) {
  if (!std::isfinite(angle)) return eng::clamp(0.0f, min, max);
  return eng::clamp(std::fmod(angle, 360.0f), min, max);
}

void CameraControl::start() {
  resolveLinks();
  offsetAmt = offset;
  if (eng::GameObject* body = playerObj.get()) tempLerpPos = targetPos = body->transform().position();
  if (FPSRigidBodyWalker* walker = FPSWalkerComponent.get()) dampOrg = walker->midPos;
  lerpSpeedAmt = 0;
}

// Fills only empty links, so references set beforehand survive. The order matters: weaponObj comes
// from FPSPlayerComponent, and the sway and weapon components are then looked up on weaponObj.
void CameraControl::resolveLinks() {
  if (eng::GameObject* player = playerObj.get()) {
    if (!FPSPlayerComponent) FPSPlayerComponent = player->getComponent<FPSPlayer>();
    if (!FPSWalkerComponent) FPSWalkerComponent = player->getComponent<FPSRigidBodyWalker>();
    if (!InputComponent) InputComponent = player->getComponent<InputControl>();
    if (!IronsightsComponent) IronsightsComponent = player->getComponent<Ironsights>();
    if (!WorldRecenterComponent) WorldRecenterComponent = player->getComponent<WorldRecenter>();
  }
  if (!weaponObj)
    if (FPSPlayer* p = FPSPlayerComponent.get()) weaponObj = p->weaponObj;
  if (eng::GameObject* w = weaponObj.get()) {
    if (!GunSwayComponent) GunSwayComponent = w->getComponent<GunSway>();
    if (!PlayerWeaponsComponent) PlayerWeaponsComponent = w->getComponent<PlayerWeapons>();
  }
  if (eng::Transform* parent = transform().parent()) {
    if (!MouseLookComponent) MouseLookComponent = parent->gameObject().getComponent<SmoothMouseLook>();
    if (!CamAndWeapAnimsComponent) CamAndWeapAnimsComponent = parent->gameObject().getComponent<CamAndWeapAnims>();
  }
  if (!AnimatorComponent) AnimatorComponent = getComponent<eng::Animator>();
}

// Sweeps a sphere from the target along dir and turns the hit into a correction to zoomDistance.
// dir can be longer than 1 because of the sideways offset, so the hit distance is divided by its
// length. With zoomDistance 6.5, padding -0.5 and a unit dir the reach is 7; a hit at 4 gives 4 -
// 6.5 - 0.5 = -3, which leaves the camera at 3.5, half a unit before the obstacle.
float CameraControl::AdjustLineOfSight(eng::Vec3 target, eng::Vec3 dir) {
  const float scale = dir.magnitude();
  if (!(scale > 0) || !std::isfinite(scale)) return 0;
  // The sweep reaches just past where the camera wants to be; anything farther away cannot be
  // in the way, so the camera is only ever pulled in, never pushed out.
  const float reach = std::max(0.0f, zoomDistance - rayTestPadding) * scale;
  auto& physics = engine().ensureModule<eng::PhysicsWorld>();
  eng::RaycastHit h;
  if (!physics.sphereCast(target, sphereSizeTpCol, dir / scale, h, reach, clipMask) || !h.object) return 0;
  if (h.object->compareTag("Usable") || h.object->compareTag("NoHitMark")) return 0;
  return std::min(0.0f, h.distance / scale - zoomDistance + rayTestPadding);
}

void CameraControl::update() {
  eng::Engine& e = engine();
  const float timeScale = e.timeScale();
  const float dt = e.time().deltaTime;
  const float smoothDt = smoothDeltaTime(e);
  const float now = static_cast<float>(e.time().time);
  // A paused game stops here. thirdPersonStep divides by timeScale, so it relies on this check,
  // just as the steps below rely on the next one when they dereference the body.
  if (!(timeScale > 0) || !(dt > 0) || !(smoothDt > 0) || !(now > 0)) return;
  if (!playerObj) return;

  if (allowThirdPerson) viewModeStep(now);

  if (eng::Animator* anim = AnimatorComponent.get())
    if (anim->currentState(0).normalizedTime > 0.99f) CameraAnglesAnim = eng::Vec3::zero();

  followStep(now, dt, smoothDt);
  if (thirdPersonActive)
    thirdPersonStep(now, dt, smoothDt);
  else
    firstPersonStep(now, dt);
  landingDipStep(now, dt);
}

// Tells a tap of the toggle control from a hold. In first person the press itself switches; in
// third person a release within 30 frame times, 0.5 s at 60 frames a second, starts the return
// flight. Holding for over 0.2 s turns on the free orbit, so a press of 0.3 s does both.
void CameraControl::viewModeStep(float now) {
  const InputControl* in = InputComponent.get();
  if (!in) return;
  const FPSPlayer* player = FPSPlayerComponent.get();
  const bool aimed = player && player->zoomed;
  const float dt = engine().time().deltaTime;

  if (in->toggleCameraDown) {
    tpPressTime = now;
    tpPressState = false;
    if (!thirdPersonActive && !tpScopeState) {
      thirdPersonActive = true;  // from first person the press switches at once
      tpPressState = true;
    }
  }
  if (!in->toggleCameraHold) {
    // The first frame after a press was let go decides; later frames leave it alone.
    if (!tpPressState) {
      if (now - tpPressTime < kTapFrames * dt) {
        if (!thirdPersonActive && !tpScopeState)
          thirdPersonActive = true;
        else if (thirdPersonActive && allowFirstPerson && !tpSwitching)
          tpSwitching = true;
      }
      tpPressState = true;
    }
    rotating = false;
  } else if (now - tpPressTime > kOrbitHoldSeconds && !aimed && thirdPersonActive) {
    rotating = true;
  }

  // A scoped weapon aimed in third person is shown in first person until the aim is let go.
  WeaponBehavior* w = nullptr;
  PlayerWeapons* weapons = PlayerWeaponsComponent.get();
  if (weapons) w = weapons->CurrentWeaponBehaviorComponent.get();
  // A freshly drawn weapon must be ready before it can force the change. tpScopeState records that
  // third person is to come back, and blocks the toggle control until then.
  if (thirdPersonActive && !tpSwitching && aimed && w && w->fpZoomForTp &&
      now > weapons->switchTime + w->readyTimeAmt) {
    tpScopeState = true;
    enterFirstPerson(now);
  } else if (tpScopeState && !aimed) {
    tpScopeState = false;
    thirdPersonActive = true;
  }
}

// Leaves tpState set on purpose: that is what makes firstPersonStep hand the orbit angles to the
// mouse look. Called from viewModeStep this happens in the same frame, from thirdPersonStep in the
// next.
void CameraControl::enterFirstPerson(float now) {
  thirdPersonActive = false;
  tpSwitching = false;
  smoothedDistance = 0;
  currentDistance = 0;
  if (PlayerCharacter* pc = PlayerCharacterComponent.get()) pc->tpswitchTime = now;
}

// Position and eye height are smoothed apart, so a change of posture eases at the walker's own
// camDampSpeed. lerpSpeedAmt is a smoothing time: 0 follows rigidly, larger values trail further
// behind.
void CameraControl::followStep(float now, float dt, float smoothDt) {
  eng::GameObject* body = playerObj.get();
  FPSRigidBodyWalker* walker = FPSWalkerComponent.get();
  const eng::Transform& bt = body->transform();
  targetPos = bt.position();
  if (!thirdPersonActive && walker) targetPos += bt.right() * walker->leanPos;

  const WorldRecenter* recenter = WorldRecenterComponent.get();
  // The body may just have jumped, and smoothing from the old position would sweep the camera
  // across the gap, so it restarts at the body.
  if (recenter && now - recenter->worldRecenterTime < 0.1f * engine().timeScale()) {
    tempLerpPos = bt.position();
  } else if (now - movingTime < kRigidFollowSeconds) {
    lerpSpeedAmt = 0;
  } else {
    // On a platform the body has another parent: follow it closely so the ride stays smooth.
    const eng::Transform* parent = bt.parent();
    const FPSPlayer* player = FPSPlayerComponent.get();
    const eng::GameObject* normal = walker ? walker->mainObj.get() : nullptr;
    const bool underNormalParent =
        (parent == nullptr && (!normal || (player && player->removePrefabRoot))) ||
        (parent != nullptr && &parent->gameObject() == normal);
    // Changes by one unit per second, so after rigid following the lag grows from 0 to the default
    // 0.075 over 0.075 s instead of setting in at once.
    lerpSpeedAmt = eng::moveTowards(lerpSpeedAmt, underNormalParent ? camSmoothSpeed : 0.01f, dt);
  }
  tempLerpPos = eng::smoothDamp(tempLerpPos, targetPos, dampVel, lerpSpeedAmt, eng::kInfinity, smoothDt);
  if (walker) dampOrg = eng::smoothDamp(dampOrg, walker->midPos, dampVelocity, walker->camDampSpeed, eng::kInfinity, smoothDt);
}

// Each frame turns the camera part of the way back to level, then adds the rolls scaled by the
// same step, so the two balance out. With inputX 1 and rollAmt 2 the strafe roll settles near -2
// degrees, whatever returnSpeedAmt is.
void CameraControl::firstPersonStep(float now, float dt) {
  eng::GameObject* body = playerObj.get();
  const eng::Transform& bt = body->transform();
  SmoothMouseLook* look = MouseLookComponent.get();
  const Ironsights* aim = IronsightsComponent.get();
  const CamAndWeapAnims* anims = CamAndWeapAnimsComponent.get();
  const eng::Vec3 posAnim = anims ? anims->camPosAnim : eng::Vec3::zero();
  const eng::Vec3 angAnim = anims ? anims->camAngleAnim : eng::Vec3::zero();
  const eng::Vec3 posBob = aim ? aim->camPositionBobAmt : eng::Vec3::zero();
  const eng::Vec3 angBob = aim ? aim->camAngleBobAmt : eng::Vec3::zero();

  camPos = tempLerpPos + bt.right() * (posAnim.x * posBob.x) + eng::Vec3::up() * (dampOrg + posAnim.y * posBob.y);

  if (tpState) {
    // Back from third person: the view carries on where the orbit camera looked.
    if (look) {
      look->playerMovedTime = now;
      look->transform().setRotation(eng::Quat::euler(-vertical, horizontal, 0));
      look->rotationX = horizontal;
      look->rotationY = vertical;
      look->horizontalDelta = 0;
      // vertical already contains recoilY. Left in place, the recoil would be counted twice when
      // vertical is next worked out from rotationY plus recoilY.
      look->recoilX = 0;
      look->recoilY = 0;
      look->originalRotation = eng::Quat::identity();
      look->xQuaternion = eng::Quat::identity();
      look->yQuaternion = eng::Quat::identity();
    }
    if (GunSway* sway = GunSwayComponent.get()) {
      sway->localSide = 0;
      sway->localRaise = 0;
      sway->setEnabled(true);
    }
    if (PlayerWeapons* weapons = PlayerWeaponsComponent.get()) {
      weapons->cameraToggleState = true;
      weapons->cameraToggleTime = now;
    }
    transform().setLocalRotation(eng::Quat::identity());
    tpState = false;
  }
  if (look) {
    look->transform().setPosition(camPos);
    look->thirdPerson = false;
  }
  transform().setPosition(camPos);

  // Angles: the camera settles back to level, then the bob, the animation and the rolls apply.
  FPSRigidBodyWalker* walker = FPSWalkerComponent.get();
  const float timeScale = engine().timeScale();
  if (engine().time().timeSinceLevelLoad < 1)
    returnSpeedAmt = 32;
  else if (aim)
    returnSpeedAmt = viewUnderwater ? aim->rollReturnSpeedSwim : aim->rollReturnSpeed;
  const bool running = walker && walker->canRun;
  // Slow motion swaps in btLookRoll: at half speed its factor is -500 * 0.5 = -250. With canRun
  // set the factor is -1000 * (1 - timeScale), which is 0 at normal speed.
  if (!running) {
    rollAmt = aim ? aim->walkStrafeRoll : 0;
    if (timeScale < 1)
      lookRollAmt = -500 * (1 - timeScale) * (aim ? aim->btLookRoll : 0);
    else
      lookRollAmt = -100 * (aim ? (viewUnderwater ? aim->swimLookRoll : aim->lookRoll) : 0);
  } else {
    rollAmt = aim ? aim->sprintStrafeRoll : 0;
    lookRollAmt = -1000 * (1 - timeScale) * (aim ? aim->btLookRoll : 0);
  }
  eng::Transform& t = transform();
  t.setLocalRotation(eng::slerp(t.localRotation(), eng::Quat::identity(), dt * returnSpeedAmt));
  // Scales the per-frame animation offsets to the frame length: 1 at 75 frames a second, 1.25 at
  // 60. The clamp bounds the jump after a long hitch.
  const float d = eng::clamp01(dt) * 75;
  const eng::Vec3 E = t.localEulerAngles();
  const float step = dt * returnSpeedAmt;
  const float leanAmt = walker ? walker->leanAmt : 0;
  const float inputX = walker ? walker->inputX : 0;
  const float side = aim ? aim->side : 0;
  tempCamAngles = eng::Vec3(E.x - angAnim.x * angBob.x * d + d * CameraAnglesAnim.x,
                            E.y - angAnim.y * angBob.y * d + d * CameraAnglesAnim.y,
                            E.z - angAnim.z * angBob.z * d + d * CameraAnglesAnim.z - 3 * leanAmt * step -
                                inputX * rollAmt * step - side * lookRollAmt * step);
  t.setLocalEulerAngles(tempCamAngles);
}

// zoomDistance is the wanted boom length, smoothedDistance the eased one, and currentDistance a
// correction that goes negative when something is in the way. The camera sits at the sum of the
// last two along direction.
void CameraControl::thirdPersonStep(float now, float dt, float smoothDt) {
  eng::GameObject* body = playerObj.get();
  const eng::Transform& bt = body->transform();
  SmoothMouseLook* look = MouseLookComponent.get();
  FPSRigidBodyWalker* walker = FPSWalkerComponent.get();
  FPSPlayer* player = FPSPlayerComponent.get();
  const InputControl* in = InputComponent.get();
  Ironsights* aim = IronsightsComponent.get();
  PlayerWeapons* weapons = PlayerWeaponsComponent.get();
  WeaponBehavior* w = weapons ? weapons->CurrentWeaponBehaviorComponent.get() : nullptr;
  const bool aimed = player && player->zoomed;
  const float timeScale = engine().timeScale();

  // First frame of this view. With the defaults the boom starts at 0.65 - 0.2 = 0.45, or 0.3 when
  // canRun is set, and then eases out to 0.65 * 10 = 6.5.
  if (!tpState) {
    if (look) look->playerMovedTime = now;
    camRotation = look ? look->transform().rotation() : transform().rotation();
    currentDistance = 0;
    zoomDistance = 0.65f * maxZoom;
    smoothedDistance = tpModeSwitchZoomDist - ((walker && walker->canRun) ? 0.35f : 0.2f);
    offsetAmt = offset;  // a return to first person eased it away
    if (GunSway* sway = GunSwayComponent.get()) sway->setEnabled(false);
    if (weapons) {
      weapons->cameraToggleState = true;
      weapons->cameraToggleTime = now;
    }
    zoomWasHeld_ = aimed;
    tpState = true;
  }

  if (look) look->thirdPerson = true;
  const float recoilY = look ? look->recoilY : 0;
  horizontal = look ? ClampAngle(look->rotationX, -360, 360) : horizontal;
  vertical = eng::clamp((look ? look->rotationY : 0) + recoilY, verticalMin, verticalMax);
  smoothedDistance = eng::lerp(smoothedDistance, zoomDistance, 9 * smoothDt);
  camRotation = eng::slerp(camRotation, eng::Quat::euler(-vertical, horizontal, 0), 0.35f * smoothDt * 60 / timeScale);
  // A return flight that gets very close must not divide by a vanishing distance.
  const float sd = std::max(smoothedDistance, kMinDirectionScale);
  // The sideways part is divided by the boom length because the whole vector is later multiplied
  // by it. With offsetAmt.x 0.5 and a length of 5 it is 0.1, which becomes 0.5 at the camera; a
  // boom cut to 2 by an obstacle shifts by 0.2.
  direction = camRotation * (-eng::Vec3::forward() - eng::Vec3::right() * (offsetAmt.x / sd));

  // On the return flight the boom shortens to the switch distance and the side offset fades. The
  // obstacle sweep is skipped meanwhile, so the old correction is eased away here.
  if (tpSwitching) {
    offsetAmt.x = eng::lerp(offsetAmt.x, 0, 6 * smoothDt);
    offsetAmt.y = eng::lerp(offsetAmt.y, fpZoomHeadHeight, 6 * smoothDt);
    zoomDistance = tpModeSwitchZoomDist;
    currentDistance = eng::smoothDamp(currentDistance, 0, currentDistanceVel_, 0.075f, eng::kInfinity, smoothDt);
  } else {
    if (!aimed) {
      const float wheel = in ? in->mouseWheel : 0;
      if (zoomWasHeld_) zoomDistance = previousZoomDist;
      zoomDistance = eng::clamp(zoomDistance - 5 * wheel, minZoom, maxZoom);
    } else {
      if (!zoomWasHeld_) previousZoomDist = zoomDistance;
      const bool ready = !w || !weapons || now > weapons->switchTime + w->readyTimeAmt;
      if (ready && !(w && w->meleeSwingDelay > 0)) zoomDistance = minZoom;
    }
  }
  zoomWasHeld_ = aimed;

  // Stance height.
  if (walker) {
    // stancePos is added to the pivot height offsetAmt.y. With y of 1 the pivot ends at 1.5 for a
    // crouched walk, 0.3 for prone and 0.7 when aiming while swimming.
    const float y = offsetAmt.y;
    if (walker->crouched && walker->moving)
      stancePos = y * 0.5f;
    else if (walker->prone)
      stancePos = y * -0.7f;
    else if (walker->swimming && aimed)
      stancePos = y * -0.3f;
    else
      stancePos = 0;
  }
  stancePosAmt = eng::lerp(stancePosAmt, stancePos, 4 * dt);
  camPos = tempLerpPos + bt.up() * stancePosAmt;
  const eng::Vec3 pivotPoint = camPos + bt.up() * offsetAmt.y;

  if (!tpSwitching) {
    // Pulled in at once so nothing comes between the player and the view; eased back out.
    const float pull = AdjustLineOfSight(pivotPoint, direction);
    if (pull < currentDistance)
      currentDistance = pull;
    else
      currentDistance = eng::smoothDamp(currentDistance, pull, currentDistanceVel_, 0.075f, eng::kInfinity, smoothDt);
  }

  // The pull is measured against zoomDistance, which the boom may not have reached yet. At 0.45
  // with a pull of -3 the sum is -2.55, which would put the camera on the far side of the pivot.
  const float distance = std::max(0.0f, currentDistance + smoothedDistance);
  transform().setPositionAndRotation(pivotPoint + direction * distance, camRotation);
  if (eng::GameObject* wo = weaponObj.get()) wo->transform().setRotation(camRotation);

  // Free orbit while idle: the player stops turning with the camera.
  const bool movingInput = in && (in->moveX != 0 || in->moveY != 0);
  const bool acting = in && (in->fireHold || in->grenadeHold || in->meleePress);
  const bool released = !w || now > w->releaseTimer + 0.1f;
  const bool offhand = weapons && weapons->offhandThrowActive;
  // Read before idleRotating is overwritten, since last frame's value is what reveals the end of a
  // free orbit.
  const bool wasFree = idleRotating || rotating;
  idleRotating = !movingInput && !acting && released && !offhand && !constantLooking && !aimed;
  if (look) {
    eng::Transform& lt = look->transform();
    lt.setPosition(camPos);
    // During free orbit the look object keeps its old yaw. When the orbit ends, rotationX is reset
    // to that yaw and camRotation eases round to it over the next frames.
    if (!idleRotating && !rotating) {
      if (wasFree) {
        // Back behind the player: the orbit swings round to where he faces.
        look->rotationX = signedAngle(lt.eulerAngles().y);
        horizontal = look->rotationX;
      }
      lt.setRotation(eng::Quat::euler(0, horizontal, 0));
    }
  }
  if (aim && walker && !walker->moving) {
    aim->side = 0;
    aim->raise = 0;
  }

  // The easing closes a fraction of the gap per frame and would not reach 0.65 exactly, so 0.2 of
  // slack ends the flight below 0.85.
  if (tpSwitching && smoothedDistance < tpModeSwitchZoomDist + 0.2f) enterFirstPerson(now);
}

// landValue falls for the first half of landTime and rises for the second. With the defaults it
// bottoms out near -0.175, a gunDown of about -0.05, or -0.02 while aiming. The final reset to 0
// removes what uneven frame times leave over.
void CameraControl::landingDipStep(float now, float dt) {
  FPSRigidBodyWalker* walker = FPSWalkerComponent.get();
  const bool grounded = walker ? walker->grounded : true;
  // A dip per landing: it starts on the frame the body touches down, not while it stands.
  if (grounded && !wasGrounded_ && !landState) {
    landState = true;
    landStartTime = now;
  }
  wasGrounded_ = grounded;
  if (landState) {
    const float step = landAmt * std::min(0.1f, dt);
    if (now < landStartTime + landTime * 0.5f)
      landValue -= step;
    else if (now < landStartTime + landTime)
      landValue += step;
    else {
      landState = false;
      landValue = 0;
    }
  }
  const FPSPlayer* player = FPSPlayerComponent.get();
  gunDown = landValue * ((player && player->zoomed) ? 0.1f : 0.3f);
  if (Ironsights* aim = IronsightsComponent.get()) aim->jumpAmt = now - movingTime < kRigidFollowSeconds ? 0 : gunDown;
}
