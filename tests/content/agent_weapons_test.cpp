// The soldiers' armed guns on a small range: a soldier facing the player fires, and his bullets
// hurt the player and nothing on the soldier's own side; every kind of soldier is armed.
#include <gtest/gtest.h>

#include <string>

#include "characters/squad/base_script.h"
#include "characters/squad/bullet_script.h"
#include "characters/squad/gun_script.h"
#include "characters/squad/health_script.h"
#include "content/agent_templates.h"
#include "content/agent_weapons.h"
#include "content/kit.h"
#include "content/mission_soldiers.h"
#include "content/player_rig.h"
#include "platform/audio/audio.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "player/fps_player.h"
#include "tests/support/fixture.h"

namespace {

using agent_templates::AgentKind;
using eng::GameObject;
using eng::Vec3;

// A floor, the squad AI, the player at the near end and, 12 m away facing him, one soldier
// armed as in `mission`.
class SoldierRange : public eng::testing::EngineTest {
 protected:
  void build(int mission) {
    engine.registerScene("Range", [mission](eng::Engine& e) {
      kit::SceneMaker m(e);
      mission_soldiers::buildSquadWorld(m);
      GameObject& level = m.make("Level");
      kit::solidBox(e, &level, "Floor", {0, -0.5f, 5}, {30, 1, 30});
      if (GameObject* player = spawnPlayerRig(e, {0, player_rig::kBodyCentreHeight, 0}, eng::Quat::identity()))
        mission_soldiers::makePlayerTarget(*player);
      const agent_weapons::Armoury arms = agent_weapons::makeArmoury(
          e, "Range", agent_templates::gunTuningFor(AgentKind::StoryEnemy, mission));
      GameObject& soldier = m.make("Soldier");
      soldier.transform().setPosition({0, 0, 12});
      soldier.transform().setRotation(eng::Quat::euler(0, 180, 0));
      agent_templates::buildAgent(e, soldier, AgentKind::StoryEnemy, agent_templates::kEnemyTeam, &arms);
    });
    engine.loadSceneNow("Range");
  }
  FPSPlayer& player() { return *engine.findComponent<FPSPlayer>(); }
};

using EngineRange = eng::testing::EngineTest;

TEST_F(SoldierRange, ASoldiersBulletsHurtThePlayer) {
  build(19);
  ASSERT_NE(engine.findComponent<FPSPlayer>(), nullptr);
  const float full = player().hitPoints;
  auto& audio = engine.ensureModule<eng::AudioSystem>();
  std::size_t cursor = audio.playCount();
  for (int i = 0; i < 60 * 20 && player().hitPoints >= full; ++i) frames(1);
  EXPECT_LT(player().hitPoints, full);
  int shots = 0;
  for (const auto& p : audio.playsSince(cursor)) shots += p.clip == "AgentRifleShot";
  EXPECT_GT(shots, 0);
  // The soldier is unhurt: his own bullets leave from beyond his body.
  const auto* health = engine.find("Soldier")->getComponent<Brisvane::HealthScript>();
  ASSERT_NE(health, nullptr);
  EXPECT_EQ(health->health, 100);
}

// The first mission's soldier is the gentlest: the player lives through the first volleys.
TEST_F(SoldierRange, TheFirstMissionsSoldierHurtsLittleAtATime) {
  build(0);
  ASSERT_NE(engine.findComponent<FPSPlayer>(), nullptr);
  seconds(10);
  EXPECT_GT(player().hitPoints, 50);
}

// The companion's gun does real damage: across the range it wounds a soldier who does not shoot
// back, through his regenerating shields.
TEST_F(EngineRange, TheCompanionWoundsASoldier) {
  engine.registerScene("Range", [](eng::Engine& e) {
    kit::SceneMaker m(e);
    mission_soldiers::buildSquadWorld(m);
    GameObject& level = m.make("Level");
    kit::solidBox(e, &level, "Floor", {0, -0.5f, 5}, {30, 1, 30});
    GameObject& companion = m.make("Companion");
    const agent_weapons::Armoury arms = agent_weapons::makeArmoury(e, "Companion", agent_weapons::companionTuning());
    agent_templates::buildAgent(e, companion, AgentKind::Companion, agent_templates::kPlayerTeam, &arms);
    GameObject& soldier = m.make("Soldier");
    soldier.transform().setPosition({0, 0, 12});
    soldier.transform().setRotation(eng::Quat::euler(0, 180, 0));
    agent_templates::buildAgent(e, soldier, AgentKind::StoryEnemy, agent_templates::kEnemyTeam);
  });
  engine.loadSceneNow("Range");
  GameObject* soldier = engine.find("Soldier");
  ASSERT_NE(soldier, nullptr);
  soldier->getComponent<Brisvane::GunScript>()->setEnabled(false);
  soldier->getComponent<Brisvane::BaseScript>()->setEnabled(false);  // he stands where he is
  auto* health = soldier->getComponent<Brisvane::HealthScript>();
  seconds(30);
  EXPECT_LE(health->health, 90) << "a bullet or two a volley, a few points each";
}

// Every kind of soldier carries an armed gun: the companion, the story enemy without a mission's
// armoury, and the arena's bots, whose template points at templates of their own.
TEST(AgentKinds, EveryKindIsArmed) {
  eng::Engine engine;
  for (AgentKind kind : {AgentKind::StoryEnemy, AgentKind::Companion, AgentKind::TdmBot}) {
    GameObject& t = agent_templates::makeAgentTemplate(engine, "Agent", kind, agent_templates::kEnemyTeam);
    const auto* gun = t.getComponent<Brisvane::GunScript>();
    ASSERT_NE(gun, nullptr);
    ASSERT_TRUE(gun->bulletObject);
    const auto* bullet = gun->bulletObject->getComponent<Brisvane::BulletScript>();
    ASSERT_NE(bullet, nullptr);
    EXPECT_EQ(bullet->damage, agent_templates::gunTuningFor(kind).damage);
    EXPECT_EQ(gun->inaccuracy, agent_templates::gunTuningFor(kind).inaccuracy);
    EXPECT_TRUE(gun->secondaryFireObject && gun->muzzleFlash && gun->grenadeSpawn);
    GameObject* copy = engine.instantiate(t);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getComponent<Brisvane::GunScript>()->bulletObject.get(), gun->bulletObject.get());
  }
}

}  // namespace
