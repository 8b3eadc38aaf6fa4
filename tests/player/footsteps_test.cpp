// Footstep sounds: the step timer on the movement level with the real physics, the clip choice
// by state and surface, and the terrain texture lookup.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/audio/audio.h"
#include "player/footsteps.h"
#include "tests/player/movement_rig.h"

namespace {

using eng::Vec3;
using namespace movement_test;
namespace ml = movement_level;

// Drives the player on the movement level and judges the footsteps by the records the audio system
// keeps of what was played. Each surface or state list gets one clip named after it, so the clip
// in a record tells which list was chosen. Tests take a cursor from playCount and pass it to
// stepsSince, which returns the later steps and moves the cursor on. Some tests let the step timer
// run, while others call FootstepSfx directly to look at a single choice. The terrain tests need
// no level and check the texture lookup on plain data.
std::vector<eng::ClipRef> list(const char* name) { return {eng::AudioClip::make(name, 0.2f)}; }

class FootstepsTest : public MovementTest {
 protected:
  // Loads with no settling time, fills the lists and only then lets the player settle, so a sound
  // played while coming to rest already comes from these lists.
  void load(Vec3 at, float settleSeconds = 0.6f) {
    MovementTest::load(at, 0);
    Footsteps& f = *rig.steps;
    f.defaultSteps = list("default");
    f.dirtSteps = list("dirt");
    f.stoneSteps = list("stone");
    f.woodSteps = list("wood");
    f.metalSteps = list("metal");
    f.waterSounds = list("water");
    f.climbSounds = list("climb");
    f.proneSteps = list("prone");
    settle(settleSeconds);
  }
  // Step sounds played on the footsteps' own output since `cursor`.
  std::vector<eng::PlayRecord> stepsSince(std::size_t& cursor) {
    std::vector<eng::PlayRecord> out;
    for (const auto& p : engine.ensureModule<eng::AudioSystem>().playsSince(cursor))
      if (p.object == "CameraObj") out.push_back(p);
    return out;
  }
  FPSRigidBodyWalker& w() { return *rig.walker; }
};

TEST_F(FootstepsTest, StepTimingFollowsSpeedAndPosture) {
  struct Case {
    const char* name;
    const char* posture;  // the control that sets it up, or nullptr
    bool run;
    float speed;   // the body's speed in that posture
    float stride;  // the footsteps' stride for it
    const char* clip;
  };
  // The strides come from a default-constructed Footsteps, so the expected timing follows when the
  // defaults are changed. The speeds are written out: prone is 4 * 0.55 * 0.45 = 0.99.
  const Footsteps defaults;
  const Case cases[] = {
      {"walking", nullptr, false, 4, defaults.walkStride, "default"},
      {"running", nullptr, true, 9, defaults.runStride, "default"},
      {"crouched", "Crouch", false, 4 * 0.55f, defaults.crouchStride, "default"},
      {"prone", "Prone", false, 4 * 0.55f * 0.45f, defaults.proneStride, "prone"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    load(ml::kFlatStart, 1);
    if (c.posture) {
      tap(c.posture);
      seconds(1);
    }
    script.hold("Forward");
    if (c.run) script.hold("Sprint");
    seconds(1.5f);  // up to speed
    std::size_t cursor = engine.ensureModule<eng::AudioSystem>().playCount();
    const double from = now();
    // Five and a half step times give five or six steps, depending on where in a stride the window
    // opens, so at least four is a modest demand.
    seconds(c.stride / c.speed * 5.5f);
    const double span = now() - from;
    script.release("Forward");
    script.release("Sprint");
    const auto played = stepsSince(cursor);
    ASSERT_GE(played.size(), 4u);
    for (const auto& p : played) EXPECT_EQ(p.clip, c.clip);
    // A row of n steps has n - 1 gaps between the first and the last.
    const double interval = (played.back().gameTime - played.front().gameTime) / double(played.size() - 1);
    // Allows 6% of the step time plus a sixtieth of a second, as a step can only sound on a frame.
    EXPECT_NEAR(interval, c.stride / c.speed, 0.06 * c.stride / c.speed + 1.0 / 60);
    // The whole number of steps may differ by up to one from the exact quotient; the extra 0.01 is
    // for rounding.
    EXPECT_NEAR(double(played.size()), span * c.speed / c.stride, 1.01);
  }
}

TEST_F(FootstepsTest, NoStepsStandingStillOrInTheAir) {
  load(ml::kFlatStart);
  std::size_t cursor = engine.ensureModule<eng::AudioSystem>().playCount();
  seconds(2);
  EXPECT_TRUE(stepsSince(cursor).empty()) << "standing still";

  script.hold("Forward");
  seconds(1);
  script.press("Jump");
  ASSERT_TRUE(runUntil([&] { return !w().grounded; }, 0.5));
  // The result is dropped on purpose. The call moves the cursor past the steps made up to
  // take-off, so the next check sees only the time in the air.
  stepsSince(cursor);
  ASSERT_TRUE(runUntil([&] { return w().grounded; }, 2));
  EXPECT_TRUE(stepsSince(cursor).empty()) << "in the air";
  seconds(1);
  EXPECT_FALSE(stepsSince(cursor).empty()) << "walking on after landing";
}

TEST_F(FootstepsTest, SurfaceChoosesTheList) {
  struct Case {
    const char* tag;
    const char* clip;
  };
  const Case cases[] = {{"Wood", "wood"}, {"Metal", "metal"}, {"Stone", "stone"}, {"Dirt", "dirt"}};
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].tag);
    // The cases are matched to the level's tiles by index, so both must keep the same order. This
    // stops the test if the level's order changes.
    ASSERT_STREQ(ml::kSurfaceTags[i], cases[i].tag);
    load(ml::kSurfaceTilesStart + Vec3(0, 0, ml::kSurfaceTileSpacing * float(i)));
    // Only wood gets a volume of its own. The other surfaces must still play at 1, which shows
    // that the volume goes with the chosen list.
    rig.steps->woodStepVol = 0.7f;
    EXPECT_EQ(rig.steps->materialType, cases[i].tag);
    script.hold("Forward");
    frames(1);
    // Taken after the frame that brings in the movement input, so a step from the timer in that
    // frame is not counted with the direct call below.
    std::size_t cursor = engine.ensureModule<eng::AudioSystem>().playCount();
    rig.steps->FootstepSfx();
    const auto played = stepsSince(cursor);
    script.release("Forward");
    ASSERT_EQ(played.size(), 1u);
    EXPECT_EQ(played[0].clip, cases[i].clip);
    EXPECT_FLOAT_EQ(played[0].volume, std::string(cases[i].tag) == "Wood" ? 0.7f : 1.0f);
  }
}

