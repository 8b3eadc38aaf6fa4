/*
 * Keeps yaw and pitch as plain accumulated angles and rebuilds the rotation from them each frame,
 * relative to the rotation recorded at start. update() adds the look input, merges recoil, clamps,
 * publishes the pitch and yaw change for others, then eases the transform toward the result. In
 * third person it stops before touching the transform.
 */
#include "player/smooth_mouse_look.h"

#include <cmath>

#include "core/settings_keys.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/input/input.h"
#include "platform/physics/rigidbody.h"
#include "player/camera_control.h"
#include "player/fps_player.h"
#include "player/input_control.h"
#include "player/smooth_delta_time.h"

namespace {
constexpr float kSnapSeconds = 0.1f;  // the view follows rigidly this long after a move

// Rebuilds the rotation from its pitch and yaw alone.
eng::Quat withoutRoll(eng::Quat q) {
  const eng::Vec3 e = q.eulerAngles();
  return eng::Quat::euler(e.x, e.y, 0);
}
}  // namespace

// A non-finite angle counts as 0, because it would otherwise stay in the accumulated angles for
// good. Examples before clamping: 725 becomes 5, -370 becomes -10.
float SmoothMouseLook::ClampAngle(float angle, float min, float max) {
  if (!std::isfinite(angle)) return eng::clamp(0.0f, min, max);
  return eng::clamp(std::fmod(angle, 360.0f), min, max);
}

void SmoothMouseLook::start() {
  if (!CameraControlComponent) CameraControlComponent = gameObject().getComponentInChildren<CameraControl>(true);
  if (CameraControl* cam = CameraControlComponent.get())
    if (eng::GameObject* player = cam->playerObj.get()) {
      if (!InputComponent) InputComponent = player->getComponent<InputControl>();
      if (!FPSPlayerComponent) FPSPlayerComponent = player->getComponent<FPSPlayer>();
    }
  if (eng::Rigidbody* body = getComponent<eng::Rigidbody>()) body->freezeRotation = true;
  originalRotation = withoutRoll(transform().rotation());
  sensitivityAmt = sensitivity;
  // The player's stored sensitivities, for the mouse and the touch look area alike.
  look::applySensitivity(engine());
  eng::TouchInput& in = engine().input();
  lookAxis_ = in.axisId("Mouse X");
  in.setCursorLock(eng::CursorLock::Locked);
  in.setCursorVisible(false);
}

void SmoothMouseLook::update() {
  eng::Engine& e = engine();
  eng::TouchInput& in = e.input();
  const float timeScale = e.timeScale();
  const float smoothDt = smoothDeltaTime(e);
  // Also guards the division by `timeScale` further down.
  if (timeScale <= 0 || smoothDt <= 0) {
    in.setCursorLock(eng::CursorLock::None);
    in.setCursorVisible(true);
    return;
  }
  // The cursor is the look's while the player plays: not while the on-screen look is hidden
  // (a briefing, a result screen), so its buttons can be pointed at.
  const bool playing = !in.isHidden(lookAxis_);
  in.setCursorLock(playing ? eng::CursorLock::Locked : eng::CursorLock::None);
  in.setCursorVisible(!playing);

  const InputControl* input = InputComponent.get();
  const float lookX = input ? input->lookX : 0.0f;
  const float lookY = (input ? input->lookY : 0.0f) * (invertVerticalLook ? -1.0f : 1.0f);
  const float turnX = lookX * sensitivityAmt * timeScale;
  const float turnY = lookY * sensitivityAmt * timeScale;

  const float oldX = rotationX;
  // Recoil and the clamps still apply during deadzone aiming.
  if (!dzAiming) {
    rotationX += turnX;
    rotationY += turnY;
  }
  // Recoil pushing past the limit becomes part of the view itself.
  if (maximumY - turnY < recoilY) {
    rotationY += recoilY;
    recoilY = 0;
  }
  if (maximumX - turnX < recoilX) {
    rotationX += recoilX;
    recoilX = 0;
  }

  rotationX = ClampAngle(rotationX, minimumX, maximumX);
  // The limits shift by the recoil so that the sum stays in range: with 5 degrees of recoil and a
  // maximum of 85, `rotationY` stops at 80.
  rotationY = ClampAngle(rotationY, minimumY - recoilY, maximumY - recoilY);
  inputY = rotationY + recoilY;
  xQuaternion = eng::angleAxis(rotationX + recoilX, eng::Vec3::up());
  yQuaternion = eng::angleAxis(rotationY + recoilY, eng::Vec3::left());
  // Wrapping does no harm here: going from 358 to 362, stored as 2, still gives 4.
  horizontalDelta = eng::deltaAngle(oldX, rotationX);

  if (thirdPerson) return;
  const eng::Quat target = originalRotation * xQuaternion * yQuaternion;
  const float now = static_cast<float>(e.time().time);
  eng::Transform& t = transform();
  // Otherwise a share of the remaining turn is covered, 0.35 at 60 frames per second. Dividing by
  // `timeScale` keeps that pace in slow motion.
  if (now - playerMovedTime < kSnapSeconds)
    t.setRotation(target);
  else
    t.setRotation(eng::slerp(t.rotation(), target, smoothSpeed * smoothDt * 60.0f / timeScale));
  // Blending two level rotations can introduce some roll.
  t.setRotation(withoutRoll(t.rotation()));
}
