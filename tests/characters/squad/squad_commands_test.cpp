// Squad commands on a small floor: who gets which order, when a post starts and ends a command,
// a captain who cannot take command or dies, and orders that replace orders.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "characters/squad/base_script.h"
#include "characters/squad/behaviours.h"
#include "characters/squad/controller_script.h"
#include "characters/squad/health_script.h"
#include "characters/squad/squad.h"
#include "content/agent_templates.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/navigation/navigation.h"
#include "platform/physics/physics.h"
#include "tests/support/game_state.h"

namespace {

using Brisvane::BaseScript;
using Brisvane::CaptainScript;
using Brisvane::CommandCenter;
using Brisvane::FlankBehaviour;
using Brisvane::FlankingRoute;
using Brisvane::FormationFollower;
using Brisvane::SuppressBehaviour;
using eng::GameObject;
using eng::Vec3;

// Each test builds its scene from these helpers on a baked floor. Squad members go into `members`
// in creation order, and orders() prints one letter per member in that same order, so "FSFF" reads
// as A flanks, B suppresses, C and D flank.
class SquadCommands : public eng::testing::GameTest {
 protected:
  SquadCommands() {
    engine.createObject("AI Controller").addComponent<Brisvane::ControllerScript>().layerMask = 1;
    GameObject& floor = engine.createObject("Floor");
    // A box one unit high centred at y = -0.5 has its top at y = 0, the height at which the tests
    // place everyone. It must stand in place before the navigation mesh is built from the scene
    // below.
    floor.addComponent<eng::BoxCollider>().size = {120, 1, 120};
    floor.transform().setPosition({0, -0.5f, 0});
    eng::NavMeshBuildSettings s;
    s.layerMask = 1;
    EXPECT_TRUE(engine.ensureModule<eng::NavMeshSystem>().buildFromScene(s));
  }
  GameObject& point(const char* name, Vec3 at) {
    GameObject& o = engine.createObject(name);
    o.transform().setPosition(at);
    return o;
  }
  // A soldier of team 2; `extra` adds its squad components before it wakes.
  template <typename Extra>
  GameObject& soldier(const char* name, Vec3 at, Extra extra) {
    GameObject& o = engine.createObject(name);
    // The object stays inactive until the agent parts and the squad components are all on it, so
    // waking finds the complete soldier. Activating it earlier would wake components before a
    // captain has its members or a follower its settings.
    o.setActive(false);
    o.transform().setPosition(at);
    agent_templates::buildAgent(engine, o, agent_templates::AgentKind::StoryEnemy, agent_templates::kEnemyTeam);
    extra(o);
    o.setActive(true);
    return o;
  }
  // Members never dodge: a dodge is a short override of its own, and these tests watch the slots.
  FormationFollower& member(const char* name, Vec3 at) {
    GameObject& o = soldier(name, at, [](GameObject& g) {
      g.addComponent<FormationFollower>();
      g.getComponent<BaseScript>()->shouldTryAndDodge = false;
    });
    return *o.getComponent<FormationFollower>();
  }
  CaptainScript& captain(const char* name, Vec3 at, const std::vector<FormationFollower*>& squad) {
    GameObject& o = soldier(name, at, [&](GameObject& g) {
      auto& c = g.addComponent<CaptainScript>();
      // The captain refers to soldiers that already exist, so members must be created first. An
      // empty list is accepted, for a squad that is filled in later.
      for (FormationFollower* m : squad) c.squadMembers.emplace_back(m);
    });
    return *o.getComponent<CaptainScript>();
  }
  // The player's side, far off until moved into the target area; it does not die here.
  GameObject& enemy(Vec3 at) {
    GameObject& o = engine.createObject("Player");
    o.setActive(false);
    o.transform().setPosition(at);
    auto& h = o.addComponent<Brisvane::HealthScript>();
    h.health = 1e9f;
    agent_templates::makePlayerTarget(o);
    o.setActive(true);
    return o;
  }
  void squad4() {
    for (const char* n : {"A", "B", "C", "D"}) {
      // The position comes from how many members there already are: A stands at x = 0, B at 3, C
      // at 6 and D at 9. Calling this again without clearing `members` would go on from x = 12.
      const float x = static_cast<float>(members.size()) * 3.0f;
      members.push_back(&member(n, {x, 0, -20}));
    }
  }
  CommandCenter& post() {
    GameObject& o = engine.createObject("Command Post");
    auto& c = o.addComponent<CommandCenter>();
    // The command area lies where squad4() puts the soldiers, at z = -20, and the target area is
    // 40 units ahead at z = 20. The suppressing position and both routes lie between the two.
    c.attackingStartingPos = &point("Command Area", {0, 0, -20});
    c.defendingStartingPos = &point("Target Area", {0, 0, 20});
    for (int r = 0; r < 2; ++r) {
      GameObject& ro = engine.createObject("Route");
      auto& route = ro.addComponent<FlankingRoute>();
      // The two routes mirror each other: the first runs through x = -15 and -10, the second
      // through 15 and 10. `routes` keeps them in that order, and a further post() appends two
      // more behind them.
      route.route.emplace_back(&point("Point", {r == 0 ? -15.0f : 15.0f, 0, 0}));
      route.route.emplace_back(&point("Point", {r == 0 ? -10.0f : 10.0f, 0, 15}));
      routes.emplace_back(&route);
      c.flankingRoutes.emplace_back(&route);
    }
    suppressAt = &point("Suppress Here", {0, 0, -5});
    c.suppressingPositions.emplace_back(suppressAt);
    c.targetTeams = {agent_templates::kPlayerTeam};
    // soldier() builds its agents on the enemy team, so this is what makes captains and members
    // eligible for the post, while only the player's team counts as a target.
    c.commandTeams = {agent_templates::kEnemyTeam};
    return c;
  }
  // 'F' flanking, 'S' suppressing, '-' no order, for each member.
  std::string orders() const {
    std::string s;
    for (FormationFollower* m : members) {
      FlankBehaviour* f = m->flankBehave.get();
      SuppressBehaviour* p = m->suppressBehave.get();
      // A killed behaviour counts as no order even while the member still refers to it. A living
      // flank is looked at first, so it would hide a suppress order that lived beside it.
      s += f && !f->killed() ? 'F' : p && !p->killed() ? 'S' : '-';
    }
    return s;
  }
  static BaseScript& core(eng::Component& c) { return *c.getComponent<BaseScript>(); }

