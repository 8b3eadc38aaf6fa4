#include "player/fps_rigid_body_walker.h"

#include <cmath>
#include <string>

#include "platform/animation/animator.h"
#include "platform/audio/audio.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/base/log.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"
#include "player/camera_control.h"
#include "player/footsteps.h"
#include "player/fps_player.h"
#include "player/input_control.h"
#include "player/ironsights.h"
#include "player/moving_elevator.h"
#include "player/moving_platform.h"
#include "player/player_character.h"
#include "player/smooth_mouse_look.h"
#include "player/weapon_pivot.h"
#include "weapons/player_weapons.h"
#include "weapons/weapon_behavior.h"

namespace {

using eng::Vec3;

constexpr int kCamJump = eng::Animator::stringToHash("CamJump");
constexpr int kCamLand = eng::Animator::stringToHash("CamLand");

// Walking onto a moving object parents the player only from a contact this close to upright.
constexpr float kPlatformContactAngle = 70;

// Landing: a step that moved the body down by more than this is checked for having gone into
// what it hit; less than kLandingTolerance into it is left to the contact solver.
constexpr float kLandingMinTravel = 0.001f;
constexpr float kLandingTolerance = 0.001f;
// The body is put this far into the surface: the contact solver holds a body that touches, but
// not one that hovers a hair above (it would fall through by a step's gravity first).
constexpr float kLandingContactDepth = 0.0005f;
// Surfaces facing less upwards than this are walls, which the contacts handle alone.
constexpr float kLandingMinNormalY = 0.1f;
// A grounded body thrown up by an edge is put back on the top when it is at most this far above
// it (a step's rise at the speeds edges throw it); anything higher is a real flight.
constexpr float kMaxEdgeThrow = 0.15f;

}  // namespace

// --- start ---------------------------------------------------------------------------------

void FPSRigidBodyWalker::onEnable() {
  if (!RigidbodyComponent) RigidbodyComponent = getComponent<eng::Rigidbody>();
  if (eng::Rigidbody* rb = RigidbodyComponent.get()) {
    rb->freezeRotation = true;
    rb->useGravity = true;
  }
  if (!capsule) capsule = getComponent<eng::CapsuleCollider>();
  if (!leanCol)
    if (eng::GameObject* lean = leanObj.get()) leanCol = lean->getComponent<eng::CapsuleCollider>();
  if (!sphereCol) sphereCol = getComponent<eng::SphereCollider>();
  // Deactivating the object stops routines; back from that, landings are watched again.
  if (started_ && !isRunning(afterSteps_)) afterSteps_ = startRoutine(afterSteps());
}

void FPSRigidBodyWalker::start() {
  physics_ = &engine().ensureModule<eng::PhysicsWorld>();
  myTransform = gameObject();
  onEnable();  // links set after the component was enabled
  if (!FPSPlayerComponent) FPSPlayerComponent = getComponent<FPSPlayer>();
  if (!InputComponent) InputComponent = getComponent<InputControl>();
  if (!IronsightsComponent) IronsightsComponent = getComponent<Ironsights>();
  if (eng::GameObject* cam = CameraObj.get()) {
    if (!SmoothMouseLookComponent) SmoothMouseLookComponent = cam->getComponent<SmoothMouseLook>();
    if (!FootstepsComponent) FootstepsComponent = cam->getComponent<Footsteps>();
  }
  if (eng::GameObject* weapons = weaponObj.get())
    if (!PlayerWeaponsComponent) PlayerWeaponsComponent = weapons->getComponent<PlayerWeapons>();
  if (!mainCamTransform) {
    if (eng::Camera* main = eng::Camera::main(engine())) mainCamTransform = main->gameObject();
    else mainCamTransform = engine().findWithTag("MainCamera");
  }
  if (eng::GameObject* mainCam = mainCamTransform.get()) {
    if (!CameraAnimatorComponent) CameraAnimatorComponent = mainCam->getComponent<eng::Animator>();
    if (!CameraControlComponent) CameraControlComponent = mainCam->getComponent<CameraControl>();
  }
  if (!PlayerCharacterComponent)
    if (eng::GameObject* model = PlayerCharacterObj.get())
      PlayerCharacterComponent = model->getComponent<PlayerCharacter>();
  if (CameraControl* cc = CameraControlComponent.get()) cameraSmoothSpeedAmt = cc->camSmoothSpeed;
  upVec = Vec3::up();
  myUpVec = transform().up();

  if (!RigidbodyComponent || !capsule || !InputComponent || !FPSPlayerComponent)
    eng::log::warning("FPSRigidBodyWalker on " + gameObject().name() +
                      " lacks its rigid body, capsule, input or player; it stays still");

  backwardSpeedPercentage = eng::clamp01(backwardSpeedPercentage);
  crouchSpeedPercentage = eng::clamp01(crouchSpeedPercentage);
  proneSpeedPercentage = eng::clamp01(proneSpeedPercentage);
  strafeSpeedPercentage = eng::clamp01(strafeSpeedPercentage);
  zoomSpeedPercentage = eng::clamp01(zoomSpeedPercentage);

  moveSpeedMult = 1;
  staminaForSprintAmt = staminaForSprint;

  if (eng::CapsuleCollider* cap = capsule.get()) {
    cap->height = standingCapsuleheight;
    playerHeightMod = standingCapsuleheight - 2.24f;
    capsuleCheckRadius = cap->radius * 0.9f;
    capsuleCastHeight = cap->height * 0.45f;
    rayCastHeight = cap->height * 1.3f;
    // A zero-height capsule would divide by zero; the jump then keeps its scene value.
    if (cap->height > 0) jumpSpeed = jumpSpeed / (1 - playerHeightMod / cap->height);
    if (eng::CapsuleCollider* lean = leanCol.get()) lean->radius = capsuleCheckRadius;
    // The friction is switched while walking: give the capsule a material of its own so that
    // the template (and anything else sharing it) keeps its values.
    playerPhysicMaterial = cap->material ? std::make_shared<eng::PhysicMaterial>(*cap->material)
                                         : std::make_shared<eng::PhysicMaterial>();
    cap->material = playerPhysicMaterial;
  }
  lowpos = transform().position().y;
  afterSteps_ = startRoutine(afterSteps());
  switch (sprintMode) {
    case sprintType::hold: sprintDelay = 0; break;
    case sprintType::toggle: sprintDelay = 999; break;
    case sprintType::both: sprintDelay = 0.4f; break;
  }
  started_ = true;
}

