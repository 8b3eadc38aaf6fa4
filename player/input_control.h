#pragma once
// The player's controls as plain fields: read from the touch-input kit once per frame, before
// anything else on the player runs, so every reader sees the same snapshot. Auto fire may set
// `fireHold` later in the frame.
#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/input/input.h"
#include "platform/base/math.h"

class FPSPlayer;

class InputControl : public eng::Behaviour<InputControl> {
 public:
  static constexpr int kExecutionOrder = -300;

  eng::Ref<FPSPlayer> FPSPlayerComponent;  // on the same object, found at start

  bool fireHold = false;
  bool firePress = false;
  bool reloadPress = false;
  bool fireModePress = false;
  bool jumpHold = false;
  bool jumpPress = false;
  bool crouchHold = false;
  bool proneHold = false;
  bool sprintHold = false;
  bool zoomHold = false;
  bool zoomPress = false;
  bool leanLeftHold = false;
  bool leanRightHold = false;
  bool useHold = false;
  bool usePress = false;
  bool usePressUp = false;
  bool toggleCameraHold = false;
  bool toggleCameraDown = false;
  bool grenadeHold = false;
  bool deadzonePress = false;
  bool meleePress = false;
  bool flashlightPress = false;
  bool holsterPress = false;
  bool dropPress = false;
  bool bulletTimePress = false;
  bool helpPress = false;
  bool menuPress = false;
  bool pausePress = false;
  bool selectNextPress = false;
  bool selectPrevPress = false;
  bool selectGrenPress = false;
  bool selectWeap1Press = false;
  bool selectWeap2Press = false;
  bool selectWeap3Press = false;
  bool selectWeap4Press = false;
  bool selectWeap5Press = false;
  bool selectWeap6Press = false;
  bool selectWeap7Press = false;
  bool selectWeap8Press = false;
  bool selectWeap9Press = false;
  bool selectWeap0Press = false;
  float mouseWheel = 0;
  bool leftHold = false;
  bool rightHold = false;
  bool forwardHold = false;
  bool backHold = false;
  float moveXButton = 0;
  float moveYButton = 0;
  eng::Vec2 moveInput;
  eng::Vec2 lookInput;
  float moveX = 0;
  float moveY = 0;
  float lookX = 0;
  float lookY = 0;
  bool xboxDpadLeftHold = false;
  bool xboxDpadRightHold = false;
  bool xboxDpadUpHold = false;
  bool xboxDpadDownHold = false;
  bool xboxDpadLeftPress = false;
  bool xboxDpadRightPress = false;
  bool xboxDpadUpPress = false;
  bool xboxDpadDownPress = false;
  float deadzone = 0.2f;

  static void describe(eng::ClassBuilder<InputControl>& c) { c.order(kExecutionOrder); }

  void awake() override;
  void start() override;
  void update() override;

  // The look stick's response curve: input × |input| × smoothed frame time × 60.
  float AccelerateInput(float input);

  // Radial dead zone: inside it nothing, outside it the remaining range rescaled to 0..1.
  static eng::Vec2 applyDeadzone(eng::Vec2 v, float deadzone);

 private:
  void resolveIds();
  void readButtons(eng::TouchInput& in);
  void readDpad(float value, bool& negHold, bool& posHold, bool& negPress, bool& posPress,
                bool& negLatch, bool& posLatch);

  struct Ids {
    eng::ButtonId fire, reload, fireMode, jump, crouch, prone, sprint, zoom, leanLeft, leanRight, use,
        toggleCamera, grenade, deadzone, melee, flashlight, holster, drop, bulletTime, help, menu, pause,
        selectNext, selectPrev, selectGren, left, right, forward, back;
    eng::ButtonId weapon[10];  // "Select Weapon 0" .. "Select Weapon 9"
    eng::AxisId moveXAxis, moveYAxis, lookXAxis, lookYAxis, mouseX, mouseY, wheel, rTrigger, lTrigger, dpadX,
        dpadY;
  };
  Ids ids_;
  bool idsResolved_ = false;
  // D-pad latches: a direction's press shows on the first frame of its hold only.
  bool dpadLeftLatch_ = false, dpadRightLatch_ = false, dpadUpLatch_ = false, dpadDownLatch_ = false;
};
