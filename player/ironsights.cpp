/*
 * Works out each frame where the held weapon sits, how it is turned, how strongly camera and
 * weapon bob, and which field of view the cameras ease to. update first eases towards the targets
 * left by the previous frame, then movementPose and aimedOrHip choose new ones, and placeWeapon
 * writes the result to the gun's transform. movementPose comes first because aimedOrHip adds its
 * offsets into nextPos and may replace its nextFov. Nothing is updated while time stands still,
 * before the required links exist, or without a current weapon.
 */
#include "player/ironsights.h"

#include <algorithm>
#include <cmath>

#include "platform/animation/animator.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/render/render.h"
#include "player/cam_and_weap_anims.h"
#include "player/camera_control.h"
#include "player/fps_player.h"
#include "player/fps_rigid_body_walker.h"
#include "player/input_control.h"
#include "player/smooth_delta_time.h"
#include "player/smooth_mouse_look.h"
#include "player/weapon_pivot.h"
#include "weapons/player_weapons.h"
#include "weapons/weapon_behavior.h"

namespace {
// Hashed at compile time, so setting the bob parameters each frame involves no string work.
constexpr int kWalking = eng::Animator::stringToHash("Walking");
constexpr int kSprinting = eng::Animator::stringToHash("Sprinting");
constexpr int kIdle = eng::Animator::stringToHash("Idle");

eng::Vec3 towards(eng::Vec3 v, eng::Vec3 target, float step) { return eng::moveTowards(v, target, step); }
}  // namespace

void Ironsights::describe(eng::ClassBuilder<Ironsights>& c) {
  c.order(kExecutionOrder);
  c.op("PlayIdleAnim", &Ironsights::PlayIdleAnim);
  c.op("PlayWalkingAnim", &Ironsights::PlayWalkingAnim);
  c.op("PlaySprintingAnim", &Ironsights::PlaySprintingAnim);
}

// Only empty links are filled, so this can be repeated until it succeeds. CameraObj and weaponObj
// have to be set from elsewhere, as nothing here looks them up.
void Ironsights::resolveLinks() {
  if (!playerObj) playerObj = &gameObject();
  eng::GameObject* player = playerObj.get();
  if (player) {
    if (!FPSWalkerComponent) FPSWalkerComponent = player->getComponent<FPSRigidBodyWalker>();
    if (!FPSPlayerComponent) FPSPlayerComponent = player->getComponent<FPSPlayer>();
    if (!InputComponent) InputComponent = player->getComponent<InputControl>();
  }
  if (eng::GameObject* cam = CameraObj.get()) {
    if (!SmoothMouseLookComponent) SmoothMouseLookComponent = cam->getComponent<SmoothMouseLook>();
    if (!CamAndWeapAnimsComponent) CamAndWeapAnimsComponent = cam->getComponent<CamAndWeapAnims>();
    if (!CamAndWeapAnimator) CamAndWeapAnimator = cam->getComponent<eng::Animator>();
    if (!CameraControlComponent) CameraControlComponent = cam->getComponentInChildren<CameraControl>(true);
  }
  if (eng::GameObject* w = weaponObj.get()) {
    if (!PlayerWeaponsComponent) PlayerWeaponsComponent = w->getComponent<PlayerWeapons>();
    if (!WeaponPivotComponent) WeaponPivotComponent = w->getComponentInChildren<WeaponPivot>(true);
  }
  // Input, bob animator, animation offsets and weapon pivot are left out of this test, because
  // their users check them for null and carry on without them.
  linked_ = FPSWalkerComponent && FPSPlayerComponent && SmoothMouseLookComponent && CameraControlComponent &&
            PlayerWeaponsComponent;
}

void Ironsights::start() {
  resolveLinks();
  tempGunPos = eng::Vec3();
  // An assigned source is kept. One created here is non-positional, so the sights sounds do not
  // depend on where the listener is.
  if (!aSource) {
    auto& s = gameObject().addComponent<eng::AudioSource>();
    s.playOnAwake = false;
    s.spatialBlend = 0;
    aSource = &s;
  }
  setBob(false, false, true);
  // Starting both values at the camera's own field of view avoids a zoom on the first frames.
  if (eng::Camera* cam = mainCamera()) newFov = nextFov = cam->fieldOfView;
}

