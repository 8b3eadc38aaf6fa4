/*
 * Samples buttons, sticks, triggers and the D-pad and turns them into hold, press and axis fields
 * for other components to read. Control names are turned into ids once, and the per-frame reads
 * use those ids. update combines buttons with the dead-zoned sticks, then derives D-pad presses
 * from the latches, then copies the plain buttons.
 */
#include "player/input_control.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "player/fps_player.h"
#include "player/smooth_delta_time.h"

namespace {
// Triggers arrive as axes; a pull beyond this counts as held.
constexpr float kTriggerThreshold = 0.1f;
}  // namespace

void InputControl::awake() { resolveIds(); }

void InputControl::start() {
  if (!FPSPlayerComponent) FPSPlayerComponent = getComponent<FPSPlayer>();
}

void InputControl::resolveIds() {
  // Both awake and update call this, so the flag keeps the name lookups and the strings built for
  // the weapon slots to a single run.
  if (idsResolved_) return;
  idsResolved_ = true;
  eng::TouchInput& in = engine().input();
  Ids& i = ids_;
  i.fire = in.buttonId("Fire");
  i.reload = in.buttonId("Reload");
  i.fireMode = in.buttonId("Fire Mode");
  i.jump = in.buttonId("Jump");
  i.crouch = in.buttonId("Crouch");
  i.prone = in.buttonId("Prone");
  i.sprint = in.buttonId("Sprint");
  i.zoom = in.buttonId("Zoom");
  i.leanLeft = in.buttonId("Lean Left");
  i.leanRight = in.buttonId("Lean Right");
  i.use = in.buttonId("Use");
  i.toggleCamera = in.buttonId("Toggle Camera");
  i.grenade = in.buttonId("Throw Grenade");
  i.deadzone = in.buttonId("Toggle Deadzone Aiming");
  i.melee = in.buttonId("Melee Attack");
  i.flashlight = in.buttonId("Toggle Flashlight");
  i.holster = in.buttonId("Holster Weapon");
  i.drop = in.buttonId("Drop Weapon");
  i.bulletTime = in.buttonId("Bullet Time");
  i.help = in.buttonId("Help");
  i.menu = in.buttonId("Main Menu");
  i.pause = in.buttonId("Pause");
  i.selectNext = in.buttonId("Select Next Weapon");
  i.selectPrev = in.buttonId("Select Previous Weapon");
  i.selectGren = in.buttonId("Select Next Grenade");
  i.left = in.buttonId("Left");
  i.right = in.buttonId("Right");
  i.forward = in.buttonId("Forward");
  i.back = in.buttonId("Back");
  for (int n = 0; n < 10; ++n) i.weapon[n] = in.buttonId("Select Weapon " + std::to_string(n));
  i.moveXAxis = in.axisId("Joystick Move X");
  i.moveYAxis = in.axisId("Joystick Move Y");
  i.lookXAxis = in.axisId("Joystick Look X");
  i.lookYAxis = in.axisId("Joystick Look Y");
  i.mouseX = in.axisId("Mouse X");
  i.mouseY = in.axisId("Mouse Y");
  i.wheel = in.axisId("Mouse Scroll Wheel");
  i.rTrigger = in.axisId("Xbox R Trigger");
  i.lTrigger = in.axisId("Xbox L Trigger");
  i.dpadX = in.axisId("Xbox Dpad X");
  i.dpadY = in.axisId("Xbox Dpad Y");
}

float InputControl::AccelerateInput(float input) {
  // Multiplying by the magnitude squares the input but keeps its sign: -0.5 becomes -0.25. At a
  // smoothed frame time of 1/60 s the last two factors cancel; at 1/30 s they double the result.
  return input * std::fabs(input) * smoothDeltaTime(engine()) * 60.0f;
}

eng::Vec2 InputControl::applyDeadzone(eng::Vec2 v, float deadzone) {
  const float len = std::sqrt(v.x * v.x + v.y * v.y);
  // The test for zero length matters when the dead zone is 0, because the division by len below
  // would otherwise be 0/0.
  if (!std::isfinite(len) || len < deadzone || len <= 0) return {};
  // A dead zone of 1 or more leaves no range to rescale into: the stick reads full at its edge.
  const float range = 1 - deadzone;
  // With a dead zone of 0.2, a stick at (0.6, 0) scales to 0.4 / 0.8 = 0.5. The upper end is not
  // limited here: (1, 1) gives about 1.07 on each axis, which update clamps for movement.
  const float scaled = range > 0 ? (len - deadzone) / range : 1.0f;
  // Both axes get the same factor, so the stick's direction is kept.
  return v * (scaled / len);
}