TEST_F(FootstepsTest, StateChoosesTheList) {
  struct Case {
    const char* name;
    void (*prepare)(FPSRigidBodyWalker&, FPSPlayer&);
    const char* clip;  // nullptr: nothing plays
    float volume;
  };
  // The two hit point cases mark the limit: 1 still makes steps and 0.5 doesn't. A landing time of
  // 1e6 lies far ahead of the game clock, so the player counts as just landed.
  const Case cases[] = {
      {"on plain ground", [](FPSRigidBodyWalker&, FPSPlayer&) {}, "default", 1},
      {"prone", [](FPSRigidBodyWalker& w, FPSPlayer&) { w.prone = true; }, "prone", 1},
      {"on a ladder", [](FPSRigidBodyWalker& w, FPSPlayer&) { w.climbing = true; }, "climb", 1},
      {"on a silent ladder the ground is heard",
       [](FPSRigidBodyWalker& w, FPSPlayer&) { w.climbing = w.noClimbingSfx = true; }, "default", 1},
      {"wading", [](FPSRigidBodyWalker& w, FPSPlayer&) { w.inWater = true; }, "water", 1},
      {"under water, muffled", [](FPSRigidBodyWalker& w, FPSPlayer&) { w.inWater = w.holdingBreath = true; }, "water",
       0.5f},
      {"just landed", [](FPSRigidBodyWalker& w, FPSPlayer&) { w.landStartTime = 1e6f; }, nullptr, 0},
      {"one hit point is alive", [](FPSRigidBodyWalker&, FPSPlayer& p) { p.hitPoints = 1; }, "default", 1},
      {"the dead make no steps", [](FPSRigidBodyWalker&, FPSPlayer& p) { p.hitPoints = 0.5f; }, nullptr, 0},
  };
  load(ml::kFlatStart);
  script.hold("Forward");
  frames(1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FPSRigidBodyWalker saved = w();
    const float hp = rig.vitals->hitPoints;
    // No frame runs between this and FootstepSfx, so the walker gets no chance to overwrite the
    // state that was set.
    c.prepare(w(), *rig.vitals);
    std::size_t cursor = engine.ensureModule<eng::AudioSystem>().playCount();
    rig.steps->FootstepSfx();
    const auto played = stepsSince(cursor);
    if (!c.clip) {
      EXPECT_TRUE(played.empty());
    } else {
      ASSERT_EQ(played.size(), 1u);
      EXPECT_EQ(played[0].clip, c.clip);
      EXPECT_FLOAT_EQ(played[0].volume, c.volume);
    }
    // Only the fields the cases change are put back. A new case that changes another one must
    // restore it here too, or it leaks into the cases after it.
    w().prone = saved.prone;
    w().climbing = saved.climbing;
    w().noClimbingSfx = saved.noClimbingSfx;
    w().inWater = saved.inWater;
    w().holdingBreath = saved.holdingBreath;
    w().landStartTime = saved.landStartTime;
    rig.vitals->hitPoints = hp;
  }
  script.release("Forward");
  // The input needs frames to clear after the release; only then does the call below stand for a
  // player without movement input.
  frames(2);
  std::size_t cursor = engine.ensureModule<eng::AudioSystem>().playCount();
  rig.steps->FootstepSfx();
  EXPECT_TRUE(stepsSince(cursor).empty()) << "no movement input";
}

