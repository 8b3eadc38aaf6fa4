// Firing: the shot clock on the audio clock, fire modes, reloads and what interrupts them, and
// where a hit's damage goes by the struck layer.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "characters/npc/ai.h"
#include "characters/npc/character_damage.h"
#include "characters/squad/health_script.h"
#include "characters/squad/hit_box.h"
#include "core/scene_controller.h"
#include "platform/ui/ui.h"
#include "tests/weapons/weapons_rig.h"
#include "weapons/apple_fall.h"
#include "weapons/arrow_object.h"
#include "weapons/grenade_object.h"
#include "weapons/breakable_object.h"
#include "weapons/explosive_object.h"
#include "weapons/mine_explosion.h"

namespace {

using eng::Vec3;
using weapons_test::WeaponsTest;
using weapons_test::named;
namespace wc = weapon_catalogue;

// Stands in for the mission controller on "GameController".
class ControllerProbe : public eng::Behaviour<ControllerProbe>, public SceneController {
 public:
  // Both counters start at zero with the component, so a test that adds a fresh probe can compare
  // them with exact numbers.
  int lowAmmo = 0, headShots = 0;
  void ShowLowAmmo() override { ++lowAmmo; }
  void PlayheadShotSound() override { ++headShots; }
};

// The audio-clock times of the scheduled shot sounds since the cursor.
std::vector<double> shotTimes(eng::AudioSystem& audio, std::size_t& cursor, const std::string& clip) {
  std::vector<double> out;
  // Reading moves the caller's cursor on, so a second call with the same cursor returns just the
  // shots scheduled after the first. The pause check below relies on this to find exactly one
  // shot.
  for (const auto& p : audio.playsSince(cursor))
    if (p.clip == clip) out.push_back(p.audioTime);
  return out;
}

// --- the shot clock ------------------------------------------------------------------------------

TEST_F(WeaponsTest, AutomaticFireKeepsTheScheduleOfTheAudioClockAndRestartsAfterAPause) {
  load();
  draw(named("Falcon AR"));  // fire rate 0.097
  // Taken after the draw, so sounds played while loading and drawing are not searched for shots.
  std::size_t cursor = audio().playCount();
  script.hold("Fire");
  seconds(0.7);
  script.release("Fire");
  seconds(0.1);
  std::vector<double> shots = shotTimes(audio(), cursor, "FireFalcon");
  // 0.7 s at 0.097 s a shot has room for about seven intervals; asking for six shots leaves slack
  // for the start of the hold.
  ASSERT_GE(shots.size(), 6u);
  // The tolerance is far below a frame (about 0.0167 s), so shots timed by the frame they were
  // fired in would fail. Two intervals are 0.194 s, which is eleven frames and about 0.0107 s
  // over, so the check that follows finds the schedule off the frame grid.
  for (std::size_t i = 1; i < shots.size(); ++i) EXPECT_NEAR(shots[i] - shots[i - 1], 0.097, 1e-6) << i;
  // Frames are 1/60 s apart; the schedule is not on frame boundaries.
  EXPECT_GT(std::fabs(std::fmod(shots[2] - shots[0], 1.0 / 60.0)), 1e-4);

  // A pause longer than the fire rate: the next shot is due at once, not on the old schedule.
  seconds(0.4);
  // Read before the hold. The first of the two frames reads the control, which puts the expected
  // shot one frame after this time.
  const double audioNow = engine.time().audioTime;
  script.hold("Fire");
  // Two frames last about 0.033 s, less than the 0.097 s fire rate, so a second shot cannot fall
  // due and exactly one is expected.
  frames(2);
  script.release("Fire");
  shots = shotTimes(audio(), cursor, "FireFalcon");
  ASSERT_EQ(shots.size(), 1u);
  EXPECT_NEAR(shots[0], audioNow + eng::testing::kFrame, 1e-6);  // the frame the hold is read
}

TEST_F(WeaponsTest, SlowWeaponsAndAStalledAudioClockUseTheGameClockButStillScheduleOnTheAudioClock) {
  load();
  draw(named("Marksman DMR"));  // the marksman rifle: fire rate 0.35, on the game clock
  // With semi-automatic off, holding the control repeats the shot; otherwise the hold would not
  // give the three shots counted below.
  slot(named("Marksman DMR")).semiAuto = false;
  // The audio clock runs far from game time, as it does in a real game.
  engine.time().audioTime += 500;
  std::size_t cursor = audio().playCount();
  const int before = slot(named("Marksman DMR")).bulletsLeft;
  script.hold("Fire");
  // Shots fall due at about 0, 0.35 and 0.70 s, and the fourth would come at about 1.05 s, after
  // the release.
  seconds(0.8);
  script.release("Fire");
  const std::vector<double> shots = shotTimes(audio(), cursor, "FireDMR");
  // Shots may go up to 0.1 s ahead of their sound, and never sooner than 0.8 of the fire rate.
  EXPECT_EQ(before - slot(named("Marksman DMR")).bulletsLeft, 3);
  ASSERT_EQ(shots.size(), 3u);
  for (double t : shots) EXPECT_GT(t, 500);  // on the audio clock, not at game-clock times
  // The tolerance is a little over one frame, because shots timed by the game clock go off on
  // frames and the interval can be out by that much.
  EXPECT_NEAR(shots[1] - shots[0], 0.35, 0.02);

  // A stalled audio clock: automatic fire falls back to the game clock and keeps firing.
  seconds(2.1);
  draw(named("Falcon AR"));
  engine.time().audioClockStalled = true;
  seconds(2.1);  // the watchdog reads the stalled clock
  // Counted in rounds and not in sounds, since the audio clock that would stamp the sounds is
  // marked as stalled here.
  const int left = slot(named("Falcon AR")).bulletsLeft;
  script.hold("Fire");
  seconds(0.5);
  script.release("Fire");
  // 0.5 s at 0.097 s is about five intervals. The range of four to six allows for shots waiting
  // for the next frame and for whether the first and last fall inside the hold.
  EXPECT_GE(left - slot(named("Falcon AR")).bulletsLeft, 4);
  EXPECT_LE(left - slot(named("Falcon AR")).bulletsLeft, 6);
}

// --- fire modes ------------------------------------------------------------------------------------

struct ModeCase {
  const char* name;
  // A fixed slot number, not a name looked up as in most tests here: reordering the catalogue
  // would make the case test another weapon.
  int slot;
  int shotsWhileHeld;  // holding the fire control for 0.6 s
  // Counted over a shorter hold of 0.3 s, after a pause with the control released.
  int shotsOnSecondPress;
};

class FireModes : public WeaponsTest, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(FireModes, HoldingAndPressingAgain) {
  const ModeCase& c = GetParam();
  load();
  draw(c.slot);
  WeaponBehavior& w = slot(c.slot);
  // Starts from a full magazine so that an automatic reload does not add rounds between the two
  // readings.
  w.bulletsLeft = w.bulletsPerClip;
  const int start = w.bulletsLeft;
  script.hold("Fire");
  seconds(0.6);
  script.release("Fire");
  frames(2);
  EXPECT_EQ(start - w.bulletsLeft, c.shotsWhileHeld);
  seconds(0.5);
  // Read again after the pause, so the second count covers the second press alone and does not
  // depend on the first.
  const int mid = w.bulletsLeft;
  script.hold("Fire");
  seconds(0.3);
  script.release("Fire");
  frames(2);
  EXPECT_EQ(mid - w.bulletsLeft, c.shotsOnSecondPress);
}

// The automatic counts fit one shot at once and then one about every 0.1 s: six more in 0.6 s
// makes 7, three more in 0.3 s makes 4. The other two modes must give the same count for both
// holds, however long they last.
INSTANTIATE_TEST_SUITE_P(Table, FireModes,
                         ::testing::Values(ModeCase{"SemiFiresOncePerPress", 12, 1, 1},
                                           ModeCase{"BurstFiresThreePerPress", 22, 3, 3},
                                           ModeCase{"AutomaticFiresWhileHeld", 18, 7, 4}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WeaponsTest, TheFireModeControlCyclesSemiBurstAutomatic) {
  load();
  draw(named("Burst Carbine"));  // the burst carbine starts semi-automatic
  WeaponBehavior& w = slot(named("Burst Carbine"));
  // The semi-automatic flag is looked at first, so burstFire decides the answer just when semiAuto
  // is off.
  auto mode = [&] { return w.semiAuto ? "semi" : (w.burstFire ? "burst" : "auto"); };
  EXPECT_STREQ(mode(), "semi");
  // The fourth entry repeats the first, which proves that the cycle wraps round past
  // semi-automatic.
  const char* expected[] = {"burst", "auto", "semi", "burst"};
  for (const char* m : expected) {
    script.press("Fire Mode");
    frames(3);
    EXPECT_STREQ(mode(), m);
  }
}

TEST_F(WeaponsTest, AReloadCutsABurstShortAndResetsIt) {
  load();
  draw(named("Storm Burst"));
  WeaponBehavior& w = slot(named("Storm Burst"));
  w.bulletsLeft = 2;  // the burst empties the magazine: the reload starts and ends the burst
  script.press("Fire");
  seconds(0.4);
  EXPECT_EQ(w.bulletsLeft, 0);
  EXPECT_TRUE(aim().reloading);
  EXPECT_FALSE(w.burstState);
  EXPECT_EQ(w.burstShotsFired, 0);
  // The reload began during the 0.4 s already run, so a whole reload time from here is enough to
  // pass its end.
  seconds(w.reloadTime);
  // The next press fires a whole burst again.
  const int full = w.bulletsLeft;
  script.press("Fire");
  seconds(0.4);
  // Exactly three: a burst count left over from the cut-short burst would make this one shorter.
  EXPECT_EQ(full - w.bulletsLeft, 3);
}

// --- reloads ---------------------------------------------------------------------------------------

struct ReloadCase {
  // Rounds the magazine holds, rounds in it at the start, and rounds in reserve; the next two
  // fields are what is expected once the reload is over.
  int clip, left, reserve;
  int leftAfter, reserveAfter;
};

class ReloadArithmetic : public WeaponsTest, public ::testing::WithParamInterface<ReloadCase> {};

TEST_P(ReloadArithmetic, AWholeMagazineComesFromTheReserve) {
  const ReloadCase& c = GetParam();
  load();
  draw(named("Falcon AR"));
  WeaponBehavior& w = slot(named("Falcon AR"));
  // Both are set to the clip size so that one reload may fill the whole magazine, unlike the
  // shotgun's round-by-round loading tested below.
  w.bulletsPerClip = w.bulletsToReload = c.clip;
  w.bulletsLeft = c.left;
  w.ammo = c.reserve;
  // An empty magazine starts its reload by itself during this time, which is why the explicit
  // request below is made just for cases with rounds left.
  seconds(0.3);
  if (c.left > 0) {
    ASSERT_TRUE(w.CheckForReload());
  }
  seconds(w.reloadTime + 0.2);
  EXPECT_EQ(w.bulletsLeft, c.leftAfter);
  EXPECT_EQ(w.ammo, c.reserveAfter);
  EXPECT_FALSE(aim().reloading);
}

// The magazine takes what it lacks, limited by the reserve: with 12 of 30 left it takes 18, so 100
// becomes 82; with 25 left and 3 in reserve it takes those 3 and ends at 28 and 0.
INSTANTIATE_TEST_SUITE_P(Table, ReloadArithmetic,
                         ::testing::Values(ReloadCase{30, 0, 10, 10, 0}, ReloadCase{30, 0, 100, 30, 70},
                                           ReloadCase{30, 12, 100, 30, 82}, ReloadCase{30, 25, 3, 28, 0}));

TEST_F(WeaponsTest, AShotgunLoadsRoundByRoundAndCloses) {
  load();
  draw(named("Pump Shotgun"));
  WeaponBehavior& w = slot(named("Pump Shotgun"));  // 8 shells, one per 0.6 s step
  w.bulletsLeft = 3;
  w.ammo = 24;
  // The result is dropped on purpose: earlier sounds must not count towards the reload's sounds
  // checked at the end.
  sounds();
  const float t0 = now();
  ASSERT_TRUE(w.CheckForReload());
  EXPECT_EQ(w.bulletsLeft, 4);  // the first shell at once
  std::vector<float> loaded;
  // Taken after the first shell is in, so the loop records the later four and not all five.
  int last = w.bulletsLeft;
  // Runs well past the last expected shell at 2.4 s, so a shell too many would be noticed. Five
  // shells in all take the magazine from 3 to 8 and the reserve from 24 to 19.
  while (now() < t0 + 4) {
    frames(1);
    if (w.bulletsLeft != last) {
      loaded.push_back(now() - t0);
      last = w.bulletsLeft;
    }
  }
  EXPECT_EQ(w.bulletsLeft, 8);
  EXPECT_EQ(w.ammo, 19);
  ASSERT_EQ(loaded.size(), 4u);
  // Shells are expected at 0.6, 1.2, 1.8 and 2.4 s; the tolerance allows a little over two frames,
  // as a change is seen just once per frame.
  for (std::size_t i = 0; i < loaded.size(); ++i) EXPECT_NEAR(loaded[i], 0.6f * (i + 1), 0.04f) << i;
  const std::vector<std::string> s = sounds();
  EXPECT_EQ(count(s, "ShellIn"), 4);
  EXPECT_EQ(count(s, "PumpRack"), 1);
  EXPECT_FALSE(aim().reloading);
}

TEST_F(WeaponsTest, FiringAfterTwoShellsInterruptsTheShotgunReload) {
  load();
  draw(named("Pump Shotgun"));
  WeaponBehavior& w = slot(named("Pump Shotgun"));
  w.bulletsLeft = 1;
  w.ammo = 24;
  ASSERT_TRUE(w.CheckForReload());
  // The request loads the second round at once and the step at 0.6 s the third; 0.65 s stops short
  // of the next step at 1.2 s.
  seconds(0.65);  // two shells in
  ASSERT_EQ(w.bulletsLeft, 3);
  script.hold("Fire");
  // The hold lasts until about 1.45 s into the reload. Left uninterrupted, the reload would have
  // added another shell at 1.2 s and brought the magazine to 4.
  seconds(0.8);
  script.release("Fire");
  frames(2);
  EXPECT_LT(w.bulletsLeft, 4);  // a shot went off; the reload stopped loading
  EXPECT_FALSE(aim().reloading);
  EXPECT_EQ(w.bulletsReloaded, 0);
}

struct SprintCase {
  const char* name;
  bool manual;
  float sprintAfter;  // fraction of the reload time
  bool completes;
};

class SprintDuringReload : public WeaponsTest, public ::testing::WithParamInterface<SprintCase> {};

TEST_P(SprintDuringReload, LateCompletesEarlyAbandonsEveryTime) {
  const SprintCase& c = GetParam();
  load();
  draw(named("Falcon AR"));
  WeaponBehavior& w = slot(named("Falcon AR"));
  // Twice in a row: each reload is judged by how it was started.
  for (int round = 0; round < 2; ++round) {
    w.ammo = 100;
    // An empty magazine makes the reload start by itself; five rounds leave it to the explicit
    // request below. That difference is what the manual flag stands for in the table.
    w.bulletsLeft = c.manual ? 5 : 0;
    if (c.manual) {
      ASSERT_TRUE(w.CheckForReload());
    }
    // Gives the automatic reload time to begin before the state is checked.
    seconds(0.1);
    ASSERT_TRUE(aim().reloading) << round;
    seconds(w.reloadTime * c.sprintAfter);
    script.hold("Forward");
    script.hold("Sprint");
    seconds(0.3);
    // The reload has ended either way by now, so this does not tell completion from abandonment;
    // the round count on the next line does.
    EXPECT_FALSE(aim().reloading) << round;
    EXPECT_EQ(w.bulletsLeft, c.completes ? 30 : (c.manual ? 5 : 0)) << round;
    script.release("Sprint");
    script.release("Forward");
    seconds(1.2);
    if (!c.manual) {
      // An abandoned automatic reload starts again once the weapon is up; let it finish.
      seconds(w.reloadTime + 0.3);
    }
  }
}

// The first and third cases sprint at the same 60 percent, so the differing outcome comes from how
// the reload was started. The second shows that an automatic one is lost too when the sprint comes
// early.
INSTANTIATE_TEST_SUITE_P(Table, SprintDuringReload,
                         ::testing::Values(SprintCase{"AutomaticAtSixtyPercentCompletes", false, 0.6f, true},
                                           SprintCase{"AutomaticAtThirtyPercentIsAbandoned", false, 0.3f, false},
                                           SprintCase{"ManualAtSixtyPercentIsAbandoned", true, 0.6f, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WeaponsTest, AReloadShowsTheLowAmmunitionHintInAMissionOnly) {
  for (int tdm : {0, 1}) {
    // Set before the load, so the scene is built with the setting already in place. Here 0 is the
    // mission and 1 the mode that must show no hint.
    engine.settings().setInt(keys::TDM, tdm);
    ControllerProbe* probe = nullptr;
    // Each pass loads again and adds its own probe, so the count starts at zero and the pointer
    // never refers to the previous pass's object.
    load([&probe](eng::Engine& e) { probe = &e.createObject("GameController").addComponent<ControllerProbe>(); });
    draw(named("Falcon AR"));
    slot(named("Falcon AR")).bulletsLeft = 10;
    ASSERT_TRUE(slot(named("Falcon AR")).CheckForReload());
    EXPECT_EQ(probe->lowAmmo, tdm == 0 ? 1 : 0) << tdm;
  }
}

// --- where hits go -----------------------------------------------------------------------------------

enum class Target { Apple, Breakable, BreakableOnLayer1, Explosive, Mine, HitBox, HeadHitBox, CompanionHitBox,
                    LiveNpc, DeadNpc, BreakableOnLayer5 };

struct RouteCase {
  const char* name;
  Target target;
  // Whether the target must lose health or react; the same value also says whether the hit marker
  // must show.
  bool hurt;
};

class Routing : public WeaponsTest, public ::testing::WithParamInterface<RouteCase> {};

TEST_P(Routing, TheStruckLayerPicksTheReceiver) {
  const RouteCase& c = GetParam();
  load();
  draw(named("Falcon AR"));
  WeaponBehavior& w = drawn();
  const Vec3 at{0, 1.6f, 4};
  eng::GameObject& o = weapons_test::box(engine, "Target", at, {1, 1, 0.5f});
  // Set just by the targets that need them. The reading switch after the hit uses each pointer
  // under the same cases that set it, and a new target has to keep the two switches in step.
  Brisvane::HealthScript* health = nullptr;
  CharacterDamage* npc = nullptr;
  auto hitBox = [&](float multiplier, const char* tag) {
    // The health sits on a separate object while the struck collider is on the target box, so
    // damage can arrive solely through the hit box's myScript link.
    eng::GameObject& agent = engine.createObject("Agent");
    health = &agent.addComponent<Brisvane::HealthScript>();
    auto& hb = o.addComponent<Brisvane::HitBox>();
    hb.myScript = health;
    hb.damageMultiplyer = multiplier;
    o.setTag(tag);
  };
  switch (c.target) {
    case Target::Apple: {
      auto& body = o.addComponent<eng::Rigidbody>();
      // The fruit hangs still with gravity off; gravity being switched on is what the test later
      // reads as the sign that the hit arrived.
      body.useGravity = false;
      body.isKinematic = false;
      o.addComponent<AppleFall>();
      break;
    }
    case Target::Breakable: o.addComponent<BreakableObject>(); break;
    case Target::BreakableOnLayer1:
      o.setLayer(1);
      o.addComponent<BreakableObject>();
      break;
    case Target::BreakableOnLayer5:
      o.setLayer(5);
      o.addComponent<BreakableObject>();
      break;
    case Target::Explosive:
      o.setLayer(24);
      o.addComponent<ExplosiveObject>();
      break;
    case Target::Mine: o.addComponent<MineExplosion>(); break;
    case Target::HitBox: hitBox(1, "HitBox"); break;
    case Target::HeadHitBox: hitBox(10, "HitBox"); break;
    case Target::CompanionHitBox: hitBox(1, "CompanionHitBox"); break;
    case Target::LiveNpc:
    case Target::DeadNpc: {
      o.setLayer(13);
      auto& agent = o.addComponent<AI>();
      // The live and dead cases differ in nothing but this: a dead one has its AI disabled, while
      // its damage component is still there with its hit points to be read.
      agent.setEnabled(c.target == Target::LiveNpc);
      npc = &o.addComponent<CharacterDamage>();
      break;
    }
  }
  ControllerProbe& probe = engine.createObject("GameController").addComponent<ControllerProbe>();
  // The box and its components were made after the load, so the physics world is brought up to
  // date before the ray is cast.
  physics().syncTransforms();
  const eng::Transform& cam = engine.find("Main Camera")->transform();
  eng::RaycastHit hit;
  // The ray uses the weapon's own mask and must strike the target in every case, including those
  // expected to take no damage. An unhurt target therefore shows a decision made in HitObject, not
  // a missed shot.
  ASSERT_TRUE(physics().raycast(cam.position(), (at - cam.position()).normalized(), hit, 50, w.bulletMask));
  ASSERT_EQ(hit.object, &o);
  // The marker time is read first and a frame is run before the hit, so that a time stamped by the
  // hit is strictly later than this one.
  const float markerBefore = player().hitTime;
  frames(1);
  // Called directly, without firing, so spread and the shot clock play no part and exactly one hit
  // is delivered.
  w.HitObject(hit, cam.forward(), false);

  bool hurt = false;
  switch (c.target) {
    case Target::Apple: hurt = o.getComponent<eng::Rigidbody>()->useGravity; break;
    case Target::Breakable:
    case Target::BreakableOnLayer1:
    case Target::BreakableOnLayer5: hurt = o.getComponent<BreakableObject>()->hitPoints < 150; break;
    case Target::Explosive: hurt = o.getComponent<ExplosiveObject>()->hitPoints < 100; break;
    case Target::Mine: hurt = o.getComponent<MineExplosion>()->detonated; break;
    case Target::HitBox:
    case Target::CompanionHitBox: hurt = health->health < 100; break;
    case Target::HeadHitBox:
      hurt = health->health < 100;
      // The multiplier of 10 applies to the weapon's damage and the result is not clamped at zero:
      // a damage of 12, for example, would have to leave -20.
      EXPECT_FLOAT_EQ(health->health, 100 - 10.0f * static_cast<float>(w.damage));
      EXPECT_EQ(GameManager::Instance().HeadShotCount, 1);
      EXPECT_EQ(probe.headShots, 1);
      break;
    case Target::LiveNpc:
    case Target::DeadNpc: hurt = npc->hitPoints < 100; break;
  }
  EXPECT_EQ(hurt, c.hurt);
  EXPECT_EQ(player().hitTime > markerBefore, c.hurt);  // the hit marker shows for each delivery
}

INSTANTIATE_TEST_SUITE_P(
    Table, Routing,
    ::testing::Values(RouteCase{"FruitOnProps", Target::Apple, true}, RouteCase{"BreakableOnProps", Target::Breakable, true},
                      RouteCase{"BreakableOnBreakables", Target::BreakableOnLayer1, true},
                      RouteCase{"BreakableOnAnotherLayer", Target::BreakableOnLayer5, false},
                      RouteCase{"ExplosiveProp", Target::Explosive, true}, RouteCase{"Mine", Target::Mine, true},
                      RouteCase{"AgentBodyPart", Target::HitBox, true},
                      RouteCase{"AgentHeadCounts", Target::HeadHitBox, true},
                      RouteCase{"CompanionTakesNone", Target::CompanionHitBox, false},
                      RouteCase{"LivingNpc", Target::LiveNpc, true}, RouteCase{"DeadNpc", Target::DeadNpc, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WeaponsTest, AShotThroughWaterHurtsWhatLiesBehindWithoutASecondImpact) {
  load([](eng::Engine& e) {
    eng::GameObject& water = weapons_test::box(e, "Water", {0, 1.6f, 3}, {4, 4, 0.2f}, "Water", 18);
    // A trigger collider, so the water registers the hit without being a solid obstacle in front
    // of the crate.
    water.getComponent<eng::BoxCollider>()->isTrigger = true;
    weapons_test::box(e, "Crate", {0, 1.6f, 6}, {2, 2, 1}, "Wood").addComponent<BreakableObject>();
  });
  draw(named("Marksman DMR"));  // the marksman rifle: precise
  sounds();
  script.press("Fire");
  frames(3);
  // 150 is the crate's starting hit points and 40 the shot's full damage, so passing through the
  // water must cost nothing.
  EXPECT_FLOAT_EQ(engine.find("Crate")->getComponent<BreakableObject>()->hitPoints, 150 - 40.0f);
  const std::vector<std::string> s = sounds();
  // The two clips are added together because either variant may be played for the one impact.
  EXPECT_EQ(count(s, "ImpactWater1") + count(s, "ImpactWater2"), 1);
  EXPECT_EQ(count(s, "ImpactWood1") + count(s, "ImpactWood2"), 0);
}

TEST_F(WeaponsTest, AKnifeHitsAfterItsSwingAndLeavesABladeMark) {
  load([](eng::Engine& e) { weapons_test::box(e, "Post", {0, 1.6f, 1.3f}, {1, 2, 0.3f}, "Wood").addComponent<BreakableObject>(); });
  draw(wc::kKnifeSlot);
  BreakableObject& post = *engine.find("Post")->getComponent<BreakableObject>();
  script.press("Fire");
  // Three frames are 0.05 s, too early for the blow; the 0.25 s that follow take it to about 0.3
  // s, by when it must have landed.
  frames(3);
  EXPECT_FLOAT_EQ(post.hitPoints, 150);  // still swinging
  seconds(0.25);
  EXPECT_FLOAT_EQ(post.hitPoints, 150 - 60.0f);
  eng::GameObject* mark = nullptr;
  // The mark is recognised by its shape in the hierarchy: a direct child of the post that has a
  // child of its own. Changing how marks are attached would break this search.
  for (eng::Transform* child : engine.find("Post")->transform().children())
    if (child->childCount() > 0) mark = &child->gameObject();
  EXPECT_NE(mark, nullptr);
}

}  // namespace

namespace {

using eng::GameObject;

TEST_F(WeaponsTest, ABowShotFliesAndSticksHurtingByHowLongItWasDrawn) {
  load([](eng::Engine& e) { weapons_test::box(e, "Crate", {0, 1.6f, 8}, {2, 2, 1}, "Wood").addComponent<BreakableObject>().hitPoints = 1000; });
  draw(weapon_catalogue::kLongbowSlot);
  WeaponBehavior& bow = slot(weapon_catalogue::kLongbowSlot);
  const int arrows = bow.ammo;
  sounds();
  script.hold("Fire");
  seconds(1.6);  // fully drawn
  // The tolerance lets the draw be up to 2 percent short, which is why the damage check below
  // allows half a point around 90.
  EXPECT_NEAR(bow.fireHoldMult, 1, 0.02f);
  script.release("Fire");
  seconds(0.6);
  EXPECT_EQ(bow.ammo, arrows - 1);
  EXPECT_EQ(count(sounds(), "BowPull"), 1);
  const float hp = engine.find("Crate")->getComponent<BreakableObject>()->hitPoints;
  EXPECT_NEAR(1000 - hp, 70 + 20, 0.5f);  // the arrow's damage and its full-draw bonus
  // The bow still refers to the arrow after the release, which is how the test finds the one it
  // shot.
  GameObject* arrow = bow.projectile.get();
  ASSERT_NE(arrow, nullptr);
  EXPECT_TRUE(arrow->getComponent<ArrowObject>()->hit);
  EXPECT_TRUE(arrow->compareTag("Usable"));
}

TEST_F(WeaponsTest, AThrownGrenadeLeavesTheHandAndGoesOffAfterItsFuse) {
  load();
  draw(weapon_catalogue::kFragGrenadeSlot);
  WeaponBehavior& frag = slot(weapon_catalogue::kFragGrenadeSlot);
  frag.ammo = 2;
  script.hold("Fire");
  seconds(0.5);
  script.release("Fire");
  seconds(0.4);
  EXPECT_EQ(frag.ammo, 1);
  GameObject* g = frag.projectile.get();
  ASSERT_NE(g, nullptr);
  ExplosiveObject& boom = *g->getComponent<ExplosiveObject>();
  const float fuse = g->getComponent<GrenadeObject>()->fuseTimeAmt;
  // Worked out, the expected fuse is 2 * 0.75 + 0.2 = 1.7 s for a hold of 0.5 s.
  EXPECT_NEAR(fuse, 2 * (1 - 0.5f / 2) + 0.2f, 0.05f);  // held a quarter of the way: a shorter fuse
  EXPECT_FALSE(boom.detonated);
  // Part of the fuse has already burnt since the release, so waiting its full length from here is
  // sure to pass the end.
  seconds(fuse);
  EXPECT_TRUE(boom.detonated);
  EXPECT_GT(g->transform().position().z, 2);  // thrown forward
}

// The hit marker is for shots: an off-hand blow that lands shows and sounds none, not even once
// the attack's own time is over, while a shot at the same crate does.
TEST_F(WeaponsTest, TheOffhandMeleePlaysNoHitMarker) {
  // The raised hit points keep the crate standing through both attacks; with the 150 seen in other
  // tests the blow alone would leave 50 for the shot.
  load([](eng::Engine& e) { weapons_test::box(e, "Crate", {0, 1.6f, 1.2f}, {1, 1, 0.4f}, "Wood").addComponent<BreakableObject>().hitPoints = 1000; });
  draw(18);
  BreakableObject& crate = *engine.find("Crate")->getComponent<BreakableObject>();
  eng::Image* marker = player().hitmarkerUiImage.get();
  ASSERT_NE(marker, nullptr);
  auto watch = [&](double s) {
    bool shown = false;
    for (double end = engine.time().time + s; engine.time().time < end;) {
      frames(1);
      // Remembers a marker seen on any frame, since one that appeared and vanished again would be
      // missed by a look at the end.
      shown = shown || marker->enabled();
    }
    return shown;
  };
  sounds();
  script.press("Melee Attack");
  EXPECT_FALSE(watch(1));
  // Proves that the blow landed, so the missing marker cannot be put down to a miss.
  EXPECT_FLOAT_EQ(crate.hitPoints, 1000 - 100);
  EXPECT_EQ(count(sounds(), "HitMarker"), 0);

  // The shot is the counter-check: the same marker and sound must be seen here, which shows that
  // the test is able to detect them.
  script.press("Fire");
  EXPECT_TRUE(watch(0.5));
  EXPECT_LT(crate.hitPoints, 1000 - 100);
  EXPECT_EQ(count(sounds(), "HitMarker"), 1);
}

TEST_F(WeaponsTest, TheOffhandMeleeHitsCloseWithItsOwnDamageAndWaitsBetweenAttacks) {
  load([](eng::Engine& e) { weapons_test::box(e, "Crate", {0, 1.6f, 1.2f}, {1, 1, 0.4f}, "Wood").addComponent<BreakableObject>().hitPoints = 1000; });
  draw(named("Falcon AR"));
  BreakableObject& crate = *engine.find("Crate")->getComponent<BreakableObject>();
  const int left = slot(named("Falcon AR")).bulletsLeft;
  sounds();
  script.press("Melee Attack");
  // 0.05 s into the attack the blow must not have landed; the 0.2 s after it bring the total to
  // about 0.25 s, when it must have.
  frames(3);
  EXPECT_FLOAT_EQ(crate.hitPoints, 1000);  // the swing is still on its way
  seconds(0.2);
  EXPECT_FLOAT_EQ(crate.hitPoints, 1000 - 100);
  EXPECT_EQ(slot(named("Falcon AR")).bulletsLeft, left);  // no round used
  EXPECT_EQ(count(sounds(), "OffhandSwing"), 1);
}

}  // namespace