// --- helpers -------------------------------------------------------------------------------

float FPSRigidBodyWalker::now() const { return static_cast<float>(engine().time().time); }

float FPSRigidBodyWalker::bottom() const {
  if (const eng::CapsuleCollider* cap = capsule.get()) return cap->bounds().min().y;
  return transform().position().y;
}

bool FPSRigidBodyWalker::alive() const {
  const FPSPlayer* player = FPSPlayerComponent.get();
  return player && player->hitPoints >= 1;
}

float FPSRigidBodyWalker::lookPitch() const {
  const SmoothMouseLook* look = SmoothMouseLookComponent.get();
  return look ? look->inputY : 0.0f;
}

void FPSRigidBodyWalker::playAtCamera(const eng::ClipRef& clip) {
  if (!clip) return;
  const eng::GameObject* cam = mainCamTransform.get();
  const Vec3 at = cam ? cam->transform().position() : transform().position();
  engine().ensureModule<eng::AudioSystem>().playClipAt(clip, at, 1, 0, 1, 1, 500);
}

void FPSRigidBodyWalker::cameraTrigger(int triggerHash) {
  if (eng::Animator* anim = CameraAnimatorComponent.get()) {
    anim->speed = 1;
    anim->setTrigger(triggerHash);
  }
}

// The landing clip and the weapon's landing motion, once per stay in the air.
void FPSRigidBodyWalker::playLandEffects() {
  if (inWater || landState) return;
  playAtCamera(landfx);
  if (Ironsights* aim = IronsightsComponent.get())
    if (WeaponPivot* pivot = aim->WeaponPivotComponent.get()) pivot->PlayLandAnim();
  landState = true;
}

void FPSRigidBodyWalker::CalculateFallingDamage(float fallDistance) {
  if (!(fallDamageMultiplier > 0)) return;
  if (FPSPlayer* player = FPSPlayerComponent.get())
    player->ApplyDamage(fallDistance * fallDamageMultiplier, nullptr, false);
}

// --- each frame ----------------------------------------------------------------------------

FPSRigidBodyWalker::Room FPSRigidBodyWalker::clearance(float r) const {
  Room room;
  if (!physics_) return room;
  const Vec3 pos = transform().position();
  const Vec3 a(pos.x, bottom() + r + 0.1f, pos.z);
  const Vec3 s = a + upVec * (standingCapsuleheight - 0.1f - 2 * r);
  const Vec3 c = a + upVec * (crouchingCapsuleHeight - 0.1f - 2 * r);
  constexpr auto kSolid = eng::QueryTriggers::Ignore;
  room.standFromCrouch = !physics_->checkCapsule(pos + myUpVec * 0.75f, s, 0.9f * r, clipMask, kSolid);
  room.standFromProne = !physics_->checkCapsule(a, s, 0.9f * r, clipMask, kSolid);
  room.crouchFromProne = !physics_->checkCapsule(a, c, r, clipMask, kSolid);
  return room;
}

void FPSRigidBodyWalker::crouchControl(const InputControl& in, const Room& room, float t) {
  if (!allowCrouch) return;
  if (!in.crouchHold || swimming || climbing) {
    crouchState = false;
    // The run control and the water and ladders stand the player up where there is room.
    if ((sprintActive || climbing || swimming) && room.standFromCrouch) {
      crouched = false;
      camDampSpeed = 0.2f;
    }
    return;
  }
  if (crouchState || !(t > lastCrouchTime + crouchDelay)) return;
  if (!crouched && crouchRisen) {
    bool changed = false;
    if (prone) {
      if (room.crouchFromProne) {
        crouched = true;
        crouchRisen = false;
        camDampSpeed = 0.15f;
        prone = false;
        changed = true;
      }
    } else {
      crouched = true;
      camDampSpeed = 0.1f;
      changed = true;
    }
    if (changed) {
      lastCrouchTime = lastProneTime = t;
      sprintActive = false;
    }
  } else if (room.standFromCrouch) {
    crouched = false;
    camDampSpeed = 0.2f;
    lastCrouchTime = t;
  }
  crouchState = true;
}

void FPSRigidBodyWalker::proneControl(const InputControl& in, const Room& room, float t) {
  if (!allowProne) return;
  if (!in.proneHold || swimming || climbing || !grounded) {
    proneState = false;
    if ((sprintActive || climbing || swimming) && room.standFromProne) {
      prone = false;
      camDampSpeed = 0.2f;
    }
    return;
  }
  if (proneState || !(t > lastProneTime + proneDelay)) return;
  if (prone) {
    if (room.standFromProne) {
      prone = false;
      camDampSpeed = 0.2f;
    }
  } else {
    crouched = false;
    prone = true;
    camDampSpeed = 0.1f;
    sprintActive = false;
  }
  lastProneTime = lastCrouchTime = t;
  crouchRisen = proneRisen = false;
  proneState = true;
}

void FPSRigidBodyWalker::updateFriction() {
  eng::PhysicMaterial* m = playerPhysicMaterial.get();
  if (!lowerMoveFriction || !m) return;
  if (moving && !frictionState) {
    m->frictionCombine = eng::CombineMode::Minimum;
    m->staticFriction = m->dynamicFriction = 0.01f;
    frictionState = true;
  } else if (!moving && frictionState) {
    m->frictionCombine = eng::CombineMode::Maximum;
    m->staticFriction = m->dynamicFriction = 1;
    frictionState = false;
  }
}

