// Cover searches on small box levels: the nodes' tests, the combat-range and random choices, the
// fall-back to computed cover, the ray fan and the scan of mesh vertices, and nodes that appear
// with content switched on later.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <tuple>
#include <vector>

#include "characters/squad/controller_script.h"
#include "characters/squad/cover_node_script.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/physics/physics.h"
#include "tests/support/game_state.h"

namespace {

using Brisvane::CoverData;
using Brisvane::CoverFinderScript;
using Brisvane::CoverNodeScript;
using Brisvane::CoverSeekMethods;
using Brisvane::DynamicCoverMethods;
using eng::GameObject;
using eng::Vec3;

constexpr uint32_t kLevel = 1;  // what blocks sight: the default layer

float dist(Vec3 a, Vec3 b) { return (a - b).magnitude(); }

class CoverFinding : public eng::testing::GameTest {
 protected:
  CoverFinding() {
    engine.createObject("AI Controller").addComponent<Brisvane::ControllerScript>().layerMask = kLevel;
  }
  Brisvane::ControllerScript& controller() { return *Brisvane::ControllerScript::Current(); }
  GameObject& box(Vec3 at, Vec3 size, GameObject* parent = nullptr) {
    GameObject& o = engine.createObject("Box", parent);
    o.addComponent<eng::BoxCollider>().size = size;
    o.transform().setPosition(at);
    return o;
  }
  // A node at `at` (its hiding spot) behind a low wall half a unit toward -z, facing +z; the
  // firing spot is one unit up, over the wall. Good cover against an enemy far off at -z.
  CoverNodeScript& node(Vec3 at, GameObject* parent = nullptr) {
    box({at.x, 0.5f, at.z - 0.5f}, {2.5f, 1, 0.2f}, parent);
    GameObject& o = engine.createObject("Cover Node", parent);
    o.setTag("Cover");
    o.transform().setPosition(at);
    auto& n = o.addComponent<CoverNodeScript>();
    n.layerMask = kLevel;
    return n;
  }
  CoverFinderScript& finder(Vec3 at) {
    GameObject& o = engine.createObject("Agent");
    o.transform().setPosition(at);
    auto& f = o.addComponent<CoverFinderScript>();
    f.shouldUseDynamicCover = false;
    return f;
  }
  GameObject& target(Vec3 at) {
    GameObject& t = engine.createObject("Enemy");
    t.transform().setPosition(at);
    return t;
  }
};

// Nodes on the +z side of an enemy at the origin; the wall of each sits between it and the enemy.
TEST_F(CoverFinding, NodesMustHideAndSeeAndTheOpenSideIsUnsafe) {
  CoverNodeScript& n = node({0, 0.5f, 20});
  frames(1);
  // The covering wall is the nearest obstacle, behind the node's back.
  EXPECT_EQ(n.advancedCoverDirection, Vec3(0, 0, -1));
  struct Case {
    const char* what;
    Vec3 enemy;
    bool active;
    bool valid, safe;
  };
  const Case cases[] = {
      {"enemy beyond the wall", {0, 1, 0}, true, true, true},
      {"inactive node", {0, 1, 0}, false, false, true},
      // Hiding spot in plain view: not valid, and not safe either.
      {"enemy on the open side", {0, 1, 40}, true, false, false},
      // Enemy off to the side, within sight of the hiding spot but outside the cone.
      {"enemy to the side", {30, 0.5f, 20}, true, false, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    n.isActive = k.active;
    EXPECT_EQ(n.ValidCoverCheck(k.enemy), k.valid);
    EXPECT_EQ(n.CheckForSafety(k.enemy), k.safe);
  }
  // Blocked from behind as well: the open-side cone still makes it unsafe, while a blocked enemy
  // outside the cone leaves it safe.
  n.isActive = true;
  box({0, 1, 21}, {3, 3, 0.2f});
  box({6, 1, 20}, {0.2f, 3, 3});
  EXPECT_FALSE(n.CheckForSafety({0, 1, 40}));
  EXPECT_TRUE(n.CheckForSafety({30, 0.5f, 20}));
  n.isAdvancedCover = false;
  EXPECT_TRUE(n.CheckForSafety({0, 1, 40}));
}

TEST_F(CoverFinding, TheCoveredDirectionIsTheNearestObstacle) {
  struct Case {
    const char* what;
    std::vector<Vec3> walls;  // centres of 0.2-thick walls around a node at the origin
    Vec3 expected;
  };
  const Case cases[] = {
      {"nothing near: world forward", {}, {0, 0, 1}},
      {"the nearest wins", {{0, 0, -2}, {3, 0, 0}}, {0, 0, -1}},
      {"far away still counts", {{-500, 0, 0}}, {-1, 0, 0}},
      {"a tie goes to the earlier probe (right, left, back, forward)", {{-2, 0, 0}, {2, 0, 0}, {0, 0, 2}}, {1, 0, 0}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    std::vector<GameObject*> made;
    for (Vec3 w : k.walls) made.push_back(&box(w, std::fabs(w.x) > 0 ? Vec3(0.2f, 3, 6) : Vec3(6, 3, 0.2f)));
    GameObject& o = engine.createObject("Cover Node");
    made.push_back(&o);
    auto& n = o.addComponent<CoverNodeScript>();
    n.layerMask = kLevel;
    frames(1);
    EXPECT_EQ(n.advancedCoverDirection, k.expected);
    for (GameObject* m : made) engine.destroyNow(m);
  }
}

TEST_F(CoverFinding, FaceDirRoundsHalvesToEven) {
  GameObject& o = engine.createObject("Cover Node");
  auto& n = o.addComponent<CoverNodeScript>();
  n.shouldAutoChooseDirection = false;
  frames(1);
  // The covered direction is +z, so the offset along the node's right axis is the side.
  const std::pair<float, int> cases[] = {{0.5f, 0}, {1.5f, 2}, {2.5f, 2}, {0.51f, 1}, {1.49f, 1},
                                         {-0.5f, 0}, {-1.5f, -2}, {-1, -1}, {3, 3}};
  for (auto [side, dir] : cases) {
    n.SightNodeOffSet = {0, 1, side};
    n.SetPositions();
    n.FindFaceDir();
    EXPECT_EQ(n.faceDir, dir) << side;
  }
}

TEST_F(CoverFinding, CombatRangeChoice) {
  GameObject& enemy = target({0, 1, 0});
  CoverNodeScript& far = node({0, 0.5f, 20});    // inside the combat range (10..50)
  CoverNodeScript& near = node({0, 0.5f, 5});    // too close to the enemy: out of range
  CoverFinderScript& f = finder({0, 0, 4});
  frames(1);
  struct Case {
    const char* what;
    CoverSeekMethods method;
    bool farOccupied;
    float maxDistToCover;
    CoverNodeScript* expected;
  };
  const Case cases[] = {
      {"in range wins however far", CoverSeekMethods::WithinCombatRange, false, 1, &far},
      {"advancing searches the same", CoverSeekMethods::AdvanceTowardsTarget, false, 1, &far},
      {"else the nearest other", CoverSeekMethods::WithinCombatRange, true, 9999, &near},
      {"the others only within reach", CoverSeekMethods::WithinCombatRange, true, 1, nullptr},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    f.ResetLastCoverPos();
    f.currentCoverSeekMethod = k.method;
    f.maxDistToCover = k.maxDistToCover;
    far.setOccupied(k.farOccupied);
    const CoverData d = f.FindCover(&enemy);
    ASSERT_EQ(d.foundCover, k.expected != nullptr);
    if (!k.expected) continue;
    EXPECT_EQ(d.coverNodeScript.get(), k.expected);
    EXPECT_FALSE(d.isDynamicCover);
    EXPECT_EQ(d.hidingPosition, k.expected->GetPosition());
    EXPECT_EQ(d.firingPosition, k.expected->GetSightNodePosition());
    EXPECT_EQ(f.lastCoverPos, k.expected->GetPosition());
    EXPECT_FALSE(k.expected->isOccupied());  // the caller takes it, not the search
  }
}

TEST_F(CoverFinding, TheLastCoverIsSkippedThenCoverIsComputed) {
  box({0, -0.5f, 0}, {100, 1, 100});
  GameObject& enemy = target({0, 1, 0});
  CoverNodeScript& n = node({0, 0.5f, 20});
  CoverFinderScript& f = finder({0, 0, 22});
  frames(1);
  // Within √10 of the last cover: skipped even as the only valid node.
  f.lastCoverPos = n.GetPosition() + Vec3(3.1f, 0, 0);
  EXPECT_FALSE(f.FindCover(&enemy).foundCover);
  f.lastCoverPos = n.GetPosition() + Vec3(3.2f, 0, 0);
  EXPECT_EQ(f.FindCover(&enemy).coverNodeScript.get(), &n);

  f.lastCoverPos = n.GetPosition();
  f.shouldUseDynamicCover = true;
  const CoverData d = f.FindCover(&enemy);
  ASSERT_TRUE(d.foundCover);
  EXPECT_TRUE(d.isDynamicCover);
  EXPECT_EQ(d.coverNodeScript.get(), nullptr);
  EXPECT_EQ(f.lastCoverPos, d.hidingPosition);
  // Computed cover hides behind the same wall, a unit short of it.
  EXPECT_LT(std::abs(d.hidingPosition.z - 20.6f), 0.3f) << d.hidingPosition.z;
  EXPECT_NEAR(d.firingPosition.y - d.hidingPosition.y, 1.5f, 1e-4f);

  // Never in performance mode.
  f.lastCoverPos = n.GetPosition();
  Brisvane::ControllerScript::pMode = true;
  EXPECT_FALSE(f.FindCover(&enemy).foundCover);
  Brisvane::ControllerScript::pMode = false;
}

TEST_F(CoverFinding, RandomCoverCanReturnTheNodeJustLeft) {
  GameObject& enemy = target({0, 1, 0});
  CoverNodeScript& a = node({0, 0.5f, 20});
  CoverNodeScript& b = node({8, 0.5f, 20});
  CoverFinderScript& f = finder({0, 0, 25});
  f.currentCoverSeekMethod = CoverSeekMethods::RandomCover;
  frames(1);
  std::set<CoverNodeScript*> seen;
  for (int i = 0; i < 40; ++i) {
    f.lastCoverPos = a.GetPosition();
    const CoverData d = f.FindCover(&enemy);
    ASSERT_TRUE(d.foundCover);
    seen.insert(d.coverNodeScript.get());
  }
  EXPECT_EQ(seen, (std::set<CoverNodeScript*>{&a, &b}));
  b.setOccupied(true);
  EXPECT_EQ(f.FindCover(&enemy).coverNodeScript.get(), &a);
  a.setOccupied(true);
  EXPECT_FALSE(f.FindCover(&enemy).foundCover);
}

TEST_F(CoverFinding, DefendingKeepsCoverNearTheDefendedObject) {
  GameObject& enemy = target({0, 1, 0});
  CoverNodeScript& nearest = node({0, 0.5f, 20});
  CoverNodeScript& guard = node({30, 0.5f, 20});
  GameObject& post = target({32, 0, 24});
  CoverFinderScript& f = finder({0, 0, 22});
  frames(1);
  for (CoverSeekMethods m : {CoverSeekMethods::WithinCombatRange, CoverSeekMethods::RandomCover}) {
    f.currentCoverSeekMethod = m;
    for (int i = 0; i < 10; ++i) {
      f.ResetLastCoverPos();
      EXPECT_EQ(f.FindCover(&enemy, &post).coverNodeScript.get(), &guard);
    }
  }
  f.currentCoverSeekMethod = CoverSeekMethods::WithinCombatRange;
  f.ResetLastCoverPos();
  EXPECT_EQ(f.FindCover(&enemy).coverNodeScript.get(), &nearest);
  post.transform().setPosition({100, 0, 100});
  f.ResetLastCoverPos();
  EXPECT_FALSE(f.FindCover(&enemy, &post).foundCover);
  EXPECT_FALSE(f.FindCover(nullptr).foundCover);
}

TEST_F(CoverFinding, CoverObjectsWithoutANodeAndNodesSwitchedOnLater) {
  GameObject& enemy = target({0, 1, 0});
  engine.createObject("Bare Cover").setTag("Cover");
  // A controller made after it: the bare object is tagged but carries no node.
  engine.createObject("AI Controller 2").addComponent<Brisvane::ControllerScript>().layerMask = kLevel;
  CoverFinderScript& f = finder({0, 0, 22});
  GameObject& content = engine.createObject("Levels 1");
  content.setActive(false);
  CoverNodeScript& late = node({0, 0.5f, 20}, &content);
  frames(1);
  EXPECT_FALSE(f.FindCover(&enemy).foundCover);
  for (const auto& r : controller().GetCovers()) EXPECT_NE(r.get(), nullptr);
  content.setActive(true);
  frames(1);
  EXPECT_EQ(f.FindCover(&enemy).coverNodeScript.get(), &late);
  // A node destroyed with its content is simply gone.
  engine.destroy(&content);
  frames(1);
  f.ResetLastCoverPos();
  EXPECT_FALSE(f.FindCover(&enemy).foundCover);
}

// The ray fan around an agent at the origin facing an enemy far off at +z. A thin pillar four
// units out in a given fan direction, and a small screen placed so that the spot in front of the
// pillar is hidden from the enemy while a step up sees it. Rays that hit the screen itself give
// no cover (the spot in front of it is in plain view).
class RayFan : public CoverFinding {
 protected:
  const Vec3 enemy{0, 0.1f, 40};
  // The direction of the fan after `turned` degrees clockwise from the first ray (to the left).
  static Vec3 fanDir(float turned) {
    const float a = turned * 3.14159265f / 180.0f;
    return {-std::cos(a), 0, std::sin(a)};
  }
  Vec3 pillar(float turned) {
    const Vec3 d = fanDir(turned);
    box(d * 4 + Vec3(0, 0.5f, 0), {0.3f, 1, 0.3f});
    const Vec3 hide = d * 2.85f + Vec3(0, 0.1f, 0);
    const Vec3 along = (enemy - hide).normalized();
    box(hide + along * 3.5f + Vec3(0, 0.4f, 0), {0.6f, 1, 0.2f});
    return hide;
  }
  CoverData fan(CoverFinderScript& f) {
    f.dynamicCoverSelectionMode = DynamicCoverMethods::Raycasts;
    return f.FindDynamicCover(enemy, nullptr);
  }
};

TEST_F(RayFan, TheFirstRayPointsLeft) {
  const Vec3 left = pillar(0);
  pillar(180);
  CoverFinderScript& f = finder({0, 0, 0});
  frames(1);
  const CoverData d = fan(f);
  ASSERT_TRUE(d.foundCover);
  EXPECT_LT(dist(d.hidingPosition, left), 0.2f);
  EXPECT_TRUE(d.isDynamicCover);
  EXPECT_NEAR(d.firingPosition.y, d.hidingPosition.y + 1.5f, 1e-4f);
}

TEST_F(RayFan, ThirtySixRaysMakeAFullTurn) {
  const Vec3 last = pillar(350);
  CoverFinderScript& f = finder({0, 0, 0});
  frames(1);
  struct Case {
    int step;
    bool found;
  };
  // Ten degrees reach the 36th direction; twenty step over it; a step below one would never
  // end the turn and counts as one.
  const Case cases[] = {{10, true}, {20, false}, {0, true}, {-5, true}, {1, true}};
  for (const Case& k : cases) {
    f.angleBetweenCasts = k.step;
    const CoverData d = fan(f);
    EXPECT_EQ(d.foundCover, k.found) << k.step;
    if (d.foundCover) {
      EXPECT_LT(dist(d.hidingPosition, last), 0.3f) << k.step;
    }
  }
  // A step below one counts as one: the very same rays as a one-degree fan, which meets the
  // pillar a little before the 36th direction of the ten-degree one.
  f.angleBetweenCasts = 1;
  const Vec3 byOne = fan(f).hidingPosition;
  f.angleBetweenCasts = 10;
  EXPECT_NE(fan(f).hidingPosition, byOne);
  for (int step : {0, -5}) {
    f.angleBetweenCasts = step;
    EXPECT_EQ(fan(f).hidingPosition, byOne) << step;
  }
  // A spot another agent uses is passed over.
  controller().AddACoverSpot(last + fanDir(350) * 1.0f);
  f.angleBetweenCasts = 10;
  EXPECT_FALSE(fan(f).foundCover);
}

// The scan over given vertices: a low wall two units toward the enemy from each spot; a spot
// beside the wall's end is offered with its side step hidden behind the wall.
class Scan : public CoverFinding {
 protected:
  // The scan answers around `spot` (the hiding test point of the vertex at offset 0).
  void level(Vec3 spot) {
    spot_ = spot;
    enemy_ = spot + Vec3(0, 0.5f, 20);
    box(spot + Vec3(0, -0.15f, 2), {8, 1.7f, 0.2f});
    f_ = &finder(spot + Vec3(0, -0.3f, -6));
    f_->shouldUseDynamicCover = true;
    f_->dynamicCoverSelectionMode = DynamicCoverMethods::NavmeshScan;
    frames(1);
  }
  // The vertex whose hiding test point is `x` to the right of the spot.
  Vec3 vertex(float x) const { return spot_ + Vec3(x, -0.3f, 0); }
  CoverData scan() { return f_->FindCover(enemyObject()); }
  GameObject* enemyObject() {
    if (!enemyObj_) enemyObj_ = &target(enemy_);
    return enemyObj_;
  }
  Vec3 spot_, enemy_;
  CoverFinderScript* f_ = nullptr;
  GameObject* enemyObj_ = nullptr;
};

TEST_F(Scan, FirstOrLastSpot) {
  level({10, 0.3f, 10});
  struct Case {
    const char* what;
    bool useFirst;
    Vec3 hide, fire;
  };
  // Twenty copies of each vertex: the thinning passes over some, never all of them.
  for (int i = 0; i < 20; ++i) f_->verts.push_back(vertex(-1));
  for (int i = 0; i < 20; ++i) f_->verts.push_back(vertex(1));
  const Case cases[] = {
      {"first: the left step of the first vertex", true, spot_ + Vec3(-2.5f, 0, 0), spot_ + Vec3(-1, 0, 0)},
      {"last: the right step of the last vertex", false, spot_ + Vec3(2.5f, 0, 0), spot_ + Vec3(1, 0, 0)},
  };
  const std::vector<Vec3> before = f_->verts;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    f_->useFirstDynamicCoverFound = k.useFirst;
    const CoverData d = scan();
    ASSERT_TRUE(d.foundCover);
    EXPECT_TRUE(d.isDynamicCover);
    EXPECT_LT(dist(d.hidingPosition, k.hide), 1e-4f);
    EXPECT_LT(dist(d.firingPosition, k.fire), 1e-4f);
    EXPECT_EQ(f_->lastCoverPos, d.hidingPosition);
  }
  EXPECT_EQ(f_->verts, before);
}

TEST_F(Scan, ThinningIsRandomAndSeeded) {
  level({10, 0.3f, 10});
  for (float x : {-1.0f, -0.5f, 0.0f, 0.5f, 1.0f}) f_->verts.push_back(vertex(x));
  auto run = [&] {
    engine.random().setSeed(7);
    std::vector<float> answers;
    for (int i = 0; i < 12; ++i) {
      const CoverData d = scan();
      answers.push_back(d.foundCover ? d.firingPosition.x : -1.0f);
    }
    return answers;
  };
  const std::vector<float> first = run();
  EXPECT_EQ(run(), first);
  EXPECT_GT(std::set<float>(first.begin(), first.end()).size(), 1u);
}

TEST_F(Scan, ASpotAtTheOriginCountsAsNone) {
  // The left step of this vertex lands exactly on the world origin.
  level({1.5f, 0, 0});
  for (int i = 0; i < 20; ++i) f_->verts.push_back(vertex(0));
  EXPECT_FALSE(scan().foundCover);
  // Moved off the origin, the same spot is found.
  f_->verts.assign(20, vertex(0.5f));
  EXPECT_TRUE(scan().foundCover);
  // Out of the scan's radius (the search stops at 15 from the agent).
  f_->dynamicCoverMaxDistFromMe = 5;
  EXPECT_FALSE(scan().foundCover);
}

}  // namespace
