// Navigation: mesh building, queries, agents walking paths, off-mesh links, off-mesh and
// disabled agents.
#include "platform/navigation/navigation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/physics/physics.h"
#include "tests/support/box_geometry.h"
#include "tests/support/fixture.h"

namespace eng::testing {
namespace {

using Geometry = BoxGeometry;

// Leaves height out, because agents and path corners sit on a mesh whose surface may be up to a
// cell or so above the floor, while the tests give their goals at y = 0.
float flatDistance(Vec3 a, Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

// From p to the wall of wallLevel() seen from above.
float wallDistance(Vec3 p) {
  // The wall fills x from -0.5 to 0.5 and z up to 6. Beside it only dx counts, past its end both
  // do: (3.5, 0, 10) gives dx = 3 and dz = 4, so 5 m. Inside the wall both clamp to 0. The far end
  // at z = -10 needs no term, as the floor ends there too.
  const float dx = std::max(std::fabs(p.x) - 0.5f, 0.0f), dz = std::max(p.z - 6, 0.0f);
  return std::hypot(dx, dz);
}

// Each test builds its mesh from plain triangles, places agents or links through the helpers and
// then steps the engine. Destinations are only planned during a step, so a test that looks at a
// path must run at least one frame first.
class NavTest : public EngineTest {
 protected:
  // Fetched anew on each call. The tests rely on getting the same module every time, since one
  // call builds the mesh and later ones query it.
  NavMeshSystem& nav() { return engine.ensureModule<NavMeshSystem>(); }

  // A 20 m floor with a wall along x = 0 from the far edge to z = 6.
  static Geometry wallLevel() {
    // The box is centred at z = -2 and 16 m long, so it spans z = -10 to 6. It closes the floor's
    // far edge completely, which leaves the end at z = 6 as the one way round.
    Geometry g;
    g.floor(-10, 10, -10, 10).box({0, 1, -2}, {1, 2, 16});
    return g;
  }
  // Two floors with a 2 m gap between x = -1 and x = 1.
  static Geometry gapLevel() {
    Geometry g;
    // With an agent radius of 0.5 m the mesh of each floor ends near x = -1.5 and x = 1.5, so the
    // two parts are not connected unless a link joins them.
    g.floor(-10, -1, -5, 5).floor(1, 10, -5, 5);
    return g;
  }
  // The assertion needs a void function and leaves only this helper when it fails, so the calling
  // test carries on. Tests that need other build settings call the module directly.
  void build(const Geometry& g) { ASSERT_TRUE(nav().build(g.vertices, g.indices)); }

  // The position is set before the component is added, because an agent joins the mesh as it is
  // added, at the place where its object stands. Added first, it would join at the object's
  // default position instead.
  NavMeshAgent& agentAt(Vec3 p, const char* name = "Agent") {
    auto& o = engine.createObject(name);
    o.transform().setPosition(p);
    return o.addComponent<NavMeshAgent>();
  }
  // The ends lie 0.1 m inside the expected mesh borders at x = -1.5 and 1.5, close enough to snap
  // onto the mesh even if it stops a cell shorter. The tests create the link before they build.
  OffMeshLink& gapLink() {
    auto& o = engine.createObject("Link");
    auto& l = o.addComponent<OffMeshLink>();
    l.start = {-1.6f, 0, 0};
    l.end = {1.6f, 0, 0};
    return l;
  }
  // Runs frames until the agent has arrived (or the limit), returning the frames used.
  int walk(NavMeshAgent& a, int limit = 1200) {
    // Steps before it looks, so a destination set just before the call gets planned. The hasPath()
    // test is needed because an agent without a path also reports a remaining distance of 0.
    // Running out of frames returns the limit, which is why callers that check for arrival expect
    // less than 1200, or 20 seconds.
    for (int i = 0; i < limit; ++i) {
      engine.step(kFrame);
      if (!a.pathPending() && a.hasPath() && a.remainingDistance() <= 0) return i + 1;
    }
    return limit;
  }
};

// --- building and queries -------------------------------------------------------------------

TEST_F(NavTest, NavBuildRefusesInputThatDoesNotFit) {
  // Every case changes one thing in this good input, so a refusal can be put down to that change
  // alone.
  const Geometry good = wallLevel();
  struct Case {
    const char* name;
    std::vector<Vec3> vertices;
    std::vector<int> indices;
    NavMeshBuildSettings settings;
  };
  NavMeshBuildSettings badCell;
  badCell.cellSize = 0;
  NavMeshBuildSettings badSlope;
  badSlope.agentMaxSlope = 90;
  std::vector<Vec3> nanVertices = good.vertices;
  // One bad coordinate among otherwise good vertices must be enough to refuse the whole build.
  nanVertices[3].y = std::numeric_limits<float>::quiet_NaN();
  std::vector<int> outOfRange = good.indices;
  // The vertex count is the smallest index that is out of range, so this catches a bounds check
  // that is off by one.
  outOfRange[5] = static_cast<int>(good.vertices.size());
  std::vector<int> ragged = good.indices;
  // One index fewer leaves a count that is not a multiple of three, so the last triangle is
  // incomplete.
  ragged.pop_back();
  Geometry wallOnly;  // nothing walkable: a thin upright slab
  // The slab's top is level but just 0.2 m wide. Taking a 0.5 m agent radius off both sides leaves
  // no surface, so this input is well formed and still gives no mesh.
  wallOnly.box({0, 1, 0}, {0.2f, 2, 4});
  const Case cases[] = {
      {"no triangles", good.vertices, {}, {}},
      {"ragged index list", good.vertices, ragged, {}},
      {"index out of range", good.vertices, outOfRange, {}},
      {"NaN vertex", nanVertices, good.indices, {}},
      {"zero cell size", good.vertices, good.indices, badCell},
      {"vertical slope limit", good.vertices, good.indices, badSlope},
      {"nothing walkable", wallOnly.vertices, wallOnly.indices, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A good mesh is put in place before each bad build, so the checks below show that a refused
    // build also drops the mesh that was there. The log is cleared afterwards so that only the
    // refusal's single warning is counted.
    build(good);
    logs.clear();
    EXPECT_FALSE(nav().build(c.vertices, c.indices, c.settings));
    EXPECT_FALSE(nav().hasMesh());
    EXPECT_EQ(logs.count(LogLevel::Warning), 1u);
    NavMeshHit hit;
    // This point lies on the good mesh, so finding it would mean that the old mesh still answers
    // queries.
    EXPECT_FALSE(nav().samplePosition({-5, 0, -5}, hit, 1));
    EXPECT_TRUE(nav().calculateTriangulation().vertices.empty());
  }
}

TEST_F(NavTest, NavTriangulationCoversTheFloorAndLeavesTheWallOut) {
  build(wallLevel());
  const NavMeshTriangulation t = nav().calculateTriangulation();
  ASSERT_FALSE(t.indices.empty());
  ASSERT_EQ(t.indices.size() % 3, 0u);
  // Three indices make a triangle and each triangle has one area, so 300 indices would go with 100
  // areas.
  EXPECT_EQ(t.areas.size(), t.indices.size() / 3);
  const float ch = nav().settings().cellHeight;
  for (const Vec3& v : t.vertices) {
    EXPECT_GE(v.y, -0.01f);
    // Heights are rounded to the cell height when the mesh is built, so the surface may lie a
    // little above the floor. Two cells is the allowance here.
    EXPECT_LE(v.y, 2 * ch + 0.01f);
    // Kept an agent radius inside the floor's edges.
    EXPECT_LE(std::fabs(v.x), 9.5f + 0.01f);
    EXPECT_LE(std::fabs(v.z), 9.5f + 0.01f);
  }
  for (std::size_t i = 0; i < t.indices.size(); i += 3) {
    ASSERT_LT(t.indices[i + 2], static_cast<int>(t.vertices.size()));
    // No triangle's centre lies on the wall or within a radius of it.
    const Vec3 c = (t.vertices[t.indices[i]] + t.vertices[t.indices[i + 1]] + t.vertices[t.indices[i + 2]]) / 3.0f;
    // Half the wall's width plus the radius keeps the mesh 1 m from x = 0, and 6 + 0.5 keeps it
    // beyond z = 6.5. Both limits are eased by 0.1 m to allow for simplified outlines.
    EXPECT_FALSE(std::fabs(c.x) < 0.9f && c.z < 6.4f) << c.x << ", " << c.z;
  }
  for (int area : t.areas) EXPECT_EQ(area, NavArea::Walkable);
}

TEST_F(NavTest, NavSamplePositionFindsTheNearestPointWithinTheDistance) {
  build(wallLevel());
  struct Case {
    const char* name;
    Vec3 p;
    float maxDistance;
    int areaMask;
    bool found;
    Vec3 at;
  };
  // The found and not found cases come in pairs around the true distance. The point 1.5 m above
  // the floor is found within 2 m but not within 1 m. From x = 12 the edge at about 9.375 is 2.625
  // m away, so 3 m reaches it and 2 m does not.
  const Case cases[] = {
      {"above the floor", {-5, 1.5f, -5}, 2, NavArea::AllAreas, true, {-5, 0, -5}},
      {"above the floor, too far", {-5, 1.5f, -5}, 1, NavArea::AllAreas, false, {}},
      {"inside the wall: the edge beside it", {0.2f, 0, -5}, 2, NavArea::AllAreas, true, {1.125f, 0, -5}},
      {"past the floor's edge", {12, 0, 0}, 3, NavArea::AllAreas, true, {9.375f, 0, 0}},
      {"past the floor's edge, too far", {12, 0, 0}, 2, NavArea::AllAreas, false, {}},
      {"walkable area masked out", {-5, 0, -5}, 2, 1 << NavArea::Jump, false, {}},
      {"zero distance", {-5, 0, -5}, 0, NavArea::AllAreas, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NavMeshHit hit;
    EXPECT_EQ(nav().samplePosition(c.p, hit, c.maxDistance, c.areaMask), c.found);
    // The result struct must agree with the return value on failure too, as callers may look at
    // either one.
    EXPECT_EQ(hit.hit, c.found);
    if (!c.found) continue;
    // Edges are kept a radius away, or up to a cell (0.25 m) more.
    EXPECT_NEAR(hit.position.x, c.at.x, 0.13f);
    EXPECT_NEAR(hit.position.z, c.at.z, 0.13f);
    EXPECT_NEAR(hit.position.y, 0, 0.25f);
    // The distance is measured in three dimensions from the point asked about, so the 1.5 m of
    // height in the first case counts in full.
    EXPECT_NEAR(hit.distance, distance(hit.position, c.p), 1e-4f);
    EXPECT_LE(hit.distance, c.maxDistance);
    // The mask holds the bit of the area that was hit, not the area's number, so it can be tested
    // against an area mask.
    EXPECT_EQ(hit.mask, 1 << NavArea::Walkable);
  }
}

TEST_F(NavTest, NavCalculatePathBendsAroundTheWallOrStopsShort) {
  Geometry g = wallLevel();
  g.floor(14, 18, -2, 2);  // a platform with no way onto it
  build(g);
  // The same path object goes through all three calls, so each one has to replace the status and
  // corners left by the call before.
  NavMeshPath path;
  ASSERT_TRUE(nav().calculatePath({-5, 0, -5}, {5, 0, -5}, path));
  EXPECT_EQ(path.status, NavMeshPathStatus::Complete);
  ASSERT_GE(path.corners.size(), 3u);
  EXPECT_NEAR(flatDistance(path.corners.front(), {-5, 0, -5}), 0, 0.05f);
  EXPECT_NEAR(flatDistance(path.corners.back(), {5, 0, -5}), 0, 0.05f);
  float length = 0;
  for (std::size_t i = 1; i < path.corners.size(); ++i) {
    length += distance(path.corners[i - 1], path.corners[i]);
    // The wall closes the side towards negative z, so a route that dips below its start would be
    // heading the wrong way. The 0.1 m is tolerance.
    EXPECT_GE(path.corners[i].z, -5.1f);
  }
  // From (-5, -5) to the wall's end at (0, 6) is 5 m across and 11 m along, about 12.08 m, and the
  // same again to the goal. The real path keeps a radius away from the wall and must be longer
  // than these 24.17 m.
  EXPECT_GT(length, 2 * std::hypot(5.0f, 11.0f));  // round the wall's end at z = 6

  ASSERT_TRUE(nav().calculatePath({-5, 0, 0}, {16, 0, 0}, path));
  EXPECT_EQ(path.status, NavMeshPathStatus::Partial);
  // A partial path ends at the reachable point closest to the target, here the floor's eastern
  // border at 10 m less the 0.5 m radius.
  EXPECT_NEAR(path.corners.back().x, 9.5f, 0.3f);

  EXPECT_FALSE(nav().calculatePath({-5, 0, 0}, {40, 0, 40}, path));  // no mesh near the end
  EXPECT_EQ(path.status, NavMeshPathStatus::Invalid);
  EXPECT_TRUE(path.corners.empty());
}

TEST_F(NavTest, NavRaycastStopsAtTheWall) {
  build(wallLevel());
  NavMeshHit hit;
  // True means that the ray was blocked. It stops at the mesh border near x = -1, a radius before
  // the wall's face, so it has covered 4 m, and the normal points back along -x.
  EXPECT_TRUE(nav().raycast({-5, 0, -5}, {5, 0, -5}, hit));
  EXPECT_NEAR(hit.position.x, -1, 0.15f);
  EXPECT_NEAR(hit.distance, 4, 0.15f);
  EXPECT_NEAR(hit.normal.x, -1, 0.01f);
  // This ray runs parallel to the wall over open floor. It reuses the same hit, so the flag left
  // by the blocked ray has to be reset.
  EXPECT_FALSE(nav().raycast({-5, 0, -5}, {-5, 0, 5}, hit));
  EXPECT_FALSE(hit.hit);
}

// A level cut into many tiles, built on one thread and on several: the same mesh, joined up
// across the tile edges.
TEST(NavTiles, TiledBuildIsTheSameOnAnyThreadCountAndJoinsUp) {
  log::setEcho(false);
  const Geometry g = [] {
    Geometry w;
    w.floor(-10, 10, -10, 10).box({0, 1, -2}, {1, 2, 16});
    return w;
  }();
  std::vector<NavMeshTriangulation> meshes;
  // Each thread count gets an engine of its own, so neither the mesh nor the agent can carry
  // anything over from the first round.
  for (int threads : {1, 4}) {
    Engine engine;
    auto& nav = engine.ensureModule<NavMeshSystem>();
    NavMeshBuildSettings s;
    s.tileSize = 32;  // 8 m tiles: three by three
    s.buildThreads = threads;
    ASSERT_TRUE(nav.build(g.vertices, g.indices, s));
    meshes.push_back(nav.calculateTriangulation());
    auto& o = engine.createObject("Agent");
    o.transform().setPosition({-8, 0, -8});
    auto& a = o.addComponent<NavMeshAgent>();
    // The start and goal are on either side of the wall, so the route of at least 32 m has to
    // cross tile edges. It can be complete only if neighbouring tiles were connected.
    ASSERT_TRUE(a.setDestination({8, 0, -8}));
    // About 9.2 seconds of walking at 3.5 m/s are 553 frames, so the limit of 900 leaves room for
    // speeding up and braking.
    for (int i = 0; i < 900 && !(a.hasPath() && a.remainingDistance() <= 0); ++i) engine.step(kFrame);
    EXPECT_EQ(a.pathStatus(), NavMeshPathStatus::Complete);
    EXPECT_LT(flatDistance(o.transform().position(), {8, 0, -8}), 1e-3f);
  }
  // Compared exactly and in order, so the order in which threads finish their tiles must not show
  // in the result.
  EXPECT_EQ(meshes[0].vertices, meshes[1].vertices);
  EXPECT_EQ(meshes[0].indices, meshes[1].indices);
  log::setEcho(true);
}

// --- agents ---------------------------------------------------------------------------------

TEST_F(NavTest, NavAgentWalksAroundTheWallAndArrives) {
  build(wallLevel());
  const Vec3 start{-5, 0, -5}, goal{5, 0, -5};
  NavMeshAgent& a = agentAt(start);
  ASSERT_TRUE(a.isOnNavMesh());
  EXPECT_FALSE(a.hasPath());
  // Zero here means that there is no path, not that the agent has arrived. Code that waits for
  // arrival has to ask hasPath() as well.
  EXPECT_EQ(a.remainingDistance(), 0);
  EXPECT_EQ(a.pathStatus(), NavMeshPathStatus::Invalid);

  ASSERT_TRUE(a.setDestination(goal));
  EXPECT_TRUE(a.pathPending());
  // While the path is still to be planned the distance is infinite, so a test for a small
  // remaining distance cannot take a new destination for an arrival.
  EXPECT_EQ(a.remainingDistance(), std::numeric_limits<float>::infinity());
  EXPECT_EQ(a.destination(), goal);

  engine.step(kFrame);
  EXPECT_FALSE(a.pathPending());
  ASSERT_TRUE(a.hasPath());
  EXPECT_EQ(a.pathStatus(), NavMeshPathStatus::Complete);
  float last = a.remainingDistance();
  EXPECT_GT(last, 2 * std::hypot(5.0f, 11.0f));
  // Heading for the wall's end first, not straight at the goal.
  EXPECT_GT(a.steeringTarget().z, 6);
  EXPECT_GT(a.desiredVelocity().z, 0);

  int frames = 1;
  float topSpeed = 0;
  // The frame limit ends the loop if the agent gets stuck; the check for a remaining distance of 0
  // after it then fails.
  while (a.remainingDistance() > 0 && frames < 1200) {
    engine.step(kFrame);
    ++frames;
    const Vec3 p = a.transform().position();
    EXPECT_GE(wallDistance(p), a.radius - 1e-3f) << "at " << p.x << ", " << p.z;
    const float now = a.remainingDistance();
    // Strictly less on every frame: the agent may neither pause nor be sent on a longer way while
    // it walks.
    EXPECT_LT(now, last);
    last = now;
    topSpeed = std::max(topSpeed, a.velocity().magnitude());
    EXPECT_LE(a.velocity().magnitude(), a.speed + 1e-3f);
  }
  EXPECT_EQ(a.remainingDistance(), 0);
  EXPECT_NEAR(topSpeed, a.speed, 0.01f);
  EXPECT_LT(flatDistance(a.transform().position(), goal), 1e-3f);
  EXPECT_NEAR(a.transform().position().y, 0, 0.25f);
  // One more frame, because the velocity after the arriving frame may still be that of its last
  // movement.
  engine.step(kFrame);
  EXPECT_EQ(a.velocity(), Vec3{});
  EXPECT_EQ(a.desiredVelocity(), Vec3{});
  EXPECT_TRUE(a.hasPath());
  // The last leg runs from the wall's end down to the goal: facing -z, turned at 120 deg/s.
  EXPECT_LT(a.transform().forward().z, -0.9f);
  // About the path's length at 3.5 m/s, plus speeding up and braking.
  EXPECT_GT(frames, int(2 * std::hypot(5.0f, 11.0f) / 3.5f * 60));
  // The bounds come to 414 and 527 frames. The upper one lets the path swing half a metre wider at
  // the wall's end, 25.5 m in all, and adds 1.5 seconds for speeding up and braking.
  EXPECT_LT(frames, int((2 * std::hypot(5.5f, 11.5f) / 3.5f + 1.5f) * 60));
}

TEST_F(NavTest, NavAgentStopsWithinTheStoppingDistance) {
  build(wallLevel());
  struct Case {
    float stoppingDistance;
    bool autoBraking;
  };
  // Without braking and with a stopping distance of 2 m, a step at 3.5 m/s covers 0.058 m, so the
  // agent must come to rest with between about 1.94 m and 2 m left.
  for (const Case c : {Case{2, true}, Case{2, false}, Case{0, false}}) {
    SCOPED_TRACE(::testing::Message() << c.stoppingDistance << (c.autoBraking ? " braking" : " no braking"));
    NavMeshAgent& a = agentAt({-5, 0, -8});
    a.stoppingDistance = c.stoppingDistance;
    a.autoBraking = c.autoBraking;
    ASSERT_TRUE(a.setDestination({-5, 0, 8}));
    // A fixed count instead of walk(), which waits for a remaining distance of 0 that an agent
    // stopping 2 m short does not reach. The 16 m take under 5 seconds at full speed, and 400
    // frames are 6.7.
    frames(400);
    EXPECT_EQ(a.velocity(), Vec3{});
    EXPECT_LE(a.remainingDistance(), c.stoppingDistance + 1e-3f);
    // Without braking it may coast at most one frame's step into the stopping distance.
    EXPECT_GE(a.remainingDistance(), c.stoppingDistance - a.speed * kFrame - 1e-3f);
    // Removed before the next case, whose agent starts at the same spot and reaches the same end,
    // so the two cannot push each other.
    engine.destroyNow(&a.gameObject());
  }
}

TEST_F(NavTest, NavAgentUnreachableDestinationGivesAPartialPath) {
  Geometry g = wallLevel();
  g.floor(14, 18, -2, 2);
  build(g);
  NavMeshAgent& a = agentAt({-5, 0, 0});
  const Vec3 target{16, 0, 0};
  ASSERT_TRUE(a.setDestination(target));
  engine.step(kFrame);
  ASSERT_TRUE(a.hasPath());
  EXPECT_EQ(a.pathStatus(), NavMeshPathStatus::Partial);
  // The destination stays what was asked for, even out of reach. Where the walk will really end is
  // told by pathEndPosition().
  EXPECT_EQ(a.destination(), target);
  EXPECT_NEAR(a.pathEndPosition().x, 9.5f, 0.3f);
  // The remaining distance runs to the end of the partial path. That is about 20 m round the wall,
  // against 21 m straight to the target, so counting the unreachable stretch as well would fail
  // here.
  EXPECT_LT(a.remainingDistance(), distance(a.transform().position(), target));
  walk(a);
  EXPECT_EQ(a.remainingDistance(), 0);
  EXPECT_EQ(a.pathStatus(), NavMeshPathStatus::Partial);
  EXPECT_NEAR(a.transform().position().x, 9.5f, 0.3f);
}

TEST_F(NavTest, NavAgentCrossesAnOffMeshLink) {
  struct Case {
    bool automatic;
    int tileSize;  // 40 cells: the gap is a tile edge, the link joins two tiles
  };
  for (const Case c : {Case{false, 256}, Case{true, 256}, Case{false, 40}, Case{true, 40}}) {
    const bool automatic = c.automatic;
    SCOPED_TRACE(::testing::Message() << (automatic ? "by itself" : "completed by hand") << ", tiles of "
                                      << c.tileSize);
    // Made anew in each round and before the build, and destroyed at the end, so that each mesh
    // has exactly one link to join.
    OffMeshLink& link = gapLink();
    NavMeshBuildSettings settings;
    settings.tileSize = c.tileSize;
    const Geometry g = gapLevel();
    ASSERT_TRUE(nav().build(g.vertices, g.indices, settings));
    NavMeshAgent& a = agentAt({-6, 0, 0});
    a.autoTraverseOffMeshLink = automatic;
    const Vec3 goal{6, 0, 0};
    ASSERT_TRUE(a.setDestination(goal));
    engine.step(kFrame);
    ASSERT_EQ(a.pathStatus(), NavMeshPathStatus::Complete);
    const OffMeshLinkData next = a.nextOffMeshLinkData();
    ASSERT_TRUE(next.valid);
    EXPECT_EQ(next.owner, &link.gameObject());
    // The ends snap onto the mesh, which stops a radius (or up to a cell more) short of the gap.
    EXPECT_NEAR(next.startPos.x, -1.625f, 0.13f);
    EXPECT_NEAR(next.endPos.x, 1.625f, 0.13f);
    // The goal is 12 m away in a straight line. Leaving out the link, about 3.25 m long, would
    // give less than 9 m.
    EXPECT_GT(a.remainingDistance(), 12 - 0.1f);  // the link's length counts

    int onLinkFrames = 0;
    for (int i = 0; i < 600 && a.transform().position().x < 5.9f; ++i) {
      engine.step(kFrame);
      if (!a.isOnOffMeshLink()) continue;
      ++onLinkFrames;
      const OffMeshLinkData cur = a.currentOffMeshLinkData();
      ASSERT_TRUE(cur.valid);
      EXPECT_EQ(cur.owner, &link.gameObject());
      // The link being crossed is the current one and no longer the next one, and this route has
      // no second link.
      EXPECT_FALSE(a.nextOffMeshLinkData().valid);
      if (automatic) continue;
      // Waits at the link's start until told.
      EXPECT_NEAR(a.transform().position().x, cur.startPos.x, 1e-3f);
      // The first frame on the link is left out, since the agent may still show the speed at which
      // it reached the start.
      if (onLinkFrames > 1) {
        EXPECT_EQ(a.velocity(), Vec3{});
      }
      // Completing by hand puts the agent at the far end within the call, without waiting for a
      // step. The frames after it are then off the link, so the count stays at 30.
      if (onLinkFrames == 30) {
        a.completeOffMeshLink();
        EXPECT_FALSE(a.isOnOffMeshLink());
        EXPECT_NEAR(a.transform().position().x, cur.endPos.x, 1e-3f);
      }
    }
    if (automatic) {
      // A straight crossing at 3.5 m/s.
      EXPECT_NEAR(onLinkFrames, (next.endPos.x - next.startPos.x) / a.speed * 60, 2);
    } else {
      EXPECT_EQ(onLinkFrames, 30);
    }
    walk(a);
    EXPECT_LT(flatDistance(a.transform().position(), goal), 1e-3f);
    EXPECT_EQ(a.remainingDistance(), 0);
    engine.destroyNow(&a.gameObject());
    engine.destroyNow(&link.gameObject());
  }
}

TEST_F(NavTest, NavSwitchedOffLinkIsNotTaken) {
  OffMeshLink& link = gapLink();
  // Switched off before the build, so the link is inactive from the moment the mesh exists.
  link.activated = false;
  build(gapLevel());
  NavMeshPath path;
  ASSERT_TRUE(nav().calculatePath({-6, 0, 0}, {6, 0, 0}, path));
  EXPECT_EQ(path.status, NavMeshPathStatus::Partial);
  link.activated = true;
  engine.step(kFrame);  // followed each frame
  ASSERT_TRUE(nav().calculatePath({-6, 0, 0}, {6, 0, 0}, path));
  EXPECT_EQ(path.status, NavMeshPathStatus::Complete);
  // Deactivating the object closes the link just as its own switch does, again from the next step
  // on.
  link.gameObject().setActive(false);
  engine.step(kFrame);
  ASSERT_TRUE(nav().calculatePath({-6, 0, 0}, {6, 0, 0}, path));
  EXPECT_EQ(path.status, NavMeshPathStatus::Partial);
}

TEST_F(NavTest, NavAgentOffTheMeshStaysWhereItIs) {
  build(wallLevel());
  NavMeshAgent& a = agentAt({40, 0, 40});
  EXPECT_FALSE(a.isOnNavMesh());
  // A destination is refused outright while the agent is off the mesh, so the steps that follow
  // have nothing to plan and must not move it.
  EXPECT_FALSE(a.setDestination({5, 0, 5}));
  frames(30);
  EXPECT_EQ(a.transform().position(), (Vec3{40, 0, 40}));
  EXPECT_FALSE(a.hasPath());
  EXPECT_FALSE(a.pathPending());
  EXPECT_EQ(a.remainingDistance(), 0);
  EXPECT_EQ(a.velocity(), Vec3{});
  EXPECT_FALSE(a.warp({40, 0, 41}));
  // Warped onto the mesh it is an ordinary agent.
  ASSERT_TRUE(a.warp({5, 0.5f, 5}));
  EXPECT_TRUE(a.isOnNavMesh());
  EXPECT_NEAR(a.transform().position().y, 0, 0.25f);
  EXPECT_TRUE(a.setDestination({5, 0, 8}));
}

TEST_F(NavTest, NavAgentWithoutAMeshIsOffIt) {
  NavMeshAgent& a = agentAt({-5, 0.5f, -5});
  // This one stands 20 m beyond the floor's edge. It shows that a later build takes in only agents
  // near the mesh and does not pull in distant ones.
  NavMeshAgent& far = agentAt({0, 0, 30});
  EXPECT_FALSE(a.isOnNavMesh());
  EXPECT_FALSE(a.setDestination({1, 0, 1}));
  frames(3);
  EXPECT_EQ(a.transform().position(), (Vec3{-5, 0.5f, -5}));
  // A mesh built later takes in the agents already there, where they stand.
  build(wallLevel());
  // No frame has run since the build, so the build itself must have placed the agent. It also
  // brings the height down from 0.5 to the mesh surface.
  EXPECT_TRUE(a.isOnNavMesh());
  EXPECT_NEAR(a.transform().position().y, 0, 0.25f);
  EXPECT_FALSE(far.isOnNavMesh());
  nav().clear();
  EXPECT_FALSE(a.isOnNavMesh());
  EXPECT_FALSE(a.setDestination({1, 0, 1}));
}

TEST_F(NavTest, NavDisabledAgentStaysPutAndRejoinsAtItsTransform) {
  build(wallLevel());
  NavMeshAgent& a = agentAt({-5, 0, -8});
  ASSERT_TRUE(a.setDestination({-5, 0, 8}));
  frames(30);
  const Vec3 held = a.transform().position();
  EXPECT_GT(held.z, -8);
  a.setEnabled(false);
  // The agent leaves within the call that disables it, before any step.
  EXPECT_EQ(nav().agentCount(), 0u);
  EXPECT_FALSE(a.isOnNavMesh());
  EXPECT_FALSE(a.hasPath());
  EXPECT_EQ(a.remainingDistance(), 0);
  EXPECT_FALSE(a.setDestination({-5, 0, 8}));
  frames(30);
  EXPECT_EQ(a.transform().position(), held);

  // Moved while disabled, when nothing follows the transform. Enabling must therefore take the
  // position from the transform and not from where the agent left the mesh.
  a.transform().setPosition({6, 0, 0});
  a.setEnabled(true);
  EXPECT_EQ(nav().agentCount(), 1u);
  EXPECT_TRUE(a.isOnNavMesh());
  EXPECT_FALSE(a.hasPath());  // the old path is gone
  frames(10);
  EXPECT_LT(flatDistance(a.transform().position(), {6, 0, 0}), 1e-4f);

  // An inactive object's agent is out too.
  a.gameObject().setActive(false);
  EXPECT_EQ(nav().agentCount(), 0u);
}

// An agent that leaves gives its state back for the next one that joins: that one starts as
// a new agent would, with nothing of the walk it takes over.
TEST_F(NavTest, NavAgentJoiningAfterAnotherLeftStartsAfresh) {
  build(wallLevel());
  NavMeshAgent& first = agentAt({-5, 0, -8}, "First");
  ASSERT_TRUE(first.setDestination({-5, 0, 8}));
  frames(30);
  ASSERT_TRUE(first.hasPath());
  ASSERT_GT(first.velocity().magnitude(), 0.5f);
  // A third agent supplies the status of one that has never walked, so the test does not depend on
  // which value that is. It stays on the mesh and is one of the two agents counted below.
  const NavMeshPathStatus fresh = agentAt({-6, 0, -8}, "Fresh").pathStatus();
  ASSERT_TRUE(first.setDestination({-5, 0, 6}));  // leaves with a path still to plan
  ASSERT_TRUE(first.pathPending());
  // Leaving in the middle of a walk, with speed and a pending request, gives back a state that is
  // as used as possible for the next agent to take over.
  first.setEnabled(false);

  NavMeshAgent& next = agentAt({6, 0, 0}, "Next");
  EXPECT_EQ(nav().agentCount(), 2u);
  EXPECT_TRUE(next.isOnNavMesh());
  EXPECT_FALSE(next.hasPath());
  EXPECT_FALSE(next.pathPending());
  EXPECT_EQ(next.pathStatus(), fresh);
  EXPECT_EQ(next.velocity(), Vec3{});
  EXPECT_EQ(next.remainingDistance(), 0);
  frames(10);
  EXPECT_LT(flatDistance(next.transform().position(), {6, 0, 0}), 1e-4f);  // stays put
  ASSERT_TRUE(next.setDestination({6, 0, 8}));
  EXPECT_LT(walk(next), 1200);
  EXPECT_LT(flatDistance(next.transform().position(), {6, 0, 8}), 0.5f);

  // The first one, back, is fresh too.
  first.setEnabled(true);
  EXPECT_FALSE(first.hasPath());
  EXPECT_EQ(first.velocity(), Vec3{});
}

TEST_F(NavTest, NavTransformFollowsTheAgentAsAsked) {
  build(wallLevel());
  NavMeshAgent& lifted = agentAt({-5, 0, -8}, "Lifted");
  // Set after joining, so the offset has to show in later frames. It raises only the transform;
  // nextPosition() stays on the mesh surface.
  lifted.baseOffset = 1;  // a pivot at the body's centre
  NavMeshAgent& ghost = agentAt({-4, 0, -8}, "Ghost");
  ghost.updatePosition = false;
  ghost.updateRotation = false;
  const Vec3 held = ghost.transform().position();  // put on the mesh when it joined
  ASSERT_TRUE(lifted.setDestination({-5, 0, 8}));
  ASSERT_TRUE(ghost.setDestination({-4, 0, 8}));
  frames(60);
  EXPECT_NEAR(lifted.transform().position().y - lifted.nextPosition().y, 1, 1e-4f);
  EXPECT_GT(lifted.transform().position().z, -6);
  // The simulated agent walks on; its transform stays where it was.
  EXPECT_GT(ghost.nextPosition().z, -6);
  EXPECT_EQ(ghost.transform().position(), held);
  EXPECT_EQ(ghost.transform().rotation(), Quat::identity());
  EXPECT_GT(ghost.velocity().z, 1);
}

TEST_F(NavTest, NavAgentCopiesJoinOnTheirOwn) {
  build(wallLevel());
  NavMeshAgent& a = agentAt({-5, 0, -8});
  ASSERT_TRUE(a.setDestination({-5, 0, 8}));
  frames(10);
  GameObject* copy = engine.instantiate(a.gameObject());
  ASSERT_NE(copy, nullptr);
  NavMeshAgent& b = *copy->getComponent<NavMeshAgent>();
  EXPECT_EQ(nav().agentCount(), 2u);
  EXPECT_TRUE(b.isOnNavMesh());
  EXPECT_FALSE(b.hasPath());  // fields are copied, the walk is not
  // Destroying the original must not disturb the copy's own place on the mesh, which the walk
  // below then uses.
  engine.destroyNow(&a.gameObject());
  EXPECT_EQ(nav().agentCount(), 1u);
  ASSERT_TRUE(b.setDestination({5, 0, -8}));
  EXPECT_LT(walk(b), 1200);
}

TEST_F(NavTest, NavWarpMovesAtOnceAndKeepsTheDestination) {
  build(wallLevel());
  NavMeshAgent& a = agentAt({-5, 0, -8});
  const Vec3 goal{5, 0, -8};
  ASSERT_TRUE(a.setDestination(goal));
  frames(20);
  ASSERT_TRUE(a.warp({6, 0, 0}));
  EXPECT_LT(flatDistance(a.transform().position(), {6, 0, 0}), 1e-4f);
  EXPECT_EQ(a.velocity(), Vec3{});
  EXPECT_TRUE(a.pathPending());
  engine.step(kFrame);
  // Planned from the new place, the way to the goal is 1 m across and 8 m along, about 8.06 m. A
  // path still measured from the old side of the wall would be far longer.
  EXPECT_NEAR(a.remainingDistance(), std::hypot(1.0f, 8.0f), 0.05f);
  walk(a);
  EXPECT_LT(flatDistance(a.transform().position(), goal), 1e-3f);
  // Refused far from the mesh: nothing moves.
  const Vec3 before = a.transform().position();
  EXPECT_FALSE(a.warp({30, 0, 0}));
  EXPECT_EQ(a.transform().position(), before);
}

TEST_F(NavTest, NavResetPathAndIsStopped) {
  build(wallLevel());
  NavMeshAgent& a = agentAt({-5, 0, -8});
  ASSERT_TRUE(a.setDestination({-5, 0, 8}));
  frames(60);
  a.isStopped = true;
  // From 3.5 m/s the braking takes 0.44 seconds, so the agent has been at rest for about half of
  // these frames. Stopping keeps the path, which lets it go on later without a new destination.
  frames(60);  // brakes at 8 m/s^2: under half a second
  EXPECT_EQ(a.velocity(), Vec3{});
  EXPECT_TRUE(a.hasPath());
  const Vec3 held = a.transform().position();
  frames(10);
  EXPECT_EQ(a.transform().position(), held);
  a.isStopped = false;
  frames(10);
  EXPECT_GT(a.transform().position().z, held.z);
  a.resetPath();
  EXPECT_FALSE(a.hasPath());
  EXPECT_EQ(a.remainingDistance(), 0);
  // Taken while the agent was walking, right after the reset. Unlike isStopped, a reset leaves no
  // braking distance: the position must not change at all.
  const Vec3 stopped = a.transform().position();
  frames(10);
  EXPECT_EQ(a.transform().position(), stopped);
}

TEST_F(NavTest, NavAgentFollowsAHandMovedTransform) {
  build(wallLevel());
  NavMeshAgent& a = agentAt({-5, 0, -8});
  const Vec3 goal{-5, 0, 8};
  ASSERT_TRUE(a.setDestination(goal));
  frames(30);
  a.transform().setPosition({6, 0, -8});  // across the wall: planned again from there
  engine.step(kFrame);
  EXPECT_NEAR(a.nextPosition().x, 6, 0.1f);
  // The original route was 16 m long and partly walked. From the new side it leads round the
  // wall's end, over 20 m, so a value above 16 shows that the path was planned again.
  EXPECT_GT(a.remainingDistance(), 16);
  walk(a);
  EXPECT_LT(flatDistance(a.transform().position(), goal), 1e-3f);
}

TEST_F(NavTest, NavAgentsPushEachOtherApart) {
  build(wallLevel());
  NavMeshAgent& a = agentAt({-5, 0, 0}, "A");
  // The centres are 0.2 m apart while two radii of 0.5 m ask for 1 m. None of the four has a
  // destination, so any movement comes from the pushing alone.
  NavMeshAgent& b = agentAt({-5, 0, 0.2f}, "B");
  NavMeshAgent& c = agentAt({5, 0, 0}, "C");
  NavMeshAgent& d = agentAt({5, 0, 0.2f}, "D");
  c.avoidancePriority = 10;  // more important: holds its place
  frames(30);
  EXPECT_GE(flatDistance(a.transform().position(), b.transform().position()), a.radius + b.radius - 1e-3f);
  EXPECT_LT(a.transform().position().z, 0);
  EXPECT_GT(b.transform().position().z, 0.2f);
  // Compared exactly: the agent with the more important priority gives no ground, and its
  // neighbour makes up the whole missing distance.
  EXPECT_EQ(c.transform().position().z, 0);
  EXPECT_GE(flatDistance(c.transform().position(), d.transform().position()), c.radius + d.radius - 1e-3f);
}

// --- building from a scene ------------------------------------------------------------------

// A level of box colliders: a floor, and on it things that do and do not count as level
// geometry. Each stands on a spot of the floor that stays walkable unless it counts.
void boxLevel(Engine& engine, bool marker) {
  // Returns the object so that each line below can add the one property that decides whether its
  // box counts.
  auto box = [&](const char* name, Vec3 at, Vec3 size) -> GameObject& {
    auto& o = engine.createObject(name);
    o.transform().setPosition(at);
    o.addComponent<BoxCollider>().size = size;
    return o;
  };
  // The centre lies half the thickness below zero, which puts the floor's top at y = 0, where the
  // boxes stand.
  box("Floor", {0, -0.25f, 0}, {20, 0.5f, 20});
  box("Trigger", {5, 1, 5}, {2, 2, 2}).getComponent<BoxCollider>()->isTrigger = true;
  box("Crate", {-5, 0.5f, 5}, {1, 1, 1}).addComponent<Rigidbody>();
  box("Switched off", {5, 1, -5}, {2, 2, 2}).getComponent<BoxCollider>()->setEnabled(false);
  box("Hidden", {0, 1, 5}, {2, 2, 2}).setActive(false);
  box("Other layer", {0, 1, -5}, {2, 2, 2}).setLayer(9);
  // A kinematic body counts as level geometry, while the crate's ordinary body is left out as
  // something that physics moves.
  box("Lift", {-5, 1, -5}, {2, 2, 2}).addComponent<Rigidbody>().isKinematic = true;
  if (marker) {
    auto& bake = engine.createObject("NavMesh").addComponent<NavMeshBakeSettings>();
    // Set after the component was added. The spot under the box on layer 9 is walkable only if the
    // build reads the mask later, once the scene has been set up.
    bake.settings.layerMask = ~(1u << 9);
  }
  auto& agent = engine.createObject("Soldier");
  agent.transform().setPosition({-8, 0, 0});
  agent.addComponent<NavMeshAgent>();
}

TEST(NavScene, LoadingAMarkedSceneBuildsFromItsStaticColliders) {
  log::setEcho(false);
  // With the module made before the load (sceneLoaded builds) and made by the marker itself.
  for (bool moduleFirst : {true, false}) {
    SCOPED_TRACE(moduleFirst ? "module first" : "module from the marker");
    Engine engine;
    engine.registerScene("Level", [](Engine& e) { boxLevel(e, true); });
    engine.registerScene("Bare", [](Engine& e) { boxLevel(e, false); });
    if (moduleFirst) engine.ensureModule<NavMeshSystem>();
    engine.loadSceneNow("Level");
    // In the second round the test has not asked for the module before this line, so the mesh
    // found here must come from the marker's doing during the load.
    auto& nav = engine.ensureModule<NavMeshSystem>();
    ASSERT_TRUE(nav.hasMesh());
    EXPECT_TRUE(engine.find("Soldier")->getComponent<NavMeshAgent>()->isOnNavMesh());
    struct Spot {
      const char* name;
      Vec3 at;
      bool walkable;
    };
    const Spot spots[] = {
        {"open floor", {-5, 0, 0}, true},   {"under a trigger", {5, 0, 5}, true},
        {"under a crate", {-5, 0, 5}, true}, {"under a switched-off box", {5, 0, -5}, true},
        {"under an inactive box", {0, 0, 5}, true}, {"under a box on a left-out layer", {0, 0, -5}, true},
        {"under a kinematic box", {-5, 0, -5}, false},
    };
    for (const Spot& sp : spots) {
      SCOPED_TRACE(sp.name);
      NavMeshHit hit;
      // A counted 2 m box keeps the mesh 1.5 m from its centre, half its width plus the radius. A
      // search of 0.3 m therefore finds floor only where the box was ignored.
      EXPECT_EQ(nav.samplePosition(sp.at, hit, 0.3f), sp.walkable);
    }
    // Without the marker nothing is built; the old mesh went with the old scene.
    engine.loadSceneNow("Bare");
    EXPECT_FALSE(nav.hasMesh());
    EXPECT_FALSE(engine.find("Soldier")->getComponent<NavMeshAgent>()->isOnNavMesh());
    engine.loadSceneNow("Level");
    EXPECT_TRUE(nav.hasMesh());
  }
  log::setEcho(true);
}

TEST(NavScene, AgentKeptAcrossALoadJoinsTheNewMesh) {
  log::setEcho(false);
  Engine engine;
  engine.registerScene("Level", [](Engine& e) { boxLevel(e, true); });
  engine.loadSceneNow("Level");
  auto& kept = engine.createObject("Kept");
  kept.transform().setPosition({3, 0, 0});
  auto& agent = kept.addComponent<NavMeshAgent>();
  engine.keepAcrossLoads(&kept);
  // No frame runs before the next load, so this destination is still unplanned when the old mesh
  // goes away.
  ASSERT_TRUE(agent.setDestination({3, 0, 3}));
  engine.loadSceneNow("Level");
  EXPECT_TRUE(agent.isOnNavMesh());
  EXPECT_TRUE(agent.pathPending());  // its destination is planned again on the new mesh
  // Two seconds for 3 m, which take 0.86 seconds at full speed, so there is ample time to speed up
  // and brake.
  for (int i = 0; i < 120; ++i) engine.step(kFrame);
  EXPECT_LT(flatDistance(kept.transform().position(), {3, 0, 3}), 1e-3f);
  log::setEcho(true);
}

// Two engines, the same scene and calls: the same positions, bit for bit.
TEST(NavDeterminism, SameSceneAndCallsGiveTheSamePositions) {
  log::setEcho(false);
  auto run = [] {
    Engine engine;
    Geometry g;
    g.floor(-10, 10, -10, 10).box({0, 1, -2}, {1, 2, 16}).box({-4, 1, 4}, {2, 2, 2});
    auto& nav = engine.ensureModule<NavMeshSystem>();
    // A non-fatal check, because the lambda returns a value and a fatal assertion would need a
    // void function.
    EXPECT_TRUE(nav.build(g.vertices, g.indices));
    std::vector<NavMeshAgent*> agents;
    for (int i = 0; i < 6; ++i) {
      auto& o = engine.createObject("Agent");
      // Neighbours start 1 m apart in x and 0.3 m in z, or 1.04 m, just outside two radii. The
      // goals run in the opposite order along x, so the agents are likely to meet and the pushing
      // is part of what is compared.
      o.transform().setPosition({-8.0f + i, 0, -8.0f + 0.3f * i});
      agents.push_back(&o.addComponent<NavMeshAgent>());
      agents.back()->setDestination({6.0f - i, 0, 8.0f - 2 * i});
    }
    for (int f = 0; f < 240; ++f) {
      engine.step(1.0f / 60);
      // A new destination in the middle of the run brings replanning into the comparison too.
      if (f == 100) agents[2]->setDestination({-8, 0, 8});
    }
    std::vector<Vec3> out;
    for (auto* a : agents) out.push_back(a->transform().position());
    return out;
  };
  const auto first = run();
  // Plain equality without a tolerance, since even a difference in the last bit would grow over a
  // longer run.
  EXPECT_EQ(first, run());
  log::setEcho(true);
}

}  // namespace
}  // namespace eng::testing
