// Soldiers on a small navigation mesh: start states, dodging, melee reach, the cover leave timer,
// shield regeneration, dismemberment, the allies' shout, the optional animations and the ends of
// the short overrides (parkour over a dodge, world-object use), the registry across teardown.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "characters/squad/animation_script.h"
#include "characters/squad/base_script.h"
#include "characters/squad/behaviours.h"
#include "characters/squad/controller_script.h"
#include "characters/squad/cover_node_script.h"
#include "characters/squad/dismemberment_script.h"
#include "characters/squad/health_script.h"
#include "characters/squad/hit_box.h"
#include "characters/squad/navmesh_interface.h"
#include "characters/squad/tactical_nav_link.h"
#include "characters/squad/target_script.h"
#include "content/agent_templates.h"
#include "core/settings_keys.h"
#include "platform/animation/animator.h"
#include "platform/base/log.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/navigation/navigation.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"
#include "platform/store/settings_store.h"
#include "tests/support/game_state.h"

namespace {

using eng::GameObject;
using eng::Vec3;
using agent_templates::AgentKind;

// One NaN or infinite component makes the result false, so a bad division on a single axis is
// enough to fail the check.
bool finiteVec(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Google Test builds a new fixture for each test, so the controller, the floor and the log capture
// start afresh. There is no navigation mesh until a test calls bake(), and that call has to follow
// the boxes that should shape the mesh. Within a test, the cases of a table share the engine, so
// each case destroys what it made before the next begins.
class Soldiers : public eng::testing::GameTest {
 protected:
  // The controller stands before a test adds its first soldier. The floor box is 1 high and
  // centred at y = -0.5, which puts its top at y = 0, the height at which the tests place feet.
  Soldiers() {
    GameObject& ai = engine.createObject("AI Controller");
    ai.addComponent<Brisvane::ControllerScript>().layerMask = 1;  // the level's default layer
    box("Floor", {0, -0.5f, 0}, {100, 1, 100});
  }
  // The position is the box's centre and the size its full extent: a wall at y = 1.5 with height 3
  // stands on the floor and reaches y = 3.
  GameObject& box(const char* name, Vec3 at, Vec3 size) {
    GameObject& o = engine.createObject(name);
    o.addComponent<eng::BoxCollider>().size = size;
    o.transform().setPosition(at);
    return o;
  }
  // The mesh of what stands on the default layer (never the soldiers themselves).
  void bake() {
    eng::NavMeshBuildSettings s;
    s.layerMask = 1;
    // ASSERT_TRUE needs a function that returns void, and on failure it leaves bake() alone: the
    // calling test is marked failed but carries on without a mesh.
    ASSERT_TRUE(engine.ensureModule<eng::NavMeshSystem>().buildFromScene(s));
  }
  // A soldier facing +z; `tune` runs before it wakes.
  template <typename Tune>
  GameObject& soldier(const char* name, Vec3 at, int team, AgentKind kind, Tune tune) {
    GameObject& o = engine.createObject(name);
    // Kept inactive until built and tuned, so the components' start-up code already sees the final
    // fields. Because tune runs after buildAgent, its values win over those of the template.
    o.setActive(false);
    o.transform().setPosition(at);
    agent_templates::buildAgent(engine, o, kind, team);
    tune(o);
    o.setActive(true);
    return o;
  }
  GameObject& soldier(const char* name, Vec3 at, int team = 2, AgentKind kind = AgentKind::StoryEnemy) {
    return soldier(name, at, team, kind, [](GameObject&) {});
  }
  // A target of the player's team that is no agent, with health of its own.
  GameObject& enemy(const char* name, Vec3 at) {
    GameObject& o = engine.createObject(name);
    o.setActive(false);  // registers with its team when it wakes
    o.transform().setPosition(at);
    auto& h = o.addComponent<Brisvane::HealthScript>();
    // Without shields a hit shows directly in the health, which lets the melee test tell a hit
    // from a miss by 0 or 100.
    h.shields = 0;
    agent_templates::makePlayerTarget(o);
    // Seen at the chest, not where it stands on the floor.
    GameObject& chest = engine.createObject("Chest", &o);
    chest.transform().setLocalPosition({0, 1.2f, 0});
    o.getComponent<Brisvane::TargetScript>()->myLOSTarget = &chest;
    o.setActive(true);
    return o;
  }
  static Brisvane::BaseScript& core(GameObject& o) { return *o.getComponent<Brisvane::BaseScript>(); }
  // For tests of other things than cover: with no nodes in the level, no cover is found at all.
  static void noComputedCover(GameObject& o) {
    o.getComponent<Brisvane::CoverFinderScript>()->shouldUseDynamicCover = false;
  }
  // The animated body is an object apart from the agent's root, and the dodge is measured on it.
  // The reference is followed unchecked, so don't call this for a soldier whose tune has reset
  // myAIBodyTransform.
  static GameObject& body(GameObject& o) {
    return *o.getComponent<Brisvane::AnimationScript>()->myAIBodyTransform.get();
  }
  // Counts lines whose whole text equals the given one, since the capture began or was last
  // cleared. Tests that loop over cases clear it first, or the lines of earlier soldiers would
  // count too.
  int logged(const std::string& line) const {
    int n = 0;
    for (const auto& l : capture.lines()) n += l.text == line;
    return n;
  }
  double now() const { return engine.time().time; }
  eng::LogCapture capture;
};

TEST_F(Soldiers, StartStatesByMode) {
  struct Case {
    const char* what;
    AgentKind kind;
    int tdm;
    bool engaged;
    float speed;
  };
  const Case cases[] = {
      {"story enemy", AgentKind::StoryEnemy, 0, true, 4.5f},
      {"companion", AgentKind::Companion, 0, true, 5},
      {"team-deathmatch bot", AgentKind::TdmBot, 1, false, 3},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // Written before the soldier is created, because the mode decides its start state while it
    // wakes. With 1 it stays idle and logs no shout; with 0 it engages by itself.
    engine.settings().setInt(keys::TDM, k.tdm);
    capture.clear();
    GameObject& a = soldier("A", {0, 0, 0}, 2, k.kind);
    frames(2);
    auto& c = core(a);
    EXPECT_EQ(c.engaging, k.engaged);
    EXPECT_EQ(logged("HEY!"), k.engaged ? 1 : 0);
    EXPECT_EQ(c.current(), k.engaged ? c.combatBehaviour.get() : c.idleBehaviour.get());
    EXPECT_FLOAT_EQ(a.getComponent<eng::NavMeshAgent>()->speed, k.speed);
    // The soldier goes at once and one frame passes, so the next case's soldier does not meet it
    // at the same spot.
    engine.destroyNow(&a);
    frames(1);
  }
}

TEST_F(Soldiers, AStorySoldierEngagesOnceAndItsTargetMirrorsItFromTheFirstFrame) {
  GameObject& a = soldier("A", {0, 0, 0}, 2, AgentKind::StoryEnemy, noComputedCover);
  frames(1);
  auto& target = *a.getComponent<Brisvane::TargetScript>();
  EXPECT_TRUE(core(a).engaging);
  EXPECT_TRUE(target.engaging);
  seconds(9);  // past its first target choice, seven seconds on: nobody noticed yet, still engaged
  EXPECT_TRUE(core(a).engaging);
  EXPECT_TRUE(target.engaging);
  // Created late on purpose: the soldier is already engaged from its start, so this sighting adds
  // a noticed target to a state that must stay as it is.
  GameObject& e = enemy("E", {0, 0, 12});  // ahead, in view
  seconds(3);
  ASSERT_EQ(target.listOfCurrentlyNoticedTargets.size(), 1u);
  EXPECT_EQ(target.listOfCurrentlyNoticedTargets[0].transform.get(), &e);
  EXPECT_TRUE(target.engaging);
  // The log is not cleared in this test, so the single line is the one from the start of the story
  // soldier.
  EXPECT_EQ(logged("HEY!"), 1) << "the sighting does not engage it again";
}

TEST_F(Soldiers, TwoSoldiersMeetingHeadOnAlongAWallGetPastEachOther) {
  engine.settings().setInt(keys::TDM, 1);  // idle: each walks to its point
  // The wall fills z from 0.7 to 1.7 right beside the line z = 0 on which both walk. One side is
  // therefore closed for its whole 40 units, and they have to pass each other on the other side.
  box("Wall", {0, 1, 1.2f}, {40, 2, 1});
  bake();
  GameObject& east = engine.createObject("East Point");
  east.transform().setPosition({8, 0, 0});
  GameObject& west = engine.createObject("West Point");
  west.transform().setPosition({-8, 0, 0});
  // The returned lambda keeps a reference to the point, which must outlive the soldier() call. It
  // runs before the soldier wakes, so the idle behaviour starts with its destination known.
  auto walker = [](GameObject& to) {
    return [&to](GameObject& o) {
      core(o).myIdleBehaviour = Brisvane::IdleBehaviour::MoveToTransform;
      core(o).keyTransform = &to;
    };
  };
  GameObject& a = soldier("A", {-8, 0, 0}, 2, AgentKind::StoryEnemy, walker(east));
  GameObject& b = soldier("B", {8, 0, 0}, 2, AgentKind::StoryEnemy, walker(west));
  // Holds the engine time of the first frame in which both are within 1.5 of their points. No
  // frame runs before the loop, so that time serves as the length of the walk; -1 means they have
  // not arrived.
  double arrived = -1;
  for (int f = 0; f < 60 * 15 && arrived < 0; ++f) {
    frames(1);
    const bool aThere = eng::distance(a.transform().position(), east.transform().position()) < 1.5f;
    const bool bThere = eng::distance(b.transform().position(), west.transform().position()) < 1.5f;
    if (aThere && bThere) arrived = now();
  }
  EXPECT_GT(arrived, 0) << "still blocking each other after 15 s";
  EXPECT_LT(arrived, 10) << "16 m at walking pace, and a few seconds to get past";
}

TEST_F(Soldiers, DodgeSidestepsThreeUnitsAndPausesAndRestoresNavigation) {
  struct Case {
    const char* what;
    float enemyAt;      // straight ahead
    bool wallBetween;   // the line to the enemy is blocked
    bool wallsBeside;   // both sidesteps are blocked
    bool dodges, pauses;
  };
  // The pause is a matter of its own, apart from the dodge. An enemy in view at distance 10 starts
  // it even when both sides are blocked and no step follows, while a hidden enemy or one at
  // distance 4 starts neither.
  const Case cases[] = {
      {"clear", 10, false, false, true, true},
      {"enemy out of sight", 10, true, false, false, false},
      {"no room to the sides", 10, false, true, false, true},
      {"enemy too close", 4, false, false, false, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    std::vector<GameObject*> made;
    if (k.wallBetween) made.push_back(&box("Wall", {0, 1.5f, 5}, {10, 3, 1}));
    if (k.wallsBeside) {
      // The left box covers x from -3.1 to -2.1 and the right one mirrors it, so a sidestep of 3
      // to either side would end inside a box.
      made.push_back(&box("Left", {-2.6f, 1.5f, 0}, {1, 3, 6}));
      made.push_back(&box("Right", {2.6f, 1.5f, 0}, {1, 3, 6}));
    }
    bake();
    GameObject& e = enemy("E", {0, 0, k.enemyAt});
    GameObject& a = soldier("A", {0, 0, 0}, 2, AgentKind::StoryEnemy, noComputedCover);
    made.push_back(&e);
    made.push_back(&a);
    frames(1);
    auto& c = core(a);
    c.timeUntilNextDodge = 1000;  // only the dodge asked for below
    c.SetMyTarget(&e, &e);
    Brisvane::NavmeshInterface& nav = *c.navI();
    // Read before the dodge, which replaces them with 10000 and 0 while it runs; the checks a
    // second later compare against these values. The sideways axis is kept as well, because the
    // body may turn in the meantime.
    const float acc0 = nav.GetAcceleration(), stop0 = nav.GetStoppingDistance();
    const Vec3 from = body(a).transform().position();
    const Vec3 side = body(a).transform().right();
    const double t0 = now();
    c.CheckToSeeIfWeShouldDodge();
    frames(2);
    EXPECT_EQ(c.isDodging, k.dodges);
    if (k.dodges) {
      auto* dodge = a.getComponent<Brisvane::Dodge>();
      ASSERT_NE(dodge, nullptr);
      EXPECT_NEAR((dodge->targetVector - from).magnitude(), 3, 0.01f);
      EXPECT_FLOAT_EQ(nav.GetAcceleration(), 10000);
      EXPECT_FLOAT_EQ(nav.GetStoppingDistance(), 0);
    }
    seconds(1);
    EXPECT_FALSE(c.isDodging);
    EXPECT_FLOAT_EQ(nav.GetAcceleration(), acc0);
    EXPECT_FLOAT_EQ(nav.GetStoppingDistance(), stop0);
    // Projected on the old sideways axis, so steps towards or away from the enemy do not count.
    // The absolute value accepts a dodge to either side.
    const float moved = std::fabs(eng::dot(body(a).transform().position() - from, side));
    if (k.dodges) {
      EXPECT_GT(moved, 1.5f);
      EXPECT_FLOAT_EQ(a.getComponent<eng::NavMeshAgent>()->speed, c.runSpeed);
    } else {
      EXPECT_LT(moved, 0.5f);
    }
    // Waits are measured from the call, not added up: about 1.03 s have passed here, so this runs
    // about 3.37 s more. The two checks at 4.4 s and 4.6 s enclose the end of the pause.
    seconds(4.4 - (now() - t0));
    EXPECT_EQ(c.shouldTryAndDodge, !k.pauses);
    seconds(4.6 - (now() - t0));
    EXPECT_TRUE(c.shouldTryAndDodge);
    // The walls must go too, or the next case would bake them into its mesh.
    for (GameObject* o : made) engine.destroyNow(o);
    frames(1);
  }
}

TEST_F(Soldiers, MeleeHitsOnlyWhatIsStillInReachAndAlwaysEnds) {
  struct Case {
    const char* what;
    float after;     // where the enemy is 0.1 s into the attack (< 0: gone)
    bool animated;   // with a body animation to end the attack
    bool hurt;
  };
  // The distances 1.9 and 2.1 lie on either side of the reach. Since each enemy starts at 1.9 and
  // is moved after the attack has begun, the outcome depends on where it stands when the blow
  // lands.
  const Case cases[] = {
      {"stays at 1.9, killed", 1.9f, true, true},
      {"steps back to 2.1", 2.1f, true, false},
      {"gone during the wait", -1, true, false},
      {"no body animation", 1.9f, false, true},
  };
  bake();
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    GameObject& e = enemy("E", {0, 0, 1.9f});
    // Turns null once the enemy is destroyed, unlike the plain health pointer beside it, which
    // would then dangle. The health is therefore read only while this reference holds.
    eng::ObjectRef enemyRef(&e);
    auto* health = e.getComponent<Brisvane::HealthScript>();
    GameObject& a = soldier("A", {0, 0, 0}, 2, AgentKind::StoryEnemy, [&](GameObject& o) {
      o.getComponent<Brisvane::BaseScript>()->canMelee = true;
      noComputedCover(o);
      // Without a body the animation script switches itself off, so no animation can end the
      // attack. The blow must still land and the attack still end.
      if (!k.animated) o.getComponent<Brisvane::AnimationScript>()->myAIBodyTransform.reset();
    });
    frames(1);
    auto& c = core(a);
    c.SetMyTarget(&e, &e);
    for (int i = 0; i < 60 && !c.isMeleeing; ++i) frames(1);
    ASSERT_TRUE(c.isMeleeing);
    // Six frames are 0.1 s: the attack is under way but has not struck yet, and the enemy's move
    // falls into that wait.
    frames(6);
    if (k.after < 0) engine.destroyNow(&e);
    else e.transform().setPosition({0, 0, k.after});
    seconds(0.3);
    if (enemyRef) {
      EXPECT_FLOAT_EQ(health->health, k.hurt ? 0.0f : 100.0f);
    }
    // The attack ends however it went: killed, missed, lost its target or had nothing to end it.
    bool ended = false;
    for (int i = 0; i < 60 * 5 && !ended; ++i) {
      frames(1);
      ended = !c.isMeleeing;
    }
    EXPECT_TRUE(ended);
    engine.destroyNow(&a);
    if (GameObject* left = enemyRef.get()) engine.destroyNow(left);
    frames(1);
  }
}

TEST_F(Soldiers, TheCoverLeaveTimerCountsInCoverAndOnTheWay) {
  struct Case {
    const char* what;
    Vec3 spot;
    bool inCover;
    float timeLeft;
    float step;      // each second's decrement
    double leavesAt; // < 0: still in cover after 3.5 s
  };
  // A time of 2.5 falls to 1.5, 0.5 and -0.5, so cover is given up at the third second. For the
  // spot at x = 15, the line from the enemy at z = 20 passes z = 10 at x = 7.5, beyond the wall's
  // end at x = 5; the first check ends it with plenty of time left.
  const Case cases[] = {
      {"in cover until the time is up", {0, 0, 0}, true, 2.5f, 1.0f, 3},
      {"on the way there", {0, 0, -30}, false, 10, 0.25f, -1},
      {"a spot the enemy sees", {15, 0, 0}, true, 10, 1.0f, 1},
  };
  box("Wall", {0, 1.5f, 10}, {10, 3, 1});
  bake();
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    GameObject& e = enemy("E", {0, 0, 20});
    GameObject& a = soldier("A", {0, 0, 0}, 2, AgentKind::StoryEnemy, noComputedCover);
    frames(1);
    auto& c = core(a);
    c.timeUntilNextDodge = 1000;
    c.SetMyTarget(&e, &e);
    auto* cover = a.getComponent<Brisvane::Cover>();
    ASSERT_NE(cover, nullptr);
    ASSERT_EQ(c.current(), cover);
    // Computed cover is off and the level has no nodes, so the state of a soldier with a found
    // spot is set by hand. The flag, both positions and the time left belong together; the timer
    // reads them as if the search had filled them.
    c.foundDynamicCover = true;
    c.inCover = k.inCover;
    c.currentCoverNodePos = c.currentCoverNodeFiringPos = k.spot;
    cover->timeLeftInCover = k.timeLeft;
    // As when the spot was found: the way there is under way.
    c.navI()->SetDestination(k.spot);
    c.vectorLast = k.spot;
    frames(1);
    // Started in step with t0, so that its one-second ticks fall at about 1, 2 and 3 s of the loop
    // below.
    cover->startRoutine(cover->CoverTimer());
    const double t0 = now();
    float last = cover->timeLeftInCover;
    std::vector<float> steps;
    double leftAt = -1;
    while (now() - t0 < 3.5) {
      frames(1);
      // Collects each drop of the timer as one step. The small margin keeps float noise out, and a
      // rise is passed over, though it becomes the new value to compare with.
      if (cover->timeLeftInCover < last - 1e-4f) steps.push_back(last - cover->timeLeftInCover);
      last = cover->timeLeftInCover;
      if (leftAt < 0 && !c.HaveCover()) leftAt = now() - t0;
    }
    ASSERT_FALSE(steps.empty());
    for (float s : steps) EXPECT_FLOAT_EQ(s, k.step);
    if (k.leavesAt < 0) {
      EXPECT_LT(leftAt, 0);
      // Only the ticks at 1, 2 and 3 s fit into 3.5 s, so 10 has dropped to 9.25.
      EXPECT_EQ(steps.size(), 3u);
    } else {
      EXPECT_NEAR(leftAt, k.leavesAt, 0.1);
      EXPECT_FALSE(c.inCover);
    }
    engine.destroyNow(&a);
    engine.destroyNow(&e);
    frames(1);
  }
}

TEST_F(Soldiers, RegenerationLetsTheSoldierFireFromCoverOnlyAtFullShields) {
  GameObject& a = soldier("A", {0, 0, 0});
  frames(1);
  auto& c = core(a);
  auto& h = *a.getComponent<Brisvane::HealthScript>();
  ASSERT_FLOAT_EQ(h.maxShields, 25);
  // The shields fall to 15 of 25 and the soldier may still fire. It is the break of the shields
  // that takes the permission away, and full shields that give it back.
  h.Damage(10);  // within the shields: nothing changes
  EXPECT_TRUE(c.shouldFireFromCover);
  h.Damage(30);  // through them
  EXPECT_FALSE(c.shouldFireFromCover);
  const double t0 = now();
  struct Point {
    double at;
    bool fires;
  };
  // The wait of 5 s, then 10 a second from nothing.
  for (const Point p : {Point{4.9, false}, Point{6.5, false}, Point{7.4, false}, Point{7.7, true}}) {
    seconds(p.at - (now() - t0));
    EXPECT_EQ(c.shouldFireFromCover, p.fires) << p.at << " s, shields " << h.shields;
  }
  EXPECT_FLOAT_EQ(h.shields, 25);
}

TEST_F(Soldiers, DismembermentCountsTheKillingFrameOnlyAndToleratesUnsetParts) {
  struct Hit {
    const char* part;
    float damage;
  };
  struct Case {
    const char* what;
    std::vector<Hit> before;  // a frame earlier
    std::vector<Hit> killing;  // the frame of death
    bool hitBox, renderer, effect, spawn;
    bool shows;
  };
  // The damages are raw: two head hits of 3 reach the minimum of 50, so the hit box must scale
  // them before they count. The third case has the heavier hit a frame earlier, and that one must
  // not help the light killing hit over the minimum.
  const Case cases[] = {
      {"one killing head shot", {}, {{"Head", 20}}, true, true, true, true, true},
      {"hits of the killing frame add up", {{"Torso", 40}}, {{"Head", 3}, {"Head", 3}}, true, true, true, true, true},
      {"a light killing hit after heavy ones", {{"Head", 9}}, {{"Head", 1}}, true, true, true, true, false},
      {"no part watched", {}, {{"Head", 20}}, false, true, true, true, false},
      {"no renderer and no spawn point", {}, {{"Head", 20}}, true, false, true, false, true},
      {"no effect", {}, {{"Head", 20}}, true, true, false, true, false},
  };
  // A template is not found by engine.find, so a hit under this name below is a spawned copy. The
  // cases that show nothing rely on this.
  GameObject& blood = engine.createTemplate("Blood Burst");
  const auto gore = eng::Material::create("Gore", eng::Color(0.5f, 0, 0));
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    GameObject& a = soldier("A", {0, 0, 0});
    frames(1);
    GameObject& b = body(a);
    GameObject& head = b.transform().find("Head")->gameObject();
    auto& d = a.addComponent<Brisvane::DismembermentScript>();
    d.damageMinimum = 50;
    if (k.hitBox) d.myHitBox = head.getComponent<Brisvane::HitBox>();
    if (k.renderer) d.myRenderer = b.getComponent<eng::Renderer>();
    d.materialSet = {gore};
    if (k.effect) d.effect = &blood;
    if (k.spawn) d.effectSpawn = &head;
    auto hit = [&](const std::vector<Hit>& hits) {
      for (const Hit& h : hits) b.transform().find(h.part)->gameObject().getComponent<Brisvane::HitBox>()->Damage(h.damage);
    };
    hit(k.before);
    // Closes the frame of the earlier hits, so they no longer belong to the killing one.
    frames(2);
    // Death switches the health script off, which serves here as the sign of it. The earlier hits
    // must leave the soldier alive, or the case would test the wrong frame.
    ASSERT_TRUE(a.getComponent<Brisvane::HealthScript>()->enabled());
    const Vec3 headAt = head.transform().position();
    hit(k.killing);
    EXPECT_FALSE(a.getComponent<Brisvane::HealthScript>()->enabled());
    GameObject* shown = engine.find("Blood Burst");
    EXPECT_EQ(shown != nullptr, k.shows);
    if (shown && k.spawn) {
      EXPECT_LT((shown->transform().position() - headAt).magnitude(), 0.01f);
    }
    if (k.shows && k.renderer) {
      const auto& m = b.getComponent<eng::Renderer>()->materials;
      ASSERT_EQ(m.size(), 1u);
      EXPECT_EQ(m[0], gore);
    }
    if (shown) engine.destroyNow(shown);
    frames(2);
  }
}

