// Every row of the mission table laid out for a fight, checked on the scene it builds: the
// soldiers start far enough off to be seen coming or out of the start's sight, each on a bearing
// of his own (none stands in another's line of fire at the start), each behind a wall with a
// cover node at his feet, all on the navigation mesh of their floor; the player has a wall with
// nodes a few metres from the start; the command post watches the ground between, not the
// start; and the difficulty columns never ease from one mission to the next.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "characters/squad/cover_node_script.h"
#include "characters/squad/gun_script.h"
#include "characters/squad/squad.h"
#include "content/building_v2.h"
#include "content/scenes.h"
#include "core/layers.h"
#include "core/mission_table.h"
#include "core/settings_keys.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/navigation/navigation.h"
#include "platform/physics/physics.h"
#include "platform/store/settings_store.h"
#include "tests/support/game_state.h"
#include "tests/support/mission_levels.h"

namespace {

using eng::GameObject;
using eng::Vec3;
using mission_table::kMissions;

// Far enough off to be seen coming; a soldier nearer must be out of the start's sight.
constexpr float kSeenComing = 15;
// Nearer to another's line of fire than this, a soldier would take his squad mate's bullets.
constexpr float kLineClearance = 0.6f;
// A soldier starts at a node; the player's wall is a few steps from the start.
constexpr float kAtNode = 0.5f;
constexpr float kPlayerCoverReach = 4;

class MissionLayout : public eng::testing::GameTest {
 protected:
  MissionLayout() {
    registerAllScenes(engine);
    registerGameScene(engine, "LevelSelection", {});
    engine.settings().setInt(keys::Level, 0);
    engine.loadSceneNow(kBuildingV2Scene);
  }
  GameObject* level(int mission) { return eng::testing::missionLevel(engine, mission); }
  template <class T>
  std::vector<T*> under(GameObject& root) {
    return eng::testing::componentsUnder<T>(root);
  }
  static float planar(Vec3 a, Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }
};

TEST_F(MissionLayout, EveryRowLaysItsSoldiersOutForAFairFight) {
  auto& physics = engine.ensureModule<eng::PhysicsWorld>();
  frames(1);  // the mesh is baked as the scene starts
  auto& navigation = engine.ensureModule<eng::NavMeshSystem>();
  ASSERT_TRUE(navigation.hasMesh());
  auto* nav = &navigation;
  const uint32_t solid = layers::bit(layers::kGround);
  for (int mission = 0; mission < mission_table::kCount; ++mission) {
    SCOPED_TRACE("mission " + std::to_string(mission));
    const mission_table::Mission& row = kMissions[mission];
    GameObject* lvl = level(mission);
    ASSERT_NE(lvl, nullptr);
    const Vec3 floor = row.spawn;
    const Vec3 eye = floor + Vec3(0, 1.6f, 0);

    std::vector<Vec3> men;
    for (Brisvane::GunScript* g : under<Brisvane::GunScript>(*lvl)) men.push_back(g->transform().position());
    ASSERT_EQ(static_cast<int>(men.size()), row.enemies);
    std::vector<Vec3> soldierNodes, playerNodes;
    for (Brisvane::CoverNodeScript* n : under<Brisvane::CoverNodeScript>(*lvl)) {
      if (!n->isActive) continue;  // the pushed table's
      const bool players = n->gameObject().name().find(" P ") != std::string::npos;
      (players ? playerNodes : soldierNodes).push_back(n->transform().position());
    }

    for (std::size_t i = 0; i < men.size(); ++i) {
      SCOPED_TRACE("Enemy " + std::to_string(i + 1));
      const Vec3 at = men[i];
      // Far enough to be seen coming, or out of sight (a wall of the level between).
      const float away = planar(at, floor);
      const bool hidden = physics.raycast(eye, at + Vec3(0, 1.6f, 0) - eye, (at - eye).magnitude(), solid);
      EXPECT_TRUE(away >= kSeenComing || hidden) << away << " m off, in sight";
      // Behind cover: a node of his mission at his feet.
      float nearest = 1e9f;
      for (const Vec3& n : soldierNodes) nearest = std::min(nearest, planar(n, at));
      EXPECT_LT(nearest, kAtNode);
      // On his floor's navigation mesh.
      eng::NavMeshHit onMesh;
      EXPECT_TRUE(nav->samplePosition(at, onMesh, 1.0f)) << at.x << ", " << at.y << ", " << at.z;
      EXPECT_NEAR(onMesh.position.y, floor.y, 0.3f);
      // Not in a file: no squad mate nearer the start stands on his line of fire at it.
      for (std::size_t k = 0; k < men.size(); ++k) {
        if (k == i || planar(men[k], floor) >= away) continue;
        const Vec3 d = Vec3(floor.x - at.x, 0, floor.z - at.z) * (1 / away);
        const Vec3 p(men[k].x - at.x, 0, men[k].z - at.z);
        const float lateral = std::abs(p.x * d.z - p.z * d.x);
        EXPECT_GT(lateral, kLineClearance) << "Enemy " << k + 1 << " stands in his line of fire";
      }
    }

    // The player's own wall, with its nodes, a few steps from the start.
    ASSERT_EQ(playerNodes.size(), 2u);
    for (const Vec3& n : playerNodes) EXPECT_LT(planar(n, floor), kPlayerCoverReach);

    // The command post watches the ground between the start and the walls: the start itself
    // and the soldiers' spots lie outside its area, so its orders end when the player falls back.
    const auto posts = under<Brisvane::CommandCenter>(*lvl);
    if (row.enemies < row.layout->post.fromSoldiers) {
      EXPECT_TRUE(posts.empty());
      continue;
    }
    ASSERT_EQ(posts.size(), 1u);
    const Brisvane::CommandCenter& post = *posts[0];
    ASSERT_TRUE(post.defendingStartingPos);
    const Vec3 area = post.defendingStartingPos->transform().position();
    EXPECT_GT(planar(area, floor), post.targetAreaRadius);
    for (const Vec3& at : men) EXPECT_GT(planar(area, at), post.targetAreaRadius);
    // Every point of the flanking routes stands on the floor's mesh.
    for (const auto& r : post.flankingRoutes) {
      ASSERT_TRUE(r);
      for (const auto& p : r->GetRoute()) {
        ASSERT_TRUE(p);
        eng::NavMeshHit onMesh;
        EXPECT_TRUE(nav->samplePosition(p->transform().position(), onMesh, 1.0f)) << p->name();
        EXPECT_NEAR(onMesh.position.y, floor.y, 0.3f) << p->name();
      }
    }
  }
}

// The difficulty columns rise (or hold) from the first mission to the last: faster reactions,
// tighter spread, harder hits, more grenades; the first mission throws none.
TEST(MissionDifficulty, NoColumnEasesFromOneMissionToTheNext) {
  for (int i = 1; i < mission_table::kCount; ++i) {
    SCOPED_TRACE("mission " + std::to_string(i));
    const mission_table::Difficulty& a = kMissions[i - 1].difficulty;
    const mission_table::Difficulty& b = kMissions[i].difficulty;
    EXPECT_LE(b.reactionTime, a.reactionTime);
    EXPECT_LE(b.inaccuracy, a.inaccuracy);
    EXPECT_GE(b.damage, a.damage);
    EXPECT_GE(b.grenadeOdds, a.grenadeOdds);
    EXPECT_GE(b.firingAtOnce, a.firingAtOnce);
    EXPECT_GE(kMissions[i].enemies, kMissions[i - 1].enemies);
    EXPECT_GE(static_cast<int>(kMissions[i].enemyGun), static_cast<int>(kMissions[i - 1].enemyGun));
  }
  const mission_table::Difficulty& first = kMissions[0].difficulty;
  const mission_table::Difficulty& last = kMissions[mission_table::kCount - 1].difficulty;
  EXPECT_EQ(first.grenadeOdds, 0);
  EXPECT_GT(first.reactionTime, last.reactionTime);
  EXPECT_GT(first.inaccuracy, last.inaccuracy);
  EXPECT_LT(first.damage, last.damage);
  // A reaction between a few tenths of a second and about a second.
  for (const mission_table::Mission& m : kMissions) {
    EXPECT_GE(m.difficulty.reactionTime, 0.3f);
    EXPECT_LE(m.difficulty.reactionTime, 1.2f);
    EXPECT_GE(m.difficulty.firingAtOnce, 1) << "someone fires";
  }
}

}  // namespace
