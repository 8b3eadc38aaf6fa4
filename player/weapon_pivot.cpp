/*
 * Each frame, update settles the aiming mode through modeStep, reads the weapon's present offset
 * from two transforms and chooses a yaw step and a pitch step. In deadzone mode the steps come
 * from the look input and stop at the box's edge; otherwise they are smoothed steps back towards
 * the centre. The yaw step then turns this object and the pitch step turns its first child. The
 * mode is shared with the mouse look and gun sway through flags that are switched only when the
 * mode changes, which init tracks.
 */
#include "player/weapon_pivot.h"

#include "platform/animation/animator.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/input/input.h"
#include "platform/render/render.h"
#include "platform/ui/ui.h"
#include "player/camera_control.h"
#include "player/cam_and_weap_anims.h"
#include "player/fps_player.h"
#include "player/fps_rigid_body_walker.h"
#include "player/gun_sway.h"
#include "player/input_control.h"
#include "player/ironsights.h"
#include "player/smooth_delta_time.h"
#include "player/smooth_mouse_look.h"
#include "weapons/player_weapons.h"
#include "weapons/weapon_behavior.h"

namespace {
constexpr int kWeaponJump = eng::Animator::stringToHash("WeaponJump");
constexpr int kWeaponLand = eng::Animator::stringToHash("WeaponLand");
}  // namespace

// Fills only the links that are still empty, so update can call it again each frame until the
// required ones are found. The gun sway must come first, because the mouse look, the player object
// and the weapons are reached through it. The animator and the pivot point are left out of
// linked_, as the code that uses them copes without them.
void WeaponPivot::resolveLinks() {
  if (!myTransform) myTransform = &gameObject();
  if (!childTransform)
    if (eng::Transform* c = transform().child(0)) childTransform = &c->gameObject();
  if (!PivotAnimatorComponent) PivotAnimatorComponent = getComponent<eng::Animator>();
  if (!GunSwayComponent) GunSwayComponent = gameObject().getComponentInParent<GunSway>();
  if (GunSway* sway = GunSwayComponent.get()) {
    if (!SmoothMouseLookComponent)
      if (eng::GameObject* look = sway->cameraObj.get()) SmoothMouseLookComponent = look->getComponent<SmoothMouseLook>();
    if (!playerObj) playerObj = sway->playerObj;
    if (!PlayerWeaponsComponent) PlayerWeaponsComponent = sway->getComponent<PlayerWeapons>();
  }
  if (eng::GameObject* p = playerObj.get()) {
    if (!FPSPlayerComponent) FPSPlayerComponent = p->getComponent<FPSPlayer>();
    if (!FPSWalkerComponent) FPSWalkerComponent = p->getComponent<FPSRigidBodyWalker>();
    if (!InputComponent) InputComponent = p->getComponent<InputControl>();
    if (!IronsightsComponent) IronsightsComponent = p->getComponent<Ironsights>();
  }
  linked_ = GunSwayComponent && SmoothMouseLookComponent && FPSPlayerComponent && FPSWalkerComponent &&
            InputComponent && PlayerWeaponsComponent && IronsightsComponent && childTransform;
}

void WeaponPivot::start() {
  resolveLinks();
  // Saved before the first update, since sway leading mode sets the gun sway's own amount to 0 and
  // this is the value put back.
  if (GunSway* sway = GunSwayComponent.get()) swayAmt = sway->swayAmount;
  if (deadzoneLooking)
    if (SmoothMouseLook* look = SmoothMouseLookComponent.get()) look->dzAiming = true;
}

bool WeaponPivot::jumpingAnims() const {
  const FPSRigidBodyWalker* w = FPSWalkerComponent.get();
  // Without a walker the motions are allowed.
  return !w || w->jumpingAnims;
}

void WeaponPivot::PlayJumpAnim() {
  if (!jumpingAnims()) return;
  if (eng::Animator* a = PivotAnimatorComponent.get()) a->setTrigger(kWeaponJump);
}

void WeaponPivot::PlayLandAnim() {
  if (!jumpingAnims()) return;
  if (eng::Animator* a = PivotAnimatorComponent.get()) a->setTrigger(kWeaponLand);
}

void WeaponPivot::hideCrosshair() {
  FPSPlayer* p = FPSPlayerComponent.get();
  if (!p) return;
  if (eng::Image* img = p->crosshairUiImage.get()) {
    eng::Color c = p->reticleColor;
    c.a = 0;
    img->color = c;
  }
}

// Switching on clears free look, because modeStep then decides it from aiming alone. Switching off
// also forgets wasDeadzoneZooming, so the deadzone button will not bring the zoom mode back.
void WeaponPivot::ToggleDeadzoneZooming() {
  if (deadzoneZooming) {
    deadzoneZooming = wasDeadzoneZooming = false;
    return;
  }
  deadzoneZooming = wasDeadzoneZooming = true;
  hideCrosshair();
  deadzoneLooking = false;
}