void FPSRigidBodyWalker::jumpAndLanding(const InputControl& in, float t, bool controls) {
  FPSPlayer* player = FPSPlayerComponent.get();
  if (grounded && jumping) {
    if (t > jumpTimer + 0.1f) {
      playLandEffects();
      cameraTrigger(kCamLand);
      jumpfxstate = true;
      jumpBtn = false;
      jumping = false;
    }
  } else if (grounded && !jumping && allowJumping && controls) {
    const WeaponBehavior* weapon = WeaponBehaviorComponent.get();
    const bool aimed = player && player->zoomed;
    const bool aimAllows = !aimed || (weapon && weapon->canJumpZoom);
    if (in.jumpPress && aimAllows && jumpBtn && !crouched && !prone && !belowWater && canWaterJump && !climbing &&
        t > landStartTime + antiBunnyHopFactor && (!rayTooSteep || inWater)) {
      jumpTimer = t;
      if (jumpfxstate) {
        if (player) playAtCamera(player->jumpfx);
        jumpfxstate = false;
      }
      if (Ironsights* aim = IronsightsComponent.get())
        if (WeaponPivot* pivot = aim->WeaponPivotComponent.get()) pivot->PlayJumpAnim();
      cameraTrigger(kCamJump);
      if (eng::Rigidbody* rb = RigidbodyComponent.get()) {
        const float g = physics_ ? physics_->gravity.y : -9.81f;
        const float lift = -2 * jumpSpeed * g;
        if (lift > 0) rb->addForce(upVec * std::sqrt(lift), eng::ForceMode::VelocityChange);
      }
      jumping = true;
    }
    if (!in.jumpHold && t > landStartTime + antiBunnyHopFactor) jumpBtn = true;
  }
  if (!grounded && t > airTime + 0.2f) landState = false;
}

void FPSRigidBodyWalker::update() {
  if (!started_) return;
  // Paused: no control is taken, so a tap on the paused screen does nothing at the resume.
  if (!(engine().time().timeScale > 0)) return;
  InputControl* inPtr = InputComponent.get();
  eng::CapsuleCollider* cap = capsule.get();
  FPSPlayer* player = FPSPlayerComponent.get();
  if (!inPtr || !cap || !player || !RigidbodyComponent) return;
  const InputControl& in = *inPtr;
  const float t = now();
  eng::Transform& tr = transform();

  capsuleCheckRadius = cap->radius * 0.9f;
  const float r = capsuleCheckRadius;
  const Vec3 pos = tr.position();
  const float low = bottom();
  eyePos = pos + myUpVec * ((pos.y - low) + eyeHeight);

  // The body turns with the view's yaw only.
  if (const eng::GameObject* cam = CameraObj.get()) {
    const eng::Quat yaw = eng::Quat::euler(0, cam->transform().eulerAngles().y, 0);
    if (!(tr.rotation() == yaw)) tr.setRotation(yaw);
  }

  if (in.reloadPress) reloadLatch_ = true;

  // The dead take no control: no posture change and no jump (the landing of a jump in flight
  // still happens).
  const bool controls = alive();
  const Room room = controls ? clearance(r) : Room{};
  if (controls) {
    crouchControl(in, room, t);
    proneControl(in, room, t);
    if (in.jumpHold && (crouched || prone) && room.standFromProne) {
      crouched = prone = false;
      camDampSpeed = 0.2f;
      lastProneTime = lastCrouchTime = landStartTime = t;
    }
  }

  // How far the camera stands above the body tells whether it has risen from a posture.
  const eng::GameObject* mainCam = mainCamTransform.get();
  const float camY = mainCam ? mainCam->transform().position().y : pos.y + midPos;
  const float h = camY - pos.y;
  if (h > 0.95f * standingCamHeight) {
    camDampSpeed = 0.1f;
    if (!prone) proneRisen = true;
  }
  proneMove = moving && prone;
  if (h > 0.5f * crouchingCamHeight && !crouchRisen) {
    camDampSpeed = 0.1f;
    crouchRisen = true;
  }

  moving = std::fabs(inputY) > 0.15f || std::fabs(inputX) > 0.15f;
  updateFriction();
  jumpAndLanding(in, t, controls);
}

// --- each physics step -----------------------------------------------------------------------

void FPSRigidBodyWalker::inputTargets(const InputControl& in, float t, float dt, float pitch) {
  const bool running = canRun;
  checkDirection = transform().transformDirection(Vec3(in.moveX * limitStrafeSpeed, 0, in.moveY * limitStrafeSpeed));
  // A forced forward run goes on with the stick released: the wall probe looks where it goes.
  if (running && forwardSprintOnly && checkDirection == Vec3()) checkDirection = transform().forward();
  eng::RaycastHit hit;
  const bool wall = physics_ && physics_->capsuleCast(sweepBase, sweepHeight, 0.45f * capsuleCheckRadius, checkDirection,
                                                      hit, capsuleCastDist, clipMask, eng::QueryTriggers::Ignore);
  const bool pitchLocked = prone && pitch > 25;
  const bool pastDeadzone = std::fabs(in.moveY) > in.deadzone;

  if (!wall || climbing) {
    if (running && forwardSprintOnly) {
      inputY = 1;
    } else if (running) {
      inputY = pastDeadzone ? eng::lerp(inputY, eng::sign(in.moveY), InputYLerpSpeed * dt) : 0;
    } else if (pitchLocked) {
      inputY = 0;
      inputYSmoothed = 0;
    } else {
      inputY = pastDeadzone ? in.moveY : 0;
    }
    InputYLerpSpeed = swimming ? 3 : InputLerpSpeed;
  } else {
    const bool solid = hit.collider && !hit.collider->isTrigger;
    if (((!hit.rigidbody && grounded) || t < airTime + 0.5f) && solid) {
      // Against a wall: forward input stops at once, backing away still works.
      inputY = (in.moveY < -in.deadzone && !pitchLocked) ? in.moveY : 0;
      InputYLerpSpeed = 128;
    } else {
      inputY = (pastDeadzone && !pitchLocked) ? in.moveY : 0;
    }
  }

  InputXLerpSpeed = swimming ? 3 : InputLerpSpeed;
  if (running) {
    inputX = std::fabs(in.moveX) > 0.4f ? eng::sign(in.moveX) : 0;
  } else if (pitchLocked) {
    inputX = 0;
    inputXSmoothed = 0;
  } else {
    inputX = in.moveX;
  }
  const FPSPlayer* player = FPSPlayerComponent.get();
  if (player && player->restarting) inputX = inputY = 0;

  inputXSmoothed = eng::lerp(inputXSmoothed, inputX, dt * InputXLerpSpeed);
  inputYSmoothed = eng::lerp(inputYSmoothed, inputY, dt * InputYLerpSpeed);
}

