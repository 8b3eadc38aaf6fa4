// The mission table against what the mission scene makes of it, row by row: the bomb where the
// row has one, as many soldiers as the row's enemies and the kills the controller asks for, a
// floor under every start inside the building, the row's briefing, pick-up weapon and cover.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "characters/squad/bullet_script.h"
#include "characters/squad/gun_script.h"
#include "content/agent_weapons.h"
#include "content/building_v2.h"
#include "content/player_rig.h"
#include "content/scenes.h"
#include "core/layers.h"
#include "core/mission_table.h"
#include "core/settings_keys.h"
#include "missions/briefings.h"
#include "missions/game_controller.h"
#include "missions/objectives.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/physics/physics.h"
#include "platform/store/settings_store.h"
#include "tests/support/game_state.h"
#include "tests/support/soldiers.h"
#include "tests/support/mission_levels.h"
#include "weapons/weapon_catalogue.h"
#include "weapons/weapon_pickup.h"

namespace {

using eng::GameObject;
using eng::Vec3;
using mission_table::kMissions;

class MissionTable : public eng::testing::GameTest {
 protected:
  MissionTable() {
    registerAllScenes(engine);
    registerGameScene(engine, "LevelSelection", {});
  }
  void load(int mission) {
    engine.settings().setInt(keys::Level, mission);
    engine.loadSceneNow(kBuildingV2Scene);
    eng::testing::holdSoldiersFire(engine);
  }
  GameObject* level(int mission) { return eng::testing::missionLevel(engine, mission); }
  template <class T>
  std::vector<T*> under(GameObject& root) {
    return eng::testing::componentsUnder<T>(root);
  }
  // Under `root`, inactive ones too.
  static int countNamed(const eng::Transform& root, const std::string& name) {
    int n = 0;
    for (const eng::Transform* t : root.children()) n += (t->gameObject().name() == name) + countNamed(*t, name);
    return n;
  }
};

TEST_F(MissionTable, TheCountsThatMustAgreeDo) {
  EXPECT_EQ(progress::kMissionsPerFamily, mission_table::kCount);
  EXPECT_EQ(mission_table::find(-1), nullptr);
  EXPECT_EQ(mission_table::find(mission_table::kCount), nullptr);
  EXPECT_FALSE(mission_table::hasBomb(mission_table::kCount));
  for (int i = 0; i < mission_table::kCount; ++i) {
    SCOPED_TRACE(i);
    const mission_table::Mission& row = kMissions[i];
    EXPECT_EQ(mission_table::find(i), &row);
    EXPECT_GE(row.enemies, 1);
    EXPECT_FALSE(row.briefing.empty());
    // The weapon on the floor is one the player has yet to own, so picking it up adds to his arsenal.
    const weapon_catalogue::WeaponEntry* pickup = weapon_catalogue::find(row.pickupSlot);
    ASSERT_NE(pickup, nullptr);
    EXPECT_FALSE(pickup->owned) << pickup->name;
    EXPECT_TRUE(pickup->droppable) << pickup->name;
  }
}

// One scene holds every mission's content: each row is built as it says.
TEST_F(MissionTable, EveryRowIsBuiltAsItSays) {
  load(0);
  GameController* gc = engine.findComponent<GameController>();
  auto* briefing = engine.findComponent<cutSceneCameraHandler>();
  ASSERT_TRUE(gc && briefing);
  ASSERT_EQ(gc->Levels.size(), std::size_t{mission_table::kCount});
  ASSERT_EQ(gc->Spawnpoints.size(), std::size_t{mission_table::kCount});
  ASSERT_EQ(briefing->LevelsDetail.size(), std::size_t{mission_table::kCount});
  GameObject* ground = engine.find("Ground");
  ASSERT_NE(ground, nullptr);
  const eng::Bounds inside = ground->getComponent<eng::BoxCollider>()->bounds();
  auto& physics = engine.ensureModule<eng::PhysicsWorld>();
  const uint32_t floors = layers::bit(layers::kGround);

  for (int i = 0; i < mission_table::kCount; ++i) {
    SCOPED_TRACE("mission " + std::to_string(i));
    const mission_table::Mission& row = kMissions[i];
    GameObject* lvl = level(i);
    ASSERT_NE(lvl, nullptr);
    ASSERT_EQ(gc->Levels[static_cast<std::size_t>(i)].get(), lvl);

    // The bomb, its countdown and the briefing's bomb timer go together with the row's flag.
    const std::size_t bombs = row.bomb ? 1 : 0;
    EXPECT_EQ(under<BombDisposeScript>(*lvl).size(), bombs);
    EXPECT_EQ(under<BombTimeController>(*lvl).size(), bombs);
    EXPECT_EQ(cutSceneCameraHandler::isBombMission(i), row.bomb);

    // As many soldiers as the row's enemies, armed with the row's gun.
    const auto guns = under<Brisvane::GunScript>(*lvl);
    EXPECT_EQ(static_cast<int>(guns.size()), row.enemies);
    const agent_weapons::GunTuning tuning = agent_weapons::storyEnemyTuning(i);
    for (Brisvane::GunScript* gun : guns) {
      EXPECT_EQ(gun->inaccuracy, tuning.inaccuracy) << gun->gameObject().name();
      const auto* bullet = gun->bulletObject ? gun->bulletObject->getComponent<Brisvane::BulletScript>() : nullptr;
      ASSERT_NE(bullet, nullptr);
      EXPECT_EQ(bullet->damage, tuning.damage) << gun->gameObject().name();
    }

    // The start stands inside the building with a floor right under the player's feet, and so
    // does the bomb.
    const GameObject* spawn = gc->Spawnpoints[static_cast<std::size_t>(i)].get();
    ASSERT_NE(spawn, nullptr);
    const Vec3 start = spawn->transform().position();
    EXPECT_EQ(start, row.spawn + Vec3(0, player_rig::kBodyCentreHeight, 0));
    std::vector<Vec3> standing{start};
    for (BombDisposeScript* b : under<BombDisposeScript>(*lvl))
      standing.push_back(b->transform().position() + Vec3(0, player_rig::kBodyCentreHeight, 0));
    for (const Vec3& p : standing) {
      EXPECT_TRUE(p.x > inside.min().x && p.x < inside.max().x && p.z > inside.min().z && p.z < inside.max().z)
          << p.x << ", " << p.z;
      eng::RaycastHit hit;
      ASSERT_TRUE(physics.raycast(p, Vec3(0, -1, 0), hit, player_rig::kBodyCentreHeight + 0.5f, floors))
          << "no floor under " << p.x << ", " << p.y << ", " << p.z;
      EXPECT_NEAR(hit.point.y, row.spawn.y, 0.05f);
    }

    EXPECT_EQ(briefing->LevelsDetail[static_cast<std::size_t>(i)], row.briefing);

    const auto pickups = under<WeaponPickup>(*lvl);
    ASSERT_EQ(pickups.size(), 1u);
    EXPECT_EQ(pickups[0]->weaponNumber, row.pickupSlot);

    const bool props = row.layout->props;
    EXPECT_EQ(countNamed(lvl->transform(), "Table"), props ? 1 : 0);
    EXPECT_EQ(countNamed(lvl->transform(), "Explosive Barrel"), props ? 2 : 0);
  }
}

// The controller asks for the row's kills: its enemies, every one of them placed.
TEST_F(MissionTable, TheControllerCountsTheRowsEnemies) {
  for (int i = 0; i < mission_table::kCount; ++i) {
    SCOPED_TRACE(i);
    load(i);
    frames(1);
    GameController* gc = engine.findComponent<GameController>();
    ASSERT_NE(gc, nullptr);
    EXPECT_EQ(gc->TotalLevelEnemies, kMissions[i].enemies);
    GameObject* lvl = level(i);
    ASSERT_NE(lvl, nullptr);
    EXPECT_EQ(static_cast<int>(under<Brisvane::GunScript>(*lvl).size()), gc->TotalLevelEnemies);
  }
}

}  // namespace