TEST_F(Soldiers, TheShoutReachesAlliesOnceAndTheRecursionEnds) {
  engine.settings().setInt(keys::TDM, 1);  // they start idle, so the shout is what wakes them
  // The wall cuts B and C at z = -10 off from the enemies at z = 10, while A at z = 0 has a free
  // view. Whatever B and C learn has to come from the shout.
  box("Wall", {0, 2, -5}, {30, 4, 1});
  bake();
  GameObject& a = soldier("A", {0, 0, 0});
  GameObject& b = soldier("B", {-2, 0, -10});
  GameObject& c = soldier("C", {2, 0, -10});
  frames(2);
  for (GameObject* o : {&a, &b, &c}) ASSERT_FALSE(core(*o).engaging);
  capture.clear();
  // Each registration refreshes every list; A sees them and shouts, and hears its own shout.
  GameObject& e1 = enemy("E1", {-1, 0, 10});
  GameObject& e2 = enemy("E2", {1, 0, 10});
  frames(1);
  auto& seeing = *a.getComponent<Brisvane::TargetScript>();
  EXPECT_TRUE(core(a).engaging);
  EXPECT_EQ(seeing.listOfCurrentlyNoticedTargets.size(), 2u);
  // Two enemies are noticed but there is one line: A engages once, and the allies who hear it do
  // not engage at all.
  EXPECT_EQ(logged("HEY!"), 1);
  frames(12);
  const Vec3 first[] = {e1.transform().position(), e2.transform().position()};
  for (GameObject* o : {&b, &c}) {
    SCOPED_TRACE(o->name());
    auto& t = *o->getComponent<Brisvane::TargetScript>();
    EXPECT_FALSE(t.shouldReactToNewSound);
    EXPECT_FALSE(core(*o).engaging);  // heard, not seen
    const Vec3 heard = core(*o).lastHeardNoisePos;
    EXPECT_TRUE((heard - first[0]).magnitude() < 0.01f || (heard - first[1]).magnitude() < 0.01f) << heard.x;
  }
  // A second shout within the hearing pause is not heard again.
  e1.transform().setPosition({-3, 0, 12});
  seeing.AlertAlliesOfEnemy_Shout();
  frames(12);
  for (GameObject* o : {&b, &c}) EXPECT_GT((core(*o).lastHeardNoisePos - Vec3(-3, 0, 12)).magnitude(), 0.5f);
}