void FPSRigidBodyWalker::weaponLowering() {
  hideWeapon = (holdingBreath && lowerGunForSwim) || (climbing && lowerGunForClimb) || (holdingObject && lowerGunForHold);
  if (!hideWeapon) {
    hideState = false;
    return;
  }
  if (hideState) return;
  if (PlayerWeapons* weapons = PlayerWeaponsComponent.get()) {
    weapons->pullGrenadeState = false;
    weapons->offhandThrowActive = false;
    weapons->grenadeThrownState = false;
  }
  if (WeaponBehavior* weapon = WeaponBehaviorComponent.get()) weapon->CancelWeaponPull(true);
  hideState = true;
}

void FPSRigidBodyWalker::stepLift(float t) {
  const eng::CapsuleCollider* cap = capsule.get();
  eng::Rigidbody* rb = RigidbodyComponent.get();
  if (!cap || !rb || !physics_) return;
  const Vec3 dir = checkDirection.normalized();
  if (dir == Vec3()) return;
  constexpr auto kSolid = eng::QueryTriggers::Ignore;
  const Vec3 pos = transform().position();
  const float low = bottom();
  eng::RaycastHit face;
  if (!physics_->raycast(Vec3(pos.x, low + 0.7f * cap->radius, pos.z), dir, face, stepDist, clipMask, kSolid)) return;
  if (!(t > lastStepTime + stepDelay) || face.rigidbody) return;
  const Vec3 high(pos.x, low + maxStepHeight, pos.z);
  if (physics_->raycast(high, dir, stepDist, clipMask, kSolid)) return;  // taller than a step: a wall
  if (!(eng::angle(face.normal, myUpVec) > 85)) return;                  // a ramp, not a step face
  eng::RaycastHit top;
  if (!physics_->raycast(high + dir * stepDist, -myUpVec, top, maxStepHeight, clipMask, kSolid)) return;
  const float stepHeight = maxStepHeight - top.distance;
  if (stepHeight > 0.9f * cap->radius) {
    rb->setPosition(pos + upVec * (stepHeight * 0.5f));
    stepStartY_ += stepHeight * 0.5f;  // the lift is not the step's own movement
    lastStepTime = t;
  }
}

void FPSRigidBodyWalker::airAndLanding(float t) {
  const float y = transform().position().y;
  if (!grounded) {
    if (airTimeState) {
      airTime = t;
      airTimeState = false;
    }
    // The fall is measured from where the ground was left.
    if (!falling) {
      falling = true;
      fallStartLevel = y;
    }
    fallingDistance = fallStartLevel - y;
    return;
  }
  if (const eng::CapsuleCollider* cap = capsule.get()) stepDist = cap->radius * 1.6f;
  if (!crouched) stepLift(t);
  else lastStepTime = t - 0.4f;
  if (CameraControl* cc = CameraControlComponent.get())
    cc->camSmoothSpeed = t <= lastStepTime + 0.3f ? 0.12f : cameraSmoothSpeedAmt;

  airTimeState = true;
  if (!falling) return;
  fallingDistance = 0;
  landStartTime = t;
  const float drop = fallStartLevel - transform().position().y;
  if (drop > 2) {
    playLandEffects();
    cameraTrigger(kCamLand);
  }
  if (transform().position().y < fallStartLevel - fallDamageThreshold && !inWater) CalculateFallingDamage(drop);
  falling = false;
}

void FPSRigidBodyWalker::running(const InputControl& in, float t, float dt) {
  if (!allowSprinting) return;
  const float scale = engine().time().timeScale;
  const bool moveInput = inputY != 0 || (!forwardSprintOnly && inputX != 0);
  if (moveInput && in.sprintHold) {
    if (!sprintStartState) {
      sprintStart = t;
      sprintStartState = true;
      sprintEndState = false;
      if (sprintEnd - t < sprintDelay * scale) sprintActive = !sprintActive;
    }
  } else if (moveInput) {
    if (!sprintEndState) {
      sprintEnd = t;
      sprintEndState = true;
      sprintStartState = false;
      if (t - sprintStart > sprintDelay * scale) sprintActive = false;
    }
  } else if (!in.sprintHold) {
    sprintActive = false;
    // A release while standing still still ends the press, so the next press counts.
    if (!sprintEndState) {
      sprintEnd = t;
      sprintEndState = true;
      sprintStartState = false;
    }
  }

  const bool reloadAsked = reloadLatch_;
  reloadLatch_ = false;
  if (sprintActive && !sprintReload && reloadAsked)
    if (WeaponBehavior* weapon = WeaponBehaviorComponent.get())
      if (weapon->CheckForReload()) {
        cancelSprint = true;
        sprintActive = false;
        weapon->CheckForReload();
      }

  FPSPlayer* player = FPSPlayerComponent.get();
  if (limitedSprint && staminaForSprintAmt <= 0 && !breathFxState) {
    if (catchBreathSound && player) playAtCamera(player->catchBreath);
    breathFxState = true;
  }
  if (!canRun && cancelSprint && !in.zoomHold) cancelSprint = false;
  if (limitedSprint && staminaForSprintAmt <= 0) staminaDepleted = true;

  canRun = grounded && sprintActive && !crouched && !prone && !cancelSprint &&
           ((inputY > 0 && forwardSprintOnly) || (moving && !forwardSprintOnly));
  if (canRun) {
    if (player) player->zoomed = false;
    sprintStopState = true;
    if (limitedSprint && staminaForSprintAmt > 0) staminaForSprintAmt -= dt;
    return;
  }
  if (sprintStopState) {
    sprintStopTime = t;
    sprintStopState = false;
  }
  if (!limitedSprint) return;
  if (!sprintRegenWait || !staminaDepleted) {
    staminaForSprintAmt = std::min(staminaForSprintAmt + dt, staminaForSprint);
    breathFxState = false;
  } else if (t > sprintStopTime + sprintRegenTime) {
    staminaForSprintAmt = staminaForSprint;
    staminaDepleted = false;
    breathFxState = false;
  }
}

