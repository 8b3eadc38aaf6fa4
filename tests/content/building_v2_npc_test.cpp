// A simple NPC in the mission scene: a guard patrols a storey, notices the player, attacks, and
// dies to the player's fire, leaving its dead copy.
#include <gtest/gtest.h>

#include "tests/support/mission_briefing.h"

#include <cmath>
#include <string>
#include <vector>

#include "characters/npc/ai.h"
#include "characters/npc/character_damage.h"
#include "characters/npc/npc_registry.h"
#include "content/bootstrap.h"
#include "content/building_v2.h"
#include "content/npc_templates.h"
#include "content/scenes.h"
#include "core/game_manager.h"
#include "core/scene_names.h"
#include "core/settings_keys.h"
#include "platform/audio/audio.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/input/input.h"
#include "platform/store/settings_store.h"
#include "player/fps_player.h"
#include "player/smooth_mouse_look.h"
#include "tests/support/fixture.h"
#include "tests/support/soldiers.h"
#include "weapons/weapon_catalogue.h"

namespace {

// The kill, headshot and defusal counters sit in a singleton shared by the tests of the process,
// so the constructor zeroes them; kills left over from an earlier test would otherwise count in
// this one. The scenes are registered here but not loaded: a test stores its mission number first
// and loads afterwards.
class BuildingV2Npc : public eng::testing::EngineTest {
 protected:
  BuildingV2Npc() {
    GameManager& gm = GameManager::Instance();
    gm.KilledEnemiesCount = gm.HeadShotCount = gm.BombDiffuseCount = 0;
    registerAllScenes(engine);
    engine.registerScene("LevelSelection", [](eng::Engine& e) { ensurePersistentObjects(e); });
  }
  // Finds the copy by the start of its name, so a suffix after "Patrol Guard Dead" still matches.
  // Templates are passed over, because one with that name would be no proof that a guard died.
  // Gives null when there is no such object.
  eng::GameObject* deadCopy() {
    std::vector<eng::GameObject*> all;
    engine.allObjects(all);
    for (eng::GameObject* o : all)
      if (!o->isTemplate() && o->name().rfind("Patrol Guard Dead", 0) == 0) return o;
    return nullptr;
  }
  eng::ScriptedInput script{engine.input()};
};

TEST_F(BuildingV2Npc, AStoreyGuardPatrolsNoticesAttacksAndDiesToThePlayersFire) {
  engine.settings().setInt(keys::SelectedGunIndex, weapon_catalogue::kFirstRunSlot);
  engine.settings().setInt(keys::Level, npc_content::kPatrolMission);
  engine.loadSceneNow(kBuildingV2Scene);
  eng::testing::holdSoldiersFire(engine);
  seconds(2.5);  // the level's content comes in two seconds into the mission
  eng::testing::skipMissionBriefing(engine);
  eng::GameObject* guardObj = engine.find("Patrol Guard");
  ASSERT_NE(guardObj, nullptr);
  AI& guard = *guardObj->getComponent<AI>();
  NPCRegistry& registry = *engine.find(names::NPCManager)->getComponent<NPCRegistry>();
  ASSERT_EQ(registry.Npcs.size(), 1u);
  const eng::Vec3 start = guardObj->transform().position();
  eng::GameObject* playerObj = engine.findWithTag("Player");
  ASSERT_NE(playerObj, nullptr);

  // It walks its route on the storey until it notices the player.
  auto& audio = engine.ensureModule<eng::AudioSystem>();
  // The play cursor is taken before the first patrol frame, so shots heard earlier can't end the
  // loop below.
  std::size_t cursor = audio.playCount();
  int rifle = 0;
  // Runs until the first frame with a rifle shot, for 60 * 15 = 900 frames at most. The checks
  // that follow therefore describe the guard at the moment it opens fire, not at the end of its
  // route.
  for (int i = 0; i < 60 * 15 && rifle == 0; ++i) {
    frames(1);
    for (const auto& p : audio.playsSince(cursor)) rifle += p.clip == "NpcRifle";
  }
  EXPECT_GT(eng::distance(guardObj->transform().position(), start), 0.5f);
  EXPECT_NEAR(guardObj->transform().position().y, start.y, 0.3f);  // still on the storey
  EXPECT_EQ(guard.target.get(), playerObj);
  EXPECT_GT(rifle, 0);

  // The player turns to it and fires until it falls.
  auto* look = engine.findComponent<SmoothMouseLook>();
  ASSERT_NE(look, nullptr);
  CharacterDamage& body = *guardObj->getComponent<CharacterDamage>();
  // The guard's object goes away when it dies, which would leave guardObj and body dangling. The
  // reference turns false at that point, and the loop tests it before it reads body.hitPoints;
  // keep that order.
  eng::ObjectRef guardRef = guardObj;
  script.hold("Fire");
  for (int i = 0; i < 60 * 12 && guardRef && body.hitPoints > 0; ++i) {
    const eng::Vec3 eye = look->transform().position();
    // Aims 1.25 above the guard's origin, worked out anew each frame because the guard may move
    // while it is under fire.
    const eng::Vec3 aim = guardObj->transform().position() + eng::Vec3(0, 1.25f, 0) - eye;
    // Yaw is measured from +z towards +x, and 57.29578 turns radians into degrees: an aim of (3,
    // 0, 3) gives 45.
    look->rotationX = std::atan2(aim.x, aim.z) * 57.29578f;
    // Pitch sets the height against the level distance: an aim of (3, 5, 4) has a level distance
    // of 5, so the pitch is 45 degrees upwards.
    look->rotationY = std::atan2(aim.y, std::sqrt(aim.x * aim.x + aim.z * aim.z)) * 57.29578f;
    frames(1);
  }
  script.release("Fire");
  frames(2);
  EXPECT_EQ(guardRef.get(), nullptr);
  EXPECT_NE(deadCopy(), nullptr);
  EXPECT_TRUE(registry.Npcs.empty());
}

}  // namespace