// The callers set exactly one of the three flags, so the animator is never asked for two bob
// states at once.
void Ironsights::setBob(bool walking, bool sprinting, bool idle) {
  eng::Animator* a = CamAndWeapAnimator.get();
  if (!a || !a->controller) return;
  a->setBool(kWalking, walking);
  a->setBool(kSprinting, sprinting);
  a->setBool(kIdle, idle);
}

void Ironsights::PlayIdleAnim() { setBob(false, false, true); }
void Ironsights::PlayWalkingAnim() { setBob(true, false, false); }
void Ironsights::PlaySprintingAnim() { setBob(false, true, false); }

// The floor of 1 degree keeps the field of view valid: with a difference of 15, a main view of 55
// gives 40, but one of 10 gives 1 rather than -5.
float Ironsights::weaponCameraFov(float mainFov) const { return std::max(1.0f, mainFov - weaponCamFovDiff); }

eng::Camera* Ironsights::mainCamera() const {
  const CameraControl* cc = CameraControlComponent.get();
  return cc ? cc->getComponent<eng::Camera>() : nullptr;
}

float Ironsights::cameraHeight() const {
  // The camera's eased height, which lags the posture's target while it rises or sinks.
  if (const CameraControl* cc = CameraControlComponent.get()) return cc->dampOrg;
  const FPSRigidBodyWalker* w = FPSWalkerComponent.get();
  // Used only without a camera control.
  return w ? w->midPos : 0;
}

void Ironsights::playSights(const eng::ClipRef& clip, const WeaponBehavior& w) {
  eng::AudioSource* s = aSource.get();
  if (!s || !clip || w.isMelee() || w.unarmed || !s->isActiveAndEnabled()) return;
  // The pitch follows the time scale, so at half speed the sound plays at half pitch, in step with
  // the slowed action.
  s->pitch = engine().timeScale();
  s->playOneShot(clip, 1);
}

// Eases the bob strengths rather than setting them, so a change of posture does not jolt the view.
// The camera's part moves at the caller's rate, the weapon's at a fixed 24 per second: with a rate
// of 16 and dt 0.02 the steps are 0.32 and 0.48.
void Ironsights::moveBob(eng::Vec3 camPos, eng::Vec3 camAng, eng::Vec3 weapPos, eng::Vec3 weapAng, float camRate,
                         float dt) {
  camPositionBobAmt = towards(camPositionBobAmt, camPos, camRate * dt);
  camAngleBobAmt = towards(camAngleBobAmt, camAng, camRate * dt);
  weapPositionBobAmt = towards(weapPositionBobAmt, weapPos, 24 * dt);
  weapAngleBobAmt = towards(weapAngleBobAmt, weapAng, 24 * dt);
}