TEST(FootstepsTerrain, DominantTextureAtAPoint) {
  // A 2 x 2 grid of 3 weights per cell, rows by depth.
  const std::vector<float> weights = {
      0.9f, 0.1f, 0.0f,  /**/ 0.2f, 0.7f, 0.1f,  // z row 0: x = 0, 1
      0.3f, 0.3f, 0.4f,  /**/ 0.5f, 0.5f, 0.0f,  // z row 1
  };
  struct Case {
    const char* name;
    float u, v;
    int texture;
  };
  // A point picks the cell floor(u * 2), floor(v * 2), held inside the grid, and then its largest
  // weight. For example (0.6, 0.2) is column 1, row 0, with weights 0.2, 0.7, 0.1, so texture 1.
  // At (1, 1) the index 2 is held to 1, and the tie of 0.5 and 0.5 gives texture 0.
  const Case cases[] = {
      {"first cell", 0.1f, 0.1f, 0},
      {"second column", 0.6f, 0.2f, 1},
      {"second row", 0.2f, 0.9f, 2},
      {"ties go to the first", 0.9f, 0.9f, 0},
      {"the far edge is the last cell", 1.0f, 1.0f, 0},
      {"the far edge of the first row", 1.0f, 0.0f, 1},
      {"beyond the terrain: nearest edge", 7.0f, -3.0f, 1},
      {"not a number", NAN, 0.0f, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Footsteps::dominantTexture(weights, 2, 2, 3, c.u, c.v), c.texture);
  }
  // A 3 x 2 grid of 3 textures needs 18 weights and there are 12, so the answer is -1 instead of a
  // read past the end.
  EXPECT_EQ(Footsteps::dominantTexture(weights, 3, 2, 3, 0.5f, 0.5f), -1) << "grid larger than its weights";
  EXPECT_EQ(Footsteps::dominantTexture(weights, 0, 2, 3, 0.5f, 0.5f), -1);
}

TEST(FootstepsTerrain, TextureIndexesChooseTheList) {
  Footsteps f;
  f.dirtSteps = list("dirt");
  f.grassSteps = list("grass");
  f.defaultSteps = list("default");
  f.grassIndexes = {3, 5, -1};
  f.dirtIndexes = {0, -1, -1};
  struct Case {
    int texture;
    const char* clip;
  };
  // The -1 entries in the index lists are empty slots. Texture -1, which dominantTexture returns
  // when it has no answer, must not match them and falls to the default list.
  const Case cases[] = {{0, "dirt"}, {3, "grass"}, {5, "grass"}, {1, "default"}, {-1, "default"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.texture);
    const std::vector<eng::ClipRef>* chosen = nullptr;
    float volume = 0;
    f.listForTexture(c.texture, chosen, volume);
    ASSERT_NE(chosen, nullptr);
    ASSERT_FALSE(chosen->empty());
    EXPECT_EQ((*chosen)[0]->name, c.clip);
  }
}

}  // namespace

namespace {

// Which clip of a list plays is the footsteps' own draw: a step leaves the game's random
// sequence where it was, so step sounds never change how a fight goes.
TEST_F(FootstepsTest, AStepLeavesTheGamesRandomSequenceAlone) {
  load(ml::kFlatStart);
  // Two clips, so that there is a choice to draw; a list of one might need no random number at
  // all.
  rig.steps->defaultSteps = {eng::AudioClip::make("a", 0.2f), eng::AudioClip::make("b", 0.2f)};
  script.hold("Forward");
  frames(1);
  std::size_t cursor = engine.ensureModule<eng::AudioSystem>().playCount();
  // This is a copy, so it keeps the state from before the steps. If the next number of both is
  // equal, the steps took nothing from the game's sequence.
  eng::Random before = engine.random();
  for (int i = 0; i < 8; ++i) rig.steps->FootstepSfx();
  script.release("Forward");
  // Makes sure all eight steps really played, as silent calls would leave the sequence alone too.
  EXPECT_EQ(stepsSince(cursor).size(), 8u);
  EXPECT_EQ(engine.random().nextU32(), before.nextU32());
}

}  // namespace