TEST_F(Soldiers, OptionalAnimationsPlayOnlyWhereTheAnimatorHasThem) {
  struct Case {
    const char* what;
    bool optional;
  };
  for (const Case k : {Case{"full animator", true}, Case{"core parameters only", false}}) {
    SCOPED_TRACE(k.what);
    capture.clear();
    // The controller is exchanged before the soldier wakes, so the animation script meets the
    // smaller set of parameters from its first frame.
    GameObject& a = soldier("A", {0, 0, 0}, 2, AgentKind::StoryEnemy, [&](GameObject& o) {
      if (!k.optional)
        o.getComponent<Brisvane::AnimationScript>()->animator->controller = agent_templates::agentAnimatorWithoutOptional();
    });
    frames(2);
    auto& anim = *a.getComponent<Brisvane::AnimationScript>();
    eng::Animator& animator = *anim.animator;
    struct Shot {
      const char* state;
      void (*play)(Brisvane::AnimationScript&);
    };
    const Shot shots[] = {
        {"Dodge Right", [](Brisvane::AnimationScript& s) { s.PlayDodgingAnimation(true); }},
        {"Stagger", [](Brisvane::AnimationScript& s) { s.PlayStaggerAnimation(); }},
        {"Grenade", [](Brisvane::AnimationScript& s) { s.PlayGrenadeAnimation(); }},
    };
    for (const Shot& s : shots) {
      s.play(anim);
      frames(2);
      // Two frames after the call the animator may still be blending, with the wanted state as the
      // next one rather than the current one.
      const bool playing = animator.currentState().isName(s.state) || animator.nextState().isName(s.state);
      EXPECT_EQ(playing, k.optional) << s.state;
    }
    anim.StartSprinting();
    // The presence check comes first so that the test itself does not ask for a missing parameter;
    // the log is searched for these names further down.
    EXPECT_EQ(animator.hasParameter("Sprinting") && animator.getBool("Sprinting"), k.optional);
    // A crossing without its animation ends at once instead of waiting out the animation.
    const Vec3 here = a.transform().position();
    // With its animation the crossing is still running after 1 s and over by 2.5 s. Without it, it
    // must be over by the first check.
    anim.startRoutine(anim.Parkour({0, 0, 1}, "Vault", here + Vec3(0, 0, 1)));
    seconds(1);
    EXPECT_EQ(anim.onLink, k.optional);
    seconds(1.5);
    EXPECT_FALSE(anim.onLink);
    for (const char* p : {"DodgeRight", "Stagger", "Grenade", "Sprinting", "Vault"})
      EXPECT_FALSE(capture.contains(p)) << p;  // never asked for a parameter it lacks
    engine.destroyNow(&a);
    frames(1);
  }
}