void Ironsights::update() {
  eng::Engine& e = engine();
  const float ts = e.timeScale();
  const float dt = e.time().deltaTime;
  const float smoothDt = smoothDeltaTime(e);
  // smoothDt drives the animator speeds and dt the damping, so both must be positive.
  if (!(ts > 0) || !(dt > 0) || !(smoothDt > 0)) return;
  if (!linked_) resolveLinks();
  if (!linked_) return;
  const PlayerWeapons* inv = PlayerWeaponsComponent.get();
  WeaponBehavior* w = WeaponBehaviorComponent.get();
  // Without a directly linked weapon, the inventory's current one is used.
  if (!w && inv) w = inv->CurrentWeaponBehaviorComponent.get();
  if (!w) return;
  const FPSRigidBodyWalker& walker = *FPSWalkerComponent.get();
  const FPSPlayer& player = *FPSPlayerComponent.get();
  const SmoothMouseLook& look = *SmoothMouseLookComponent.get();
  const float now = static_cast<float>(e.time().time);

  // Smoothing of the weapon's position; it snaps just after the player was moved while still.
  yDampSpeedAmt = eng::moveTowards(yDampSpeedAmt, yDampSpeed, dt);
  if (now - look.playerMovedTime < 0.1f && !walker.moving) {
    newPos = nextPos;
    zPosRec = zPosRecNext;
  } else {
    // nextPos is still last frame's target here, since aimedOrHip sets the new one further down.
    newPos.x = eng::smoothDamp(newPos.x, nextPos.x, dampVel.x, yDampSpeedAmt, eng::kInfinity, dt);
    newPos.y = eng::smoothDamp(newPos.y, nextPos.y, dampVel.y, yDampSpeedAmt, eng::kInfinity, dt);
    newPos.z = eng::smoothDamp(newPos.z, nextPos.z, dampVel.z, zDampSpeed, eng::kInfinity, dt);
    zPosRec = eng::smoothDamp(zPosRec, zPosRecNext, recZDamp, 0.25f, eng::kInfinity, dt);
  }

  // Field of view.
  if (eng::Camera* cam = mainCamera()) {
    // Damping starts from the camera's actual value, so a field of view set by other code is eased
    // onward from there. The weapon camera then follows the same result.
    newFov = eng::smoothDamp(cam->fieldOfView, nextFov, dampFOV, FovSmoothSpeed, eng::kInfinity, dt);
    cam->fieldOfView = newFov;
    if (eng::GameObject* wc = WeapCameraObj.get())
      if (eng::Camera* weapCam = wc->getComponent<eng::Camera>()) weapCam->fieldOfView = weaponCameraFov(newFov);
  }

  // Recoil kick-back, or a drawn bow's pull.
  const bool aimed = player.zoomed;
  // The kick target holds for 0.1 s after a shot; after that it drops to 0, or for a weapon with a
  // pull-back to that amount scaled by how far fire has been held.
  if (now - w->shootStartTime < 0.1f)
    zPosRecNext = aimed ? w->kickBackAmtZoom : w->kickBackAmtUnzoom;
  else
    zPosRecNext = w->pullBackAmt != 0 ? w->pullBackAmt * w->fireHoldMult : 0;

  movementPose(*w, now, dt, aimed);

  // Jump motion.
  if (walker.jumping || walker.fallingDistance > 1.25f) {
    // Aimed, the weapon dips slightly for the whole jump. From the hip it rises for the first
    // 0.175 s after airTime and then drops below its rest height.
    if (aimed)
      jumpmove = -0.01f;
    else
      jumpmove = now < walker.airTime + 0.175f ? 0.015f : -0.025f;
  } else {
    jumpmove = 0;
  }

  // aimedOrHip divides by this value, hence the lower bound of 0.01 in water.
  swimBobSpeedAmt = walker.swimming ? std::max(0.01f, swimBobSpeedFactor) : 1.0f;
  const float dz = InputComponent ? InputComponent->deadzone : 0.2f;
  // Adding the dead zone to the forward input lets 0.8 already count as full with a dead zone of
  // 0.2. It also leaves 0.2 when there is no input, so the bob does not stop entirely.
  moveInputSpeed = walker.sprintActive && walker.canRun
                       ? 1.0f
                       : eng::clamp01(std::max(std::fabs(walker.inputX), std::fabs(walker.inputY) + dz));
  // At 3.5 per second, going from 0 to 1 takes about 0.29 s.
  moveInputAmt = eng::moveTowards(moveInputAmt, moveInputSpeed, 3.5f * dt);

  // Needs the jump, swim and input amounts set above, and leaves the bob strengths that
  // placeWeapon multiplies in.
  aimedOrHip(*w, now, dt, smoothDt);
  placeWeapon(*w, smoothDt);
}

