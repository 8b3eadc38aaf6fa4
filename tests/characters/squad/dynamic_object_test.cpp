// World objects that agents use: the invitation (its missing place, the first agent that accepts
// closing it) and the pushed object (the push in its own axes, the body frozen again, the cover
// node behind it switched on a second later and left where it stood).
#include <gtest/gtest.h>

#include "characters/squad/base_script.h"
#include "characters/squad/behaviours.h"
#include "characters/squad/controller_script.h"
#include "characters/squad/cover_node_script.h"
#include "characters/squad/dynamic_object_script.h"
#include "characters/squad/target_script.h"
#include "content/agent_templates.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/navigation/navigation.h"
#include "platform/physics/physics.h"
#include "tests/support/game_state.h"

namespace {

using Brisvane::DynamicObjectAddForceScript;
using Brisvane::DynamicObjectScript;
using eng::GameObject;
using eng::Vec3;

// Each test builds a small scene on the shared floor, lets simulated time run and reads the result
// from component state. The invitation tests bake navigation first, then place soldiers and a
// lever, and tell who accepted by the component that use puts on the agent. The push tests need no
// agents: they send the use message to the object and follow its body and cover node through time.
// Waits fall just before and just after each expected moment, so an effect that comes early fails
// as surely as a late one.
class WorldObjects : public eng::testing::GameTest {
 protected:
  WorldObjects() {
    GameObject& ai = engine.createObject("AI Controller");
    ai.addComponent<Brisvane::ControllerScript>().layerMask = 1;
    GameObject& floor = engine.createObject("Floor");
    floor.addComponent<eng::BoxCollider>().size = {100, 1, 100};
    floor.transform().setPosition({0, -0.5f, 0});
  }
  // Needs the floor from the constructor, whose top lies at y = -0.5 + 0.5 = 0, the height
  // soldiers are placed at. It is a void method because ASSERT_TRUE cannot be used in a
  // constructor.
  void bake() {
    eng::NavMeshBuildSettings s;
    s.layerMask = 1;
    ASSERT_TRUE(engine.ensureModule<eng::NavMeshSystem>().buildFromScene(s));
  }
  // Built while inactive, so the acceptance flag is set before the soldier goes live. buildAgent
  // must come before the flag, since the target script is looked up on the finished agent. The
  // last argument, 2, is the number the invitations list in teamsToAlert.
  GameObject& soldier(const char* name, Vec3 at, bool accepts) {
    GameObject& o = engine.createObject(name);
    o.setActive(false);
    o.transform().setPosition(at);
    agent_templates::buildAgent(engine, o, agent_templates::AgentKind::StoryEnemy, 2);
    o.getComponent<Brisvane::TargetScript>()->canAcceptDynamicObjectRequests = accepts;
    o.setActive(true);
    return o;
  }
  static bool isUsing(GameObject& o) { return o.getComponent<Brisvane::DynamicObject>() != nullptr; }
};

// Everything else favours acceptance: a willing soldier two units away, certain odds and no need
// to be engaging. Only the unset dynamicObjectTransform can hold the invitation back, and it stays
// enabled because nobody took it.
TEST_F(WorldObjects, AnInvitationWithoutAPlaceWarnsAndNeverGoesOut) {
  bake();
  GameObject& a = soldier("A", {2, 0, 0}, true);
  GameObject& lever = engine.createObject("Lever");
  auto& inv = lever.addComponent<DynamicObjectScript>();
  inv.teamsToAlert = {2};
  inv.oddsToLookEachCycle = 1;
  inv.requireEngaging = false;
  seconds(3);
  EXPECT_TRUE(logs.containsWarning("No Dynamic Object Transform found!  Please assign it in the inspector!"));
  EXPECT_TRUE(inv.currentlyEnabled);
  EXPECT_FALSE(isUsing(a));
}

TEST_F(WorldObjects, TheFirstAgentThatAcceptsClosesTheInvitation) {
  struct Case {
    const char* what;
    bool firstAccepts;
  };
  bake();
  for (const Case k : {Case{"the first accepts", true}, Case{"the first refuses", false}}) {
    SCOPED_TRACE(k.what);
    GameObject& first = soldier("First", {2, 0, 0}, k.firstAccepts);
    GameObject& second = soldier("Second", {-2, 0, 0}, true);
    GameObject& faraway = soldier("Far", {0, 0, 40}, true);
    // Far longer than the three seconds or so of a case, so a dodge does not interfere with
    // answering.
    for (GameObject* s : {&first, &second, &faraway}) s->getComponent<Brisvane::BaseScript>()->timeUntilNextDodge = 1000;
    GameObject& lever = engine.createObject("Lever");
    // Kept inactive until the place and settings are assigned; the wait for the first check is
    // then measured from activation.
    lever.setActive(false);
    GameObject& place = engine.createObject("Place", &lever);
    place.transform().setLocalPosition({0, 0, 1});
    auto& inv = lever.addComponent<DynamicObjectScript>();
    inv.dynamicObjectTransform = &place;
    inv.teamsToAlert = {2};
    inv.oddsToLookEachCycle = 1;  // every check invites
    inv.requireEngaging = false;
    lever.setActive(true);
    seconds(0.9);
    EXPECT_TRUE(inv.currentlyEnabled) << "the first check comes after a period";
    seconds(0.3);
    EXPECT_FALSE(inv.currentlyEnabled);
    EXPECT_EQ(isUsing(first), k.firstAccepts);
    // First and Second both stand two units from the lever, so distance does not favour either.
    // Second gets the invitation only when First refuses it.
    EXPECT_EQ(isUsing(second), !k.firstAccepts) << "nobody is asked after the first acceptance";
    EXPECT_FALSE(isUsing(faraway)) << "out of the radius";
    // Closed until opened again: later checks invite nobody else.
    seconds(2);
    EXPECT_FALSE(isUsing(faraway));
    EXPECT_EQ(isUsing(second), !k.firstAccepts);
    for (GameObject* o : {&first, &second, &faraway, &lever}) engine.destroyNow(o);
    frames(1);
  }
}

TEST_F(WorldObjects, APushedObjectMovesAlongItsOwnAxesAndSwitchesItsCoverNodeOn) {
  struct Case {
    const char* what;
    Vec3 relative;
    // The push is turned with the object but not normalised: {0, 1, 1} becomes {1, 1, 0}, and with
    // a force of 5 the expected velocity is {5, 5, 0}, about 7.07 in length.
    Vec3 expectDir;  // in the world, for an object turned 90° to the right
    bool resetKinematic;
  };
  const Case cases[] = {
      {"forward", {0, 0, 1}, {1, 0, 0}, false},
      {"right", {1, 0, 0}, {0, 0, -1}, true},
      {"up and forward", {0, 1, 1}, {1, 1, 0}, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    GameObject& table = engine.createObject("Table");
    table.setActive(false);
    table.transform().setPosition({0, 2, 0});
    table.transform().setEulerAngles({0, 90, 0});
    table.addComponent<eng::BoxCollider>().size = {1, 0.2f, 1};
    auto& body = table.addComponent<eng::Rigidbody>();
    body.isKinematic = true;
    // Without this, falling would add to the vertical velocity, which is compared within 0.05.
    body.useGravity = false;
    GameObject& node = engine.createObject("Cover Node", &table);
    node.transform().setLocalPosition({0, -2, -1});
    auto& cover = node.addComponent<Brisvane::CoverNodeScript>();
    cover.isActive = false;
    auto& push = table.addComponent<DynamicObjectAddForceScript>();
    push.rigidBodyToAddForceTo = &body;
    push.coverNodeToActivate = &cover;
    push.forceToAdd = 5;
    push.relativeVectorToAddForceIn = k.relative;
    push.shouldResetKinematic = k.resetKinematic;
    // With the table at {0, 2, 0} turned 90°, the local offset {0, -2, -1} puts the node at {-1,
    // 0, 0}, opposite the forward push. Taken before activation, because activating the table
    // detaches the node.
    const Vec3 nodeAt = node.transform().position();
    table.setActive(true);
    EXPECT_EQ(node.transform().parent(), nullptr) << "detached when created";
    EXPECT_LT(eng::distance(node.transform().position(), nodeAt), 1e-4f);
    frames(2);

    EXPECT_EQ(table.sendMessage("UseDynamicObject"), 1);
    EXPECT_FALSE(body.isKinematic);
    frames(2);  // a physics step at least
    const Vec3 v = body.velocity();
    EXPECT_LT(eng::distance(v, k.expectDir * 5), 0.05f) << v.x << "," << v.y << "," << v.z;
    seconds(0.9);
    EXPECT_FALSE(cover.isActive);
    seconds(0.2);
    EXPECT_TRUE(cover.isActive) << "switched on a second after the use";
    EXPECT_LT(eng::distance(node.transform().position(), nodeAt), 1e-4f) << "the node stays where it was";
    seconds(0.8);
    // About 1.9 seconds after the use the body is still free; the next check, at about 2.1,
    // expects it frozen only where resetKinematic is set.
    EXPECT_FALSE(body.isKinematic);
    seconds(0.2);
    EXPECT_EQ(body.isKinematic, k.resetKinematic);
    engine.destroyNow(&table);
    // No longer a child of the table, so destroying the table does not remove it.
    engine.destroyNow(&node);
    frames(1);
  }
}

TEST_F(WorldObjects, APushWithoutABodyDoesNothing) {
  GameObject& table = engine.createObject("Table");
  GameObject& node = engine.createObject("Cover Node");
  auto& cover = node.addComponent<Brisvane::CoverNodeScript>();
  cover.isActive = false;
  auto& push = table.addComponent<DynamicObjectAddForceScript>();
  push.coverNodeToActivate = &cover;
  table.sendMessage("UseDynamicObject");
  // Goes past the one-second mark at which a working push would have switched the node on.
  seconds(1.5);
  EXPECT_FALSE(cover.isActive);
}

}  // namespace
