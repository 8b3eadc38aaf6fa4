// The walker on the movement test level with the real physics, driven through the input kit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "platform/animation/animator.h"
#include "platform/audio/audio.h"
#include "player/moving_platform.h"
#include "tests/player/movement_rig.h"
#include "weapons/weapon_behavior.h"

namespace {

using eng::Vec3;
using namespace movement_test;
namespace ml = movement_level;

// Puts a player rig on the movement level, feeds it control presses, lets frames pass and compares
// walker state, body position, hit points, sounds and camera triggers with what the rules of
// movement demand. The fixture gives the rig named clips, because sounds are counted by clip name,
// and lets the body settle before a test acts. Table-driven tests reload the level for each row,
// so posture, timers and damage from one row do not reach the next. Tests that need a special rig
// register a scene with their own builder instead, and the last one uses the level's registered
// scene without the rig.
eng::ClipRef clip(const char* name) { return eng::AudioClip::make(name, 0.3f); }

class WalkerTest : public MovementTest {
 protected:
  // The base load comes first because it is the rig's components that receive the clips; the
  // settle comes last, so those clips are in place for whatever happens while the body comes to
  // rest. Tests that build their own scene bypass this and get none of these clips.
  void load(Vec3 at, float settleSeconds = 0.6f) {
    MovementTest::load(at, 0);
    rig.steps->dirtLand = clip("Land");
    rig.vitals->jumpfx = clip("Jump");
    rig.vitals->catchBreath = clip("CatchBreath");
    rig.vitals->gasp = clip("Gasp");
    settle(settleSeconds);
  }
  // Looks the walker up through the rig at each call, so it follows a reload. A reference kept
  // across a load would point at the previous scene's walker.
  FPSRigidBodyWalker& w() { return *rig.walker; }
  bool camTrigger(const char* name) const { return rig.camAnim->getBool(name); }
  // Both triggers are read back as booleans, so one set while the body settled could pass for the
  // result of the action under test. Call this after loading and before that action.
  void clearCamTriggers() {
    rig.camAnim->resetTrigger("CamJump");
    rig.camAnim->resetTrigger("CamLand");
  }
};

// --- falls ----------------------------------------------------------------------------------

TEST_F(WalkerTest, LandingRulesByDrop) {
  struct Case {
    const char* name;
    float drop;
    // Damage expected is drop times this once the drop is past the threshold: 5.6 x 2 = 11.2,
    // while 5.5 x 2 gives 0 because the threshold itself still counts as harmless.
    float multiplier;
    bool inWater;
    float damage;
    bool landSound;
  };
  const Case cases[] = {
      {"a drop of 2 is quiet", 2.0f, 2, false, 0, false},
      {"just over 2 lands audibly", 2.1f, 2, false, 0, true},
      {"exactly the threshold does not hurt", 5.5f, 2, false, 0, true},
      {"past the threshold the whole drop counts", 5.6f, 2, false, 11.2f, true},
      {"8 units deal 16", 8, 2, false, 16, true},
      {"no multiplier, no damage", 8, 0, false, 0, true},
      {"a landing in water never hurts and is not heard", 8, 2, true, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    load(ml::kFlatStart);
    ASSERT_TRUE(w().grounded);
    clearCamTriggers();
    w().fallDamageMultiplier = c.multiplier;
    w().inWater = c.inWater;
    // As if the body had left the ground `drop` above where it stands now.
    const float y = pos().y;
    float start = y + c.drop;
    // Float rounding can make y + 5.5 - 5.5 come out just above y, which would turn the
    // exact-threshold row into a damaging fall. One representable step toward zero prevents that.
    // The deeper drops are nudged as well, but a change that small disappears in the damage
    // tolerance.
    if (start - w().fallDamageThreshold > y) start = std::nextafter(start, 0.0f);
    // The body is standing on the floor all along; with the flag and the start level set by hand,
    // the next frames treat it as a fall that has just ended. This gives exact drops that a
    // simulated fall could not hit.
    w().falling = true;
    w().fallStartLevel = start;
    const int landsBefore = playsOf("Land");
    frames(3);
    EXPECT_FALSE(w().falling);
    // A fresh load starts at 100 hit points, so the difference is the damage of this one landing.
    EXPECT_NEAR(100 - rig.vitals->hitPoints, c.damage, 1e-3f);
    EXPECT_EQ(playsOf("Land") - landsBefore, c.landSound ? 1 : 0);
    // The camera reacts to the drop alone: the water row falls 8 and expects the trigger although
    // it expects no sound. At exactly 2 the comparison is false, matching the quiet row.
    EXPECT_EQ(camTrigger("CamLand"), c.drop > 2);
  }
}

TEST_F(WalkerTest, WalkingOffLedges) {
  struct Case {
    const char* name;
    Vec3 start;
    // A band rather than one value, since a real fall does not start at an exact height. For a 12
    // m tower it runs from 2 x 11.5 = 23 to 2 x 12.5 = 25; the factor 2 is the walker's own
    // multiplier, which this test leaves untouched.
    float minDamage, maxDamage;
    bool landSound;
  };
  const Case cases[] = {
      {"a short ledge lands quietly", ml::kShortLedgeStart, 0, 0, false},
      {"a mid ledge is heard but does not hurt", ml::kMidLedgeStart, 0, 0, true},
      {"the tower hurts by the height fallen", ml::kTowerStart, 2 * (ml::kTowerHeight - 0.5f),
       2 * (ml::kTowerHeight + 0.5f), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    load(c.start);
    clearCamTriggers();
    const int landsBefore = playsOf("Land");
    script.hold("Forward");
    // Leaving the ground has to be seen first. The player starts out grounded, so waiting for the
    // landing alone would succeed at once, still on the ledge.
    ASSERT_TRUE(runUntil([&] { return !w().grounded; }, 2));
    ASSERT_TRUE(runUntil([&] { return w().grounded; }, 3));
    // Gives the landing a few frames to deliver its damage, sound and trigger before they are
    // read.
    frames(5);
    script.release("Forward");
    // Shows that the landing was on the floor below and not back on the ledge.
    EXPECT_LT(pos().y, ml::kStandHeight + 0.3f);
    const float damage = 100 - rig.vitals->hitPoints;
    EXPECT_GE(damage, c.minDamage);
    EXPECT_LE(damage, c.maxDamage);
    EXPECT_EQ(playsOf("Land") - landsBefore, c.landSound ? 1 : 0);
    // No row here lands in water, so sound and camera trigger share one expectation.
    EXPECT_EQ(camTrigger("CamLand"), c.landSound);
  }
}

// Whatever the falling speed, the body comes down on the floor, not into it: no frame shows it
// (or the view) below where it then rests.
TEST_F(WalkerTest, LandingsStayOnTheSurface) {
  struct Case {
    const char* name;
    Vec3 start;
    bool jump;  // else walk off the ledge ahead
  };
  const Case cases[] = {
      {"a jump on the spot", ml::kFlatStart, true},
      {"a 1.5 m ledge", ml::kShortLedgeStart, false},
      {"a 4 m ledge", ml::kMidLedgeStart, false},
      {"the 12 m tower", ml::kTowerStart, false},
  };
  eng::GameObject* view = nullptr;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    load(c.start, 1);
    w().fallDamageMultiplier = 0;  // the tower's fall would kill the player
    // Fetched again after each load, because the reload replaces the camera object.
    view = &rig.camera->gameObject();
    const float restY = ml::kStandHeight;
    // The view's height over the body, measured while standing at the start, carried down to the
    // floor. With the body at 5, the view at 5.8 and a rest height of 1, the view should rest at
    // 1.8.
    const float restView = view->transform().position().y - pos().y + restY;
    if (c.jump) script.press("Jump");
    else script.hold("Forward");
    ASSERT_TRUE(runUntil([&] { return !w().grounded; }, 2));
    // Once airborne, the body needs no more drive; the jump row never held the control, and
    // releasing it there changes nothing.
    script.release("Forward");
    float lowest = pos().y, lowestView = view->transform().position().y;
    // Sampled after each single frame, because a body that sinks in and is pushed out again would
    // look right at the end.
    for (int i = 0; i < 150; ++i) {
      frames(1);
      lowest = std::min(lowest, pos().y);
      lowestView = std::min(lowestView, view->transform().position().y);
    }
    // Needed for the minimum to mean something: a body still in the air would pass the two
    // lowest-point checks without having landed.
    EXPECT_TRUE(w().grounded);
    EXPECT_NEAR(pos().y, restY, 0.002f);
    EXPECT_GT(lowest, restY - 0.005f);
    EXPECT_GT(lowestView, restView - 0.005f);
  }
}

// --- jumping --------------------------------------------------------------------------------

TEST_F(WalkerTest, JumpGates) {
  struct Case {
    const char* name;
    Vec3 start;
    // Runs after the load, since it changes the walker, weapon and vitals of the scene just built.
    std::function<void()> prepare;
    bool jumps;
  };
  auto nothing = [] {};
  // Returns a preparation step that carries its own copy of the flag, as the argument is gone by
  // the time the step runs. The weapon is looked up inside the step, so it belongs to the row's
  // own scene.
  auto aimedWith = [this](bool canJumpZoom) {
    return [this, canJumpZoom] {
      WeaponBehavior* gun = w().WeaponBehaviorComponent.get();
      // A fatal assertion inside a lambda leaves only the lambda. The row then goes on to its
      // checks, with the failure already recorded.
      ASSERT_NE(gun, nullptr);
      gun->canJumpZoom = canJumpZoom;
      rig.vitals->zoomed = true;
    };
  };
  const Case cases[] = {
      {"standing still", ml::kFlatStart, nothing, true},
      {"aimed with a weapon that allows it", ml::kFlatStart, aimedWith(true), true},
      {"aimed with a weapon that does not", ml::kFlatStart, aimedWith(false), false},
      {"crouched (the press stands the player up)", ml::kFlatStart,
       [this] {
         tap("Crouch");
         seconds(0.8f);
         // Confirms the crouch took hold; otherwise a refused jump would say nothing about
         // posture.
         ASSERT_TRUE(w().crouched);
       },
       false},
      {"within the anti-bunny-hop time of a landing", ml::kFlatStart,
       [this] { w().landStartTime = float(now()) - 0.2f; }, false},
      {"on a slope too steep to stand on", Vec3(ml::kSteepRampStart.x, 2.3f, 0.6f),
       [this] { ASSERT_TRUE(w().rayTooSteep); }, false},
      {"under water", ml::kPoolCentre + Vec3(0, ml::kStandHeight, 0), [this] { ASSERT_TRUE(w().belowWater); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    load(c.start, 0.4f);
    c.prepare();
    clearCamTriggers();
    const int jumpSounds = playsOf("Jump");
    // Taken after the preparation, so that a change of height from crouching is not counted as
    // part of a jump.
    const float y0 = pos().y;
    script.press("Jump");
    frames(2);
    script.release("Jump");
    // Twelve frames after the press the body should still be rising or in the air, which is why
    // the jumping flag can be read directly here.
    frames(10);
    EXPECT_EQ(w().jumping, c.jumps);
    EXPECT_EQ(camTrigger("CamJump"), c.jumps);
    EXPECT_EQ(playsOf("Jump") - jumpSounds, c.jumps ? 1 : 0);
    if (c.jumps) {
      EXPECT_GT(pos().y, y0 + 0.5f);
    }
  }
}

TEST_F(WalkerTest, JumpHeightAndLanding) {
  load(ml::kFlatStart, 1);
  clearCamTriggers();
  const float y0 = pos().y;
  float apex = y0;
  script.press("Jump");
  ASSERT_TRUE(runUntil([&] { return w().jumping; }, 0.2));
  // The take-off speed comes from the rescaled jump height under twice gravity.
  EXPECT_NEAR(w().jumpSpeed, 4 / (1 + 0.24f / 2), 1e-3f);
  ASSERT_TRUE(runUntil(
      [&] {
        // The predicate doubles as the sampler: each check of the end condition also records the
        // height, so the peak is caught without a separate loop.
        apex = std::max(apex, pos().y);
        return !w().jumping;
      },
      2));
  // With a take-off value of 4 / 1.12 = 3.571, the expected rise is about 1.786, give or take
  // 0.25.
  EXPECT_NEAR(apex - y0, w().jumpSpeed / 2, 0.25f);
  EXPECT_TRUE(camTrigger("CamLand"));
  // An absolute count, so it also demands that settling after the load made no landing sound.
  EXPECT_EQ(playsOf("Land"), 1);
  // The next jump needs the anti-bunny-hop time after the landing.
  EXPECT_FALSE(w().jumpBtn);
  // Longer than the required pause; the jump gate test shows that 0.2 s after a landing is still
  // too soon.
  seconds(0.5f);
  EXPECT_TRUE(w().jumpBtn);
  script.press("Jump");
  frames(4);
  EXPECT_TRUE(w().jumping);
}

// --- running --------------------------------------------------------------------------------

TEST_F(WalkerTest, SprintModes) {
  struct Phase {
    bool sprintHeld;
    float seconds;
    bool running;  // at the end of the phase
  };
  struct Case {
    const char* name;
    FPSRigidBodyWalker::sprintType mode;
    // Phases run back to back in one scene, so each starts from the state the last one left. In
    // the row for both modes, a 0.6 s hold counts as long and its release ends the run, while a
    // 0.1 s tap leaves the run on until the next tap.
    std::vector<Phase> phases;
  };
  const Case cases[] = {
      {"hold runs while held", FPSRigidBodyWalker::sprintType::hold, {{true, 0.5f, true}, {false, 0.3f, false}}},
      {"toggle flips on each press",
       FPSRigidBodyWalker::sprintType::toggle,
       {{true, 0.1f, true}, {false, 0.6f, true}, {true, 0.1f, false}, {false, 0.5f, false}}},
      {"both toggles on a tap and stops after a long hold",
       FPSRigidBodyWalker::sprintType::both,
       {{true, 0.6f, true}, {false, 0.3f, false}, {true, 0.1f, true}, {false, 0.6f, true}, {true, 0.1f, false}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The mode is set while the scene is being built, before the walker's first frame. The builder
    // holds a reference to the row, which is valid because the scene is loaded within the same
    // pass and registered anew for the next row.
    engine.registerScene(kScene, [this, &c](eng::Engine& e) {
      buildMovementTestLevel(e);
      rig = buildRig(e, ml::kFlatStart);
      rig.walker->sprintMode = c.mode;
    });
    engine.loadSceneNow(kScene);
    settle(0.6f);
    script.hold("Forward");
    // The player is already walking when the first sprint phase begins, so the run does not depend
    // on starting from rest.
    seconds(0.3f);
    int i = 0;
    for (const Phase& p : c.phases) {
      SCOPED_TRACE("phase " + std::to_string(i++));
      if (p.sprintHeld) script.hold("Sprint");
      else script.release("Sprint");
      seconds(p.seconds);
      // Read only once the phase is over; what happens during the phase is not judged.
      EXPECT_EQ(w().canRun, p.running);
    }
    script.release("Sprint");
    script.release("Forward");
  }
}

TEST_F(WalkerTest, ARunPressReleasedWhileStandingStillStillEnds) {
  load(ml::kFlatStart);
  w().forwardSprintOnly = false;  // releasing the stick stops the run
  script.hold("Forward");
  script.hold("Sprint");
  seconds(0.5f);
  ASSERT_TRUE(w().canRun);
  script.release("Forward");  // stop, the run control still held
  seconds(0.5f);
  // The step under test: the run control is let go while the body stands still. If that release
  // went unnoticed, the press below could not count as a new one.
  script.release("Sprint");
  seconds(0.3f);
  script.hold("Forward");
  script.hold("Sprint");  // the next press runs at once
  seconds(0.5f);
  EXPECT_TRUE(w().canRun);
}

TEST_F(WalkerTest, RunningReachesSprintSpeed) {
  load(ml::kFlatStart);
  script.hold("Forward");
  script.hold("Sprint");
  seconds(1);
  EXPECT_TRUE(w().canRun);
  // The lane runs along +z, so this velocity component is the forward speed. Forward stays held
  // throughout, which is why the speed falls back to walking pace and not to zero once the run
  // control is released.
  EXPECT_NEAR(rig.body->velocity().z, w().sprintSpeed, 0.2f);
  script.release("Sprint");
  seconds(1);
  EXPECT_NEAR(rig.body->velocity().z, w().walkSpeed, 0.2f);
}

TEST_F(WalkerTest, StaminaRunsOutAndComesBackAllAtOnce) {
  load(ml::kFlatStart);
  script.hold("Forward");
  script.hold("Sprint");
  ASSERT_TRUE(runUntil([&] { return w().staminaForSprintAmt <= 0; }, 6));
  // Leaves a few frames for the exhausted flag and the breath sound to follow the empty stamina.
  frames(3);
  EXPECT_TRUE(w().staminaDepleted);
  EXPECT_EQ(playsOf("CatchBreath"), 1);
  // Exhaustion does not stop the run by itself.
  seconds(0.3f);
  EXPECT_TRUE(w().canRun);
  script.release("Sprint");
  script.release("Forward");
  // The stop time is written when the walker notices the run has ended, so it must not be read
  // straight after the release.
  frames(3);
  const double stopped = w().sprintStopTime;
  ASSERT_TRUE(runUntil([&] { return w().staminaForSprintAmt > 0; }, 4));
  EXPECT_NEAR(now() - stopped, w().sprintRegenTime, 0.05);
  // Checked at the first moment stamina is above zero. A gradual refill would show a small value
  // here; the rule is a single jump from empty to full after the regeneration time.
  EXPECT_FLOAT_EQ(w().staminaForSprintAmt, w().staminaForSprint);
  EXPECT_FALSE(w().staminaDepleted);
  EXPECT_EQ(playsOf("CatchBreath"), 1);
}

TEST_F(WalkerTest, ForwardOnlyRunKeepsGoingUntilAWall) {
  engine.registerScene(kScene, [this](eng::Engine& e) {
    buildMovementTestLevel(e);
    // Starts 40 units further along the lane so that the wall is reached within the 3 s wait
    // below.
    rig = buildRig(e, ml::kFlatStart + Vec3(0, 0, 40));
    rig.walker->sprintMode = FPSRigidBodyWalker::sprintType::toggle;
  });
  engine.loadSceneNow(kScene);
  settle(0.6f);
  script.hold("Forward");
  seconds(0.2f);
  tap("Sprint");
  // With Forward released and the toggle on, the run has to carry itself; this differs from the
  // test that turns the forward-only setting off.
  script.release("Forward");
  seconds(0.5f);
  EXPECT_TRUE(w().canRun);
  EXPECT_GT(rig.body->velocity().z, 8);
  ASSERT_TRUE(runUntil([&] { return !w().canRun; }, 3));
  seconds(0.5f);
  EXPECT_FALSE(w().sprintActive);
  EXPECT_NEAR(rig.body->velocity().magnitude(), 0, 0.1f);
  // The capsule's centre can come no closer to the wall than its radius, with 0.01 allowed for
  // contact. The next check keeps it within 2 units, so the run ended at the wall and not
  // somewhere before it.
  EXPECT_LT(pos().z, ml::kFlatWallZ - kCapsuleRadius + 0.01f);
  EXPECT_GT(pos().z, ml::kFlatWallZ - 2);
}

// --- posture --------------------------------------------------------------------------------

TEST_F(WalkerTest, CannotStandUpUnderALowCeiling) {
  load(ml::kCrouchCeilingStart);
  tap("Crouch");
  seconds(0.8f);
  ASSERT_TRUE(w().crouched);
  script.hold("Forward");
  ASSERT_TRUE(runUntil([&] { return pos().z > 3; }, 5));
  script.release("Forward");
  // Lets the pause between posture changes run out, so that a refusal below is due to the ceiling
  // and not to the rate limit.
  seconds(0.7f);
  tap("Crouch");
  seconds(0.7f);
  EXPECT_TRUE(w().crouched) << "the crouch press finds no room to stand";
  script.hold("Jump");
  seconds(0.5f);
  script.release("Jump");
  EXPECT_TRUE(w().crouched) << "nor does the jump control";
  script.hold("Sprint");
  script.hold("Forward");
  seconds(0.3f);
  script.release("Forward");
  script.release("Sprint");
  EXPECT_TRUE(w().crouched) << "nor does running";
  // The flag alone could disagree with the collider, so the capsule itself must still be shorter
  // than when standing.
  EXPECT_LT(rig.capsule()->height, w().standingCapsuleheight);
  // Out in the open the same press stands the player up.
  script.hold("Back");
  ASSERT_TRUE(runUntil([&] { return pos().z < -1; }, 8));
  script.release("Back");
  seconds(0.7f);
  tap("Crouch");
  seconds(1);
  EXPECT_FALSE(w().crouched);
  EXPECT_FLOAT_EQ(rig.capsule()->height, w().standingCapsuleheight);
}

TEST_F(WalkerTest, StaysProneUnderAVeryLowCeiling) {
  struct Case {
    const char* name;
    const char* control;  // tried under the ceiling, then again in the open
    // Under the ceiling both controls must leave the player prone. In the open, Crouch leads from
    // prone to crouched, while Prone leads to standing, so there both flags end up false.
    bool crouchedInTheOpen;
  };
  const Case cases[] = {
      {"crouching from prone", "Crouch", true},
      {"standing up from prone", "Prone", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    load(ml::kProneCeilingStart, 1);
    tap("Prone");
    seconds(0.5f);
    ASSERT_TRUE(w().prone);
    script.hold("Forward");
    ASSERT_TRUE(runUntil([&] { return pos().z > 2; }, 8));
    script.release("Forward");
    // Also spaces the next press from the one that lay the player down, as posture presses are
    // rate limited.
    seconds(1);
    tap(c.control);
    seconds(1);
    EXPECT_TRUE(w().prone) << "no room under the ceiling";
    EXPECT_FALSE(w().crouched);
    script.hold("Jump");
    seconds(0.5f);
    script.release("Jump");
    EXPECT_TRUE(w().prone) << "nor for the jump control";
    // The body must not have been pushed up through the ceiling by the refused attempts.
    EXPECT_LT(pos().y, ml::kProneCeilingHeight);
    script.hold("Back");
    ASSERT_TRUE(runUntil([&] { return pos().z < -1.2f; }, 8));
    script.release("Back");
    seconds(1);
    tap(c.control);
    seconds(1);
    EXPECT_FALSE(w().prone);
    EXPECT_EQ(w().crouched, c.crouchedInTheOpen);
  }
}

TEST_F(WalkerTest, PosturePressesAreLatchedAndRateLimited) {
  load(ml::kFlatStart, 1);
  script.hold("Crouch");
  // Well beyond the pause between posture changes, so a control that repeated while held would
  // have had time to stand the player up again.
  seconds(1.5f);
  EXPECT_TRUE(w().crouched) << "holding the control does not repeat the press";
  script.release("Crouch");
  // One frame with the control up lets the next tap register as a new press.
  frames(1);
  tap("Crouch");  // the crouch was long ago: stands up
  seconds(0.1f);
  EXPECT_FALSE(w().crouched);
  tap("Crouch");  // too soon after standing up
  seconds(0.1f);
  EXPECT_FALSE(w().crouched);
  // Together with the two short waits this is at least 0.8 s since standing up, so the same press
  // that was refused a moment ago is now accepted.
  seconds(0.6f);
  tap("Crouch");
  EXPECT_TRUE(w().crouched);
}

// --- steps and slopes -----------------------------------------------------------------------

TEST_F(WalkerTest, Steps) {
  struct Case {
    const char* name;
    Vec3 start;
    float stepHeight;
    bool crouch;
    bool climbs;
    // Tells the two ways up apart: the low step is climbed with no lift recorded, the middle one
    // must record a lift.
    bool lifted;  // by the walker rather than by the capsule's round bottom
  };
  const Case cases[] = {
      {"a step lower than 0.9 radius is rolled over", ml::kLowStepStart, ml::kLowStepHeight, false, true, false},
      {"a step below the step height is lifted onto", ml::kLiftStepStart, ml::kLiftStepHeight, false, true, true},
      {"no lift while crouched", ml::kLiftStepStart, ml::kLiftStepHeight, true, false, false},
      {"a step above the step height is a wall", ml::kHighStepStart, ml::kHighStepHeight, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    load(c.start, 0.8f);
    if (c.crouch) {
      tap("Crouch");
      seconds(0.6f);
      ASSERT_TRUE(w().crouched);
    }
    const float y0 = pos().y;
    // The walker's time of its last lift serves as evidence: a later value during the walk means a
    // lift took place.
    const float liftsBefore = w().lastStepTime;
    script.hold("Forward");
    float lastLift = liftsBefore;
    for (int i = 0; i < 150; ++i) {
      frames(1);
      // The crouched row does not follow the lift time and is decided by the position checks
      // below.
      if (!c.crouch) lastLift = std::max(lastLift, w().lastStepTime);
    }
    script.release("Forward");
    seconds(0.5f);
    EXPECT_EQ(lastLift > liftsBefore, c.lifted);
    if (c.climbs) {
      // The step's edge lies near z = 0, so beyond 1 the body is on top, and a body that was
      // stopped stays below 0.
      EXPECT_GT(pos().z, 1);
      EXPECT_NEAR(pos().y - y0, c.stepHeight, 0.05f);
      EXPECT_TRUE(w().grounded);
    } else {
      EXPECT_LT(pos().z, 0);
      EXPECT_NEAR(pos().y, y0, 0.05f);
    }
  }
}

// Over a step, lifted or rolled over, the body ends at the step's height without rising past
// it first, and the view rises with it without overshooting or dipping back.
TEST_F(WalkerTest, StepsEndAtTheirHeight) {
  struct Case {
    const char* name;
    Vec3 start;
    float stepHeight;
  };
  const Case cases[] = {
      {"the lifted step", ml::kLiftStepStart, ml::kLiftStepHeight},
      {"the rolled-over step", ml::kLowStepStart, ml::kLowStepHeight},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    load(c.start, 0.8f);
    const float top = pos().y + c.stepHeight;
    eng::Transform& view = rig.camera->transform();
    // The eye's offset from the body while standing still; added to the step's top it gives the
    // highest the view may reach.
    const float viewAbove = view.position().y - pos().y;
    float highest = pos().y, highestView = view.position().y, lastView = view.position().y;
    bool viewFell = false;
    script.hold("Forward");
    for (int i = 0; i < 120; ++i) {
      frames(1);
      highest = std::max(highest, pos().y);
      highestView = std::max(highestView, view.position().y);
      // Compares with the frame before and remembers a single dip. A move from 1.850 to 1.849 is
      // 0.001 down and counts; changes within 0.0001 are taken as float noise.
      viewFell |= view.position().y < lastView - 1e-4f;
      lastView = view.position().y;
    }
    script.release("Forward");
    seconds(0.5f);
    // A body that never climbed would stay under both upper limits, so arrival on the step is
    // required before they are checked.
    ASSERT_GT(pos().z, 1) << "it got onto the step";
    EXPECT_NEAR(pos().y, top, 0.005f);
    EXPECT_LT(highest, top + 0.005f);
    EXPECT_LT(highestView, top + viewAbove + 0.005f);
    EXPECT_FALSE(viewFell);
  }

  // A push up off level ground (a blast) is a real flight, not an edge to put the body back on.
  load(ml::kFlatStart, 0.8f);
  const float y0 = pos().y;
  // A velocity change acts at once and does not depend on the body's mass, so the push is 3 units
  // per second upward.
  rig.body->addForce(Vec3(0, 3, 0), eng::ForceMode::VelocityChange);
  float highest = y0;
  for (int i = 0; i < 30; ++i) {
    frames(1);
    highest = std::max(highest, pos().y);
  }
  EXPECT_GT(highest, y0 + 0.1f);
}

TEST_F(WalkerTest, Slopes) {
  struct Case {
    const char* name;
    Vec3 start;
    bool climbs;
  };
  const Case cases[] = {
      {"a ramp below the slope limit is walked up", ml::kGentleRampStart, true},
      {"a ramp above it is not", ml::kSteepRampStart, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    load(c.start);
    float highest = pos().y;
    bool sawTooSteep = false;
    script.hold("Forward");
    for (int i = 0; i < 180; ++i) {
      frames(1);
      highest = std::max(highest, pos().y);
      // Gathered over the whole walk, because a body that slides back to level ground no longer
      // reports a steep surface at the end.
      sawTooSteep |= w().rayTooSteep;
    }
    if (c.climbs) {
      script.release("Forward");
      EXPECT_GT(pos().y, ml::kStandHeight + 3);
      EXPECT_TRUE(w().grounded);
    } else {
      // Some rise is allowed, since the body may run a little way up before it slides back.
      EXPECT_LT(highest, ml::kStandHeight + 1.5f);
      EXPECT_TRUE(sawTooSteep);
      // Slid back to its foot, the body stays there while Forward is held: it is not driven up
      // the slope again and again.
      float low = pos().y, high = pos().y;
      // A second, longer window that starts after the first approach, so that initial rise does
      // not enter the range between low and high.
      for (int i = 0; i < 240; ++i) {
        frames(1);
        low = std::min(low, pos().y);
        high = std::max(high, pos().y);
      }
      script.release("Forward");
      EXPECT_LT(high - low, 0.01f) << "no riding up and sliding back";
      EXPECT_NEAR(pos().y, ml::kStandHeight, 0.01f) << "it slid back down";
      EXPECT_LT(pos().z, 0.0f) << "at the foot of the slope";
      EXPECT_TRUE(w().grounded);
      // Backing off and walking in again still works.
      script.hold("Back");
      seconds(0.5f);
      script.release("Back");
      EXPECT_LT(pos().z, -1.0f);
    }
  }
}

// --- water ----------------------------------------------------------------------------------

TEST_F(WalkerTest, DrowningTimeline) {
  struct Case {
    const char* name;
    bool invulnerable;
  };
  const Case cases[] = {{"a diver runs out of breath", false}, {"an invulnerable one never does", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    load(ml::kPoolCentre + Vec3(0, ml::kStandHeight, 0));
    rig.vitals->invulnerable = c.invulnerable;
    // Starting below the surface, the player must carry all three water flags at once; the breath
    // timeline makes no sense otherwise.
    ASSERT_TRUE(w().inWater && w().swimming && w().belowWater);
    ASSERT_TRUE(runUntil([&] { return w().holdingBreath; }, 1));
    // Both stages are measured from this moment rather than from the load, so the time taken to
    // notice the water does not count.
    const double dive = w().diveStartTime;
    if (c.invulnerable) {
      // Longer than the 11 + 6 = 17 s of waiting that the vulnerable diver is given below.
      seconds(18);
      EXPECT_FALSE(w().drowning);
      EXPECT_FLOAT_EQ(rig.vitals->hitPoints, 100);
      continue;
    }
    ASSERT_TRUE(runUntil([&] { return w().drowning; }, 11));
    // Drowning begins at two thirds of the breath time and the first damage comes at its end: a
    // breath of 15 s would give 10 s and 15 s.
    EXPECT_NEAR(now() - dive, w().holdBreathDuration / 1.5f, 0.05);
    ASSERT_TRUE(runUntil([&] { return rig.vitals->hitPoints < 100; }, 6));
    EXPECT_NEAR(now() - dive, w().holdBreathDuration, 0.05);
    // Exactly one portion of damage, which shows the first hit was caught before the second.
    EXPECT_FLOAT_EQ(rig.vitals->hitPoints, 100 - w().drownDamage);
    const double first = now();
    ASSERT_TRUE(runUntil([&] { return rig.vitals->hitPoints < 100 - w().drownDamage; }, 3));
    EXPECT_NEAR(now() - first, 1.75, 0.05);
    // Swimming up to the surface: a gasp for air, once.
    script.hold("Jump");
    ASSERT_TRUE(runUntil([&] { return !w().holdingBreath; }, 3));
    frames(3);
    script.release("Jump");
    EXPECT_FALSE(w().drowning);
    EXPECT_EQ(playsOf("Gasp"), 1);
    // The head is out and breath is back, but the body still floats, so swimming must not end
    // together with the dive.
    EXPECT_TRUE(w().swimming);
  }
}

// --- ladders (the ladder volume sets the climbing flag) ---------------------------------------

TEST_F(WalkerTest, ClimbingALadder) {
  struct Case {
    const char* name;
    float pitch;
    const char* control;
    int direction;  // of the vertical motion
  };
  const Case cases[] = {
      {"forward while looking up climbs", 30, "Forward", +1},
      {"forward while looking down descends", -40, "Forward", -1},
      {"the jump control climbs", 0, "Jump", +1},
      {"no control holds on", 0, nullptr, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Two units above the usual start leaves room to descend, and makes it visible if the body
    // falls.
    load(ml::kFlatStart + Vec3(0, 2, 0), 0.2f);
    // Set directly in place of the ladder volume, so the climb is tested without its trigger.
    w().climbing = true;
    rig.look->rotationY = c.pitch;
    if (c.control) script.hold(c.control);
    // The body gets up to its climbing speed before the half second that is measured.
    seconds(0.3f);
    const float y0 = pos().y;
    seconds(0.5f);
    if (c.control) script.release(c.control);
    const float dy = pos().y - y0;
    if (c.direction > 0) {
      EXPECT_GT(dy, 0.3f);
    } else if (c.direction < 0) {
      EXPECT_LT(dy, -0.1f);
    } else {
      // In mid-air with no control held, staying within 0.02 shows that gravity does not pull the
      // climber down.
      EXPECT_NEAR(dy, 0, 0.02f);
    }
    EXPECT_FALSE(rig.body->useGravity);
    EXPECT_TRUE(w().hideWeapon) << "the weapon goes down on a ladder";
    // A climber counts as grounded although there is no floor beneath.
    EXPECT_TRUE(w().grounded);
  }
}

// --- the living drive, the dead do not ------------------------------------------------------

TEST_F(WalkerTest, OnlyTheLivingDriveAndLook) {
  struct Case {
    const char* name;
    float hitPoints;
    bool drives;
  };
  const Case cases[] = {{"one hit point is alive", 1.0f, true}, {"below one is dead", 0.99f, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    load(ml::kFlatStart);
    rig.vitals->hitPoints = c.hitPoints;
    const float z0 = pos().z;
    script.hold("Forward");
    seconds(1);
    script.release("Forward");
    // Two units separate walking for a second from a body that merely shifts, and one comparison
    // serves both rows.
    EXPECT_EQ(pos().z > z0 + 2, c.drives);
    EXPECT_EQ(rig.look->enabled(), c.drives);
    // Brought back (a match respawn): the look works again.
    rig.vitals->hitPoints = 50;
    seconds(0.2f);
    EXPECT_TRUE(rig.look->enabled());
  }
}

// Killed through the damage path, the player takes no more control: a jump tap, a crouch or a
// prone press leaves the body where and as it lies.
TEST_F(WalkerTest, TheDeadNeitherJumpNorChangePosture) {
  for (const char* button : {"Jump", "Crouch", "Prone"}) {
    SCOPED_TRACE(button);
    load(ml::kFlatStart);
    // More than the full 100 hit points, so a single call kills; going through the damage path
    // also triggers whatever death sets off, unlike writing the hit points directly.
    rig.vitals->ApplyDamage(150, nullptr, false);
    ASSERT_LT(rig.vitals->hitPoints, 1.0f);
    seconds(1.0f);  // the capsule has dropped to its lying height
    clearCamTriggers();
    const int jumpSounds = playsOf("Jump");
    // Taken once the body has come down, so that its collapse is not mistaken for an effect of the
    // button.
    const float y0 = pos().y;
    tap(button);
    seconds(1.0f);
    EXPECT_FALSE(w().jumping);
    EXPECT_FALSE(camTrigger("CamJump"));
    EXPECT_EQ(playsOf("Jump"), jumpSounds);
    EXPECT_NEAR(pos().y, y0, 0.02f);
    EXPECT_FALSE(w().crouched);
    EXPECT_FALSE(w().prone);
  }
}

// --- leaning and platforms ------------------------------------------------------------------

TEST_F(WalkerTest, Leaning) {
  struct Case {
    const char* name;
    Vec3 start;
    bool left, right;
    // Negative leans left, positive right. Both controls together give 0, and so does a wall too
    // close on the leaning side.
    float lean;
  };
  const Case cases[] = {
      {"left", ml::kFlatStart, true, false, -0.75f},
      {"right", ml::kFlatStart, false, true, 0.75f},
      {"both controls cancel out", ml::kFlatStart, true, true, 0},
      {"a wall closer than the lean distance", Vec3(ml::kTowerStart.x + 3.6f, ml::kStandHeight, -4), true, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    load(c.start);
    if (c.left) script.hold("Lean Left");
    if (c.right) script.hold("Lean Right");
    seconds(0.6f);
    EXPECT_FLOAT_EQ(w().leanAmt, c.lean);
    // The target is exact at once it is chosen, but the actual position eases toward it, hence the
    // tolerance after 0.6 s.
    EXPECT_NEAR(w().leanPos, c.lean, 0.02f);
    // The extra collider may be on only while the player really leans, so the cancelled and
    // blocked rows expect it off.
    EXPECT_EQ(w().leanCol.get()->enabled(), c.lean != 0);
    script.release("Lean Left");
    script.release("Lean Right");
  }
}

TEST_F(WalkerTest, RidesAPlatformAndStepsOff) {
  eng::GameObject* deck = nullptr;
  // The builder fills in the deck pointer and the rig while the scene loads, so both are set only
  // after the load call.
  engine.registerScene(kScene, [&](eng::Engine& e) {
    buildMovementTestLevel(e);
    deck = &e.createObject("Platform");
    // The box is 3 long and 0.2 thick, so the deck spans 1.5 to 4.5 units ahead of the start, with
    // its top 0.8 below the start point.
    deck->transform().setPosition(ml::kFlatStart + Vec3(0, -0.9f, 3));
    deck->addComponent<eng::BoxCollider>().size = {3, 0.2f, 3};
    deck->addComponent<MovingPlatform>().speed = 0;  // a deck that stands still: only the riding is tested
    rig = buildRig(e, ml::kFlatStart);
  });
  engine.loadSceneNow(kScene);
  settle(0.6f);
  script.hold("Forward");
  ASSERT_TRUE(runUntil([&] { return w().playerParented; }, 2));
  EXPECT_EQ(rig.player->transform().parent(), &deck->transform());
  // The camera object is parented separately from the player and has to follow the same deck.
  EXPECT_EQ(rig.cameraObj->transform().parent(), &deck->transform());
  // Forward is still held, so the player walks across and off the far edge, which must undo both
  // parentings.
  ASSERT_TRUE(runUntil([&] { return !w().playerParented; }, 3));
  EXPECT_EQ(rig.player->transform().parent(), nullptr);
  EXPECT_EQ(rig.cameraObj->transform().parent(), nullptr);
  EXPECT_FALSE(w().parentState);
}

// --- the scene ------------------------------------------------------------------------------

TEST_F(WalkerTest, TheSceneStandsThePlayerAtTheFlatLane) {
  registerMovementTestLevel(engine);
  engine.loadSceneNow(kMovementTestLevel);
  seconds(1);
  // No rig exists in this scene, so the player is found by its tag.
  eng::GameObject* player = engine.findWithTag("Player");
  ASSERT_NE(player, nullptr);
  const auto* walker = player->getComponent<FPSRigidBodyWalker>();
  ASSERT_NE(walker, nullptr);
  EXPECT_TRUE(walker->grounded);
  EXPECT_NEAR(player->transform().position().y, ml::kStandHeight, 0.02f);
  EXPECT_NEAR(player->transform().position().z, ml::kFlatStart.z, 0.02f);
  // Loading and running the level must not log a warning either, which catches a badly wired scene
  // that still happens to stand the player correctly.
  EXPECT_EQ(logs.count(eng::LogLevel::Warning), 0u);
}

}  // namespace