// Picks one of three cases, standing still, run pose or walking, and sets the bob animation, field
// of view and weapon offsets for it. The offsets are only stored here; aimedOrHip adds them up.
void Ironsights::movementPose(const WeaponBehavior& w, float now, float dt, bool aimed) {
  const FPSRigidBodyWalker& walker = *FPSWalkerComponent.get();
  const float standH = walker.standingCamHeight;
  const float camH = cameraHeight();
  // The eased height counts as well as the flag, so the low pose lasts until the camera has risen
  // past 85 percent of standing height.
  const bool low = walker.crouched || camH < 0.85f * standH;
  // The tolerance is needed because a damped height approaches its target without having to hit it
  // exactly.
  const bool atStandingHeight = camH >= standH - 0.001f;
  const bool grounded = walker.grounded;

  if (!walker.moving) {
    PlayIdleAnim();
    nextFov = defaultFov;
    horizontalGunPosAmt = w.unzoomXPosition;
    if (sprintXPositionAmt > 0) sprintXPositionAmt = std::max(0.0f, sprintXPositionAmt - 0.25f * dt);
    if (!reloading && low && !aimed) {
      bobMove = w.crouchYPosition;
      sideMove = w.crouchXPosition;
    } else {
      bobMove = 0;
    }
    // a is the base amplitude and s the weapon's own factor. The two sines below have periods of
    // about 5.0 s and 4.2 s, so the weapon drifts along a changing curve rather than back and
    // forth on a line.
    float a = 0.0012f, s = w.idleSwayAmt;
    if (walker.swimming) {
      a = 0.003f;
      s = w.swimIdleSwayAmt;
    } else if (aimed && !w.isMelee() && !w.unarmed) {
      a = 0.0005f;
      s = w.zoomIdleSwayAmt;
    }
    idleX = std::sin(1.25f * now) * a * s;
    idleY = std::sin(1.5f * now) * a * s;
    return;
  }

  // Two ways lead here: an upright sprint with the camera at full height, or, when not reloading,
  // lying prone or sprinting before having risen from prone. Crawling therefore shares the run
  // pose.
  const bool runPose = (walker.sprintActive && !walker.crouched && !walker.cancelSprint && atStandingHeight &&
                        walker.proneRisen) ||
                       (!reloading && !walker.proneRisen && !walker.crouched && (walker.prone || walker.sprintActive));
  if (runPose && walker.fallingDistance < 0.75f && !aimed && !walker.jumping) {
    idleX = 0;
    // A cancelled sprint, or a reload that may not run during a sprint, lowers the weapon slightly
    // and gives up the sprint view; sprintXPositionAmt keeps its value for the next frame.
    if (walker.cancelSprint || (reloading && !walker.sprintReload)) {
      gunRunUp = 1;
      nextFov = defaultFov;
      bobMove = -0.01f;
      if (!walker.prone) switchMove = 0;
      return;
    }
    if (grounded)
      PlaySprintingAnim();
    else
      PlayIdleAnim();
    // With forward-only sprint the view widens only when there is input on the forward axis;
    // otherwise movement in any direction is enough. Prone movement keeps the default view.
    const bool widen = !walker.prone && ((walker.inputY != 0 && walker.forwardSprintOnly) ||
                                         (!walker.forwardSprintOnly && walker.moving));
    nextFov = widen ? sprintFov : defaultFov;
    if (!reloading) {
      sprintXPositionAmt = eng::moveTowards(sprintXPositionAmt, w.sprintXPosition, 16 * dt);
      horizontalGunPosAmt = sprintXPositionAmt + w.unzoomXPosition;
      // Grows from 1 to about 1.4 in 1.6 s of running; walking or reloading sets it back to 1.
      if (gunRunUp < 1.4f) gunRunUp += 0.25f * dt;
      sideMove = 0;
      bobMove = gunup + w.sprintYPosition;
    } else {
      gunRunUp = 1;
      bobMove = 0;
      sprintXPositionAmt = eng::moveTowards(sprintXPositionAmt, 0, 16 * dt);
    }
    return;
  }

  // Also reached when a run pose is ruled out by aiming, jumping or a fall of 0.75 or more.
  if (grounded)
    PlayWalkingAnim();
  else
    PlayIdleAnim();
  gunRunUp = 1;
  sprintXPositionAmt = eng::moveTowards(sprintXPositionAmt, 0, 16 * dt);
  horizontalGunPosAmt = sprintXPositionAmt + w.unzoomXPosition;
  nextFov = defaultFov;
  // An aimed weapon gets no walk offset, which would shift the sights off centre; melee weapons
  // keep it.
  if (!reloading && (!aimed || w.isMelee())) {
    if (low) {
      bobMove = w.crouchWalkYPosition;
      sideMove = w.crouchXPosition;
    } else {
      bobMove = w.walkYPosition;
      sideMove = 0;
    }
  } else {
    bobMove = 0;
  }
}

