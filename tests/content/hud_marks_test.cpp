// What the mission HUD's minimap shows round the player in the real mission scene, and the side
// of the damage direction mark for hits from around him.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "characters/squad/bullet_script.h"
#include "characters/squad/controller_script.h"
#include "characters/squad/target_script.h"
#include "content/agent_templates.h"
#include "content/bootstrap.h"
#include "content/building_v2.h"
#include "content/scenes.h"
#include "core/settings_keys.h"
#include "missions/game_controller.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/physics/colliders.h"
#include "platform/store/settings_store.h"
#include "platform/ui/hud_marks.h"
#include "player/fps_player.h"
#include "player/mini_map_feed.h"
#include "tests/support/fixture.h"
#include "tests/support/mission_briefing.h"
#include "tests/support/soldiers.h"

namespace {

using eng::GameObject;

class HudMarks : public eng::testing::EngineTest {
 protected:
  HudMarks() {
    registerAllScenes(engine);
    engine.registerScene("LevelSelection", [](eng::Engine& e) { ensurePersistentObjects(e); });
    engine.setTimeScale(1);
    engine.settings().setInt(keys::Level, 0);
    engine.loadSceneNow(kBuildingV2Scene);
    eng::testing::holdSoldiersFire(engine);
    eng::testing::skipMissionBriefing(engine);
    seconds(2.5);  // the level and its soldiers come up after the good-luck call
  }
  GameController& gc() { return *engine.findComponent<GameController>(); }
  GameObject& playerObject() { return *gc().FpsPlyer.get(); }
  FPSPlayer& player() { return *playerObject().getComponent<FPSPlayer>(); }
  // The player's view: where he stands and the level heading of his camera.
  const eng::Transform& view() {
    const GameObject* cam = player().mainCamTransform.get();
    return cam ? cam->transform() : playerObject().transform();
  }
  eng::Vec3 flatForward() {
    eng::Vec3 f = view().forward();
    f.y = 0;
    return f.normalized();
  }
  eng::Vec3 flatRight() {
    const eng::Vec3 f = flatForward();
    return {f.z, 0, -f.x};
  }
  // A world point `right` metres to his right and `ahead` in front, at his height.
  eng::Vec3 around(float right, float ahead) {
    return playerObject().transform().position() + flatRight() * right + flatForward() * ahead;
  }
  std::vector<eng::MapDot> dotsOf(const eng::MiniMapView& v, eng::MapDotKind kind) {
    std::vector<eng::MapDot> out;
    for (int i = 0; i < v.dotCount; ++i)
      if (v.dots[static_cast<std::size_t>(i)].kind == kind) out.push_back(v.dots[static_cast<std::size_t>(i)]);
    return out;
  }
};

TEST_F(HudMarks, TheMinimapShowsSeenEnemiesAndWallsInThePlayersFrame) {
  GameObject* map = gc().MiniMap.get();
  ASSERT_NE(map, nullptr);
  map->setActive(true);
  auto* view = map->getComponent<eng::MiniMapView>();
  auto* feed = map->getComponent<MiniMapFeed>();
  ASSERT_TRUE(view && feed);
  Brisvane::ControllerScript* squad = Brisvane::ControllerScript::Current();
  ASSERT_NE(squad, nullptr);

  // Two enemy soldiers of the mission brought near him: one seen by his side, one not.
  std::vector<Brisvane::Target> enemies;
  for (const Brisvane::Target& t : squad->GetCurrentTargets())
    if (t.teamID == agent_templates::kEnemyTeam && t.transform && t.targetScript) enemies.push_back(t);
  ASSERT_GE(enemies.size(), 2u);
  // What his side (he and the companion) has noticed so far is forgotten.
  for (const Brisvane::Target& t : squad->GetCurrentTargets())
    if (t.teamID == agent_templates::kPlayerTeam && t.targetScript) t.targetScript->listOfCurrentlyNoticedTargets.clear();
  for (const Brisvane::Target& t : enemies) {
    t.targetScript->engaging = false;
    t.transform->transform().setPosition(around(0, -200));  // far out of the map
  }
  feed->refresh();
  EXPECT_TRUE(dotsOf(*view, eng::MapDotKind::Enemy).empty()) << "nobody seen yet";

  enemies[0].transform->transform().setPosition(around(6, 0));
  enemies[1].transform->transform().setPosition(around(0, -8));
  auto* mine = playerObject().getComponent<Brisvane::TargetScript>();
  ASSERT_NE(mine, nullptr);
  mine->listOfCurrentlyNoticedTargets.push_back(enemies[0]);
  feed->refresh();
  const std::vector<eng::MapDot> seen = dotsOf(*view, eng::MapDotKind::Enemy);
  ASSERT_EQ(seen.size(), 1u) << "the unseen one behind him stays off the map";
  EXPECT_NEAR(seen[0].at.x, 6, 0.05f);
  EXPECT_NEAR(seen[0].at.y, 0, 0.05f);

  // A wall put up 10 m ahead of him shows as a rectangle there once the map looks again.
  GameObject& wall = engine.createObject("Map Wall");
  wall.transform().setPosition(around(0, 10) + eng::Vec3(0, 0.5f, 0));
  wall.addComponent<eng::BoxCollider>().size = {1, 3, 1};
  frames(40);
  bool found = false;
  for (int i = 0; i < view->wallCount; ++i) {
    const eng::MapWall& w = view->walls[static_cast<std::size_t>(i)];
    const eng::Vec2 c = (w.min + w.max) * 0.5f;
    found = found || (std::abs(c.x) < 0.2f && std::abs(c.y - 10) < 0.2f && w.max.x - w.min.x < 1.5f);
  }
  EXPECT_TRUE(found) << "of " << view->wallCount << " walls";
  EXPECT_GT(view->wallCount, 1) << "the level's own walls as well";
  EXPECT_LE(view->wallCount, eng::MiniMapView::kMaxWalls);
}

TEST_F(HudMarks, TheDamageMarkPointsToWhereTheHitCameFrom) {
  auto* mark = player().damageMark.get();
  ASSERT_NE(mark, nullptr);
  GameObject& attacker = engine.createObject("Attacker");
  const struct {
    float right, ahead;
    bool asAttacker;  // an NPC passing itself, or a bullet or blast noting its origin
    eng::MarkSide side;
  } rows[] = {
      {-6, 0.5f, false, eng::MarkSide::Left},   {7, -1, false, eng::MarkSide::Right},
      {0.5f, -9, false, eng::MarkSide::Behind}, {-5, 1, true, eng::MarkSide::Left},
      {5, 0, true, eng::MarkSide::Right},       {0, -4, true, eng::MarkSide::Behind},
  };
  for (const auto& r : rows) {
    mark->alpha = 0;
    const eng::Vec3 from = around(r.right, r.ahead);
    if (r.asAttacker) {
      attacker.transform().setPosition(from);
      player().ApplyDamage(1, &attacker.transform(), false);
    } else {
      player().NoteHitFrom(from);
      player().ApplyDamage(1, nullptr, false);
    }
    EXPECT_EQ(mark->alpha, 1) << r.right << ", " << r.ahead;
    EXPECT_EQ(eng::DamageMark::sideOf(mark->angle), r.side) << r.right << ", " << r.ahead;
  }
  // A soldier's bullet fired at him from his left marks the left.
  mark->alpha = 0;
  const float hpBefore = player().hitPoints;
  GameObject& bullet = engine.createObject("Bullet");
  bullet.addComponent<Brisvane::BulletScript>().layerMask = eng::kAllLayers;
  // Placed after its launch step: it flies from here on the next frame.
  bullet.transform().setPosition(around(-3, 0) + eng::Vec3(0, 0.9f, 0));
  bullet.transform().setRotation(eng::lookRotation(flatRight()));
  frames(3);
  ASSERT_LT(player().hitPoints, hpBefore) << "the bullet reached him";
  EXPECT_GT(mark->alpha, 0.9f);
  EXPECT_EQ(eng::DamageMark::sideOf(mark->angle), eng::MarkSide::Left);

  // A hit from nowhere known leaves no mark, and the last one fades out in about a second.
  mark->alpha = 0;
  player().ApplyDamage(1, nullptr, false);
  EXPECT_EQ(mark->alpha, 0);
  mark->show(1.0f);
  seconds(0.5);
  EXPECT_GT(mark->alpha, 0.3f);
  EXPECT_LT(mark->alpha, 0.7f);
  seconds(0.6);
  EXPECT_EQ(mark->alpha, 0);
}

}  // namespace