void InputControl::update() {
  FPSPlayer* player = FPSPlayerComponent.get();
  // During a restart only fireHold is cleared, which ends held fire; the other fields keep the
  // values of the last full read.
  if (!player || player->restarting) {
    fireHold = false;
    return;
  }
  resolveIds();
  eng::TouchInput& in = engine().input();
  const Ids& i = ids_;

  leftHold = in.getButton(i.left);
  rightHold = in.getButton(i.right);
  forwardHold = in.getButton(i.forward);
  backHold = in.getButton(i.back);
  // Opposite buttons cancel each other.
  moveXButton = leftHold == rightHold ? 0.0f : (rightHold ? 1.0f : -1.0f);
  moveYButton = forwardHold == backHold ? 0.0f : (forwardHold ? 1.0f : -1.0f);

  moveInput = applyDeadzone({in.getAxis(i.moveXAxis), in.getAxis(i.moveYAxis)}, deadzone);
  // The curve is applied before the dead zone, so the dead zone cuts the squared value. At 60
  // frames per second a raw 0.4 becomes 0.16 and reads as nothing, while 0.5 becomes 0.25 and ends
  // at 0.0625.
  lookInput = applyDeadzone({AccelerateInput(in.getAxis(i.lookXAxis)), AccelerateInput(in.getAxis(i.lookYAxis))},
                            deadzone);

  // Button and stick add up, so a held button with the stick half over would give 1.5 without the
  // clamp.
  moveX = eng::clamp(moveXButton + moveInput.x, -1, 1);
  moveY = eng::clamp(moveYButton + moveInput.y, -1, 1);
  // Mouse movement is a per-frame distance, not a position between -1 and 1, so the sum is left
  // unclamped.
  lookX = in.getAxisRaw(i.mouseX) + lookInput.x;
  lookY = in.getAxisRaw(i.mouseY) + lookInput.y;

  // Assigned afresh each frame, so a fireHold set later by other code lasts only until this read.
  fireHold = in.getButton(i.fire) || in.getAxisRaw(i.rTrigger) > kTriggerThreshold;
  zoomHold = in.getButton(i.zoom) || in.getAxisRaw(i.lTrigger) > kTriggerThreshold;

  // The negative direction comes first in the argument list: left before right here, down before
  // up in the next call.
  readDpad(in.getAxisRaw(i.dpadX), xboxDpadLeftHold, xboxDpadRightHold, xboxDpadLeftPress, xboxDpadRightPress,
           dpadLeftLatch_, dpadRightLatch_);
  readDpad(in.getAxisRaw(i.dpadY), xboxDpadDownHold, xboxDpadUpHold, xboxDpadDownPress, xboxDpadUpPress,
           dpadDownLatch_, dpadUpLatch_);

  readButtons(in);
  mouseWheel = in.getAxis(i.wheel);
}

void InputControl::readDpad(float value, bool& negHold, bool& posHold, bool& negPress, bool& posPress,
                            bool& negLatch, bool& posLatch) {
  posHold = value > 0;
  negHold = value < 0;
  // The press has to be worked out before the latch takes the new state. For axis values 0, 1, 1
  // the press reads false, true, false; a jump from -1 to 1 gives a press on the new side at once.
  posPress = posHold && !posLatch;
  negPress = negHold && !negLatch;
  posLatch = posHold;
  negLatch = negHold;
}

// Hold fields follow the button's state, while press fields come from the kit's own down and up
// events and need no latch here.
void InputControl::readButtons(eng::TouchInput& in) {
  const Ids& i = ids_;
  firePress = in.getButtonDown(i.fire);
  reloadPress = in.getButtonDown(i.reload);
  fireModePress = in.getButtonDown(i.fireMode);
  jumpHold = in.getButton(i.jump);
  jumpPress = in.getButtonDown(i.jump);
  crouchHold = in.getButton(i.crouch);
  proneHold = in.getButton(i.prone);
  sprintHold = in.getButton(i.sprint);
  zoomPress = in.getButtonDown(i.zoom);
  leanLeftHold = in.getButton(i.leanLeft);
  leanRightHold = in.getButton(i.leanRight);
  useHold = in.getButton(i.use);
  usePress = in.getButtonDown(i.use);
  usePressUp = in.getButtonUp(i.use);
  toggleCameraHold = in.getButton(i.toggleCamera);
  toggleCameraDown = in.getButtonDown(i.toggleCamera);
  grenadeHold = in.getButton(i.grenade);
  deadzonePress = in.getButtonDown(i.deadzone);
  meleePress = in.getButtonDown(i.melee);
  flashlightPress = in.getButtonDown(i.flashlight);
  holsterPress = in.getButtonDown(i.holster);
  dropPress = in.getButtonDown(i.drop);
  bulletTimePress = in.getButtonDown(i.bulletTime);
  helpPress = in.getButtonDown(i.help);
  menuPress = in.getButtonDown(i.menu);
  pausePress = in.getButtonDown(i.pause);
  selectNextPress = in.getButtonDown(i.selectNext);
  selectPrevPress = in.getButtonDown(i.selectPrev);
  selectGrenPress = in.getButtonDown(i.selectGren);
  // The array index equals the number in the field's name, as resolveIds filled it from the same
  // number.
  selectWeap0Press = in.getButtonDown(i.weapon[0]);
  selectWeap1Press = in.getButtonDown(i.weapon[1]);
  selectWeap2Press = in.getButtonDown(i.weapon[2]);
  selectWeap3Press = in.getButtonDown(i.weapon[3]);
  selectWeap4Press = in.getButtonDown(i.weapon[4]);
  selectWeap5Press = in.getButtonDown(i.weapon[5]);
  selectWeap6Press = in.getButtonDown(i.weapon[6]);
  selectWeap7Press = in.getButtonDown(i.weapon[7]);
  selectWeap8Press = in.getButtonDown(i.weapon[8]);
  selectWeap9Press = in.getButtonDown(i.weapon[9]);
}