// Chooses the weapon's target position, damping times, look sensitivity and bob. Each exit leaves
// nextPos set for the next frame's smoothing, and walker.zoomSpeed and the sensitivity are written
// back to the other components.
void Ironsights::aimedOrHip(const WeaponBehavior& w, float now, float dt, float smoothDt) {
  FPSRigidBodyWalker& walker = *FPSWalkerComponent.get();
  const FPSPlayer& player = *FPSPlayerComponent.get();
  SmoothMouseLook& look = *SmoothMouseLookComponent.get();
  const PlayerWeapons& inv = *PlayerWeaponsComponent.get();
  const CameraControl* cc = CameraControlComponent.get();
  const bool thirdPerson = cc && cc->thirdPersonActive;
  eng::Animator* bob = CamAndWeapAnimator.get();
  const bool fireHeld = InputComponent && InputComponent->fireHold;

  // A possible backstab borrows the aimed pose without the player zooming.
  const bool backstab = !player.zoomed && player.canBackstab && !w.shooting;
  const bool wantAim = player.zoomed || backstab;
  // After a switch at time 10 with a ready time of 0.5, aiming is possible only once the clock has
  // passed 10.5.
  const bool ready = now > inv.switchTime + w.readyTimeAmt;
  // Where zooming means blocking, an attack leaves the block pose unless the weapon can attack
  // from it.
  const bool blockAttacking = w.zoomIsBlock && w.shooting && !w.shootFromBlock;
  const bool lastRoundOver = now > w.reloadLastStartTime + w.reloadLastTime;
  const bool aimedBranch = wantAim && player.hitPoints > 1 && ready && !reloading && !w.unarmed && !blockAttacking &&
                           lastRoundOver;

  // Captures by reference, so it uses strafeSideAmt as it stands when called. side and raise are
  // the lag written by GunSway; a leanAmt of 6 shifts the weapon by 0.1.
  auto hipPos = [&] {
    return eng::Vec3(walker.leanAmt / 60 + horizontalGunPosAmt + sideMove + idleX + side +
                         walker.inputX * 0.1f * strafeSideAmt,
                     w.unzoomYPosition + idleY + raise + jumpmove + jumpAmt + switchMove + climbMove + bobMove,
                     w.unzoomZPosition);
  };

  if (aimedBranch) {
    strafeSideAmt = eng::moveTowards(strafeSideAmt, reloading ? 0 : w.strafeSideZoom, 16 * dt);
    if (!dzAiming) {
      const float X = backstab ? w.backstabXPosition : w.zoomXPosition;
      const float Y = backstab ? w.backstabYPosition : w.zoomYPosition;
      const float Z = backstab ? w.backstabZPosition : w.zoomZPosition;
      // The look lag is cut to two thirds, 0.03 becoming 0.02, and the lean and hip offsets are
      // left out, so the sights stay near the centre of the view.
      nextPos = eng::Vec3(idleX + X + side / 1.5f + walker.inputX * 0.1f * strafeSideAmt,
                          idleY + Y + raise / 1.5f + bobMove + switchMove + climbMove + jumpAmt + jumpmove, Z);
      // Replaces the value movementPose chose this frame. The third-person value counts only when
      // it is above 0.
      nextFov = thirdPerson && w.zoomFOVTp > 0 ? w.zoomFOVTp : w.zoomFOV;
      // True means the raising sound is due next. The hip branch sets it back, so each sound plays
      // once per change and not every frame.
      if (zoomSfxState) {
        playSights(sightsUpSnd, w);
        zoomSfxState = false;
      }
    } else {
      // Deadzone aiming leaves the weapon in its hip position and changes only the field of view.
      nextPos = hipPos();
      nextFov = w.zoomFOVDz;
    }
    FovSmoothSpeed = 0.09f;
    yDampSpeed = 0.09f;
    zDampSpeed = 0.15f;
    // A backstab takes only the pose and its timing; movement speed, sensitivity and bob stay as
    // they were.
    if (backstab) return;
    walker.zoomSpeed = true;
    // Scales from the stored base sensitivity, so repeating this each frame does not shrink it
    // further. A block keeps the full value.
    look.sensitivityAmt = w.zoomIsBlock ? look.sensitivity : look.sensitivity * w.zoomSensitivity;
    camPositionBobAmt = towards(camPositionBobAmt, zoomPositionBob, 24 * dt);
    camAngleBobAmt = towards(camAngleBobAmt, zoomAngleBob, 24 * dt);
    weapPositionBobAmt = towards(weapPositionBobAmt, w.zoomBobPosition, 24 * dt);
    weapAngleBobAmt = towards(weapAngleBobAmt, w.zoomBobAngles, 24 * dt);
    if (bob) {
      // Playback slows with little movement input and in water: at half input the target is half
      // the zoom bob speed.
      const float target = (walker.crouched ? zoomBobSpeedCrouch : zoomBobSpeed) * swimBobSpeedAmt * moveInputAmt;
      bob->speed = eng::moveTowards(bob->speed, target, 16 * smoothDt);
    }
    return;
  }

  // Hip.
  FovSmoothSpeed = 0.18f;
  // A longer smoothing time while switching makes the weapon come up more slowly.
  yDampSpeed = inv.switching ? 0.2f : 0.18f;
  zDampSpeed = 0.1f;
  nextPos = hipPos();
  walker.zoomSpeed = false;
  if (!zoomSfxState) {
    playSights(sightsDownSnd, w);
    zoomSfxState = true;
  }
  // Undoes the reduction made while aiming.
  look.sensitivityAmt = look.sensitivity;

  const float camH = cameraHeight();
  const float standH = walker.standingCamHeight;
  const bool atStandingHeight = camH >= standH - 0.001f;
  // With forward-only sprint, strafing at the same time still counts as running if the forward
  // input is at least 0.75.
  const bool running = walker.sprintActive &&
                       (std::fabs(walker.inputY) >= 0.75f || walker.inputX == 0 || !walker.forwardSprintOnly) &&
                       (walker.inputY != 0 || (!walker.forwardSprintOnly && walker.moving)) && !walker.cancelSprint &&
                       !walker.crouched && !walker.prone && atStandingHeight;
  if (running) {
    // Holding fire freezes the strafe offset at its present amount.
    if (!player.zoomed && !fireHeld)
      strafeSideAmt = eng::moveTowards(strafeSideAmt, reloading ? 0 : w.strafeSideSprint, 16 * dt);
    moveBob(sprintPositionBob, sprintAngleBob, w.sprintBobPosition, w.sprintBobAngles, 16, dt);
    // The current speed is scaled by the input amount before the step, so weak input holds the
    // playback back even though the target is fixed.
    if (bob) bob->speed = eng::moveTowards(bob->speed * moveInputAmt, sprintBobSpeed, 16 * smoothDt);
    // During a reload the hip depth from hipPos stays in force.
    if (!reloading) nextPos.z = w.sprintZPosition;
    return;
  }
  strafeSideAmt = eng::moveTowards(strafeSideAmt, reloading ? 0 : w.strafeSideUnzoom, 16 * dt);
  if (walker.crouched) {
    moveBob(crouchPositionBob, crouchAngleBob, w.crouchBobPosition, w.crouchBobAngles, 16, dt);
    if (bob) bob->speed = eng::moveTowards(bob->speed * moveInputAmt, crouchBobSpeed, 16 * smoothDt);
  } else if (walker.prone) {
    moveBob(pronePositionBob, proneAngleBob, w.proneBobPosition, w.proneBobAngles, 16, dt);
    if (bob) bob->speed = eng::moveTowards(bob->speed * moveInputAmt, proneBobSpeed, 16 * smoothDt);
  } else if (atStandingHeight) {
    eng::Vec3 camAng = walkAngleBob, weapAng = w.walkBobAngles;
    // Slower playback in water is paired with a stronger roll: a factor of 0.5 doubles the z
    // angles. On land the factor is 1 and changes nothing.
    camAng.z /= swimBobSpeedAmt;
    weapAng.z /= swimBobSpeedAmt;
    moveBob(walkPositionBob, camAng, w.walkBobPosition, weapAng, 16, dt);
    if (bob) bob->speed = eng::moveTowards(bob->speed, walkBobSpeed * swimBobSpeedAmt * moveInputAmt, 16 * smoothDt);
  }
}