TEST_F(Soldiers, TheBodyStandsDownWithoutItsPartsAndSlidesNoNaN) {
  struct Case {
    const char* what;
    bool body, core, animator;
    const char* warning;
  };
  const Case cases[] = {
      {"no body", false, true, true, "No transform set for 'myAIBodyTransform'"},
      {"no core", true, false, true, "No Base Script found!"},
      {"no animator", true, true, false, "No animator component found!"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    capture.clear();
    // One reference is taken away at a time, before waking, so each warning can be tied to its own
    // missing part.
    GameObject& a = soldier("A", {0, 0, 0}, 2, AgentKind::StoryEnemy, [&](GameObject& o) {
      auto* s = o.getComponent<Brisvane::AnimationScript>();
      if (!k.body) s->myAIBodyTransform.reset();
      if (!k.core) s->myBaseScript.reset();
      if (!k.animator) s->animator.reset();
    });
    frames(2);
    auto& anim = *a.getComponent<Brisvane::AnimationScript>();
    EXPECT_FALSE(anim.enabled());
    EXPECT_TRUE(capture.contains(k.warning));
    // Calls from the rest of the agent still arrive; none may fail.
    anim.StartSprinting();
    anim.PlayDodgingAnimation(false);
    anim.PlayStaggerAnimation();
    anim.SetEngaging();
    anim.SetDisengage();
    anim.startRoutine(anim.StartMelee());
    seconds(0.5);
    engine.destroyNow(&a);
    frames(1);
  }
  // A crossing that starts where it ends, also while the game is paused.
  GameObject& a = soldier("A", {0, 0, 0});
  frames(2);
  auto& anim = *a.getComponent<Brisvane::AnimationScript>();
  anim.isVLerping = true;
  // Start and target are equal, so the distance is zero, and a time scale of 0 makes the time step
  // zero as well. Progress computed by a division could become 0/0 here, and the NaN would spread
  // into the positions.
  anim.startPos = anim.lerpTargPos = a.transform().position();
  engine.setTimeScale(0);
  frames(3);
  engine.setTimeScale(1);
  frames(3);
  EXPECT_FALSE(anim.isVLerping);
  EXPECT_TRUE(finiteVec(a.transform().position()));
  EXPECT_TRUE(finiteVec(body(a).transform().position()));
}

TEST_F(Soldiers, ParkourDuringADodgeEndsTheDodgeFirst) {
  bake();
  GameObject& e = enemy("E", {0, 0, 10});
  GameObject& a = soldier("A", {0, 0, 0});
  frames(1);
  auto& c = core(a);
  c.timeUntilNextDodge = 1000;
  c.SetMyTarget(&e, &e);
  Brisvane::NavmeshInterface& nav = *c.navI();
  const float acc0 = nav.GetAcceleration(), stop0 = nav.GetStoppingDistance();
  c.CheckToSeeIfWeShouldDodge();
  frames(2);
  ASSERT_TRUE(c.isDodging);
  ASSERT_TRUE(c.hasOverrideBehaviour());
  // The checks that follow run without a frame in between: the dodge must be ended and the
  // navigation restored inside this call. Otherwise the crossing would start with the dodge's
  // acceleration of 10000 and stopping distance of 0.
  c.StartParkour();
  EXPECT_FALSE(c.isDodging);
  EXPECT_FLOAT_EQ(nav.GetAcceleration(), acc0);
  EXPECT_FLOAT_EQ(nav.GetStoppingDistance(), stop0);
  frames(2);
  // No link to cross here: the crossing ends and the slots take over again.
  EXPECT_FALSE(c.inParkour);
  EXPECT_FALSE(c.hasOverrideBehaviour());
  EXPECT_EQ(c.current(), c.combatBehaviour.get());
}

TEST_F(Soldiers, UsingAWorldObjectEndsWithAimAndCommandsBack) {
  struct Case {
    const char* what;
    bool interrupted;
  };
  bake();
  for (const Case k : {Case{"used to the end", false}, Case{"interrupted", true}}) {
    SCOPED_TRACE(k.what);
    GameObject& a = soldier("A", {0, 0, 0});
    GameObject& lever = engine.createObject("Lever");
    lever.transform().setPosition({0, 0, 1.5f});
    frames(1);
    auto& c = core(a);
    c.timeUntilNextDodge = 1000;
    ASSERT_TRUE(c.SetDynamicObject(&lever, "DynamicObject", "", false, 0.5f));
    bool used = false;
    // Allows 6 s to reach the lever and finish. The flag used remembers that the use began, so the
    // loop does not stop during the approach, and it makes the interruption happen once, in the
    // first frame of use.
    for (int i = 0; i < 60 * 6 && !(used && !c.usingDynamicObject); ++i) {
      frames(1);
      if (c.usingDynamicObject && !used) {
        used = true;
        if (k.interrupted) c.KillOverrideBehaviour();
      }
    }
    // Without this check a soldier that did not get to the lever would pass the ones after it.
    EXPECT_TRUE(used);
    EXPECT_FALSE(c.usingDynamicObject);
    frames(2);
    EXPECT_TRUE(c.CanStartCommand());
    EXPECT_FALSE(c.hasOverrideBehaviour());
    engine.destroyNow(&a);
    engine.destroyNow(&lever);
    frames(1);
  }
}

TEST_F(Soldiers, ForgettingSeveralEnemiesInOnePassSkipsNone) {
  bake();
  GameObject& e1 = enemy("E1", {-1, 0, 10});
  GameObject& e2 = enemy("E2", {1, 0, 10});
  GameObject& e3 = enemy("E3", {0, 0, 12});
  GameObject& a = soldier("A", {0, 0, 0});
  frames(1);
  auto& t = *a.getComponent<Brisvane::TargetScript>();
  t.CheckForLOSAwareness(true);
  ASSERT_EQ(t.listOfCurrentlyNoticedTargets.size(), 3u);
  // Built after all three were noticed, so the enemies are already in the list when the view to
  // them is cut.
  box("Wall", {0, 2, 5}, {30, 4, 1});
  frames(2);
  // Two go far out of sight, one stays close behind the wall.
  e1.transform().setPosition({-1, 0, 60});
  e2.transform().setPosition({1, 0, 60});
  e3.transform().setPosition({0, 0, 14});
  // Two entries have to go in a single pass. Removing one moves the next into its place, and a
  // loop that then steps on would leave that one behind.
  t.CheckIfWeStillHaveAwareness();
  ASSERT_EQ(t.listOfCurrentlyNoticedTargets.size(), 1u);
  EXPECT_EQ(t.listOfCurrentlyNoticedTargets[0].transform.get(), &e3);
  // The IDs and last known positions are kept beside the list of noticed targets, so forgetting an
  // enemy must shrink all three together.
  EXPECT_EQ(t.targetIDs.size(), 1u);
  EXPECT_EQ(t.lastKnownTargetPositions.size(), 1u);
}

TEST_F(Soldiers, CoverObjectsWithoutANodeAreSkipped) {
  // The fixture's controller was made before these cover objects. A new one is created after them,
  // so that both tagged objects exist when it gathers its covers.
  engine.destroyNow(engine.find("AI Controller"));
  GameObject& bare = engine.createObject("Crate");
  bare.setTag("Cover");
  GameObject& node = engine.createObject("Node");
  node.setTag("Cover");
  auto& script = node.addComponent<Brisvane::CoverNodeScript>();
  auto& c = engine.createObject("AI Controller").addComponent<Brisvane::ControllerScript>();
  // The tag alone is not enough: the crate must add no entry, not even an empty one that later
  // code would follow.
  ASSERT_EQ(c.GetCovers().size(), 1u);
  EXPECT_EQ(c.GetCovers()[0].get(), &script);
  frames(2);
}

TEST_F(Soldiers, TheRegistryGoesWithItsSceneAndNothingRefreshesAcrossTheTeardown) {
  // The builder gets the engine as an argument and runs on each load, so it creates everything the
  // scene needs, including its own controller and bake settings, without the fixture's helpers.
  engine.registerScene("Fight", [](eng::Engine& e) {
    GameObject& ai = e.createObject("AI Controller");
    ai.addComponent<Brisvane::ControllerScript>().layerMask = 1;
    GameObject& floor = e.createObject("Floor");
    floor.addComponent<eng::BoxCollider>().size = {60, 1, 60};
    floor.transform().setPosition({0, -0.5f, 0});
    ai.addComponent<eng::NavMeshBakeSettings>().settings.layerMask = 1;
    for (int i = 0; i < 6; ++i) {
      GameObject& s = e.createObject("Soldier " + std::to_string(i));
      s.setActive(false);
      // The six stand from x = -6 to x = 6.5 in steps of 2.5. Even numbers form team 1 at z = -8
      // and odd ones team 2 at z = 8, three on each side.
      s.transform().setPosition({-6.0f + 2.5f * static_cast<float>(i), 0, i % 2 ? 8.0f : -8.0f});
      agent_templates::buildAgent(e, s, AgentKind::StoryEnemy, 1 + i % 2);
      s.setActive(true);
    }
  });
  engine.registerScene("Quiet", [](eng::Engine& e) { e.createObject("Nothing"); });
  engine.loadSceneNow("Fight");
  // Lets the fight get going, so the teardown meets soldiers that are busy with targets rather
  // than freshly created ones.
  seconds(2);
  ASSERT_NE(Brisvane::ControllerScript::Current(), nullptr);
  EXPECT_EQ(Brisvane::ControllerScript::Current()->currentTargets.size(), 6u);
  engine.loadSceneNow("Quiet");
  frames(2);
  EXPECT_EQ(Brisvane::ControllerScript::Current(), nullptr);
  EXPECT_FALSE(Brisvane::ControllerScript::pMode);
  // And again: the next scene starts from an empty registry.
  engine.loadSceneNow("Fight");
  frames(2);
  ASSERT_NE(Brisvane::ControllerScript::Current(), nullptr);
  // Six and not twelve: entries left from the first load would show up in this count.
  EXPECT_EQ(Brisvane::ControllerScript::Current()->currentTargets.size(), 6u);
}

}  // namespace