void WeaponPivot::ToggleSwayLeadingMode() { swayLeadingMode = !swayLeadingMode; }

// Needs the links resolved, as it dereferences them unchecked. Each suspension has its own flag,
// set only by the rule that actually turned free look off, so only that rule turns it on again.
// The aiming rules come last and so override a free look that was resumed earlier in the same
// frame.
void WeaponPivot::modeStep(const WeaponBehavior& w, bool aimed, float now) {
  const InputControl& in = *InputComponent.get();
  const FPSRigidBodyWalker& walker = *FPSWalkerComponent.get();
  FPSPlayer& player = *FPSPlayerComponent.get();
  Ironsights& aim = *IronsightsComponent.get();
  // With a recoveryTime of 10 and an amount of 0.4, this becomes true just after 10.5.
  const bool recovered = now > w.recoveryTime + w.recoveryTimeAmt + 0.1f;

  if (!aimed && in.deadzonePress) {
    if (!deadzoneLooking) {
      deadzoneLooking = true;
      deadzoneZooming = false;
    } else {
      // Zoom mode that was on before free look returns on the second press: the first press clears
      // deadzoneZooming but leaves this flag set.
      if (wasDeadzoneZooming) {
        deadzoneZooming = true;
        hideCrosshair();
      }
      deadzoneLooking = false;
    }
  }
  // Running, crawling and climbing suspend it; it comes back by itself afterwards.
  if (deadzoneLooking && walker.sprintActive) {
    deadzoneLooking = false;
    dzSprintState = true;
  } else if (!walker.sprintActive && dzSprintState && recovered) {
    deadzoneLooking = true;
    dzSprintState = false;
  }
  if (deadzoneLooking && walker.moving && walker.prone) {
    deadzoneLooking = false;
    // Stopping while still prone must also wait for the weapon's recovery; getting up resumes at
    // once.
    dzProneState = true;
  } else if (dzProneState && (!walker.prone || (!walker.moving && recovered))) {
    deadzoneLooking = true;
    dzProneState = false;
  }
  if (deadzoneLooking && walker.climbing) {
    deadzoneLooking = false;
    dzClimbState = true;
  } else if (!walker.climbing && dzClimbState) {
    deadzoneLooking = true;
    dzClimbState = false;
  }
  // Here free look runs only while aiming, and only with a zoomFOV above the limit: at the default
  // 15, a weapon with 20 gets it and one with 15 does not. Returning here skips the rule below
  // that would suspend it for aiming.
  if (deadzoneZooming) {
    const bool on = aimed && !w.zoomIsBlock && w.zoomFOV > maxFreeAimFOV;
    deadzoneLooking = on;
    aim.dzAiming = player.dzAiming = on;
    dzZoomState = wasDeadzoneZooming = true;
    return;
  }
  aim.dzAiming = player.dzAiming = false;
  if (deadzoneLooking && aimed) {
    deadzoneLooking = false;
    dzAimState = true;
  } else if (!aimed && dzAimState) {
    if (dzZoomState) {
      dzZoomState = dzAimState = false;
    } else {
      deadzoneLooking = true;
      dzAimState = false;
    }
  }
}