void FPSRigidBodyWalker::postureHeights(float dt) {
  eng::CapsuleCollider* cap = capsule.get();
  if (!cap || !(engine().time().timeSinceLevelLoad > 0.5)) return;
  const float f = 1 + playerHeightMod / 2.24f;
  if (prone || !alive()) {
    midPos = proneCamHeight;
    cap->height = crouchingCapsuleHeight / 1.15f;
  } else if (crouched) {
    midPos = crouchingCamHeight;
    if (cap->height > crouchingCapsuleHeight) cap->height = std::max(cap->height - 4 * f * dt, crouchingCapsuleHeight);
  } else {
    midPos = standingCamHeight;
    const CameraControl* cc = CameraControlComponent.get();
    const float rate = cc && cc->thirdPersonActive ? 2.0f : 0.9f;
    if (cap->height < standingCapsuleheight)
      cap->height = std::min(cap->height + 4 * f * dt * rate, standingCapsuleheight);
  }
}

void FPSRigidBodyWalker::leaning(const InputControl& in, float dt) {
  eng::CapsuleCollider* lean = leanCol.get();
  if (!allowLeaning) {
    if (lean && lean->enabled()) lean->setEnabled(false);
    leanAmt = 0;
    return;
  }
  if (!(leanDistance > 0)) return;
  const float r = capsuleCheckRadius;
  leanAmt = 0;
  const bool oneSide = in.leanLeftHold != in.leanRightHold;
  if (engine().time().timeSinceLevelLoad > 0.5 && alive() && !canRun && !prone && grounded && oneSide && physics_) {
    const Vec3 pos = transform().position();
    if (!crouched) {
      leanCheckPos = pos + upVec * r;
      leanFactorAmt = standLeanAmt;
    } else {
      leanCheckPos = pos;
      leanFactorAmt = crouchLeanAmt;
    }
    const float height = capsule ? capsule->height : standingCapsuleheight;
    leanCheckPos2 = pos + upVec * (height * 0.5f - r);
    const Vec3 side = in.leanLeftHold ? -transform().right() : transform().right();
    const float reach = leanDistance * leanFactorAmt;
    eng::RaycastHit hit;
    if (!physics_->capsuleCast(leanCheckPos, leanCheckPos2, 0.8f * r, side, hit, reach, clipMask))
      leanAmt = in.leanLeftHold ? -reach : reach;
  }
  if (eng::SphereCollider* sphere = sphereCol.get(); sphere && sphere->enabled() && sphere->center.x != leanAmt)
    sphere->center.x = leanAmt;
  leanPos = eng::smoothDamp(leanPos, leanAmt, leanVel, 0.1f, eng::kInfinity, dt);
  if (lean) {
    const bool on = std::fabs(leanAmt) > 0.1f;
    if (lean->enabled() != on) lean->setEnabled(on);
    lean->height = crouched ? 0.75f : 1.5f;
  }
}

void FPSRigidBodyWalker::ladderAndSwimSpeed(const InputControl& in, float pitch) {
  if (!(climbing || swimming) || jumping) return;
  eng::Rigidbody* rb = RigidbodyComponent.get();
  if (!rb) return;
  Vec3 v = rb->velocity();
  if (in.moveY <= 0.1f) {
    v.y = 0;
    rb->setVelocity(v);
    return;
  }
  if (climbing) {
    // Looking up climbs up.
    verticalSpeedAmt = eng::clamp(climbSpeed * 0.25f * (pitch / 48) + 0.2f, -climbSpeed, climbSpeed);
  } else {
    verticalSpeedAmt = eng::clamp(verticalSpeedAmt, -swimSpeed, swimSpeed);
    const float swimRate = swimSpeed * pitch / 48 + 1;
    if (belowWater) {
      if (pitch > -15) {
        verticalSpeedAmt = swimRate;
      } else {
        eng::RaycastHit hit;
        const bool floor = physics_ && physics_->capsuleCast(p1, p2, 0.9f * capsuleCheckRadius, -upVec, hit,
                                                             capsuleCastHeight, clipMask);
        verticalSpeedAmt = floor ? 0 : swimRate;
      }
    } else {
      verticalSpeedAmt = pitch < -55 ? 1 - std::fabs(pitch / 48) * swimSpeed : 0;
    }
  }
  v.y = verticalSpeedAmt;
  rb->setVelocity(v);
}

void FPSRigidBodyWalker::drowningStep(float t) {
  FPSPlayer* player = FPSPlayerComponent.get();
  if (!player || player->invulnerable) return;
  if (holdingBreath) {
    if (t - diveStartTime > holdBreathDuration / 1.5f) drowning = true;
    if (t - diveStartTime > holdBreathDuration && t > drownStartTime) {
      player->ApplyDamage(drownDamage, nullptr, false);
      drownStartTime = t + 1.75f;
    }
  } else if (drowning) {
    playAtCamera(player->gasp);
    drowning = false;
  }
}

