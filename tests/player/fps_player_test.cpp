/*
 * Drives the player rig through damage, blocking, healing, zoom, the use ray and bullet time, and
 * checks the state it is left in. Most behaviours are tables: a case struct is the parameter of a
 * fixture built on RigTest, and one body loads the scene, sets fields, applies input or a direct
 * call, steps frames and compares. Order matters inside a body: match() comes before load(), field
 * changes come after it, and scripted input needs frames to take effect. Where a check follows a
 * call with no frame between, the call itself must have done the work.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "core/game_manager.h"
#include "core/scene_names.h"
#include "deathmatch/tdm_controller.h"
#include "platform/audio/audio.h"
#include "platform/ui/ui.h"
#include "player/hud_text.h"
#include "tests/player/vitals_rig.h"

namespace vitals_test {
namespace {

using eng::Vec3;

// --- damage outcomes -------------------------------------------------------------------------

struct DamageCase {
  const char* name;
  bool inMatch;
  bool invulnerable;
  bool showHpUnderZero;
  float startHp;
  std::vector<float> hits;
  float hpAfter;
  int dies;
  int respawns;
};
// GoogleTest finds this by argument-dependent lookup and prints the case name in a failure instead
// of the struct's raw bytes.
inline void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }


class DamageOutcome : public RigTest, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(DamageOutcome, EndsAsTheTableSays) {
  const DamageCase& c = GetParam();
  match(c.inMatch);
  // The controller is added for mission rows too, so the match flag is what separates the two
  // kinds of row.
  load([](eng::Engine& e) { e.createObject(names::GameController).addComponent<TDM_Controller>(); });
  FPSPlayer& p = player();
  p.invulnerable = c.invulnerable;
  p.showHpUnderZero = c.showHpUnderZero;
  p.hitPoints = c.startHp;
  for (float damage : c.hits) {
    p.ApplyDamage(damage, nullptr, false);
    frames(1);
  }
  EXPECT_FLOAT_EQ(p.hitPoints, c.hpAfter);
  EXPECT_EQ(probe->dies, c.dies);
  EXPECT_EQ(GameManager::Instance().EnemyKillCount, c.respawns);
}

// In a mission the limit is 1: 10 - 9 = 1 lives, 10 - 9.01 = 0.99 dies, and later hits change
// nothing. With showHpUnderZero off, 10 - 20 ends at 0 instead of -10. In a match the limit is 15:
// 20 - 6 = 14 counts a respawn, and a following hit of 9 is dropped, so the hit points stay at 14.
// The last row shows that the limit is tested even when invulnerability keeps the hit points at
// 10.
INSTANTIATE_TEST_SUITE_P(
    Table, DamageOutcome,
    ::testing::Values(
        DamageCase{"MissionHitLeavesAlive", false, false, true, 100, {30}, 70, 0, 0},
        DamageCase{"MissionExactlyOneIsAlive", false, false, true, 10, {9}, 1, 0, 0},
        DamageCase{"MissionBelowOneDiesOnce", false, false, true, 10, {9.01f}, 0.99f, 1, 0},
        DamageCase{"MissionDeadIgnoresLaterHits", false, false, true, 10, {20, 5, 5}, -10, 1, 0},
        DamageCase{"MissionDeadClampsToZeroWhenAsked", false, false, false, 10, {20, 5}, 0, 1, 0},
        DamageCase{"MissionInvulnerableKeepsHitPoints", false, true, true, 100, {500}, 100, 0, 0},
        DamageCase{"NegativeDamageIsRefused", false, false, true, 100, {-50}, 100, 0, 0},
        DamageCase{"MatchHitUnderFifteenRespawns", true, false, true, 20, {6}, 14, 0, 1},
        DamageCase{"MatchDownPlayerIsNotHitAgain", true, false, true, 20, {6, 9}, 14, 0, 1},
        DamageCase{"MatchBlowBelowZeroRespawnsOnce", true, false, true, 20, {100, 5}, -80, 0, 1},
        DamageCase{"MatchNeverDies", true, false, true, 5, {50}, -45, 0, 1},
        DamageCase{"MatchInvulnerableUnderFifteenStillRespawns", true, true, true, 10, {5}, 10, 0, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// A respawn is counted once per fall under 15, and again after the player has recovered: 20 - 10 =
// 10 counts the first, 50 - 45 = 5 the second.
TEST_F(RigTest, AMatchRespawnRearmsTheNextDeath) {
  match(true);
  load([](eng::Engine& e) { e.createObject(names::GameController).addComponent<TDM_Controller>(); });
  FPSPlayer& p = player();
  p.hitPoints = 20;
  p.ApplyDamage(10, nullptr, false);
  frames(3);
  p.hitPoints = 50;  // what the match controller's respawn does
  frames(1);
  p.ApplyDamage(45, nullptr, false);
  // No frame runs after the second hit, so the count has to go up inside ApplyDamage.
  EXPECT_EQ(GameManager::Instance().EnemyKillCount, 2);
}

TEST_F(RigTest, InvulnerableHitsStillFlashAndKick) {
  load();
  FPSPlayer& p = player();
  p.invulnerable = true;
  eng::Transform& cam = obj("Main Camera").transform();
  // Taken before the hit, because ApplyDamage turns the camera at once and no frame separates the
  // two readings.
  const eng::Quat before = cam.localRotation();
  p.ApplyDamage(20, nullptr, false);
  EXPECT_FLOAT_EQ(p.hitPoints, 100);
  EXPECT_TRUE(player().painFadeObj->activeSelf());
  EXPECT_GT(eng::angle(before, cam.localRotation()), 1.0f);
}

TEST_F(RigTest, StarvingBelowOneHitPointNeverDiesTwice) {
  load();
  FPSPlayer& p = player();
  p.usePlayerHunger = true;
  p.hungerPoints = p.maxHungerPoints;
  // One starvation tick takes 5, leaving the player dead at 0.5; later ticks find him dead.
  p.hitPoints = 5.5f;
  seconds(10);
  EXPECT_LT(p.hitPoints, 1);
  EXPECT_EQ(probe->dies, 1);
}

// The untyped list must have its expected length and a number first. One entry alone and a leading
// string both leave 100; the well-formed list of three takes 30 and leaves 70.
TEST_F(RigTest, ShortDamageArraysAreRefused) {
  load();
  FPSPlayer& p = player();
  p.ApplyDamageEmerald({eng::Value(30.0f)});
  p.ApplyDamageEmerald({eng::Value("thirty"), eng::Value(), eng::Value(false)});
  EXPECT_FLOAT_EQ(p.hitPoints, 100);
  EXPECT_TRUE(logs.containsWarning("ApplyDamageEmerald"));
  p.ApplyDamageEmerald({eng::Value(30.0f), eng::Value(), eng::Value(false)});
  EXPECT_FLOAT_EQ(p.hitPoints, 70);
}

// --- blocking --------------------------------------------------------------------------------

struct BlockCase {
  const char* name;
  bool attacker;
  bool melee;
  bool onlyBlockMelee;
  bool midSwing;
  bool atCoverageEdge;
  bool blocked;
};
inline void PrintTo(const BlockCase& c, std::ostream* os) { *os << c.name; }


class Block : public RigTest, public ::testing::WithParamInterface<BlockCase> {};

TEST_P(Block, OnlyAFacedUnhurriedHitIsBlocked) {
  const BlockCase& c = GetParam();
  load();
  FPSPlayer& p = player();
  WeaponBehavior& w = weapon();
  w.zoomIsBlock = true;
  w.blockDefenseAmt = 0.75f;
  w.onlyBlockMelee = c.onlyBlockMelee;
  w.blockSound = eng::AudioClip::make("Block", 0.3f);
  w.shootStartTime = c.midSwing ? now() : -16;
  script.hold("Zoom");
  frames(2);
  // A row that expects no block would pass for the wrong reason if the stance had never been taken
  // up.
  ASSERT_TRUE(p.zoomed);

  eng::GameObject& enemy = engine.createObject("Attacker");
  const Vec3 me = root->transform().position();
  // Off to one side: with the player facing +z, the dot product is 2 / sqrt(5), about 0.894, well
  // over the normal coverage of 0.45.
  enemy.transform().setPosition(me + Vec3(1, 0, 2));
  const float dot = eng::dot(root->transform().forward(), (enemy.transform().position() - me).normalized());
  // At the edge the coverage equals the dot product, and that row expects no block, so the dot
  // product has to exceed the coverage and not merely reach it.
  w.blockCoverage = c.atCoverageEdge ? dot : 0.45f;

  auto& audio = engine.ensureModule<eng::AudioSystem>();
  std::size_t cursor = audio.playCount();
  eng::Transform& cam = obj("Main Camera").transform();
  const eng::Quat before = cam.localRotation();
  p.ApplyDamage(40, c.attacker ? &enemy.transform() : nullptr, c.melee);

  // A defence of 0.75 lets a quarter through: 40 * 0.25 = 10 leaves 90, while the full 40 leaves
  // 60.
  EXPECT_FLOAT_EQ(p.hitPoints, c.blocked ? 90 : 60);
  EXPECT_EQ(p.blockState, c.blocked);
  EXPECT_EQ(player().painFadeObj->activeSelf(), !c.blocked);
  bool blockSoundPlayed = false;
  for (const auto& play : audio.playsSince(cursor)) blockSoundPlayed |= play.clip == "Block";
  EXPECT_EQ(blockSoundPlayed, c.blocked);
  // The kick of a blocked hit blends by 0.025 toward a target 50..141 degrees away; any other
  // hit of this size blends by 0.15.
  const float kick = eng::angle(before, cam.localRotation());
  // The limits are 0.025 * 142 = 3.55 degrees and 0.15 * 49 = 7.35 degrees; the gap between them
  // keeps the two kinds of kick apart.
  if (c.blocked)
    EXPECT_LT(kick, 0.025f * 142);
  else
    EXPECT_GT(kick, 0.15f * 49);
}

// Each refusing row differs from FacedMelee in a single input field, so a failure points at the
// condition that broke.
INSTANTIATE_TEST_SUITE_P(Table, Block,
                         ::testing::Values(BlockCase{"FacedMelee", true, true, true, false, false, true},
                                           BlockCase{"FacedRangedBlockAll", true, false, false, false, false, true},
                                           BlockCase{"RangedAgainstMeleeOnlyBlock", true, false, true, false, false, false},
                                           BlockCase{"NoAttacker", false, true, true, false, false, false},
                                           BlockCase{"MidSwing", true, true, true, true, false, false},
                                           BlockCase{"AtTheCoverageEdge", true, true, true, false, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RigTest, ABlockThatBreaksStaysDownUntilTheControlIsLetGo) {
  load();
  FPSPlayer& p = player();
  WeaponBehavior& w = weapon();
  w.zoomIsBlock = true;
  w.hitCancelsBlock = true;
  script.hold("Zoom");
  frames(2);
  eng::GameObject& enemy = engine.createObject("Attacker");
  enemy.transform().setPosition(root->transform().position() + Vec3(0, 0, 2));
  p.ApplyDamage(10, &enemy.transform(), true);
  EXPECT_FALSE(p.zoomed);
  frames(10);
  EXPECT_FALSE(p.zoomed);
  script.release("Zoom");
  // The release has to be seen in a frame of its own, or the next hold would look like the old one
  // going on.
  frames(2);
  script.hold("Zoom");
  frames(2);
  EXPECT_TRUE(p.zoomed);
}

// --- healing and the health label ------------------------------------------------------------

struct HealCase {
  float hp;
  float amount;
  bool hungryThirsty;
  float hpAfter;
  bool flash;  // a negative item amount hurts like a hit
};
inline void PrintTo(const HealCase& c, std::ostream* os) { *os << c.hp << " + " << c.amount; }


class Heal : public RigTest, public ::testing::WithParamInterface<HealCase> {};

TEST_P(Heal, KeepsTheCeilingAndLeavesTheDeadAlone) {
  const HealCase& c = GetParam();
  load();
  FPSPlayer& p = player();
  p.hitPoints = c.hp;
  p.HealPlayer(c.amount, c.hungryThirsty);
  EXPECT_FLOAT_EQ(p.hitPoints, c.hpAfter);
  EXPECT_EQ(player().painFadeObj->activeSelf(), c.flash);
}

// 180 + 30 would be 210 and stops at 200. At 0.5 the player is already dead, being below 1, so
// healing must not bring him back. The last two rows lose the same 10 points and differ in the
// flash alone.
INSTANTIATE_TEST_SUITE_P(Table, Heal,
                         ::testing::Values(HealCase{180, 30, false, 200, false}, HealCase{0.5f, 30, false, 0.5f, false},
                                           HealCase{50, 10, false, 60, false}, HealCase{50, -10, false, 40, true},
                                           HealCase{50, -10, true, 40, false}));

struct LabelCase {
  float hp;
  const char* text;
  eng::Color color;
};
inline void PrintTo(const LabelCase& c, std::ostream* os) { *os << c.hp; }


class HealthLabel : public RigTest, public ::testing::WithParamInterface<LabelCase> {};

TEST_P(HealthLabel, RoundsHalvesToEvenAndColoursLowHealth) {
  const LabelCase& c = GetParam();
  load();
  FPSPlayer& p = player();
  p.hitPoints = 100;
  p.ApplyDamage(100 - c.hp, nullptr, false);
  frames(1);
  EXPECT_EQ(p.HealthText->guiTextComponent->text, c.text);
  EXPECT_EQ(p.HealthText2->guiTextComponent->text, c.text);
  EXPECT_EQ(p.healthUiText->color, c.color);
}

// Halves go to the even neighbour: 24.5 and 40.5 go down to 24 and 40, 25.5 goes up to 26. Red
// reaches up to 25 and yellow up to 40, judged on the unrounded value: 40 and 40.5 both read 40,
// but the first is yellow and the second white.
INSTANTIATE_TEST_SUITE_P(Table, HealthLabel,
                         ::testing::Values(LabelCase{24.5f, "24", eng::Color::red()}, LabelCase{25, "25", eng::Color::red()},
                                           LabelCase{25.5f, "26", eng::Color::yellow()},
                                           LabelCase{40, "40", eng::Color::yellow()},
                                           LabelCase{40.5f, "40", eng::Color::white()},
                                           LabelCase{90, "90", eng::Color::white()},
                                           // a death shows 0 however far below it the hit points went
                                           LabelCase{0.4f, "0", eng::Color::red()},
                                           LabelCase{-2, "0", eng::Color::red()},
                                           LabelCase{-99900, "0", eng::Color::red()}));

// --- the zoom stance -------------------------------------------------------------------------

struct ZoomCase {
  const char* name;
  zoomType mode;
  // Each step holds (positive) or releases (negative) the control for that many frames; the
  // stance is read at the end of the step.
  std::vector<int> steps;
  std::vector<bool> zoomed;
};
inline void PrintTo(const ZoomCase& c, std::ostream* os) { *os << c.name; }


class ZoomStance : public RigTest, public ::testing::WithParamInterface<ZoomCase> {};

// In hold mode the stance follows the control. In toggle mode a press flips it and a release
// leaves it, so one tap ends zoomed and the next ends unzoomed. The both mode acts like toggle for
// taps, but letting go after 60 frames also drops the stance.
TEST_P(ZoomStance, FollowsTheMode) {
  const ZoomCase& c = GetParam();
  load();
  aim().zoomMode = c.mode;
  ASSERT_EQ(c.steps.size(), c.zoomed.size());
  for (std::size_t i = 0; i < c.steps.size(); ++i) {
    const int n = c.steps[i];
    if (n > 0)
      script.hold("Zoom");
    else
      script.release("Zoom");
    frames(n > 0 ? n : -n);
    EXPECT_EQ(player().zoomed, c.zoomed[i]) << "step " << i;
  }
}

// 5 frames is a tap, 60 frames (1 s) a hold.
INSTANTIATE_TEST_SUITE_P(
    Table, ZoomStance,
    ::testing::Values(ZoomCase{"HoldZoomsWhileHeld", zoomType::hold, {5, -5, 60, -5}, {true, false, true, false}},
                      ZoomCase{"ToggleFlipsOnEachPress", zoomType::toggle, {5, -5, 5, -5, 60, -5},
                               {true, true, false, false, true, true}},
                      ZoomCase{"BothFlipsAndUnzoomsAfterALongHold", zoomType::both, {5, -5, 5, -5, 60, -5},
                               {true, true, false, false, true, false}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RigTest, NoZoomWithAWeaponThatCannot) {
  load();
  weapon().canZoom = false;
  script.hold("Zoom");
  frames(5);
  EXPECT_FALSE(player().zoomed);
}

// --- the use ray -----------------------------------------------------------------------------

struct TapCase {
  const char* name;
  int holdFrames;
  bool swapBetween;  // another collider is under the ray by the time the control is let go
  int pickups;
};
inline void PrintTo(const TapCase& c, std::ostream* os) { *os << c.name; }


class UseTap : public RigTest, public ::testing::WithParamInterface<TapCase> {};

TEST_P(UseTap, PicksUpOnAShortTapOnTheSameCollider) {
  const TapCase& c = GetParam();
  load([](eng::Engine& e) {
    // Just within reach in front of the eyes.
    box(e, "Crate", {0, 1.9f, 1.5f}, {0.5f, 0.5f, 0.5f}, "Usable").addComponent<PickupProbe>();
    box(e, "Other Crate", {5, 1.9f, 1.5f}, {0.5f, 0.5f, 0.5f}, "Usable").addComponent<PickupProbe>();
  }, kPastFirstDraw);
  eng::GameObject& crate = obj("Crate");
  eng::GameObject& other = obj("Other Crate");
  script.hold("Use");
  frames(c.holdFrames);
  if (c.swapBetween) {
    other.transform().setPosition(crate.transform().position());
    crate.transform().setPosition({-5, 1.9f, 1.5f});
    // The control is still down, so the ray finds the other crate during the same press. That
    // press lasts 5 + 2 = 7 frames, far below the 30 of the long hold, which leaves the change of
    // collider as the reason for no pickup.
    frames(2);
  }
  script.release("Use");
  frames(30);
  EXPECT_EQ(crate.getComponent<PickupProbe>()->pickups + other.getComponent<PickupProbe>()->pickups, c.pickups);
  if (c.pickups > 0) {
    EXPECT_EQ(crate.getComponent<PickupProbe>()->by, root);
    EXPECT_EQ(crate.getComponent<PickupProbe>()->activations, 1);
  }
}

INSTANTIATE_TEST_SUITE_P(Table, UseTap,
                         ::testing::Values(TapCase{"ShortTap", 5, false, 1}, TapCase{"LongHold", 30, false, 0},
                                           TapCase{"RayMovedToAnother", 5, true, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RigTest, AutoFireFiresAtHitBoxesOnlyWhenOn) {
  load([](eng::Engine& e) { box(e, "Soldier", {0, 1.9f, 1.5f}, {0.5f, 0.5f, 0.5f}, "HitBox", layers::kCharacters); },
       kPastFirstDraw);
  frames(2);
  EXPECT_TRUE(input().fireHold);
  EXPECT_EQ(player().crosshairUiImage->color.r, 1.0f);
  player().AutoFireBoolfalse();
  EXPECT_TRUE(obj("Autofiretrue").activeSelf());
  frames(2);
  EXPECT_FALSE(input().fireHold);
}

// IsUsedOnce is set when the mine comes under the ray and clears by time, not by looking away: 2 s
// is too early and 2 + 1 = 3 s is enough. With the mine back in front it is set again.
TEST_F(RigTest, TheMineHintWaitsThreeSeconds) {
  load([](eng::Engine& e) { box(e, "Mine", {0, 1.9f, 1.5f}, {0.5f, 0.5f, 0.5f}, "Metal"); }, kPastFirstDraw);
  EXPECT_TRUE(player().IsUsedOnce);
  // Looking away does not bring the hint back early.
  obj("Mine").transform().setPosition({0, 1.9f, -5});
  seconds(2);
  EXPECT_TRUE(player().IsUsedOnce);
  seconds(1);
  EXPECT_FALSE(player().IsUsedOnce);
  obj("Mine").transform().setPosition({0, 1.9f, 1.5f});
  frames(2);
  EXPECT_TRUE(player().IsUsedOnce);
}

// --- bullet time -----------------------------------------------------------------------------

TEST_F(RigTest, BulletTimeRampsTheClockAndScalesThePhysicsStep) {
  load();
  const float step = engine.time().fixedDeltaTime;
  script.press("Bullet Time");
  float previous = engine.timeScale();
  for (int i = 0; i < 120; ++i) {
    frames(1);
    const float ts = engine.timeScale();
    const float dt = engine.time().deltaTime;  // this frame's, scaled by the time scale it began with
    // The drop per frame is at most 3 times the scaled frame time, so the ramp slows along with
    // the clock: a frame of 1/60 s allows 0.05 at full speed and 0.025 at half speed.
    EXPECT_LE(previous - ts, 3 * dt + 1e-5f) << "frame " << i;
    EXPECT_GE(ts, player().bulletTimeSpeed - 1e-6f);
    // Compared with the previous time scale, because the physics step follows the scale the frame
    // began with.
    EXPECT_NEAR(engine.time().fixedDeltaTime, step * previous, 1e-6f);
    previous = ts;
  }
  EXPECT_FLOAT_EQ(engine.timeScale(), player().bulletTimeSpeed);
  EXPECT_FLOAT_EQ(walker().moveSpeedMult, 2);
  script.press("Bullet Time");
  seconds(2);
  EXPECT_FLOAT_EQ(engine.timeScale(), 1);
  EXPECT_FLOAT_EQ(engine.time().fixedDeltaTime, step);
  EXPECT_FLOAT_EQ(walker().moveSpeedMult, 1);
}

struct LeaveCase {
  const char* name;
  bool restart;  // the in-game menu's restart, else another scene
};
inline void PrintTo(const LeaveCase& c, std::ostream* os) { *os << c.name; }


class LeaveBulletTime : public RigTest, public ::testing::WithParamInterface<LeaveCase> {};

TEST_P(LeaveBulletTime, RestoresThePhysicsStep) {
  load();
  const float step = engine.time().fixedDeltaTime;
  script.press("Bullet Time");
  seconds(1);
  // Without a step that is really smaller by now, the comparison at the end would hold even if
  // nothing were restored.
  ASSERT_LT(engine.time().fixedDeltaTime, step);
  if (GetParam().restart) {
    player().RestartMap();
    EXPECT_FLOAT_EQ(engine.timeScale(), 1);
    EXPECT_FLOAT_EQ(engine.time().fixedDeltaTime, step);
    seconds(1.5);
    EXPECT_FALSE(player().restarting);  // a fresh player in the reloaded scene
  } else {
    engine.loadScene("Elsewhere");
    frames(1);
  }
  EXPECT_FLOAT_EQ(engine.time().fixedDeltaTime, step);
}

INSTANTIATE_TEST_SUITE_P(Table, LeaveBulletTime,
                         ::testing::Values(LeaveCase{"Restart", true}, LeaveCase{"SceneLeft", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RigTest, ABackstabBulletTimeEndsByItself) {
  load();
  // Started by name with an argument of 1 second; the flag is already set on the next line, so the
  // routine runs its first part at once.
  player().startRoutine("ActivateBulletTime", 1.0f);
  EXPECT_TRUE(player().bulletTimeActive);
  seconds(0.5);
  EXPECT_LT(engine.timeScale(), 1);
  seconds(1.5);
  EXPECT_FALSE(player().bulletTimeActive);
  // The flag drops first and the clock then climbs back, so the time scale gets another second to
  // reach 1.
  seconds(1);
  EXPECT_FLOAT_EQ(engine.timeScale(), 1);
}

}  // namespace
}  // namespace vitals_test
