// Mission 0 of the mission scene with its two soldiers: they notice the player, move to engage
// over the navigation mesh, fall to the player's weapon with a kill notice each, and the second
// kill wins the mission.
#include <gtest/gtest.h>

#include "tests/support/mission_briefing.h"

#include <cmath>
#include <string>

#include "app/ai_command.h"
#include "characters/squad/base_script.h"
#include "characters/squad/controller_script.h"
#include "characters/squad/cover_node_script.h"
#include "characters/squad/health_script.h"
#include "characters/squad/target_script.h"
#include "content/building_v2.h"
#include "content/scenes.h"
#include "core/game_manager.h"
#include "core/settings_keys.h"
#include "missions/game_controller.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/input/input.h"
#include "platform/navigation/navigation.h"
#include "platform/store/settings_store.h"
#include "player/smooth_mouse_look.h"
#include "tests/support/game_state.h"
#include "weapons/weapon_catalogue.h"

namespace {

using eng::GameObject;
using eng::Vec3;

class SoldiersMission : public eng::testing::GameTest {
 protected:
  SoldiersMission() {
    registerAllScenes(engine);
    registerGameScene(engine, "LevelSelection", {});
  }
  GameController& gc() { return *engine.findComponent<GameController>(); }
  // Turns the player's view onto a point.
  void lookAt(Vec3 point) {
    GameObject& player = *gc().FpsPlyer;
    auto* look = engine.findComponent<SmoothMouseLook>();
    ASSERT_NE(look, nullptr);
    const Vec3 eye = player.transform().position() + Vec3(0, 0.6f, 0);
    const Vec3 d = point - eye;
    look->rotationX = std::atan2(d.x, d.z) * 57.29578f;
    look->rotationY = std::atan2(d.y, std::hypot(d.x, d.z)) * 57.29578f;
  }
  eng::ScriptedInput script{engine.input()};
};

TEST_F(SoldiersMission, TheTwoSoldiersOfMissionZeroEngageAndTheSecondKillWins) {
  engine.settings().setInt(keys::SelectedGunIndex, weapon_catalogue::kFirstRunSlot);
  engine.settings().setInt(keys::Level, 0);
  engine.loadSceneNow(kBuildingV2Scene);
  seconds(3.5);
  eng::testing::skipMissionBriefing(engine);

  GameObject& player = *gc().FpsPlyer;
  EXPECT_EQ(gc().TotalLevelEnemies, 2);
  ASSERT_NE(engine.find("Enemy 1"), nullptr);
  ASSERT_NE(engine.find("Enemy 2"), nullptr);
  EXPECT_EQ(engine.find("Enemy 3"), nullptr);
  // The low walls' vault links are the registry's to hand out.
  ASSERT_NE(Brisvane::ControllerScript::Current(), nullptr);
  EXPECT_EQ(Brisvane::ControllerScript::Current()->parkourLinks.size(), 2u);
  Vec3 start[2];
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    GameObject* o = engine.find("Enemy " + std::to_string(i + 1));
    auto* core = o->getComponent<Brisvane::BaseScript>();
    auto* target = o->getComponent<Brisvane::TargetScript>();
    EXPECT_TRUE(core->engaging);
    bool noticedPlayer = false;  // the companion beside the player is noticed too
    for (const auto& t : target->listOfCurrentlyNoticedTargets) noticedPlayer |= t.transform.get() == &player;
    EXPECT_TRUE(noticedPlayer);
    EXPECT_NE(core->targetTransform.get(), nullptr);
    EXPECT_TRUE(o->getComponent<eng::NavMeshAgent>()->isOnNavMesh());
    start[i] = o->transform().position();
    const std::string shown = app::describeAgent(*o);  // what the console's `ai NAME` prints
    EXPECT_NE(shown.find("engaging true"), std::string::npos) << shown;
    EXPECT_NE(shown.find("health 100.0"), std::string::npos) << shown;
  }

  // They start behind their own walls and fight from cover: a node behind one of the storey's
  // low walls (the one they start at, or another), cover computed where no node serves, or
  // closing in on the player over the mesh.
  seconds(4);
  for (int i = 0; i < 2; ++i) {
    GameObject* o = engine.find("Enemy " + std::to_string(i + 1));
    const Vec3 now = o->transform().position();
    const bool closer = (now - player.transform().position()).magnitude() + 1 <
                        (start[i] - player.transform().position()).magnitude();
    const auto* core = o->getComponent<Brisvane::BaseScript>();
    EXPECT_TRUE(closer || core->foundDynamicCover || core->currentCoverNodeScript) << i;
  }

  GameManager& gm = GameManager::Instance();
  // The two may hide behind one wall: a burst at one can fell the other first.
  eng::ObjectRef soldiers[2] = {eng::ObjectRef(engine.find("Enemy 1")), eng::ObjectRef(engine.find("Enemy 2"))};
  auto fallen = [&] { return int(!soldiers[0]) + int(!soldiers[1]); };
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    if (!soldiers[i]) continue;
    GameObject* o = soldiers[i].get();
    eng::ObjectRef soldier(o);
    gc().HidekillEffects();
    auto* health = o->getComponent<Brisvane::HealthScript>();
    GameObject* torso = o->getComponent<Brisvane::TargetScript>()->myLOSTarget.get();
    ASSERT_NE(torso, nullptr);
    eng::ObjectRef torsoRef(torso);
    script.hold("Fire");
    const double until = engine.time().time + 8;
    while (soldier && health->enabled() && engine.time().time < until) {
      if (GameObject* t = torsoRef.get()) lookAt(t->transform().position());
      frames(1);
    }
    script.release("Fire");
    frames(2);
    EXPECT_FALSE(soldier) << "the soldier's base goes at its death";
    EXPECT_EQ(gm.KilledEnemiesCount, fallen());
    // The kill notice is up: one of the mission's kill effects shows.
    ASSERT_FALSE(gc().Killeffects.empty());
    bool notice = false;
    for (const auto& effect : gc().Killeffects) notice |= effect && effect->activeSelf();
    EXPECT_TRUE(notice);
  }
  frames(2);
  EXPECT_TRUE(gc().isFinishedLevel);
}

}  // namespace