void FPSRigidBodyWalker::groundProbe(float t) {
  const eng::CapsuleCollider* cap = capsule.get();
  if (!cap || !physics_) return;
  const Footsteps* steps = FootstepsComponent.get();
  eng::RaycastHit hit;
  const bool found = physics_->capsuleCast(p1, p1 + myUpVec * (0.8f * cap->radius), 0.9f * capsuleCheckRadius, -myUpVec,
                                           hit, capsuleCastHeight * 1.2f, clipMask);
  auto useClip = [&](const eng::ClipRef& clip) {
    if (clip) landfx = clip;
  };
  if (found) {
    grounded = true;
    if (climbing) {
      if (steps) useClip(steps->dirtLand);
    } else if (!inWater && !swimming && steps) {
      const std::string& tag = hit.object->tag();
      if (tag == "Water") useClip(steps->waterLand);
      else if (tag == "Dirt") useClip(steps->dirtLand);
      else if (tag == "Wood") useClip(steps->woodLand);
      else if (tag == "Metal") useClip(steps->metalLand);
      else if (tag == "Stone") useClip(steps->stoneLand);
      else useClip(steps->dirtLand);
    }
    return;
  }
  if (climbing) {
    grounded = true;
    if (steps) useClip(steps->dirtLand);
  } else if (swimming) {
    grounded = true;
  } else if (t > lastStepTime + 0.3f) {
    // A step lift does not unground the player.
    grounded = false;
  }
}

void FPSRigidBodyWalker::slopeTest() {
  if (!physics_) return;
  const Vec3 pos = transform().position();
  eng::RaycastHit first;
  if (!physics_->raycast(pos, -myUpVec, first, rayCastHeight, clipMask)) return;
  if (eng::angle(first.normal, upVec) <= float(slopeLimit) || inWater) {
    rayTooSteep = false;
  } else {
    // A steep surface may still be walked down: compare with the ground a little ahead.
    eng::RaycastHit ahead;
    const Vec3 from = pos + moveDirection.normalized() * capsuleCheckRadius;
    const bool hitAhead = physics_->raycast(from, -myUpVec, ahead, rayCastHeight, clipMask);
    rayTooSteep = hitAhead && !(ahead.point.y < first.point.y);
  }
  if (Footsteps* steps = FootstepsComponent.get()) {
    // Scenes here have no terrain: the surface is known by its tag.
    steps->onTerrain = false;
    if (steps->materialType != first.object->tag()) steps->materialType = first.object->tag();
  }
}

void FPSRigidBodyWalker::drive(const InputControl& in) {
  eng::Rigidbody* rb = RigidbodyComponent.get();
  const FPSPlayer* player = FPSPlayerComponent.get();
  if (!rb || !player) return;
  if (!alive() || player->restarting) {
    if (SmoothMouseLook* look = SmoothMouseLookComponent.get(); look && look->enabled()) {
      look->setEnabled(false);
      lookOffByWalker_ = true;
    }
    return;
  }
  if (lookOffByWalker_) {
    // Back from a death (a match respawn): the player can look again.
    if (SmoothMouseLook* look = SmoothMouseLookComponent.get()) look->setEnabled(true);
    lookOffByWalker_ = false;
  }
  const float t = now();
  if (!(grounded || climbing || swimming || t < airTime + 0.45f)) return;
  moveDirection = transform().transformDirection(Vec3(inputXSmoothed * limitStrafeSpeed, 0, inputYSmoothed * limitStrafeSpeed)) *
                  (speed * speedAmtX * speedAmtY * crouchSpeedAmt * proneSpeedAmt * zoomSpeedAmt);
  // On a surface too steep to stand on the body slides without drive.
  if (capsuleTooSteep && rayTooSteep && !climbing && !swimming) {
    steepRefused_ = steepCollider_;
    steepRefusedAway_ = steepAway_;
    return;
  }
  // Slid back to its foot, the body is not driven up it again while it touches it.
  if (steepRefused_ && !climbing && !swimming) {
    const float into = eng::dot(moveDirection, steepRefusedAway_);
    if (into < 0) moveDirection -= steepRefusedAway_ * into;
  }
  const float maxChange = float(maxVelocityChange);
  velocityChange = moveDirection - velocity;
  velocityChange.x = eng::clamp(velocityChange.x, -maxChange, maxChange);
  velocityChange.z = eng::clamp(velocityChange.z, -maxChange, maxChange);
  velocityChange.y = 0;
  if (climbing) {
    if (in.moveY > 0.1f) {
      velocityChange.y = verticalSpeedAmt;
    } else if (in.jumpHold) {
      velocityChange.y = climbSpeed * 0.75f;
      inputY = 1;
    } else if (in.crouchHold) {
      velocityChange.y = -climbSpeed * 0.75f;
      inputY = -1;
    }
  }
  rb->addForce(velocityChange, eng::ForceMode::VelocityChange);
}

void FPSRigidBodyWalker::gravityStep(const InputControl& in, float t, float dt) {
  eng::Rigidbody* rb = RigidbodyComponent.get();
  if (!rb) return;
  if (climbing) {
    rb->useGravity = false;
    return;
  }
  if (swimming) {
    if (t - swimStartTime < 0.2f) {
      eng::RaycastHit hit;
      const bool floor =
          physics_ && physics_->capsuleCast(p1, p2, 0.9f * capsuleCheckRadius, -upVec, hit, capsuleCastHeight, clipMask);
      if (t < landStartTime + 0.3f && !floor) rb->addForce(upVec * swimmingVerticalSpeed, eng::ForceMode::VelocityChange);
    } else {
      if (in.jumpHold) {
        if (belowWater) {
          swimmingVerticalSpeed = eng::moveTowards(swimmingVerticalSpeed, 3, 4 * dt);
          if (holdingBreath) canWaterJump = false;
        } else {
          swimmingVerticalSpeed = 0;
        }
      } else if (in.crouchHold) {
        swimmingVerticalSpeed = eng::moveTowards(swimmingVerticalSpeed, -3, 4 * dt);
      } else {
        swimmingVerticalSpeed = belowWater ? eng::moveTowards(swimmingVerticalSpeed, -0.2f, 4 * dt) : 0;
      }
      if (!belowWater && !in.jumpHold) canWaterJump = true;
      rb->addForce(upVec * swimmingVerticalSpeed, eng::ForceMode::VelocityChange);
    }
    rb->useGravity = false;
    return;
  }
  rb->useGravity = true;
  // Twice gravity in the air and while standing; a crouched or prone body on the ground is spared.
  if (!(grounded && (crouched || prone)) && physics_) rb->addForce(physics_->gravity * rb->mass, eng::ForceMode::Force);
}