void WeaponPivot::update() {
  eng::Engine& e = engine();
  const float ts = e.timeScale();
  const float dt = e.time().deltaTime;
  const float smoothDt = smoothDeltaTime(e);
  // Nothing moves while time stands still, and the smoothing below gets no zero time step.
  if (!(ts > 0) || !(dt > 0) || !(smoothDt > 0)) return;
  if (!linked_) resolveLinks();
  if (!linked_) return;
  PlayerWeapons& inv = *PlayerWeaponsComponent.get();
  WeaponBehaviorComponent = inv.CurrentWeaponBehaviorComponent;
  const WeaponBehavior* w = WeaponBehaviorComponent.get();
  if (!w) return;
  SmoothMouseLook& look = *SmoothMouseLookComponent.get();
  GunSway& sway = *GunSwayComponent.get();
  FPSPlayer& player = *FPSPlayerComponent.get();
  const FPSRigidBodyWalker& walker = *FPSWalkerComponent.get();
  const InputControl& in = *InputComponent.get();
  const Ironsights& aim = *IronsightsComponent.get();
  const bool aimed = player.zoomed;
  const float now = static_cast<float>(e.time().time);

  if (noDeadzoneAiming || look.thirdPerson)
    deadzoneLooking = false;
  else
    modeStep(*w, aimed, now);

  eng::Transform& me = transform();
  eng::Transform& child = childTransform->transform();
  // Signed angles give the short way back: a pitch of 350 degrees becomes -10, so the correction
  // is +10 and not -350.
  const float childPitch = signedLocal(child.localEulerAngles().x);
  const float myYaw = signedLocal(me.localEulerAngles().y);
  rotateAmtNeutral = eng::Vec2(-childPitch, -myYaw);
  cameraParentYaw = childPitch;
  // The box holds the weapon's actual offset, so leaving and re-entering deadzone aiming finds
  // its edges where they were.
  sumX = myYaw;
  sumY = childPitch;

  const bool deadzone = deadzoneLooking && !w->unarmed && !look.thirdPerson;
  if (deadzone) {
    // Runs once on entering the mode. The sway amount is put back because sway leading mode may
    // have left it at 0.
    if (init) {
      look.dzAiming = true;
      sway.swayAmount = swayAmt;
      sway.dzAiming = true;
      init = false;
    }
    e.input().setCursorLock(eng::CursorLock::Locked);
    e.input().setCursorVisible(false);
    x = in.lookX * horizontalSpeed;
    y = -in.lookY * verticalSpeed;
  } else {
    if (!init) {
      // Leaving while aimed hands the weapon's offset to the view, so the aim is kept as the
      // weapon centres. With a yaw of 6 and a pitch of -4, rotationX and rotationY grow by 6 and
      // 4.
      if (aimed) {
        look.rotationY -= cameraParentYaw;
        look.rotationX += myYaw;
      }
      look.dzAiming = false;
      sway.dzAiming = false;
      init = true;
    }
    // Turning about a point away from an object's own origin also shifts its position, so both
    // positions creep back to zero, by 0.0001 in a frame of 0.02 seconds.
    const float back = 0.005f * smoothDt;
    if (me.localPosition() != eng::Vec3()) me.setLocalPosition(eng::moveTowards(me.localPosition(), eng::Vec3(), back));
    if (child.localPosition() != eng::Vec3())
      child.setLocalPosition(eng::moveTowards(child.localPosition(), eng::Vec3(), back));
    // The target step is a fraction of the offset: a yaw of 10 degrees at speed 0.2 asks for -2
    // degrees, and the steps shrink as the weapon nears the centre.
    const float neutralYaw = rotateAmtNeutral.y * neutralSpeed;
    const float neutralPitch = rotateAmtNeutral.x * neutralSpeed;
    auto S = [&](float value, float target, float& vel) {
      return eng::smoothDampAngle(value, target, vel, smoothDt, eng::kInfinity, dt);
    };
    if (!swayLeadingMode) {
      player.raycastCrosshair = false;
      sway.swayAmount = swayAmt;
      float bob = 0;
      if (!aimed)
        if (const CameraControl* cc = player.CameraControlComponent.get())
          if (const CamAndWeapAnims* anims = cc->CamAndWeapAnimsComponent.get())
            bob = anims->weapAngleAnim.x * aim.weapAngleBobAmt.x;
      x = S(x, neutralYaw - bob, xVel);
      y = S(y, neutralPitch, yVel);
    } else {
      player.raycastCrosshair = swayLeadingFollowCrosshair && !look.thirdPerson;
      if (aimed || walker.sprintActive) {
        sway.swayAmount = swayAmt;
        x = S(x, neutralYaw, xVel);
        y = S(y, neutralPitch, yVel);
      } else {
        // The gun sway is silenced so that the look input added to the steps below leads the
        // weapon alone. Aiming and sprinting give the sway back.
        sway.swayAmount = 0;
        x = S(x, eng::deltaAngle(x, in.lookX * swayAmount + neutralYaw), xVel);
        y = S(y, eng::deltaAngle(y, neutralPitch - in.lookY * swayAmount), yVel);
      }
    }
  }

  if (deadzone) {
    // At the box's edge the weapon stops and the view turns instead.
    const float h = w->horizontalDZ;
    // The step is cut to land on the edge. With a limit of 10, an offset of 9 and a step of 3, the
    // weapon turns 1 degree and the look input turns the view. An offset already outside, as after
    // a change to a weapon with a smaller box, is pulled to the edge in one step.
    if (sumX + x > h || sumX + x < -h) {
      const float edge = sumX + x > h ? h : -h;
      x = edge - sumX;
      sumX = edge;
      const float old = look.rotationX;
      look.rotationX += in.lookX * look.sensitivityAmt * ts;
      look.horizontalDelta = eng::deltaAngle(old, look.rotationX);
    } else {
      sumX += x;
    }
    // Negative pitch is up, so limits of 5 above and 8 below give a range from -5 to 8.
    const float up = -w->verticalDZUpper, down = w->verticalDZLower;
    if (sumY + y < up || sumY + y > down) {
      const float edge = sumY + y < up ? up : down;
      y = edge - sumY;
      sumY = edge;
      look.rotationY += in.lookY * look.sensitivityAmt * ts;
    } else {
      sumY += y;
    }
  }

  const eng::Vec3 about = pivot ? pivot->transform().position() : me.position();
  // Yaw goes first, so the pitch below turns about the right axis as it stands after the yaw.
  if (x != 0) me.rotateAround(about, me.up(), x);
  if (y != 0) child.rotateAround(about, me.right(), y);
}