// Combines the smoothed position, animation offsets and recoil into the gun's local position, then
// eases its angles and turns it about the pivot.
void Ironsights::placeWeapon(const WeaponBehavior& w, float smoothDt) {
  eng::Vec3 animPos, animAng;
  if (const CamAndWeapAnims* anims = CamAndWeapAnimsComponent.get()) {
    animPos = anims->weapPosAnim;
    animAng = anims->weapAngleAnim;
  }
  tempGunPos = newPos + eng::scale(animPos, weapPositionBobAmt);
  // Replaces the z from the line above: here the animation's share is subtracted, and the smoothed
  // recoil is added.
  tempGunPos.z = newPos.z + zPosRec - animPos.z * weapPositionBobAmt.z;
  eng::GameObject* g = gun.get();
  if (!g) return;
  eng::Transform& t = g->transform();
  // For the first 0.3 s of a level, and while unarmed, the position is left alone; the rotation
  // below is still applied.
  if (engine().time().timeSinceLevelLoad > 0.3f && !w.unarmed) t.setLocalPosition(tempGunPos);
  // Brings a displaced parent back to its origin in small steps, so the weapon does not jump.
  if (eng::Transform* parent = t.parent())
    if (parent->localPosition() != eng::Vec3())
      parent->setLocalPosition(eng::moveTowards(parent->localPosition(), eng::Vec3(), 0.005f * smoothDt));

  eng::Vec3 targ = eng::scale(animAng, weapAngleBobAmt) * 6.5f;
  if (const WeaponPivot* p = WeaponPivotComponent.get()) targ = targ + p->animOffsetTarg * 6;
  const float dt = engine().time().deltaTime;
  // The damping works on angles, so a change from 350 to 10 degrees goes the short way through 0.
  // pivotAmt keeps the eased result for the next frame.
  pivotAmt.x = eng::smoothDampAngle(pivotAmt.x, targ.x, dampVel2.x, 0.04f, eng::kInfinity, dt);
  pivotAmt.y = eng::smoothDampAngle(pivotAmt.y, targ.y, dampVel2.y, 0.04f, eng::kInfinity, dt);
  pivotAmt.z = eng::smoothDampAngle(pivotAmt.z, targ.z, dampVel2.z, 0.04f, eng::kInfinity, dt);

  // Turn the weapon about the pivot point until its local angles are pivotAmt.
  const eng::Quat want = eng::Quat::euler(pivotAmt);
  const eng::Quat have = t.localRotation();
  if (want == have) return;
  const eng::Quat parentRot = t.parent() ? t.parent()->rotation() : eng::Quat::identity();
  // This is a turn in world space. Applied to the current world rotation, parentRot * have, the
  // inverses cancel and parentRot * want remains, which is the wanted local rotation under the
  // same parent.
  const eng::Quat turn = parentRot * want * have.inverse() * parentRot.inverse();
  const eng::GameObject* p = pivot.get();
  // Without a pivot object the weapon turns about its own position, which then stays where it is.
  const eng::Vec3 about = p ? p->transform().position() : t.position();
  t.setPositionAndRotation(eng::rotatePointAround(t.position(), about, turn), turn * t.rotation());
}