void FPSRigidBodyWalker::fixedUpdate() {
  if (!started_) return;
  if (!(engine().time().timeScale > 0)) return;
  InputControl* inPtr = InputComponent.get();
  eng::CapsuleCollider* cap = capsule.get();
  eng::Rigidbody* rb = RigidbodyComponent.get();
  FPSPlayer* player = FPSPlayerComponent.get();
  if (!inPtr || !cap || !rb || !player) return;
  const InputControl& in = *inPtr;
  const float t = now();
  const float dt = engine().deltaTime();
  const float pitch = lookPitch();

  // 1. The current weapon and the probe geometry.
  if (PlayerWeapons* weapons = PlayerWeaponsComponent.get())
    WeaponBehaviorComponent = weapons->CurrentWeaponBehaviorComponent;
  const float r = capsuleCheckRadius;
  const Vec3 pos = transform().position();
  p1 = pos;
  if (prone) {
    p2 = p1 + upVec * (0.4f * cap->height);
    capsuleCastDist = 0.25f * r;
    sweepBase = pos;
    sweepHeight = pos + upVec * (0.25f * r);
  } else {
    p2 = p1 + myUpVec * (0.45f * cap->height);
    capsuleCastDist = 0.2f * playerHeightMod + 0.5f;
    sweepBase = pos - upVec * (0.3f * r);
    sweepHeight = pos + upVec * (r * (crouched ? 0.5f : 0.75f));
  }
  velocity = rb->velocity();
  stepStartY_ = pos.y;
  stepStarted_ = true;

  // 2. Input targets, while alive.
  if (alive()) inputTargets(in, t, dt, pitch);
  // 3. Weapon lowering.
  weaponLowering();
  // 4. Air, step lift and landing.
  airAndLanding(t);
  // 5. Running and stamina.
  running(in, t, dt);

  // 6. Base speed.
  const float target = canRun ? sprintSpeed : swimming ? swimSpeed : walkSpeed * moveSpeedMult;
  if (std::fabs(speed - target) > 0.1f) speed = eng::moveTowards(speed, target, (canRun ? 12.0f : 16.0f) * dt);

  // 7. Speed factors.
  zoomSpeedAmt = eng::moveTowards(zoomSpeedAmt, zoomSpeed ? zoomSpeedPercentage : 1.0f, dt);
  crouchSpeedAmt =
      eng::moveTowards(crouchSpeedAmt, crouched || midPos < standingCamHeight ? crouchSpeedPercentage : 1.0f, dt);
  proneSpeedAmt =
      eng::moveTowards(proneSpeedAmt, prone && midPos < standingCamHeight ? proneSpeedPercentage : 1.0f, dt);
  speedAmtY = eng::moveTowards(speedAmtY, inputY < 0 ? backwardSpeedPercentage : 1.0f, dt);
  speedAmtX = eng::moveTowards(speedAmtX, inputX != 0 && inputY == 0 ? strafeSpeedPercentage : 1.0f, dt);

  // 8.-11.
  postureHeights(dt);
  leaning(in, dt);
  ladderAndSwimSpeed(in, pitch);
  drowningStep(t);

  // 12.-14.
  groundProbe(t);
  slopeTest();
  limitStrafeSpeed = std::fabs(inputX) > 0.5f && std::fabs(inputY) > 0.5f ? diagonalStrafeAmt : 1.0f;

  // 15.-17.
  drive(in);
  // The contacts of the coming step say afresh whether the body is on a too-steep surface.
  capsuleTooSteep = steepSeen_;
  steepSeen_ = false;
  gravityStep(in, t, dt);
  Vec3 v = rb->velocity();
  if (v.y > verticalSpeedLimit) {
    v.y = verticalSpeedLimit;
    rb->setVelocity(v);
  }
}

// --- contacts ------------------------------------------------------------------------------

eng::GameObject* FPSRigidBodyWalker::platformOf(const eng::Collision& c) const {
  auto carries = [](eng::GameObject* o) {
    return o && (o->getComponent<MovingPlatform>() || o->getComponent<MovingElevator>());
  };
  if (carries(c.object)) return c.object;
  if (c.rigidbody && carries(&c.rigidbody->gameObject())) return &c.rigidbody->gameObject();
  return nullptr;
}

bool FPSRigidBodyWalker::isPlatform(const eng::Collision& c) const { return platformOf(c) != nullptr; }

// Right after each physics step, before anything sees the pose, the body is kept on the
// surface it meets. Falling, it covers up to a step of travel in one step and would come to rest
// inside what it lands on, to be pushed out over the next steps (the view dipping with it): it
// is put on the surface instead and loses the speed it had into it, at any falling speed. Walking
// over an edge (a step it was lifted onto, one its round bottom rolls over, the crest of a ramp),
// the contact throws it upwards and it would overshoot the top: once clear of the edge it is
// put down on the top and keeps no upward speed.
eng::Routine FPSRigidBodyWalker::afterSteps() {
  for (;;) {
    co_await eng::nextPhysicsStep();
    keepOnSurface();
  }
}

