// The level volumes and carrying on the movement test level with the real physics: the damage
// zone's shared timer, instant death, the lift's crush, riding the lift and the platform,
// climbing the ladder and the edge, swimming in and out, two water zones, re-centring the
// world, and carrying, dropping and throwing loose bodies.
#include <gtest/gtest.h>

#include "content/level_volumes.h"
#include "platform/render/render.h"
#include "player/drag_rigidbody.h"
#include "player/level_volumes.h"
#include "player/moving_elevator.h"
#include "player/moving_platform.h"
#include "player/water_zone.h"
#include "player/world_recenter.h"
#include "tests/player/movement_rig.h"
#include "weapons/damage_receivers.h"

namespace {

using namespace movement_test;
namespace lv = level_volumes_content;
namespace ml = movement_level;
using eng::Vec3;

// A character that counts what reaches it through the receivers the volumes use.
class CountingCharacter : public eng::Behaviour<CountingCharacter>, public NpcDamageReceiver {
 public:
  // Damage is only tallied and nothing here dies or switches itself off, so a change to the
  // object's active state must come from elsewhere.
  int hits = 0;
  float taken = 0;
  void ApplyDamage(float damage, Vec3, Vec3, eng::Transform*, bool, bool, eng::Rigidbody*, float) override {
    ++hits;
    taken += damage;
  }
  // Stays true whatever has hit it, so repeated hits are not held back by the character's own
  // state.
  bool agentEnabled() const override { return true; }
};

// Keeps x and z and replaces the height, so callers can add sideways offsets to a volume's centre
// without minding its y.
Vec3 standAt(Vec3 p) { return {p.x, ml::kStandHeight, p.z}; }

class LevelVolumesTest : public MovementTest {
 protected:
  // The result of the search is dereferenced at once, so this is for names that exist in the level
  // already loaded.
  eng::GameObject& obj(const char* name) { return *engine.find(name); }
  CountingCharacter& character(Vec3 at) {
    eng::GameObject& o = engine.createObject("Counting NPC");
    o.transform().setPosition(at);
    o.setLayer(layers::kCharacters);
    o.addComponent<eng::BoxCollider>().size = {0.6f, 1.8f, 0.6f};
    auto& body = o.addComponent<eng::Rigidbody>();
    // Kinematic, so gravity and contacts do not move it and it stays where a test puts it.
    body.isKinematic = true;
    return o.addComponent<CountingCharacter>();
  }
};

TEST_F(LevelVolumesTest, TheDamageZoneHurtsOnceEveryDelayAndThePlayerAndCharactersShareTheTimer) {
  load(standAt(lv::kDamageZoneCentre), 0.05f);
  CountingCharacter& npc = character(lv::kDamageZoneCentre + Vec3(0.8f, 0, 0));
  // Long enough for the hits at 0, 1.75 and 3.5 s but not a fourth at 5.25. With a timer each, the
  // two would collect six hits instead of three.
  seconds(3.6);
  // A hit costs the player one point here, so lost health is the number of hits. Adding 0.5 before
  // the cast rounds to the nearest whole number, where plain truncation could lose one.
  const int playerHits = static_cast<int>(100 - rig.vitals->hitPoints + 0.5f);
  // Hits at about 0, 1.75 and 3.5 s, shared between the two.
  EXPECT_EQ(playerHits + npc.hits, 3);
  // Which of the two takes a given hit is left open; the player only has to be among them.
  EXPECT_GE(playerHits, 1);
}

TEST_F(LevelVolumesTest, InstantDeathKillsUnlessTheInvulnerablePlayerIsSpared) {
  struct Case {
    bool killInvulnerable, invulnerable, dies;
  };
  // The player dies unless he is invulnerable and the volume is set to spare such players; only
  // the third row meets both conditions.
  const Case cases[] = {{true, false, true}, {true, true, true}, {false, true, false}, {false, false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.killInvulnerable << c.invulnerable);
    // Reloaded for every row, so an earlier death leaves nothing behind. The player starts four
    // units off, so the flags below are set before he touches the volume.
    load(standAt(lv::kDeathVolumeCentre + Vec3(0, 0, -4)), 0.3f);
    obj("Instant Death").getComponent<InstantDeathCollider>()->killInvulnerable = c.killInvulnerable;
    rig.vitals->invulnerable = c.invulnerable;
    rig.player->transform().setPosition(standAt(lv::kDeathVolumeCentre));
    seconds(0.3);
    EXPECT_EQ(rig.vitals->hitPoints <= 0, c.dies);
  }
}

TEST_F(LevelVolumesTest, InstantDeathKillsACharacterThroughItsOwnDeathAndSwitchesLooseBodiesOff) {
  load(ml::kFlatStart);
  CountingCharacter& npc = character(lv::kDeathVolumeCentre + Vec3(0, 0, -4));
  eng::GameObject& crate = obj("Light Crate");
  seconds(0.1);
  // Both are moved in only after the level has settled, so they enter the volume instead of
  // starting inside it.
  npc.transform().setPosition(lv::kDeathVolumeCentre);
  // Set 0.8 to the side, clear of the character's box, which reaches 0.3 from its centre.
  crate.transform().setPosition(lv::kDeathVolumeCentre + Vec3(0.8f, 0.5f, 0));
  seconds(0.2);
  EXPECT_EQ(npc.hits, 1);
  EXPECT_GE(npc.taken, InstantDeathCollider::kLethalDamage);
  EXPECT_TRUE(npc.gameObject().activeSelf());  // counted as a kill, not switched off
  EXPECT_FALSE(crate.activeSelf());
}

TEST_F(LevelVolumesTest, TheLiftCrushesOncePerStayAndReArmsOnlyAfterASecond) {
  load(ml::kFlatStart);
  auto& crush = *obj("Crush Volume").getComponent<ElevatorCrushCollider>();
  eng::Collider& body = *rig.capsule();
  struct Step {
    float exitAfter;  // seconds after the crush
    bool crushesAgain;
  };
  for (const Step& s : {Step{0.5f, false}, Step{1.2f, true}}) {
    SCOPED_TRACE(s.exitAfter);
    // Arms the volume by hand, since the first row ends with it still spent.
    crush.fxPlayed = false;
    rig.vitals->hitPoints = 100;
    crush.onTriggerEnter(body);
    EXPECT_LE(rig.vitals->hitPoints, 0);
    // The count runs on across both rows. The first row crushes once, as its second entry does
    // nothing, so the second row's first crush is sound number two.
    EXPECT_EQ(playsOf("Squish"), s.exitAfter < 1 ? 1 : 2);
    seconds(s.exitAfter);
    crush.onTriggerExit(body);
    // Health is refilled before the second entry, so a value at or below zero afterwards can only
    // come from a new crush.
    rig.vitals->hitPoints = 100;
    crush.onTriggerEnter(body);
    EXPECT_EQ(rig.vitals->hitPoints <= 0, s.crushesAgain);
  }
}

TEST_F(LevelVolumesTest, ThePlayerRidesTheLiftDownAndUp) {
  // 0.25 plus the standing height is the distance between the lift's position and the player's
  // when he stands on it; the ride has to keep it both ways.
  load(lv::kLiftTop + Vec3(0, 0.25f + ml::kStandHeight, 0), 0.2f);
  const eng::Transform& lift = obj("Lift").transform();
  // Waits until the player is attached to the lift, since the heights compared below mean nothing
  // before that.
  ASSERT_TRUE(runUntil([&] { return rig.walker->playerParented; }, 1));
  ASSERT_TRUE(runUntil([&] { return lift.position().y < lv::kLiftBottomY + 0.05f; }, 5));
  EXPECT_NEAR(pos().y - lift.position().y, 0.25f + ml::kStandHeight, 0.15f);
  ASSERT_TRUE(runUntil([&] { return lift.position().y > lv::kLiftTop.y - 0.05f; }, 5));
  EXPECT_NEAR(pos().y - lift.position().y, 0.25f + ml::kStandHeight, 0.15f);
  // The ride ends near the top with the player alive, so neither the lift nor the way down may
  // have killed him.
  EXPECT_GT(rig.vitals->hitPoints, 0);
}

TEST_F(LevelVolumesTest, ThePlayerRidesTheMovingPlatform) {
  load(lv::kPlatformStart + Vec3(0, 0.25f + ml::kStandHeight, 0), 0.2f);
  const eng::Transform& deck = obj("Moving Platform").transform();
  ASSERT_TRUE(runUntil([&] { return rig.walker->playerParented; }, 1));
  // Lets the landing and the first slip pass before the starting positions are taken.
  seconds(0.5);
  const Vec3 body0 = pos(), deck0 = deck.position();
  seconds(1.5);
  const Vec3 deckMove = deck.position() - deck0, bodyMove = pos() - body0;
  EXPECT_GT(deckMove.z, 0.8f);
  EXPECT_LT(deckMove.x, -0.8f);  // x falls as z rises
  EXPECT_TRUE(rig.walker->playerParented);
  // The body goes along with the deck, though it slips a little behind it.
  EXPECT_GT(bodyMove.z, 0.5f * deckMove.z);
  // Both values are negative, so smaller means further: if the deck moved -1, the body must have
  // moved beyond -0.5.
  EXPECT_LT(bodyMove.x, 0.5f * deckMove.x);
}

TEST_F(LevelVolumesTest, LookingUpOnTheLadderClimbsIt) {
  load(standAt(lv::kLadderFoot + Vec3(0, 0, -1.2f)));
  // Tilts the view up before walking; holding Forward alone then has to carry the player from the
  // ladder's foot to the climb.
  rig.look->rotationY = 45;
  script.hold("Forward");
  ASSERT_TRUE(runUntil([&] { return rig.walker->climbing; }, 2));
  EXPECT_TRUE(runUntil([&] { return pos().y > 3.5f; }, 5));
}

TEST_F(LevelVolumesTest, TheEdgePullsThePlayerOntoTheLedgeOnceUntilReArmed) {
  load(standAt(lv::kEdgeFoot + Vec3(0, 0, -1.5f)));
  eng::BoxCollider& edge = *obj("Edge Climb").getComponent<eng::BoxCollider>();
  script.hold("Forward");
  ASSERT_TRUE(runUntil([&] { return rig.walker->climbing; }, 2));
  // Both conditions are needed: height alone could be met in the middle of the climb, before
  // control is handed back.
  EXPECT_TRUE(runUntil([&] { return pos().y > lv::kEdgeHeight + 0.5f && !rig.walker->climbing; }, 4));
  seconds(0.5);
  EXPECT_FALSE(edge.enabled());  // it works once
  // Walking through the re-arming trigger switches it on again.
  script.release("Forward");
  // Forward is released first, so the player stays at the re-arming trigger and does not walk back
  // to the edge.
  rig.player->transform().setPosition(standAt(lv::kEdgeFoot + Vec3(0, 0, -4)));
  seconds(0.3);
  EXPECT_TRUE(edge.enabled());
}

TEST_F(LevelVolumesTest, SwimmingIntoThePoolTurnsTheUnderwaterLookOnAndLeavingItOff) {
  load(standAt(ml::kPoolCentre + Vec3(0, 0, -6)));
  const eng::RenderSettings& rs = eng::RenderSettings::of(engine);
  // Copies of the look on dry land, because rs refers to the live settings that the water changes.
  const bool fog0 = rs.fog;
  const eng::Color ambient0 = rs.ambientLight;
  auto& water = *obj("Pool Water").getComponent<WaterZone>();
  script.hold("Forward");
  ASSERT_TRUE(runUntil([&] { return rig.walker->swimming; }, 4));
  ASSERT_TRUE(runUntil([&] { return water.underwater; }, 3));
  EXPECT_TRUE(rig.camera->viewUnderwater);
  EXPECT_TRUE(rs.fog);
  EXPECT_EQ(rs.fogColor, water.underwaterFogColor);
  EXPECT_GE(playsOf("WaterSplash"), 1);
  script.release("Forward");
  script.hold("Back");
  // Leaving the water and ending the underwater view are separate states, so it waits for both
  // before the look is checked.
  ASSERT_TRUE(runUntil([&] { return !rig.walker->inWater && !water.underwater; }, 8));
  EXPECT_FALSE(rig.camera->viewUnderwater);
  // Compared with the saved values and not with fixed ones: leaving has to restore whatever was
  // set before.
  EXPECT_EQ(rs.fog, fog0);
  EXPECT_EQ(rs.ambientLight, ambient0);
}

TEST_F(LevelVolumesTest, TwoWaterZonesEachStartAndStopOnlyTheirOwnEffects) {
  // Filled in by the scene builder below, so it is usable only after loadSceneNow has run it.
  eng::GameObject* second = nullptr;
  engine.registerScene(kScene, [&](eng::Engine& e) {
    buildMovementTestLevel(e);
    second = &e.createObject("Second Water");
    // Half a pool, a gap of 8 and another half lie between the two centres, so the zones cannot
    // overlap. Centring at half the surface height makes the box reach from 0 up to the surface.
    second->transform().setPosition(ml::kPoolCentre + Vec3(0, ml::kWaterSurface / 2, 8 + 2 * ml::kPoolHalfSize));
    second->setLayer(layers::kWater);
    auto& box = second->addComponent<eng::BoxCollider>();
    box.size = {2 * ml::kPoolHalfSize, ml::kWaterSurface, 2 * ml::kPoolHalfSize};
    box.isTrigger = true;
    // A fog colour of its own shows which zone's effects are in force.
    second->addComponent<WaterZone>().underwaterFogColor = eng::Color(0.5f, 0.1f, 0.1f, 1);
    // This scene replaces the fixture's usual load, so the rig has to be built here as well.
    rig = buildRig(e, ml::kFlatStart);
  });
  engine.loadSceneNow(kScene);
  seconds(0.3);
  const eng::RenderSettings& rs = eng::RenderSettings::of(engine);
  const bool fog0 = rs.fog;
  auto& first = *obj("Pool Water").getComponent<WaterZone>();
  auto& other = *second->getComponent<WaterZone>();
  auto dive = [&](Vec3 at) {
    rig.player->transform().setPosition(at);
    // Clears the speed left from the previous place, so a fall or drift does not carry the player
    // out of the zone.
    rig.body->setVelocity(Vec3());
    seconds(1.0);
  };
  dive(ml::kPoolCentre + Vec3(0, 1, 0));
  ASSERT_TRUE(first.underwater);
  EXPECT_FALSE(other.underwater);
  EXPECT_EQ(rs.fogColor, first.underwaterFogColor);
  // Goes straight from one pool into the other, with no dry stop between, so one zone's ending
  // falls close to the other's beginning.
  dive(second->transform().position() + Vec3(0, -0.75f, 0));
  ASSERT_TRUE(other.underwater);
  EXPECT_FALSE(first.underwater);
  // The first zone stopped once and left the second one's effects alone.
  EXPECT_EQ(rs.fogColor, other.underwaterFogColor);
  EXPECT_TRUE(rs.fog);
  dive(standAt(ml::kFlatStart));
  EXPECT_FALSE(other.underwater);
  // Back to the look from before the first dive. Had the second zone saved the first one's fog as
  // its starting point, this would fail.
  EXPECT_EQ(rs.fog, fog0);
}

TEST_F(LevelVolumesTest, TheWorldIsReCentredOnceThePlayerIsPastTheThreshold) {
  load(ml::kFlatStart);
  auto& recenter = *rig.player->getComponent<WorldRecenter>();
  auto& lift = *obj("Lift").getComponent<MovingElevator>();
  const Vec3 ground0 = obj("Ground").transform().position();
  // Just short of the threshold, so nothing may shift yet; the step to 701 then crosses it.
  rig.player->transform().setPosition({699, 0, 0});
  frames(1);
  EXPECT_LT(recenter.worldRecenterTime, 0);
  EXPECT_NEAR(obj("Ground").transform().position().x, ground0.x, 1e-3f);
  // Copied before the shift, to compare with the lift's stored end point afterwards.
  const Vec3 liftB = lift.pointB;
  const Vec3 at(701, 0, 0);
  rig.player->transform().setPosition(at);
  frames(1);
  EXPECT_GT(recenter.worldRecenterTime, 0);
  EXPECT_NEAR(eng::distance(pos(), Vec3()), 0, 0.05f);
  // The whole world moves by the player's offset, so he ends at the origin and something at x = 0
  // ends at -701.
  EXPECT_NEAR(obj("Ground").transform().position().x, ground0.x - at.x, 0.05f);
  EXPECT_NEAR(lift.pointB.x, liftB.x - at.x, 0.05f);  // kept positions move with the world
}

// --- carrying -------------------------------------------------------------------------------

class CarryTest : public LevelVolumesTest {
 protected:
  void SetUp() override { load(ml::kFlatStart); }
  DragRigidbody& drag() { return *rig.player->getComponent<DragRigidbody>(); }
  // A body floating in front of the view, within reach.
  eng::Rigidbody& floating(const char* crate) {
    eng::GameObject& o = obj(crate);
    const eng::Transform& cam = rig.camera->transform();
    o.transform().setPosition(cam.position() + cam.forward() * 1.5f);
    auto* body = o.getComponent<eng::Rigidbody>();
    // Without gravity the crate stays in view during the half second the grab takes.
    body->useGravity = false;
    body->setVelocity(Vec3());
    return *body;
  }
  // Returns with Use still held, so a test that wants another grab has to release it first.
  void grab() {
    script.hold("Use");
    seconds(0.5);
  }
};

TEST_F(CarryTest, ABodyThatDriftsOutOfReachIsDropped) {
  eng::Rigidbody& body = floating("Heavy Crate");
  grab();
  ASSERT_TRUE(drag().carrying);
  EXPECT_TRUE(rig.walker->holdingObject);
  EXPECT_TRUE(body.useGravity);  // carried bodies fall like any other
  EXPECT_FLOAT_EQ(body.drag, drag().drag);
  // Six units is well out of reach, and Use is still held, so the distance is what causes the
  // drop.
  body.transform().setPosition(body.position() + Vec3(0, 0, 6));
  frames(2);
  EXPECT_FALSE(drag().carrying);
  EXPECT_FALSE(rig.walker->holdingObject);
  EXPECT_FLOAT_EQ(body.drag, 0);  // its own drag is back
}

TEST_F(CarryTest, AThrowPushesByTheMassAndALightBodyByHalfTheForce) {
  struct Case {
    const char* crate;
    float impulse;  // throwForce × (mass, or 0.5 below 1 kg)
  };
  // The light crate is under 1 kg and gets 7 × 0.5 = 3.5. The heavy one gets 7 × 2 = 14, in
  // proportion to its mass.
  for (const Case& c : {Case{"Light Crate", 7 * 0.5f}, Case{"Heavy Crate", 7 * 2.0f}}) {
    SCOPED_TRACE(c.crate);
    eng::Rigidbody& body = floating(c.crate);
    grab();
    ASSERT_TRUE(drag().carrying);
    // Removes the motion left from being carried, so the speed measured afterwards comes from the
    // throw.
    body.setVelocity(Vec3());
    script.press("Fire");
    frames(1);
    EXPECT_FALSE(drag().carrying);
    seconds(0.03);  // one physics step
    const float speed = body.velocity().magnitude();
    // Speed times mass gives back the impulse. The 20% leaves room for whatever else acts during
    // that physics step, such as gravity.
    EXPECT_NEAR(speed * body.mass, c.impulse, c.impulse * 0.2f);
    // Let go of the control, so the next hold grabs again.
    script.release("Use");
    seconds(0.5);
  }
}

TEST_F(CarryTest, GrabbingWorksAgainAfterAMissAndAfterADrop) {
  // A miss first: nothing in reach.
  grab();
  EXPECT_FALSE(drag().carrying);
  // Even a grab that finds nothing sets this state, and the loop below shows that it does not
  // block later grabs.
  EXPECT_TRUE(rig.vitals->pressButtonUpState);
  script.release("Use");
  seconds(0.5);
  // The second round is the one that follows a drop. The crate is put back in front of the view
  // each time, as it falls once it has been carried.
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    floating("Heavy Crate");
    grab();
    ASSERT_TRUE(drag().carrying);
    script.release("Use");
    seconds(0.5);
    EXPECT_FALSE(drag().carrying);
  }
}

}  // namespace
