// The aiming view, the weapon sway and the weapon pivot on the whole player rig: raising and
// lowering the sights with their field of view, sensitivity and sounds, the gate that keeps the
// hip view, the weapon camera under a scope, the kick-back of a shot, the sway limits, the bob
// per movement state, and deadzone aiming with its box and its suspensions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "platform/render/render.h"
#include "player/camera_control.h"
#include "player/gun_sway.h"
#include "player/smooth_mouse_look.h"
#include "player/weapon_pivot.h"
#include "tests/weapons/weapons_rig.h"

namespace {

using weapons_test::WeaponsTest;

// Slot numbers handed to draw(). Slot 0, used further down, stands for empty hands.
constexpr int kRifle = 18;
constexpr int kKnife = 13;

// Every test starts with the level loaded and the rifle drawn, so a test about other hands has to
// draw again. The accessors look their component up on each call and keep no pointer of their own.
class AimingViewTest : public WeaponsTest {
 protected:
  void SetUp() override {
    load();
    draw(kRifle);
  }
  eng::GameObject& mainCam() { return *player().mainCamTransform; }
  eng::Camera& camera() { return *mainCam().getComponent<eng::Camera>(); }
  eng::Camera& weaponCamera() { return *player().weaponCameraObj->getComponent<eng::Camera>(); }
  SmoothMouseLook& look() { return *player().MouseLookComponent; }
  WeaponPivot& pivot() { return *player().WeaponPivotComponent; }
  GunSway& sway() { return *player().weaponObj->getComponent<GunSway>(); }
  // The pivot splits the two aiming axes: yaw is read from its own transform, pitch from this
  // first child.
  eng::Transform& pivotChild() { return *pivot().transform().child(0); }
  // The button is still down when this returns, so the checks that follow see the aimed state.
  // hipFor() has to be called to let it go.
  void aimFor(double s) {
    script.hold("Zoom");
    seconds(s);
  }
  void hipFor(double s) {
    script.release("Zoom");
    seconds(s);
  }
};

TEST_F(AimingViewTest, SightsComeUpWithTheWeaponsFieldOfViewAndGoBackToSeventyFive) {
  look().sensitivity = 4;
  aimFor(1.0);
  ASSERT_TRUE(player().zoomed);
  // nextFov is the target and is compared exactly. The camera's own field of view eases towards
  // it, which is why it gets a tolerance of half a degree.
  EXPECT_FLOAT_EQ(aim().nextFov, drawn().zoomFOV);
  EXPECT_FLOAT_EQ(aim().FovSmoothSpeed, 0.09f);
  EXPECT_NEAR(camera().fieldOfView, drawn().zoomFOV, 0.5f);
  // The weapon camera is derived from where the main camera is now, not from the target, so the
  // relation holds in the middle of the easing too.
  EXPECT_NEAR(weaponCamera().fieldOfView, camera().fieldOfView - aim().weaponCamFovDiff, 1e-4f);
  EXPECT_FLOAT_EQ(look().sensitivityAmt, 4 * drawn().zoomSensitivity);
  EXPECT_TRUE(walker().zoomSpeed);
  // The weapon sits at its aimed pose: centred.
  EXPECT_NEAR(aim().newPos.x, drawn().zoomXPosition, 0.01f);

  // Going back is smoothed with 0.18 instead of 0.09, twice as slowly, hence the longer wait than
  // for raising.
  hipFor(1.5);
  EXPECT_FLOAT_EQ(aim().nextFov, 75);
  EXPECT_FLOAT_EQ(aim().FovSmoothSpeed, 0.18f);
  EXPECT_NEAR(camera().fieldOfView, 75, 0.5f);
  EXPECT_FLOAT_EQ(look().sensitivityAmt, 4);
  EXPECT_FALSE(walker().zoomSpeed);
}

TEST_F(AimingViewTest, ABlockingWeaponKeepsFullTurningSpeed) {
  look().sensitivity = 4;
  // With this flag the aimed view skips the zoomSensitivity factor, so the amount stays at the
  // plain 4.
  drawn().zoomIsBlock = true;
  aimFor(0.5);
  ASSERT_TRUE(player().zoomed);
  EXPECT_FLOAT_EQ(look().sensitivityAmt, 4);
}

TEST_F(AimingViewTest, TheGateKeepsTheHipViewWhileTheWeaponCannotAim) {
  struct Case {
    const char* what;
    std::function<void()> set;
  };
  // Each entry spoils one condition for aiming. Those that write now() into a time stamp open a
  // window that starts at this moment, so the state is fresh when the frames run.
  const Case cases[] = {
      {"drawing", [this] { inv().switchTime = now(); }},
      {"reloading", [this] { aim().reloading = true; }},
      {"last-round reload", [this] { drawn().reloadLastStartTime = now(); }},
      {"empty hands", [this] { drawn().unarmed = true; }},
      {"one hit point", [this] { player().hitPoints = 1; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Aimed first, so the refusal is seen as a change.
    aimFor(0.8);
    ASSERT_TRUE(player().zoomed);
    ASSERT_FLOAT_EQ(aim().nextFov, drawn().zoomFOV);
    // Saved because the last case overwrites the hit points.
    const float hp = player().hitPoints;
    c.set();
    // Two frames are enough because only the target and its smoothing speed are checked, not the
    // camera that eases after them. Zoom is still held, so the change comes from the refusal
    // alone.
    frames(2);
    EXPECT_FLOAT_EQ(aim().nextFov, 75);
    EXPECT_FLOAT_EQ(aim().FovSmoothSpeed, 0.18f);
    // Put things back.
    aim().reloading = false;
    drawn().unarmed = false;
    drawn().reloadLastStartTime = -16;
    // A stamp of -16 lies well in the past, so the switching window counts as over. Left at now(),
    // it could still refuse the aim that opens the next case.
    inv().switchTime = -16;
    player().hitPoints = hp;
    hipFor(0.8);
  }
}

// The two direct calls show the rule in numbers. 75 gives 55, a difference of 20; the same
// difference would turn 10 into -10, so the result is held at 1.
TEST_F(AimingViewTest, AScopeNeverGivesTheWeaponCameraANegativeFieldOfView) {
  drawn().zoomFOV = 10;
  aimFor(2.0);
  EXPECT_NEAR(camera().fieldOfView, 10, 0.5f);
  EXPECT_GE(weaponCamera().fieldOfView, 1.0f);
  EXPECT_FLOAT_EQ(aim().weaponCameraFov(10), 1.0f);
  EXPECT_FLOAT_EQ(aim().weaponCameraFov(75), 55.0f);
}

TEST_F(AimingViewTest, SightsSoundsPlayOncePerChangeAndNeverForMeleeOrEmptyHands) {
  // Called for its side effect: it drops what has been played so far, so the later call returns
  // only the sounds of the loop.
  sounds();
  // Two full rounds tell one sound per change from one sound per frame: 0.8 seconds at either end
  // is many frames, yet the count has to be two.
  for (int i = 0; i < 2; ++i) {
    aimFor(0.8);
    hipFor(0.8);
  }
  const auto rifle = sounds();
  EXPECT_EQ(count(rifle, "SightsUp"), 2);
  EXPECT_EQ(count(rifle, "SightsDown"), 2);

  for (int slotIndex : {kKnife, 0}) {
    SCOPED_TRACE(slotIndex);
    draw(slotIndex);
    sounds();
    aim().zoomSfxState = true;
    player().zoomed = true;  // the knife and empty hands take the aimed branch only for a backstab
    player().canBackstab = true;
    // These frames run the aimed branch, where a raising sound would be played. Clearing
    // canBackstab and letting go of Zoom then goes back to the hip, where the lowering sound would
    // be.
    frames(3);
    player().canBackstab = false;
    hipFor(0.5);
    const auto other = sounds();
    EXPECT_EQ(count(other, "SightsUp"), 0);
    EXPECT_EQ(count(other, "SightsDown"), 0);
  }
}

TEST_F(AimingViewTest, AShotKicksTheWeaponBackForATenthOfASecond) {
  // No shot is fired. The kick reads only the time stamp, so setting it is enough.
  drawn().shootStartTime = now();
  frames(1);
  EXPECT_FLOAT_EQ(aim().zPosRecNext, drawn().kickBackAmtUnzoom);
  // Just past the tenth of a second: the target has dropped back to 0 while the smoothed zPosRec
  // is still on its way, below zero.
  seconds(0.12);
  EXPECT_FLOAT_EQ(aim().zPosRecNext, 0);
  EXPECT_LT(aim().zPosRec, 0);  // still easing back
  seconds(1.5);
  EXPECT_NEAR(aim().zPosRec, 0, 1e-3f);
}

// The largest lag of the weapon behind a fast turn, per stance.
TEST_F(AimingViewTest, FastTurnsMoveTheWeaponAgainstTheTurnUpToTheStancesLimit) {
  struct Case {
    const char* what;
    bool aimed;
    bool running;
    float limit;
  };
  const Case cases[] = {
      {"hip", false, false, 0.035f},
      {"aimed", true, false, 0.0125f},
      {"running", false, true, 0.02f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.aimed) script.hold("Zoom");
    if (c.running) {
      script.hold("Forward");
      script.hold("Sprint");
    }
    seconds(0.8);
    // Ten times the usual 4, so that the lag runs into its limit. The check below wants the peak
    // to equal the limit, not just to stay under it.
    look().sensitivity = 40;
    float most = 0;
    script.axis("Joystick Look X", 1);
    for (int i = 0; i < 40; ++i) {
      frames(1);
      // The peak is taken by size, without its sign; the direction is checked separately after the
      // loop.
      most = std::max(most, std::fabs(aim().side));
    }
    // No frame runs between this and the checks, so side still holds the value from the last
    // turning frame.
    script.axis("Joystick Look X", 0);
    EXPECT_NEAR(most, c.limit, 1e-5f);
    EXPECT_LT(aim().side * 1.0f, 0.0f + 1e-6f);  // turning right moves the weapon left
    script.release("Zoom");
    script.release("Forward");
    script.release("Sprint");
    look().sensitivity = 4;
    // Lets the lag die away and the stance return to the hip before the next case.
    seconds(0.8);
  }
}

// The four amounts differ on purpose: 0.5 and 2 for the camera, 0.25 and 3 for the weapon. A
// mix-up of walking with running, or of camera with weapon, therefore shows in the numbers.
TEST_F(AimingViewTest, WalkingAndRunningBobWithTheirOwnAmountsAndRunningWidensTheView) {
  aim().walkPositionBob = {0.5f, 0.5f, 0.5f};
  aim().sprintPositionBob = {2, 2, 2};
  drawn().walkBobPosition = {0.25f, 0.25f, 0.25f};
  drawn().sprintBobPosition = {3, 3, 3};
  script.hold("Forward");
  seconds(1.5);
  EXPECT_NEAR(aim().camPositionBobAmt.y, 0.5f, 1e-4f);
  EXPECT_NEAR(aim().weapPositionBobAmt.y, 0.25f, 1e-4f);
  EXPECT_FLOAT_EQ(aim().nextFov, 75);
  script.hold("Sprint");
  seconds(1.5);
  ASSERT_TRUE(walker().sprintActive);
  EXPECT_NEAR(aim().camPositionBobAmt.y, 2, 1e-4f);
  EXPECT_NEAR(aim().weapPositionBobAmt.y, 3, 1e-4f);
  EXPECT_FLOAT_EQ(aim().nextFov, 85);
  EXPECT_NEAR(camera().fieldOfView, 85, 1.0f);
}

// --- deadzone aiming ------------------------------------------------------------------------

float signedYaw(const eng::Transform& t) { return WeaponPivot::signedLocal(t.localEulerAngles().y); }
// Makes angles on either side of zero comparable: 329 degrees has to read as -31, the upper edge
// of the box.
float signedPitch(const eng::Transform& t) { return WeaponPivot::signedLocal(t.localEulerAngles().x); }

TEST_F(AimingViewTest, InTheDeadzoneTheWeaponMovesToTheBoxsEdgeAndThenTheViewTurns) {
  pivot().deadzoneLooking = true;
  // The switch is set on the pivot; the look and the sway take it over while frames run.
  frames(2);
  EXPECT_TRUE(look().dzAiming);
  EXPECT_TRUE(sway().dzAiming);
  const float yaw0 = look().rotationX;

  script.axis("Joystick Look X", 1);
  // Short enough that the weapon has not yet reached the edge at 48 degrees.
  seconds(0.3);
  // Inside the box only the weapon turns.
  EXPECT_NEAR(look().rotationX, yaw0, 1e-3f);
  EXPECT_GT(signedYaw(pivot().transform()), 1);
  seconds(3);
  EXPECT_NEAR(signedYaw(pivot().transform()), 48, 0.05f);
  EXPECT_GT(look().rotationX, yaw0 + 5);  // at the edge the view turns
  script.axis("Joystick Look X", 0);

  // Up to 31 degrees, down to 12.
  script.axis("Joystick Look Y", 1);
  seconds(3);
  EXPECT_NEAR(signedPitch(pivotChild()), -31, 0.05f);
  script.axis("Joystick Look Y", -1);
  // Longer than the way up, because the weapon crosses the whole box, 43 degrees from -31 to 12.
  seconds(4);
  EXPECT_NEAR(signedPitch(pivotChild()), 12, 0.05f);
  script.axis("Joystick Look Y", 0);

  // Leaving it brings the weapon back to the centre; coming back finds the edges where they were.
  pivot().deadzoneLooking = false;
  seconds(3);
  EXPECT_NEAR(signedYaw(pivot().transform()), 0, 0.5f);
  EXPECT_FALSE(look().dzAiming);
  pivot().deadzoneLooking = true;
  script.axis("Joystick Look X", -1);
  seconds(4);
  EXPECT_NEAR(signedYaw(pivot().transform()), -48, 0.05f);
  script.axis("Joystick Look X", 0);
}

// dzSprintState records that the run took the deadzone away, which is what lets it come back
// without being asked for again.
TEST_F(AimingViewTest, RunningSuspendsTheDeadzoneUntilTheWeaponHasRecovered) {
  pivot().deadzoneLooking = true;
  frames(2);
  script.hold("Forward");
  script.hold("Sprint");
  seconds(0.6);
  ASSERT_TRUE(walker().sprintActive);
  EXPECT_FALSE(pivot().deadzoneLooking);
  EXPECT_TRUE(pivot().dzSprintState);
  script.release("Sprint");
  script.release("Forward");
  drawn().recoveryTime = now();  // the weapon is still coming up from the run
  seconds(0.2);
  EXPECT_FALSE(pivot().deadzoneLooking);
  // 0.8 seconds after the stamp the recovery is over; at 0.2 it was not.
  seconds(0.6);
  EXPECT_TRUE(pivot().deadzoneLooking);
  EXPECT_FALSE(pivot().dzSprintState);
}

TEST_F(AimingViewTest, AimingSuspendsTheDeadzoneAndItComesBackAfterwards) {
  pivot().deadzoneLooking = true;
  frames(2);
  aimFor(0.6);
  EXPECT_FALSE(pivot().deadzoneLooking);
  hipFor(0.3);
  EXPECT_TRUE(pivot().deadzoneLooking);
}

// In this mode the deadzone is off at the hip and on while aiming, the reverse of the tests above.
// A field of view of 40 gets it, 15 counts as a scope and does not, and a blocking weapon is
// refused even at 40.
TEST_F(AimingViewTest, DeadzoneZoomingSkipsScopesAndBlockingWeapons) {
  struct Case {
    const char* what;
    float zoomFov;
    bool block;
    bool deadzone;
  };
  const Case cases[] = {{"sights", 40, false, true}, {"scope", 15, false, false}, {"block", 40, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    pivot().ToggleDeadzoneZooming();
    ASSERT_TRUE(pivot().deadzoneZooming);
    drawn().zoomFOV = c.zoomFov;
    drawn().zoomIsBlock = c.block;
    aimFor(0.6);
    EXPECT_EQ(pivot().deadzoneLooking, c.deadzone);
    EXPECT_EQ(aim().dzAiming, c.deadzone);
    EXPECT_EQ(player().dzAiming, c.deadzone);
    hipFor(0.5);
    EXPECT_FALSE(pivot().deadzoneLooking);
    // The second toggle undoes the first, so the next case starts with the mode off again.
    pivot().ToggleDeadzoneZooming();
    ASSERT_FALSE(pivot().deadzoneZooming);
    drawn().zoomIsBlock = false;
  }
}

TEST_F(AimingViewTest, NoDeadzoneWithItSwitchedOffOrWithEmptyHands) {
  pivot().noDeadzoneAiming = true;
  pivot().deadzoneLooking = true;
  frames(2);
  EXPECT_FALSE(pivot().deadzoneLooking);
  EXPECT_FALSE(look().dzAiming);
  // Back on, so that in the second half only the empty hands can keep the deadzone away.
  pivot().noDeadzoneAiming = false;

  draw(0);
  pivot().deadzoneLooking = true;
  script.axis("Joystick Look X", 1);
  seconds(0.5);
  EXPECT_FALSE(look().dzAiming);  // empty hands: the view turns as usual
  EXPECT_NEAR(signedYaw(pivot().transform()), 0, 0.5f);
  script.axis("Joystick Look X", 0);
}

}  // namespace