  std::vector<FormationFollower*> members;
  std::vector<FlankingRoute*> routes;
  GameObject* suppressAt = nullptr;
};

// One suppressing position and two routes are shared among four members. Each row with routes
// therefore yields exactly one S, and the able members left over flank: in "FSFF" D flanks too,
// because B already holds the only position.
TEST_F(SquadCommands, FlankersAndSuppressorsAlternate) {
  squad4();
  CaptainScript& cap = captain("Captain", {0, 0, -25}, members);
  CommandCenter& c = post();
  frames(2);
  struct Case {
    const char* what;
    int cannotFlank, cannotSuppress;  // member index or -1
    bool noRoutes;
    const char* expected;
  };
  // Where a member is skipped, the pattern shows who takes the turn. If A cannot flank, B flanks
  // and C suppresses; if B cannot suppress, he flanks instead and C suppresses. Without routes
  // nobody gets an order, not even to suppress.
  const Case cases[] = {
      {"all able", -1, -1, false, "FSFF"},
      {"the first cannot flank: no shift", 0, -1, false, "-FSF"},
      {"a flanker's turn missed", 2, -1, false, "FS-F"},
      {"the second cannot suppress", -1, 1, false, "FFSF"},
      {"no routes", -1, -1, true, "----"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    for (std::size_t i = 0; i < members.size(); ++i) {
      // Orders from the previous row must be gone before the next distribution, or orders() would
      // mix the two. The frame after this loop lets the ended behaviours be removed. Both flags
      // are rewritten for each member, and -1 matches no index, so no restriction carries over.
      members[i]->EndOrders();
      members[i]->canFlank = static_cast<int>(i) != k.cannotFlank;
      members[i]->canSuppress = static_cast<int>(i) != k.cannotSuppress;
    }
    frames(1);
    cap.DistributeOrders(k.noRoutes ? std::vector<eng::Ref<FlankingRoute>>{} : c.flankingRoutes, c.suppressingPositions);
    EXPECT_EQ(orders(), k.expected);
    for (FormationFollower* m : members) {
      if (FlankBehaviour* f = m->flankBehave.get()) {
        EXPECT_TRUE(f->initiated());
        EXPECT_EQ(core(*m).tacticalBehaviour.get(), f);
        // Either route is accepted, so the test does not depend on which one a flanker is given.
        const bool fromARoute = f->flankNodes == routes[0]->GetRoute() || f->flankNodes == routes[1]->GetRoute();
        EXPECT_TRUE(fromARoute);
      }
      if (SuppressBehaviour* p = m->suppressBehave.get()) {
        EXPECT_TRUE(p->initiated());
        EXPECT_EQ(core(*m).tacticalBehaviour.get(), p);
        EXPECT_EQ(p->suppressPosition.get(), suppressAt);
        EXPECT_EQ(p->targetVector, suppressAt->transform().position());
      }
    }
  }
}

TEST_F(SquadCommands, ACommandRunsWhileTheTargetAreaHoldsAnEnemy) {
  squad4();
  CaptainScript& cap = captain("Captain", {0, 0, -25}, {});
  // The level fills the captain's squad when it loads.
  GameObject& squad = engine.createObject("Squad");
  squad.setActive(false);
  auto& setter = squad.addComponent<Brisvane::SquadMemberSetter>();
  setter.captain = &cap;
  // The setter gets its captain and members while its object is inactive. The size is asserted
  // straight after activation with no frame between, so the hand-over has to happen during
  // activation itself.
  for (FormationFollower* m : members) setter.squadMembers.emplace_back(m);
  squad.setActive(true);
  ASSERT_EQ(cap.squadMembers.size(), 4u);
  CommandCenter& c = post();
  // At z = 90 the player is 70 units from the target area's centre; the later move to z = 25
  // brings him within 5. The waits of 1.2 seconds give the post time to notice a change.
  GameObject& player = enemy({0, 0, 90});
  // However close the squad, nothing while the target area is empty.
  seconds(3);
  EXPECT_FALSE(c.currentlyCommanding);
  EXPECT_EQ(orders(), "----");
  player.transform().setPosition({0, 0, 25});
  seconds(1.2);
  ASSERT_TRUE(c.currentlyCommanding);
  EXPECT_EQ(c.currentCaptain.get(), &cap);
  EXPECT_EQ(orders(), "FSFF");
  // Still there: the orders stand.
  seconds(2);
  EXPECT_EQ(orders(), "FSFF");
  player.transform().setPosition({0, 0, 90});
  seconds(1.2);
  EXPECT_FALSE(c.currentlyCommanding);
  // Ending a command clears the orders but keeps the captain.
  EXPECT_EQ(c.currentCaptain.get(), &cap);
  EXPECT_EQ(orders(), "----");
  // orders() already reads as empty because the behaviours are killed; the components themselves
  // may leave the objects only on a later frame, so the checks below wait.
  frames(2);
  for (FormationFollower* m : members) {
    EXPECT_EQ(m->getComponent<FlankBehaviour>(), nullptr);
    EXPECT_EQ(m->getComponent<SuppressBehaviour>(), nullptr);
    // Back to the combat slot.
    EXPECT_EQ(core(*m).current(), core(*m).combatBehaviour.get());
  }
}

TEST_F(SquadCommands, AStaggeredCaptainPassesToTheNextAgent) {
  squad4();
  CaptainScript& first = captain("First", {0, 0, -25}, members);
  CaptainScript& second = captain("Second", {3, 0, -25}, members);
  CommandCenter& c = post();
  enemy({0, 0, 20});
  frames(1);
  // The flag is set right before the direct call, with no frame between that could change it. Both
  // captains share the same members, so the orders alone would not tell who commands;
  // currentCaptain does.
  core(first).isStaggered = true;
  c.TryToStartCommand();
  EXPECT_TRUE(c.currentlyCommanding);
  EXPECT_EQ(c.currentCaptain.get(), &second);
  EXPECT_EQ(orders(), "FSFF");
}

TEST_F(SquadCommands, TheOrdersEndWhenACaptainDies) {
  for (bool cancel : {true, false}) {
    SCOPED_TRACE(cancel ? "cancelled on death" : "standing after death");
    // The second round runs in the same engine, and the old pointers name soldiers destroyed at
    // the end of the first. Clearing also makes squad4() start again at x = 0.
    members.clear();
    squad4();
    CaptainScript& cap = captain("Captain", {0, 0, -25}, members);
    cap.shouldCancelOrdersOnDeath = cancel;
    CommandCenter& c = post();
    GameObject& player = enemy({0, 0, 20});
    seconds(1.2);
    ASSERT_TRUE(c.currentlyCommanding);
    ASSERT_EQ(orders(), "FSFF");
    core(cap).KillAI();
    frames(1);
    // The post lets go of the dead captain in both rounds; only the fate of the orders depends on
    // shouldCancelOrdersOnDeath.
    EXPECT_EQ(c.currentCaptain.get(), nullptr);
    EXPECT_EQ(orders(), cancel ? "----" : "FSFF");
    seconds(2);
    EXPECT_EQ(orders(), cancel ? "----" : "FSFF");
    // Without a living captain the post still ends the squad's orders once the area empties.
    player.transform().setPosition({0, 0, 90});
    seconds(1.2);
    EXPECT_FALSE(c.currentlyCommanding);
    EXPECT_EQ(orders(), "----");
    // Members, post and player are removed so that the next round's post finds neither the old
    // squad nor an enemy already in its target area.
    for (FormationFollower* m : members) engine.destroy(&m->gameObject());
    engine.destroy(&c.gameObject());
    engine.destroy(&player);
    frames(1);
  }
}

TEST_F(SquadCommands, AFlankEndsItselfAfterItsLastPointAndTheMemberFightsOn) {
  squad4();
  post();
  frames(2);
  FormationFollower& m = *members[0];  // at (0, 0, -20)
  // The single point is 3 units ahead of A, near enough to be reached within the second that
  // follows. The flank then removes its own component and empties the tactical slot, which hands
  // control back to the combat behaviour.
  m.Flank({eng::ObjectRef(&point("Last Point", {0, 0, -17}))});
  ASSERT_EQ(core(m).current(), m.flankBehave.get());
  seconds(1);
  EXPECT_EQ(m.getComponent<FlankBehaviour>(), nullptr);
  EXPECT_EQ(core(m).tacticalBehaviour.get(), nullptr);
  EXPECT_EQ(core(m).current(), core(m).combatBehaviour.get());
}

TEST_F(SquadCommands, NewOrdersEndTheOldBehaviours) {
  squad4();
  post();
  frames(2);
  FormationFollower& m = *members[0];
  m.Flank(routes[0]->GetRoute());
  FlankBehaviour* flank = m.flankBehave.get();
  ASSERT_NE(flank, nullptr);
  m.Suppress(suppressAt);
  // The old behaviour is killed at once, but its component lasts until a later frame, so the raw
  // pointer can still be read here. After the next frames(1) it must not be used.
  EXPECT_TRUE(flank->killed());
  EXPECT_EQ(m.flankBehave.get(), nullptr);
  SuppressBehaviour* sup = m.suppressBehave.get();
  ASSERT_NE(sup, nullptr);
  // The slot must hold the new behaviour: the end of the old flank may not empty what the new
  // order has just filled.
  EXPECT_EQ(core(m).tacticalBehaviour.get(), sup);
  frames(1);
  EXPECT_EQ(m.getComponent<FlankBehaviour>(), nullptr);
  m.Flank(routes[1]->GetRoute());
  EXPECT_TRUE(sup->killed());
  frames(1);
  EXPECT_EQ(m.getComponent<SuppressBehaviour>(), nullptr);
  EXPECT_EQ(core(m).current(), m.flankBehave.get());
  EXPECT_EQ(m.flankBehave->flankNodes, routes[1]->GetRoute());
}

}  // namespace