namespace {

// Plays three missions one after another in a single engine. A block stores its mission number and
// then loads the scene again, so object pointers from one block must not be used in the next.
TEST_F(BuildingV2Npc, TheOtherMissionsCarryTheirAmbushGuideAndProps) {
  {
    SCOPED_TRACE("ambush");
    engine.settings().setInt(keys::Level, npc_content::kDormantMission);
    engine.loadSceneNow(kBuildingV2Scene);
    eng::testing::holdSoldiersFire(engine);
    seconds(2.5);
    EXPECT_EQ(engine.find("Ambusher 1"), nullptr);  // dormant until the player comes near
    ASSERT_NE(engine.find("Hostage"), nullptr);
    ASSERT_NE(engine.find("Ambush trigger"), nullptr);
  }
  {
    SCOPED_TRACE("guide");
    engine.settings().setInt(keys::Level, npc_content::kFollowerMission);
    engine.loadSceneNow(kBuildingV2Scene);
    eng::testing::holdSoldiersFire(engine);
    // The mission's content arrives two seconds in, which leaves a second and a half for the
    // player to set off the first guide step.
    seconds(3.5);
    eng::GameObject* guide = engine.find("Guide");
    ASSERT_NE(guide, nullptr);
    EXPECT_TRUE(guide->getComponent<AI>()->leadPlayer);
    EXPECT_NE(engine.find("Guide step 2"), nullptr);  // the player stood in the first step
    ASSERT_NE(engine.find("Volunteer"), nullptr);
    EXPECT_TRUE(engine.find("Volunteer")->getComponent<AI>()->followOnUse);
  }
  {
    SCOPED_TRACE("props");
    engine.settings().setInt(keys::Level, npc_content::kPropsMission);
    engine.loadSceneNow(kBuildingV2Scene);
    eng::testing::holdSoldiersFire(engine);
    seconds(6);
    eng::GameObject* parent = engine.find("Instaniateobjects");
    ASSERT_NE(parent, nullptr);
    EXPECT_GE(parent->transform().childCount(), 1u);
    EXPECT_NE(engine.find("Health pickup"), nullptr);
  }
}

}  // namespace
