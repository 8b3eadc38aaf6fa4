// The fight's tally: each soldier's death is credited to the side whose delivery hurt him last
// (the player's weapon, the companion, his own side, or no one), heard as he dies; time in cover
// and the longest stretch in the open near the player are counted per frame.
#include <gtest/gtest.h>

#include "autoplay/tally.h"
#include "characters/squad/base_script.h"
#include "characters/squad/health_script.h"
#include "core/game_manager.h"
#include "player/fps_player.h"
#include "platform/core/game_object.h"
#include "tests/support/fixture.h"
#include "weapons/damage_source.h"
#include "weapons/weapon_behavior.h"

namespace {

class TallyTest : public eng::testing::EngineTest {
 protected:
  TallyTest() { GameManager::Instance().KilledEnemiesCount = 0; }
  ~TallyTest() override { GameManager::Instance().KilledEnemiesCount = 0; }

  Brisvane::HealthScript& agent(const char* name, bool companion, eng::Vec3 at = {}) {
    eng::GameObject& o = engine.createObject(name);
    o.transform().setPosition(at);
    auto& h = o.addComponent<Brisvane::HealthScript>();
    h.isCompanion = companion;
    h.shields = 0;
    return h;
  }
  // A lethal hit delivered as `who`'s.
  static void kill(Brisvane::HealthScript& victim, eng::GameObject* who) {
    const damage_source::Scope scope(who);
    victim.Damage(1000);
  }
};

TEST_F(TallyTest, EachDeathIsCreditedToTheSideOfItsLastDelivery) {
  auto& a = agent("Enemy 1", false);
  auto& b = agent("Enemy 2", false);
  auto& c = agent("Enemy 3", false);
  auto& d = agent("Enemy 4", false);
  auto& companion = agent("CompanionAi", true);
  eng::GameObject& rifle = engine.createObject("Rifle");
  rifle.addComponent<WeaponBehavior>();
  // The companion's gun hangs below his object, as a soldier's does.
  eng::GameObject& companionGun = engine.createObject("Gun", &companion.gameObject());
  frames(1);
  autoplay::Tally tally;
  tally.bind(engine, nullptr);
  ASSERT_EQ(tally.soldiers().size(), 4u);  // the companion is not one

  kill(a, &rifle);
  kill(b, &companionGun);
  kill(c, &d.gameObject());
  {
    // Hurt by the player first, finished by a blast of no one's: no one's kill.
    const damage_source::Scope scope(&rifle);
    d.Damage(10);
  }
  kill(d, nullptr);
  frames(1);
  tally.step(eng::testing::kFrame);
  EXPECT_EQ(tally.killsBy(autoplay::Killer::Player), 1);
  EXPECT_EQ(tally.killsBy(autoplay::Killer::Companion), 1);
  EXPECT_EQ(tally.killsBy(autoplay::Killer::OwnSide), 1);
  EXPECT_EQ(tally.killsBy(autoplay::Killer::Other), 1);
  EXPECT_NE(tally.fields().find("kills_player=1 kills_companion=1 kills_own_side=1 kills_other=1"), std::string::npos)
      << tally.fields();
}

TEST_F(TallyTest, ADeathIsCountedOnceAndOnlyWhileBound) {
  auto& a = agent("Enemy 1", false);
  auto& b = agent("Enemy 2", false);
  eng::GameObject& rifle = engine.createObject("Rifle");
  rifle.addComponent<WeaponBehavior>();
  frames(1);
  {
    autoplay::Tally tally;
    tally.bind(engine, nullptr);
    kill(a, &rifle);
    kill(a, &rifle);  // already dead
    EXPECT_EQ(tally.killsBy(autoplay::Killer::Player), 1);
  }
  // The tally is gone: a later death is heard by no one, and nothing breaks.
  EXPECT_EQ(damage_source::deathObserver(), nullptr);
  kill(b, &rifle);
}

TEST_F(TallyTest, CoverTimeAndTheLongestStretchInTheOpenNearThePlayer) {
  auto& near = agent("Enemy 1", false, {3, 0, 0});
  auto& far = agent("Enemy 2", false, {20, 0, 0});
  auto& coreNear = near.gameObject().addComponent<Brisvane::BaseScript>();
  auto& coreFar = far.gameObject().addComponent<Brisvane::BaseScript>();
  near.myAIBaseScript = &coreNear;
  far.myAIBaseScript = &coreFar;
  eng::GameObject& playerObject = engine.createObject("Player");
  FPSPlayer& player = playerObject.addComponent<FPSPlayer>();
  frames(1);
  autoplay::Tally tally;
  tally.bind(engine, &player);
  const float dt = 0.5f;
  coreFar.inCover = true;
  for (int i = 0; i < 6; ++i) tally.step(dt);  // 3 s in the open, 3 m away
  coreNear.inCover = true;
  for (int i = 0; i < 2; ++i) tally.step(dt);  // 1 s in cover
  coreNear.inCover = false;
  for (int i = 0; i < 4; ++i) tally.step(dt);  // 2 s in the open again: a shorter stretch
  EXPECT_FLOAT_EQ(tally.openNearLongest(), 3);
  EXPECT_FLOAT_EQ(tally.soldiers()[0].coverSeconds, 1);
  EXPECT_FLOAT_EQ(tally.soldiers()[1].coverSeconds, 6);  // far off, in cover throughout
  EXPECT_FLOAT_EQ(tally.coverSeconds(), 7);
}

}  // namespace