// Looks down from `lift` above the centre of the capsule's bottom sphere with a sphere a little
// smaller than it, so that walls the body touches are not taken for the ground. Gives the height
// of the capsule's bottom above the surface below (negative inside it), within `reach`.
bool FPSRigidBodyWalker::surfaceBelow(float lift, float reach, float& gap, Vec3& normal) const {
  const eng::CapsuleCollider* cap = capsule.get();
  if (!cap || !physics_) return false;
  const float r = cap->radius;
  const float rs = capsuleCheckRadius;
  const eng::Bounds box = cap->bounds();
  const Vec3 foot(box.center.x, box.min().y + r, box.center.z);
  eng::RaycastHit hit;
  if (!physics_->sphereCast(foot + upVec * lift, rs, -upVec, hit, lift + (r - rs) + reach, clipMask,
                            eng::QueryTriggers::Ignore))
    return false;
  normal = hit.normal;
  if (!(normal.y > kLandingMinNormalY)) return false;  // a wall: the contacts handle it
  gap = hit.distance - lift - (r - rs) / normal.y;
  return true;
}

void FPSRigidBodyWalker::keepOnSurface() {
  // Only after a step this walker took part in (it knows where the body started from).
  if (!stepStarted_) return;
  stepStarted_ = false;
  eng::Rigidbody* rb = RigidbodyComponent.get();
  const eng::CapsuleCollider* cap = capsule.get();
  if (!rb || !cap || rb->isKinematic || climbing || swimming) return;
  const float moved = transform().position().y - stepStartY_;  // during the step that just ran
  float gap = 0;
  Vec3 n;
  if (moved < -kLandingMinTravel) {
    // Never sunk deeper than the step's travel; looked at from inside the capsule, where
    // nothing else can be.
    const float lift = std::min(-moved + 0.05f, std::max(cap->height - 2 * cap->radius, 0.0f) + (cap->radius - capsuleCheckRadius));
    if (!surfaceBelow(lift, 0, gap, n)) return;
    const float raise = -gap - kLandingContactDepth;
    if (!(raise > kLandingTolerance)) return;
    rb->setPosition(transform().position() + upVec * raise);
    const Vec3 v = rb->velocity();
    const float into = eng::dot(v, n);
    if (into < 0) rb->setVelocity(v - n * into);
  } else if (moved > kLandingMinTravel && grounded && !jumping && !inWater) {
    if (!surfaceBelow(0, kMaxEdgeThrow, gap, n)) return;
    const float drop = gap + kLandingContactDepth;
    if (!(drop > kLandingTolerance)) return;
    // Only onto something higher than it stood on: a push off level ground is a real flight.
    const float low = bottom();
    if (!(low - gap > low - moved + kLandingTolerance)) return;
    rb->setPosition(transform().position() - upVec * drop);
    Vec3 v = rb->velocity();
    if (v.y > 0) {
      v.y = 0;
      rb->setVelocity(v);
    }
  }
}

void FPSRigidBodyWalker::onCollisionEnter(const eng::Collision& collision) {
  if (!started_) return;
  const float limit = bottom() + capsuleCheckRadius;
  for (const eng::ContactPoint& contact : collision.contacts) {
    if (!(contact.point.y < limit) || parentState) continue;
    if (!(eng::angle(contact.normal, upVec) < kPlatformContactAngle)) continue;
    eng::GameObject* platform = platformOf(collision);
    if (!platform) continue;
    eng::Transform& carrier = platform->transform();
    transform().setParent(&carrier, true);
    if (eng::GameObject* cam = CameraObj.get()) {
      cam->transform().setParent(&carrier, true);
      cam->transform().setLocalScale(Vec3::one());
    }
    if (PlayerCharacter* model = PlayerCharacterComponent.get())
      if (eng::GameObject* body = model->fpBodyObj.get()) body->transform().setParent(&carrier, true);
    playerParented = parentState = true;
  }
}

void FPSRigidBodyWalker::onCollisionStay(const eng::Collision& collision) {
  if (!started_) return;
  const float low = bottom();
  const float limit = low + capsuleCheckRadius;
  for (const eng::ContactPoint& contact : collision.contacts) {
    if (!(contact.point.y < limit)) continue;
    lowpos = std::min(lowpos, contact.point.y);
    // Pushed up a surface too steep to stand on by more than 0.2 since first touching it. Any
    // such contact of the step counts, whatever else the body touches.
    if (eng::angle(contact.normal, upVec) > float(slopeLimit) && !inWater && lowpos < low - 0.2f) {
      capsuleTooSteep = steepSeen_ = true;
      steepCollider_ = collision.collider;
      steepAway_ = Vec3(contact.normal.x, 0, contact.normal.z).normalized();
    }
  }
}

void FPSRigidBodyWalker::onCollisionExit(const eng::Collision& collision) {
  if (!started_) return;
  if (playerParented && isPlatform(collision)) {
    const FPSPlayer* player = FPSPlayerComponent.get();
    eng::GameObject* home = mainObj.get();
    transform().setParent(player && player->removePrefabRoot ? nullptr : (home ? &home->transform() : nullptr), true);
    if (eng::GameObject* cam = CameraObj.get()) {
      cam->transform().setParent(nullptr, true);
      cam->transform().setLocalScale(Vec3::one());
    }
    if (PlayerCharacter* model = PlayerCharacterComponent.get())
      if (eng::GameObject* body = model->fpBodyObj.get()) body->transform().setParent(nullptr, true);
    playerParented = false;
  }
  parentState = false;
  lowpos = transform().position().y;
  if (collision.collider && collision.collider == steepRefused_.get()) steepRefused_ = nullptr;
}

void FPSRigidBodyWalker::senseForNpcs(NpcPlayerSense& out) const {
  eng::CapsuleCollider* cap = capsule.get();
  out.capsule = cap;
  out.capsuleHeight = cap ? cap->height : 2;
  out.leanObj = leanObj.get();
  out.leanCol = leanCol.get();
  out.leanAmt = leanAmt;
  out.dropTime = dropTime;
  out.sprintActive = sprintActive;
  out.crouched = crouched;
  out.prone = prone;
}
