// The fighting content of the mission scene: cover on every mission's storey that hides a soldier
// from the player's start, walls and props that leave every start and every soldier room, armed
// soldiers tuned harder mission by mission, and a command post wherever four or more soldiers
// stand.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "characters/squad/bullet_script.h"
#include "characters/squad/controller_script.h"
#include "characters/squad/cover_node_script.h"
#include "characters/squad/dynamic_object_script.h"
#include "characters/squad/explosion_script.h"
#include "characters/squad/grenade_script.h"
#include "characters/squad/gun_script.h"
#include "characters/squad/squad.h"
#include "characters/squad/target_script.h"
#include "content/agent_weapons.h"
#include "content/bootstrap.h"
#include "content/building_v2.h"
#include "content/mission_soldiers.h"
#include "content/scenes.h"
#include "core/game_manager.h"
#include "core/layers.h"
#include "core/mission_table.h"
#include "core/settings_keys.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/physics/physics.h"
#include "platform/store/settings_store.h"
#include "tests/support/fixture.h"
#include "tests/support/soldiers.h"

namespace {

using eng::GameObject;
using eng::Vec3;

constexpr int kMissions = mission_table::kCount;

class BuildingV2Cover : public eng::testing::EngineTest {
 protected:
  BuildingV2Cover() {
    GameManager& gm = GameManager::Instance();
    gm.KilledEnemiesCount = gm.HeadShotCount = gm.BombDiffuseCount = 0;
    registerAllScenes(engine);
    engine.registerScene("LevelSelection", [](eng::Engine& e) { ensurePersistentObjects(e); });
    engine.settings().setInt(keys::Level, 0);
    engine.loadSceneNow(kBuildingV2Scene);
    frames(1);
  }
  GameObject* level(int mission) {
    GameObject* missions = engine.find("Missions");
    if (!missions) return nullptr;
    eng::Transform* t = missions->transform().find("Levels " + std::to_string(mission));
    return t ? &t->gameObject() : nullptr;
  }
  Vec3 spawn(int mission) {
    GameObject* s = engine.find("Spawnpoints " + std::to_string(mission));
    return s ? s->transform().position() : Vec3();
  }
  // Found inactive too.
  GameObject* named(const std::string& name) {
    std::vector<GameObject*> all;
    engine.allObjects(all);
    for (GameObject* o : all)
      if (o->name() == name) return o;
    return nullptr;
  }
  template <class T>
  std::vector<T*> under(GameObject& root) {
    std::vector<T*> out;
    root.getComponentsInChildren(out, true);
    return out;
  }
  std::vector<GameObject*> soldiers(GameObject& lvl) {
    std::vector<GameObject*> out;
    for (Brisvane::GunScript* g : under<Brisvane::GunScript>(lvl)) out.push_back(&g->gameObject());
    return out;
  }
};

// Every mission's walls hide a soldier crouched behind them from the player's start while the
// soldier, standing up or stepping round, sees it; the nodes say so with their own tests, on
// the squad AI's sight mask, facing the wall that covers them. The player's own wall near the
// start hides whoever kneels behind it from every soldier of the mission the same way.
TEST_F(BuildingV2Cover, EveryMissionsNodesHideFromTheStartAndSeeItFromTheirFiringSpots) {
  for (int mission = 0; mission < kMissions; ++mission) {
    SCOPED_TRACE("mission " + std::to_string(mission));
    GameObject* lvl = level(mission);
    ASSERT_NE(lvl, nullptr);
    const Vec3 start = spawn(mission);
    const std::string playerWall = "Cover " + std::to_string(mission) + " P ";
    int valid = 0, walls = 0, players = 0;
    for (Brisvane::CoverNodeScript* node : under<Brisvane::CoverNodeScript>(*lvl)) {
      const std::string& name = node->gameObject().name();
      EXPECT_TRUE(node->gameObject().compareTag("Cover")) << name;
      EXPECT_EQ(node->layerMask, mission_soldiers::sightMask());
      if (!node->isActive) continue;  // the table's node, switched on when the table is pushed
      // What the node computes when it starts.
      node->SetPositions();
      node->AutoSetCoverDirection();
      node->FindFaceDir();
      EXPECT_LE(std::abs(node->faceDir), 1) << name;
      if (name.rfind(playerWall, 0) == 0) {
        ++players;
        EXPECT_NEAR(node->advancedCoverDirection.z, 1, 1e-3f) << name;
        EXPECT_LT(eng::distance(node->GetPosition(), start), 4.0f) << name;
        for (GameObject* s : soldiers(*lvl)) {
          const Vec3 eye = s->transform().position() + Vec3(0, 1.5f, 0);  // risen to fire
          EXPECT_TRUE(node->ValidCoverCheck(eye) && node->CheckForSafety(eye)) << name << " from " << s->name();
        }
        continue;
      }
      ++walls;
      const bool ok = node->ValidCoverCheck(start) && node->CheckForSafety(start);
      valid += ok;
      EXPECT_TRUE(ok) << name;
      EXPECT_NEAR(node->advancedCoverDirection.z, -1, 1e-3f) << name;
    }
    // Two nodes for each soldier's wall and two for the player's.
    EXPECT_EQ(walls, 2 * mission_soldiers::enemiesFor(mission));
    EXPECT_EQ(valid, walls);
    EXPECT_EQ(players, 2);
  }
}

// No wall, table or barrel stands where a player starts or a soldier stands, on any storey.
TEST_F(BuildingV2Cover, WallsAndPropsLeaveEveryStartAndEverySoldierRoom) {
  struct Box {
    std::string name;
    Vec3 centre, half;
  };
  std::vector<Box> blocks;
  std::vector<GameObject*> all;
  engine.allObjects(all);
  for (GameObject* o : all) {
    if (o->isTemplate()) continue;
    const std::string& n = o->name();
    const bool wall = n.rfind("Cover Wall ", 0) == 0, prop = n == "Table" || n == "Explosive Barrel";
    if (!wall && !prop) continue;
    Vec3 half(0.4f, 0.6f, 0.4f);
    if (auto* box = o->getComponent<eng::BoxCollider>()) half = box->size * 0.5f;
    blocks.push_back({n, o->transform().position(), half});
  }
  ASSERT_GE(blocks.size(), static_cast<std::size_t>(kMissions * 4));
  constexpr float kRoom = 0.6f;  // a body's radius and a little
  auto clear = [&](Vec3 p, const std::string& who) {
    for (const Box& b : blocks) {
      const bool sameFloor = std::abs(p.y - (b.centre.y - b.half.y)) < 1.5f;
      const bool inside =
          std::abs(p.x - b.centre.x) < b.half.x + kRoom && std::abs(p.z - b.centre.z) < b.half.z + kRoom;
      EXPECT_FALSE(sameFloor && inside) << b.name << " stands on " << who;
    }
  };
  // Nor does the table stand in another prop of its mission: it would be shoved off its place.
  for (GameObject* o : all) {
    if (o->isTemplate() || o->name() != "Table") continue;
    const auto* box = o->getComponent<eng::BoxCollider>();
    ASSERT_NE(box, nullptr);
    const Vec3 c = o->transform().position(), half = box->size * 0.5f;
    std::vector<eng::Collider*> near;
    o->transform().parent()->gameObject().getComponentsInChildren(near, true);
    for (eng::Collider* other : near) {
      const GameObject& g = other->gameObject();
      if (&g == o || other->isTrigger || g.transform().isChildOf(o->transform())) continue;
      const Vec3 p = g.transform().position();
      EXPECT_FALSE(std::abs(p.x - c.x) < half.x + 0.5f && std::abs(p.z - c.z) < half.z + 0.5f &&
                   std::abs(p.y - c.y) < 1.5f)
          << g.name() << " stands in the table";
    }
  }
  for (int mission = 0; mission < kMissions; ++mission) {
    GameObject* lvl = level(mission);
    ASSERT_NE(lvl, nullptr);
    clear(spawn(mission) - Vec3(0, 1, 0), "the start of mission " + std::to_string(mission));
    for (GameObject* s : soldiers(*lvl))
      clear(s->transform().position(), s->name() + " of mission " + std::to_string(mission));
  }
}

// The soldiers' guns are wired to the templates of their mission: the bullet hits the player,
// hit boxes and barrels and not what ignores ray casts; flash, puffs, grenade and blast are set.
// The tuning rises with the mission: mission 0 is the gentlest, the last the hardest.
TEST_F(BuildingV2Cover, SoldiersCarryTheirMissionsArmedGuns) {
  float lastDamage = 0, lastSpread = 1e9f;
  for (int mission = 0; mission < kMissions; ++mission) {
    SCOPED_TRACE("mission " + std::to_string(mission));
    GameObject* lvl = level(mission);
    ASSERT_NE(lvl, nullptr);
    const std::vector<GameObject*> men = soldiers(*lvl);
    ASSERT_EQ(static_cast<int>(men.size()), mission_soldiers::enemiesFor(mission));
    for (GameObject* s : men) {
      const auto& gun = *s->getComponent<Brisvane::GunScript>();
      const GameObject* bullet = gun.bulletObject.get();
      ASSERT_NE(bullet, nullptr);
      const auto* b = bullet->getComponent<Brisvane::BulletScript>();
      ASSERT_NE(b, nullptr);
      for (int layer : {layers::kGround, layers::kPlayer, layers::kCharacters, layers::kExplosives})
        EXPECT_NE(b->layerMask & layers::bit(layer), 0u) << layer;
      EXPECT_EQ(b->layerMask & layers::bit(layers::kIgnoreRaycast), 0u);
      EXPECT_TRUE(b->hitEffect && b->missEffect);
      EXPECT_TRUE(gun.muzzleFlash && gun.muzzleFlashSpawn && gun.bulletSound && gun.bulletSpawn && gun.grenadeSpawn);
      const GameObject* grenade = gun.secondaryFireObject.get();
      ASSERT_NE(grenade, nullptr);
      const auto* g = grenade->getComponent<Brisvane::GrenadeScript>();
      ASSERT_NE(g, nullptr);
      ASSERT_TRUE(grenade->getComponent<eng::Rigidbody>() && grenade->getComponent<eng::Collider>());
      ASSERT_TRUE(g->explosion && g->explosion->getComponent<Brisvane::ExplosionScript>());
      EXPECT_GE(b->damage, lastDamage);
      EXPECT_LE(gun.inaccuracy, lastSpread);
      lastDamage = b->damage;
      lastSpread = gun.inaccuracy;
    }
  }
  const agent_weapons::GunTuning first = agent_weapons::storyEnemyTuning(0), last = agent_weapons::storyEnemyTuning(kMissions - 1);
  EXPECT_LT(first.damage, last.damage);
  EXPECT_GT(first.inaccuracy, last.inaccuracy);
  EXPECT_LT(first.rateOfFire, last.rateOfFire);
  EXPECT_GT(first.minPauseTime, last.minPauseTime);
  EXPECT_EQ(first.oddsToSecondaryFire, 0);  // no grenades in a new player's first fight
  EXPECT_GT(last.oddsToSecondaryFire, 0);
  // Indices out of the table are held to it.
  EXPECT_EQ(agent_weapons::storyEnemyTuning(-3).damage, first.damage);
  EXPECT_EQ(agent_weapons::storyEnemyTuning(99).damage, last.damage);

  // The companion is armed too.
  GameObject* companion = named("CompanionAi");
  ASSERT_NE(companion, nullptr);
  EXPECT_TRUE(companion->getComponent<Brisvane::GunScript>()->bulletObject);
}

// A command post wherever four or more soldiers stand: two flanking routes, two suppressing
// positions, one captain whose squad is every soldier of the mission; none with fewer.
TEST_F(BuildingV2Cover, CommandPostsWhereFourOrMoreSoldiersStand) {
  for (int mission = 0; mission < kMissions; ++mission) {
    SCOPED_TRACE("mission " + std::to_string(mission));
    GameObject* lvl = level(mission);
    ASSERT_NE(lvl, nullptr);
    const std::vector<GameObject*> men = soldiers(*lvl);
    const auto posts = under<Brisvane::CommandCenter>(*lvl);
    const auto captains = under<Brisvane::CaptainScript>(*lvl);
    const auto followers = under<Brisvane::FormationFollower>(*lvl);
    if (static_cast<int>(men.size()) < mission_table::kMissions[mission].layout->post.fromSoldiers) {
      EXPECT_TRUE(posts.empty() && captains.empty() && followers.empty());
      continue;
    }
    ASSERT_EQ(posts.size(), 1u);
    const Brisvane::CommandCenter& post = *posts[0];
    ASSERT_EQ(post.flankingRoutes.size(), 2u);
    for (const auto& r : post.flankingRoutes) {
      ASSERT_TRUE(r);
      EXPECT_GE(r->GetRoute().size(), 2u);
      for (const auto& p : r->GetRoute()) EXPECT_TRUE(p);
    }
    EXPECT_EQ(post.suppressingPositions.size(), 2u);
    EXPECT_TRUE(post.attackingStartingPos && post.defendingStartingPos);
    EXPECT_EQ(post.targetTeams, std::vector<int>{1});
    EXPECT_EQ(post.commandTeams, std::vector<int>{2});
    ASSERT_EQ(captains.size(), 1u);
    EXPECT_EQ(followers.size(), men.size());
    for (GameObject* s : men) EXPECT_NE(s->getComponent<Brisvane::FormationFollower>(), nullptr) << s->name();
    const auto setters = under<Brisvane::SquadMemberSetter>(*lvl);
    ASSERT_EQ(setters.size(), 1u);
    EXPECT_EQ(setters[0]->captain.get(), captains[0]);
    EXPECT_EQ(setters[0]->squadMembers.size(), men.size());
  }
}

// The pushable table: a soldier's use pushes it and switches its node on; it invites the
// soldiers' team.
TEST_F(BuildingV2Cover, TheTableIsAWorldObjectThatRevealsItsNode) {
  GameObject* lvl = level(3);
  ASSERT_NE(lvl, nullptr);
  const auto uses = under<Brisvane::DynamicObjectScript>(*lvl);
  ASSERT_EQ(uses.size(), 1u);
  EXPECT_EQ(uses[0]->teamsToAlert, std::vector<int>{2});
  ASSERT_TRUE(uses[0]->dynamicObjectTransform);
  const auto* push = uses[0]->dynamicObjectTransform->getComponent<Brisvane::DynamicObjectAddForceScript>();
  ASSERT_NE(push, nullptr);  // the use message goes to the spot the soldier walks to
  EXPECT_TRUE(push->rigidBodyToAddForceTo);
  ASSERT_TRUE(push->coverNodeToActivate);
  EXPECT_FALSE(push->coverNodeToActivate->isActive);
  EXPECT_EQ(under<Brisvane::ExplosiveBarrelScript>(*lvl).size(), 2u);
  for (auto* b : under<Brisvane::ExplosiveBarrelScript>(*lvl)) {
    EXPECT_TRUE(b->gameObject().compareTag("ExplosiveBarrel"));
    EXPECT_TRUE(b->explosion && b->explosion->getComponent<Brisvane::ExplosionScript>());
  }
  // The first mission stays plain.
  ASSERT_NE(level(0), nullptr);
  EXPECT_TRUE(under<Brisvane::DynamicObjectScript>(*level(0)).empty());
}

// Used, the table is pushed toward the player's start and, a second later, the node behind it
// switches on and hides a soldier from the start.
TEST_F(BuildingV2Cover, APushedTableSwitchesItsNodeOn) {
  engine.settings().setInt(keys::Level, 3);
  engine.loadSceneNow(kBuildingV2Scene);
  eng::testing::standSoldiersDown(engine);
  seconds(2.5);
  GameObject* lvl = level(3);
  ASSERT_TRUE(lvl && lvl->activeInHierarchy());
  const auto uses = under<Brisvane::DynamicObjectScript>(*lvl);
  ASSERT_EQ(uses.size(), 1u);
  GameObject& table = uses[0]->gameObject();
  GameObject* spot = uses[0]->dynamicObjectTransform.get();
  ASSERT_NE(spot, nullptr);
  auto* push = spot->getComponent<Brisvane::DynamicObjectAddForceScript>();
  auto* body = table.getComponent<eng::Rigidbody>();
  ASSERT_TRUE(push && body && push->coverNodeToActivate);
  Brisvane::CoverNodeScript& node = *push->coverNodeToActivate;
  const Vec3 before = table.transform().position();
  EXPECT_TRUE(body->isKinematic);
  EXPECT_FALSE(node.isActive);

  spot->sendMessage("UseDynamicObject");
  EXPECT_FALSE(body->isKinematic);
  seconds(0.9);
  EXPECT_FALSE(node.isActive);
  seconds(0.3);
  EXPECT_TRUE(node.isActive);
  const Vec3 moved = table.transform().position() - before;
  EXPECT_LT(moved.z, -0.02f);  // toward the start
  EXPECT_LT(moved.magnitude(), 1.0f);
  EXPECT_TRUE(node.ValidCoverCheck(spawn(3)));
  seconds(1);
  EXPECT_TRUE(body->isKinematic);  // frozen again where it came to rest
}

}  // namespace