namespace {

TEST_F(Soldiers, ASoldierVaultsALowWallOverItsLink) {
  engine.settings().setInt(keys::TDM, 1);  // idle: it walks to its point
  // The floor reaches further than the wall's ends at x = -20 and 20, so a way round exists but
  // measures about 42 units against 12 straight ahead. The test therefore also checks that the
  // soldier really vaulted, not just that it arrived.
  box("Low Wall", {0, 0.5f, 0}, {40, 1, 0.3f});
  GameObject& l = engine.createObject("Vault Link");
  auto& link = l.addComponent<eng::OffMeshLink>();
  // The ends lie on either side of the wall, which is 0.3 thick around z = 0. The link object
  // stays at the origin, so local and world coordinates agree.
  link.start = {0, 0, -1};
  link.end = {0, 0, 1};
  auto& tactical = l.addComponent<Brisvane::TacticalNavLink>();
  tactical.linkType = Brisvane::TacticalNavLink::Vault;
  bake();
  GameObject& goal = engine.createObject("Goal");
  goal.transform().setPosition({0, 0, 6});
  GameObject& a = soldier("A", {0, 0, -6}, 2, AgentKind::StoryEnemy, [&](GameObject& o) {
    auto* c = o.getComponent<Brisvane::BaseScript>();
    c->myIdleBehaviour = Brisvane::IdleBehaviour::MoveToTransform;
    c->keyTransform = &goal;
  });
  auto& c = core(a);
  EXPECT_TRUE(c.canParkour);  // the templates' soldiers cross links by parkour
  bool vaulted = false;
  for (int i = 0; i < 60 * 12 && a.transform().position().z < 5; ++i) {
    frames(1);
    // The flag is up only during the crossing, so it is gathered over all frames; after the loop
    // it must be down again.
    vaulted |= c.inParkour;
  }
  EXPECT_TRUE(vaulted);
  EXPECT_GT(a.transform().position().z, 5);
  EXPECT_FALSE(c.inParkour);
  EXPECT_TRUE(finiteVec(body(a).transform().position()));
}

}  // namespace
