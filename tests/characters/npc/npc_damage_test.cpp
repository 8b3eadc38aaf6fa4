// Simple NPCs taking damage: retaliation, the kill, the head shot, the backstab, both deaths and
// corpse removal.
#include <gtest/gtest.h>

#include "tests/characters/npc/npc_rig.h"

namespace {

using eng::Vec3;
using npc_test::NpcEntry;
using npc_test::NpcTest;

// One row of the retaliation table. withAttacker decides before isPlayer does: without it a null
// attacker is passed even when the hit is marked as the player's. A row whose turns is false also
// demands that the target stays empty.
struct RetaliationCase {
  const char* name;
  float hpBefore;
  bool isPlayer, ignoreFriendlyFire, hunting, explosion, withAttacker, sameFaction;
  bool turns;
};

class Retaliation : public NpcTest, public ::testing::WithParamInterface<RetaliationCase> {};

// Each hit takes a single point, so the hit points before it decide the result: from 64 the NPC
// turns on its attacker, from 65 it does not.
TEST_P(Retaliation, TurnsOnTheAttackerOnlyWhenBadlyHurt) {
  const RetaliationCase& c = GetParam();
  AI* npc = nullptr;
  AI* other = nullptr;
  load([&](eng::Engine& e) {
    npc = &makeNpc(e, {.name = "Victim", .at = {0, 0, 10}, .faction = 2});
    other = &makeNpc(e, {.name = "Shooter", .at = {5, 0, 10}, .faction = c.sameFaction ? 2 : 1});
  });
  auto& cd = *npc->getComponent<CharacterDamage>();
  cd.hitPoints = c.hpBefore;
  npc->ignoreFriendlyFire = c.ignoreFriendlyFire;
  npc->huntPlayer = c.hunting;
  eng::Transform* attacker = !c.withAttacker ? nullptr : c.isPlayer ? &player->transform() : &other->transform();
  cd.ApplyDamage(1, {}, {}, attacker, c.isPlayer, c.explosion, nullptr, 0);
  EXPECT_EQ(npc->damaged, c.turns);
  if (c.turns) {
    EXPECT_EQ(npc->target.get(), c.isPlayer ? &player->gameObject() : &other->gameObject());
    EXPECT_EQ(npc->playerAttacked, c.isPlayer);
    // The eye height follows the kind of attacker: a fixed 0.5 for the player, the shooter's own
    // value for an NPC.
    EXPECT_FLOAT_EQ(npc->targetEyeHeight, c.isPlayer ? 0.5f : other->eyeHeight);
  } else {
    EXPECT_EQ(npc->target.get(), nullptr);
  }
}

// The rows that refuse for a reason other than health all start at 64, where the NPC would
// otherwise turn, so the one changed flag explains the refusal.
INSTANTIATE_TEST_SUITE_P(
    Table, Retaliation,
    ::testing::Values(RetaliationCase{"fresh", 100, true, false, false, false, true, false, false},
                      RetaliationCase{"hurt_by_player", 64, true, false, false, false, true, false, true},
                      RetaliationCase{"at_threshold", 65, true, false, false, false, true, false, false},
                      RetaliationCase{"ignores_friendly_fire", 64, true, true, false, false, true, false, false},
                      RetaliationCase{"hunting", 64, true, false, true, false, true, false, false},
                      RetaliationCase{"explosion", 64, true, false, false, true, true, false, false},
                      RetaliationCase{"no_attacker", 64, true, false, false, false, false, false, false},
                      RetaliationCase{"hostile_npc", 64, false, false, false, false, true, false, true},
                      RetaliationCase{"same_faction", 64, false, false, false, false, true, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The hit takes exactly the 100 hit points, and a second one lands in the same frame. Death must
// be announced once, and the hit points must stay at 0 instead of falling to -100.
TEST_F(NpcTest, ExactlyLethalDamageKillsOnceAndLeavesTheDeadCopyInThePose) {
  AI* npc = nullptr;
  load([&](eng::Engine& e) { npc = &makeNpc(e, {.name = "Guard"}); });
  auto& cd = *npc->getComponent<CharacterDamage>();
  int deaths = 0;
  cd.onDie.push_back([&] { ++deaths; });
  eng::Transform& head = *npc->transform().find("Head");
  // The head is moved out of its rest pose first, so a copy that merely kept its own pose would
  // fail the comparison below.
  head.setLocalPosition({0.2f, 1.5f, 0.1f});
  ASSERT_EQ(registry->Npcs.size(), 1u);
  cd.ApplyDamage(100, {0, 0, 1}, {0, 1, 0}, &player->transform(), true, false, nullptr, 0);
  cd.ApplyDamage(100, {0, 0, 1}, {0, 1, 0}, &player->transform(), true, false, nullptr, 0);
  EXPECT_EQ(deaths, 1);
  EXPECT_EQ(cd.hitPoints, 0);
  EXPECT_TRUE(registry->Npcs.empty());
  eng::GameObject* copy = cd.dead.get();
  ASSERT_NE(copy, nullptr);
  // The poses are compared before the next frame, while the original still exists; a frame later
  // it is gone.
  EXPECT_EQ(copy->transform().find("Head")->position(), head.position());
  frames(1);
  EXPECT_EQ(engine.find("Guard"), nullptr);
  EXPECT_EQ(mission->fails, 0);  // a dead copy's death is no mission failure
}

// The hit starts at (0, 1, 0). Cast sideways, it meets the crate at x = 5 and the crate is thrown;
// cast along z, it misses the crate and the copy's chest gets the push instead.
TEST_F(NpcTest, DeadCopyIsThrownByTheChestUnlessTheCastHitsABodyWithSidewaysDirection) {
  struct Case {
    const char* name;
    Vec3 dir;
    bool chestOnly;
  };
  for (const Case& c : {Case{"along z", {0, 0, 1}, true}, Case{"sideways", {1, 0, 0.001f}, false}}) {
    SCOPED_TRACE(c.name);
    AI* npc = nullptr;
    load([&](eng::Engine& e) {
      npc = &makeNpc(e, {.name = "Guard", .at = {0, 0, 10}});
      // A loose crate on the characters' layer in the cast's sideways path.
      auto& crate = e.createObject("Crate");
      crate.setLayer(layers::kCharacters);
      crate.transform().setPosition({5, 1, 0});
      crate.addComponent<eng::BoxCollider>().size = {1, 1, 1};
      // Gravity is off so that any speed the crate has comes from the hit and not from falling.
      crate.addComponent<eng::Rigidbody>().useGravity = false;
    });
    auto& cd = *npc->getComponent<CharacterDamage>();
    const Vec3 from = c.chestOnly ? Vec3{0, 1, 0} : Vec3{0, 1, 0};
    cd.ApplyDamage(500, c.dir, from, &player->transform(), true, false, nullptr, 0);
    eng::GameObject* copy = cd.dead.get();
    ASSERT_NE(copy, nullptr);
    frames(2);
    const float chest = copy->transform().find("Chest")->gameObject().getComponent<eng::Rigidbody>()->velocity().magnitude();
    const float crate = engine.find("Crate")->getComponent<eng::Rigidbody>()->velocity().magnitude();
    if (c.chestOnly) {
      EXPECT_GT(chest, 1);
      EXPECT_LT(crate, 0.01f);
    } else {
      EXPECT_LT(chest, 0.01f);
      EXPECT_GT(crate, 1);
    }
  }
}

// With notParent set, the death takes the parent object along, and the NPC goes with it as its
// child. Without a parent the NPC itself has to be removed, so the flag must not rely on there
// being one.
TEST_F(NpcTest, NotParentRemovesTheParentOrTheNpcItselfWithoutOne) {
  for (bool withParent : {true, false}) {
    SCOPED_TRACE(withParent ? "parent" : "no parent");
    AI* npc = nullptr;
    load([&](eng::Engine& e) {
      npc = &makeNpc(e, {.name = "Guard"});
      if (withParent) npc->transform().setParent(&e.createObject("Holder").transform());
    });
    auto& cd = *npc->getComponent<CharacterDamage>();
    cd.notParent = true;
    cd.ApplyDamage(500, {}, {}, nullptr, false, false, nullptr, 0);
    frames(1);
    EXPECT_EQ(engine.find("Guard"), nullptr);
    EXPECT_EQ(engine.find("Holder"), nullptr);
  }
}

// With no copy to take its place the body stays in the scene, so everything that acts has to be
// switched off on it. The checks come right after the hit, with no frame between.
TEST_F(NpcTest, ACorpseWithoutDeadCopyStopsLookingAndShootingAndItsHeadPlaysNoHeadShot) {
  AI* npc = nullptr;
  load([&](eng::Engine& e) { npc = &makeNpc(e, {.name = "Guard", .withDeadCopy = false}); });
  auto& head = *npc->transform().find("Head")->gameObject().getComponent<LocationDamage>();
  // The clip is set so that the silence below comes from the NPC being dead and not from a missing
  // sound.
  head.headShot = eng::AudioClip::make("Head shot", 1);
  auto& cd = *npc->getComponent<CharacterDamage>();
  cd.ApplyDamage(500, {}, {0, 1, 0}, nullptr, false, false, nullptr, 0);
  EXPECT_FALSE(npc->enabled());
  EXPECT_FALSE(npc->getComponent<NPCAttack>()->enabled());
  EXPECT_FALSE(cd.agentEnabled());
  auto& audio = engine.ensureModule<eng::AudioSystem>();
  const std::size_t before = audio.playCount();
  head.ApplyDamage(50, {}, {0, 1, 0}, &player->transform(), true, false);
  EXPECT_EQ(audio.playCount(), before);
  EXPECT_FALSE(head.headShotState);
  ASSERT_NE(engine.find("Guard"), nullptr);  // stays standing, inert
}

struct HeadCase {
  const char* name;
  float hp;
  float distance;
  bool explosion;
  bool plays;
};

// The fixture is the ordinary NPC rig, with the hit points, distance and kind of hit supplied by
// the table.
class HeadShot : public NpcTest, public ::testing::WithParamInterface<HeadCase> {};

TEST_P(HeadShot, PlaysOnceOnlyForAKillingCloseNonExplosivePlayerHit) {
  const HeadCase& c = GetParam();
  AI* npc = nullptr;
  // Without a dead copy the head stays in place, so the second hit below still has something to
  // strike.
  load([&](eng::Engine& e) { npc = &makeNpc(e, {.name = "Guard", .at = {0, 0, 0}, .withDeadCopy = false}); });
  auto& head = *npc->transform().find("Head")->gameObject().getComponent<LocationDamage>();
  head.headShot = eng::AudioClip::make("Head shot", 1);
  // A chance of 1 makes the slow motion certain, so its count can be checked exactly.
  head.sloMoKillChance = 1;
  npc->getComponent<CharacterDamage>()->hitPoints = c.hp;
  auto& audio = engine.ensureModule<eng::AudioSystem>();
  std::size_t cursor = audio.playCount();
  // The origin is offset from the head itself, so the row's distance is the one measured to the
  // head.
  const Vec3 from = head.transform().position() + Vec3{c.distance, 0, 0};
  head.ApplyDamage(30, {}, from, &player->transform(), true, c.explosion);  // 60 on the head
  head.ApplyDamage(30, {}, from, &player->transform(), true, c.explosion);
  int plays = 0;
  for (const auto& p : audio.playsSince(cursor)) plays += p.clip == "Head shot";
  // Two equal hits follow each other, so a sound tied to the hit and not to the kill would be
  // heard twice.
  EXPECT_EQ(plays, c.plays ? 1 : 0);
  EXPECT_EQ(player->bulletTimes, c.plays ? 1 : 0);
}

// At 60 hit points the first hit kills exactly. At 200 the two hits leave 80, so nothing is
// played. The distance limit leaves out 15 itself: 14.9 plays and 15 does not.
INSTANTIATE_TEST_SUITE_P(Table, HeadShot,
                         ::testing::Values(HeadCase{"kill_close", 60, 14.9f, false, true},
                                           HeadCase{"kill_at_15", 60, 15, false, false},
                                           HeadCase{"no_kill", 200, 5, false, false},
                                           HeadCase{"explosion", 60, 5, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A backstab multiplies the one point of damage by 32, leaving 68 of 100; in the other cases it
// takes just the one point.
TEST_F(NpcTest, BackstabIsOnlyThePlayersMeleeFromBehindJudgedAtTheHit) {
  struct Case {
    const char* name;
    bool melee, explosion, fromBehind, staleBehind;
    float expectedLeft;
  };
  const Case cases[] = {
      {"melee from behind", true, false, true, false, 100 - 32},
      {"melee from the front, stale flag", true, false, false, true, 99},
      {"gun from behind", false, false, true, false, 99},
      {"blast from behind", true, true, true, false, 99},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AI* npc = nullptr;
    load([&](eng::Engine& e) { npc = &makeNpc(e, {.name = "Guard", .at = {0, 0, 10}}); });
    // A swing delay above zero is what marks the held weapon as a melee one.
    weapon->meleeSwingDelay = c.melee ? 0.3f : 0;
    engine.find(names::FPSWeapons)->getComponent<PlayerWeapons>()->CurrentWeaponBehaviorComponent = weapon;
    // The stale flag claims the player is behind while the blow comes from the front. It must not
    // count, since it may date from an earlier look.
    npc->playerIsBehind = c.staleBehind;
    auto& cd = *npc->getComponent<CharacterDamage>();
    cd.hitPoints = 100;
    // The guard faces +z, so 3 towards -z is at his back. The player's own transform is not moved,
    // so the origin passed with the hit decides the side.
    const Vec3 from = npc->transform().position() + Vec3{0, 1, c.fromBehind ? -3.0f : 3.0f};
    cd.ApplyDamage(1, {}, from, &player->transform(), true, c.explosion, nullptr, 0);
    EXPECT_FLOAT_EQ(cd.hitPoints, c.expectedLeft);
  }
}

// Here the NPC's own body becomes the ragdoll instead of being replaced by a copy, and the death
// counts as a mission failure.
TEST_F(NpcTest, RagdollDeathFailsTheMissionStopsTheAgentAndLetsPhysicsTakeOver) {
  AI* npc = nullptr;
  load([&](eng::Engine& e) { npc = &makeNpc(e, {.name = "Hostage", .faction = 1, .ragdoll = true}); });
  auto& cd = *npc->getComponent<CharacterDamage>();
  ASSERT_EQ(cd.bodies.size(), 2u);
  auto* chest = npc->transform().find("Chest")->gameObject().getComponent<eng::Rigidbody>();
  // While he lives his bodies are kinematic, so physics does not pull the standing figure apart.
  EXPECT_TRUE(chest->isKinematic);
  cd.removeBody = true;
  cd.bodyStayTime = 1;
  // The remover is added switched off, so the one-second stay does not begin to run before the
  // death.
  npc->gameObject().addComponent<RemoveBody>().setEnabled(false);
  cd.RemoveBodyComponent = npc->getComponent<RemoveBody>();
  cd.ApplyDamage(500, {0, 0, 1}, {0, 1, 0}, &player->transform(), true, false, chest, 0);
  EXPECT_EQ(mission->fails, 1);
  EXPECT_TRUE(cd.ragdollActive);
  EXPECT_FALSE(npc->enabled());
  // The bodies are checked after two frames, since the release to physics need not be finished
  // when the hit returns.
  frames(2);
  EXPECT_FALSE(chest->isKinematic);
  seconds(0.5);
  EXPECT_NE(engine.find("Hostage"), nullptr);
  // The first look comes about half a second after death, the second after more than 1.2 s, so the
  // one-second stay ends between them.
  seconds(0.7);
  EXPECT_EQ(engine.find("Hostage"), nullptr);  // removed a second after death
}

}  // namespace
