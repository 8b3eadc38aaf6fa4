// Physics: triggers, collisions, queries, forces, bodies, materials and the spring joint.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/physics/physics.h"
#include "tests/support/fixture.h"

namespace eng::testing {
namespace {

// Builds small scenes of colliders and rigid bodies, advances them by whole physics steps, and
// compares hooks, query results, speeds and resting places with figures worked out by hand. The
// usual path is to create objects through the fixture's helpers, attach a ContactLog where hooks
// matter, step the world, then read the log or the body. Pushes and contacts show up after a step,
// so stepping has to come between setup and checks. Tests that loop over cases destroy their
// objects at the end of a pass, because leftovers would take part in the next pass's contacts and
// queries.
constexpr float kStep = 0.02f;

// Counts every trigger and collision hook it receives, and keeps the last collision.
class ContactLog : public Behaviour<ContactLog> {
 public:
  std::string label;
  // Borrowed, and null when the counters are enough. Several logs can write to one journal, which
  // is how a test sees the order in which the two sides of a contact are told. It has to live as
  // long as a log may still receive an enter or exit.
  std::vector<std::string>* journal = nullptr;
  int triggerEnter = 0, triggerStay = 0, triggerExit = 0;
  int collisionEnter = 0, collisionStay = 0, collisionExit = 0;
  // Set by the three trigger hooks and left alone by the collision hooks; null until the first
  // trigger contact.
  Collider* lastOther = nullptr;
  // Overwritten by enter, stay and exit alike. The impact data of an enter is gone once the next
  // stay arrives, so a test that wants it must stop stepping as soon as collisionEnter goes up.
  Collision lastCollision;
  std::vector<Collider*> collidedWith;  // each collision enter's other collider

  // Joins label and hook name, so a log labelled "zone" writes "zone.enter". Does nothing without
  // a journal.
  void note(const char* what) {
    if (journal) journal->push_back(label + "." + what);
  }
  void onTriggerEnter(Collider& o) override { ++triggerEnter, lastOther = &o, note("enter"); }
  // Stays are counted but not written to the journal, which keeps the expected journals to a short
  // list of enters and exits that does not depend on how long the overlap lasted.
  void onTriggerStay(Collider& o) override { ++triggerStay, lastOther = &o; }
  void onTriggerExit(Collider& o) override { ++triggerExit, lastOther = &o, note("exit"); }
  void onCollisionEnter(const Collision& c) override {
    ++collisionEnter, lastCollision = c, note("hit");
    // Keeps the whole sequence, where lastCollision holds one entry. The compound test uses it to
    // prove which parts touched the floor and that no other part did.
    collidedWith.push_back(c.collider);
  }
  void onCollisionStay(const Collision& c) override { ++collisionStay, lastCollision = c; }
  void onCollisionExit(const Collision& c) override { ++collisionExit, lastCollision = c, note("left"); }
};

// Drives a body towards a horizontal speed with a limited acceleration, as a walker does.
class Walker : public Behaviour<Walker> {
 public:
  Vec3 targetVelocity;
  float acceleration = 10;
  // Takes the horizontal gap between wanted and present velocity, cuts it to what the acceleration
  // allows in one step, and adds it as a velocity change. With the default 10 and a step of 0.02 s
  // that is at most 0.2 m/s per step, so 3 m/s from rest takes 15 steps. The y part stays 0, which
  // leaves falling and climbing to gravity and contacts.
  void fixedUpdate() override {
    // The pointer is used unchecked: a Walker needs a Rigidbody on the same object before the
    // first step.
    Rigidbody* rb = getComponent<Rigidbody>();
    const Vec3 v = rb->velocity();
    Vec3 dv = Vec3(targetVelocity.x - v.x, 0, targetVelocity.z - v.z);
    dv = clampMagnitude(dv, acceleration * engine().time().fixedDeltaTime);
    rb->addForce(dv, ForceMode::VelocityChange);
  }
};

// Holds the scene-building helpers shared by the tests below. They return references to objects
// and components that live in the engine, so a reference must not be used after its object has
// been destroyed.
class PhysicsTest : public EngineTest {
 protected:
  // Has to match the frame length that steps() passes to frames(). With equal lengths one frame
  // runs one physics step, and the step counts and distances in the tests rest on that.
  PhysicsTest() { engine.setFixedDeltaTime(kStep); }

  PhysicsWorld& physics() { return engine.ensureModule<PhysicsWorld>(); }
  // One physics step per frame.
  void steps(int n) { frames(n, kStep); }

  // Has no Rigidbody, which is what makes the box static. Size is the full edge length and pos the
  // centre, so the usual floor at y = -0.5 with height 1 has its top face at y = 0. Tests turn it
  // into a trigger or a moving body afterwards by changing the returned object.
  GameObject& staticBox(const std::string& name, Vec3 pos, Vec3 size, int layer = 0) {
    GameObject& o = engine.createObject(name);
    o.setLayer(layer);
    o.transform().setPosition(pos);
    o.addComponent<BoxCollider>().size = size;
    return o;
  }
  // Gravity is off unless asked for, so a body keeps the velocity a test gives it and positions
  // can be worked out as speed times time. The mass is left at its default, which the force tests
  // count on being 1.
  GameObject& sphereBody(const std::string& name, Vec3 pos, float radius = 0.25f, bool gravity = false) {
    GameObject& o = engine.createObject(name);
    o.transform().setPosition(pos);
    o.addComponent<SphereCollider>().radius = radius;
    o.addComponent<Rigidbody>().useGravity = gravity;
    return o;
  }
  // Adds a new log on each call, so one object can carry several, such as an enabled and a
  // disabled one side by side.
  ContactLog& logOn(GameObject& o, const std::string& label, std::vector<std::string>* journal = nullptr) {
    auto& l = o.addComponent<ContactLog>();
    l.label = label;
    l.journal = journal;
    return l;
  }
};

// --- triggers --------------------------------------------------------------------------------

TEST_F(PhysicsTest, PhysicsTriggerCountsForABodyPassingThrough) {
  std::vector<std::string> journal;
  GameObject& zone = staticBox("Zone", {0, 0, 0}, {1, 1, 1});
  zone.getComponent<BoxCollider>()->isTrigger = true;
  ContactLog& zoneLog = logOn(zone, "zone", &journal);
  ContactLog& sleepyLog = logOn(zone, "sleepy");
  sleepyLog.setEnabled(false);  // contact hooks reach disabled components too
  GameObject& ball = sphereBody("Ball", {-2, 0, 0});
  ContactLog& ballLog = logOn(ball, "ball", &journal);
  // At 5 m/s the ball moves 0.1 m per step. Starting from x = -2 it first touches the zone when
  // its centre passes -0.75, the zone's half size of 0.5 plus the radius of 0.25, and it leaves at
  // +0.75.
  ball.getComponent<Rigidbody>()->setVelocity({5, 0, 0});

  steps(60);  // 6 m: well past the zone

  EXPECT_EQ(zoneLog.triggerEnter, 1);
  EXPECT_EQ(zoneLog.triggerExit, 1);
  // Overlap lasts while the centre is within 0.75 of the zone's: 1.5 m at 0.1 m per step.
  EXPECT_GE(zoneLog.triggerStay, 13);
  // Fifteen steps of overlap, the first of them reported as the enter, leave about 14 stays. The
  // range gives one step either way, as rounding decides on which side of the boundary the first
  // and last steps fall.
  EXPECT_LE(zoneLog.triggerStay, 15);
  EXPECT_EQ(ballLog.triggerEnter, 1);
  EXPECT_EQ(ballLog.triggerStay, zoneLog.triggerStay);
  EXPECT_EQ(ballLog.triggerExit, 1);
  EXPECT_EQ(zoneLog.lastOther, ball.getComponent<Collider>());
  EXPECT_EQ(ballLog.lastOther, zone.getComponent<Collider>());
  // Compares order across the two objects, which the counters cannot show: the zone's side hears
  // first, both on the way in and on the way out. The sleepy log has no journal and so does not
  // appear.
  EXPECT_EQ(journal, (std::vector<std::string>{"zone.enter", "ball.enter", "zone.exit", "ball.exit"}));
  // Triggers do not push.
  EXPECT_NEAR(ball.getComponent<Rigidbody>()->velocity().x, 5, 1e-4f);
  EXPECT_EQ(zoneLog.collisionEnter + ballLog.collisionEnter, 0);
  EXPECT_EQ(sleepyLog.triggerEnter, 1);
  EXPECT_EQ(sleepyLog.triggerStay, zoneLog.triggerStay);
}

// A trigger sphere on a child object sits inside the ball's own solid sphere, both on one rigid
// body. The first half passes them through a trigger zone, where the solid sphere counts and the
// sensor does not; the second brings the sensor to a solid block, where the sensor does count.
TEST_F(PhysicsTest, PhysicsTriggerOnAChildReportsToTheBodyObjectToo) {
  GameObject& zone = staticBox("Zone", {0, 0, 0}, {1, 1, 1});
  zone.getComponent<BoxCollider>()->isTrigger = true;
  GameObject& ball = sphereBody("Ball", {-2, 0, 0});
  ContactLog& rootLog = logOn(ball, "root");
  GameObject& sensor = engine.createObject("Sensor", &ball);
  auto& sensorCollider = sensor.addComponent<SphereCollider>();
  sensorCollider.radius = 0.1f;
  sensorCollider.isTrigger = true;
  ContactLog& sensorLog = logOn(sensor, "sensor");
  ball.getComponent<Rigidbody>()->setVelocity({5, 0, 0});

  steps(60);

  // The sensor's object has no Rigidbody of its own; the collider belongs to the body found on its
  // parent.
  EXPECT_EQ(sensorCollider.attachedRigidbody(), ball.getComponent<Rigidbody>());
  EXPECT_EQ(sensorLog.triggerEnter, 0);  // two triggers never meet
  EXPECT_EQ(rootLog.triggerEnter, 1);    // the ball's own sphere meets the zone
  EXPECT_EQ(rootLog.triggerExit, 1);

  // The sensor rides with the ball into a plain static block: both the sensor's object and the
  // body's object hear of it, and the block does not stop the ball through the sensor.
  GameObject& block = staticBox("Block", {0, 3, 0}, {1, 1, 1});
  ContactLog& blockLog = logOn(block, "block");
  // Five steps at 1 m/s end at y = 1.9. The sensor then reaches up to 2.0 and the ball to 2.15,
  // both short of the block's underside at 2.5, so nothing may be reported yet.
  ball.getComponent<Rigidbody>()->setPosition({0, 1.8f, 0});
  ball.getComponent<Rigidbody>()->setVelocity({0, 1, 0});
  steps(5);
  EXPECT_EQ(sensorLog.triggerEnter, 0);
  // At 2.45 the sensor's top is at 2.55, 0.05 inside the block. The ball's solid sphere overlaps
  // the block as well, so the counts below are about trigger hooks, which only the sensor can
  // cause here.
  ball.transform().setPosition({0, 2.45f, 0});  // the sensor (radius 0.1) reaches the block
  ball.getComponent<Rigidbody>()->setVelocity({});
  steps(2);
  EXPECT_EQ(sensorLog.triggerEnter, 1);
  EXPECT_EQ(blockLog.triggerEnter, 1);
  EXPECT_EQ(blockLog.lastOther, &sensorCollider);
}

// Ignoring a pair of colliders stops them from pushing each other but leaves trigger hooks
// working. The zone is ignored in both cases and must still report; the floor is ignored in one,
// and that alone decides whether the ball rests or falls through.
TEST_F(PhysicsTest, PhysicsIgnoredPairsStillTriggerButNoLongerCollide) {
  // The body falls onto a floor and through a trigger; the pair-wise ignore is set for both.
  struct Case {
    bool ignoreFloor;
    bool restsOnFloor;
  };
  for (const Case c : {Case{false, true}, Case{true, false}}) {
    Engine& e = engine;
    GameObject& floor = staticBox("Floor", {0, -0.5f, 0}, {10, 1, 10});
    GameObject& zone = staticBox("Zone", {0, 1, 0}, {2, 1, 2});
    zone.getComponent<BoxCollider>()->isTrigger = true;
    ContactLog& zoneLog = logOn(zone, "zone");
    GameObject& ball = sphereBody("Ball", {0, 3, 0}, 0.25f, true);
    ContactLog& ballLog = logOn(ball, "ball");
    Collider& ballCollider = *ball.getComponent<Collider>();
    physics().ignoreCollision(ballCollider, *zone.getComponent<Collider>());
    if (c.ignoreFloor) physics().ignoreCollision(ballCollider, *floor.getComponent<Collider>());
    EXPECT_TRUE(physics().getIgnoreCollision(ballCollider, *zone.getComponent<Collider>()));

    // Two seconds. A free fall covers about 19.6 m in that time, so a ball that passes the floor
    // is far below -1 at the end, while one that is stopped has had time to come to rest at its
    // radius, 0.25.
    steps(100);

    EXPECT_EQ(zoneLog.triggerEnter, 1) << c.ignoreFloor;
    EXPECT_EQ(ballLog.triggerEnter, 1) << c.ignoreFloor;
    const float y = ball.transform().position().y;
    if (c.restsOnFloor) {
      EXPECT_NEAR(y, 0.25f, 0.02f);
      EXPECT_EQ(ballLog.collisionEnter, 1);
    } else {
      EXPECT_LT(y, -1.0f);
      EXPECT_EQ(ballLog.collisionEnter, 0);
    }
    // The next case builds its own floor, zone and ball at the same places, so these have to go
    // first or the new ball would land on the old floor.
    e.destroyNow(&floor);
    e.destroyNow(&zone);
    e.destroyNow(&ball);
  }
}

// Four ways for a trigger to leave the world while something is inside it. In each of them both
// sides must get one exit, with the zone told first, even though no movement ended the overlap.
TEST_F(PhysicsTest, PhysicsTriggerThatGoesAwaySendsExitToBothSides) {
  enum class How { DisableCollider, DeactivateObject, DestroyAtEndOfFrame, DestroyNow };
  for (How how : {How::DisableCollider, How::DeactivateObject, How::DestroyAtEndOfFrame, How::DestroyNow}) {
    std::vector<std::string> journal;  // outlives the zone's own log
    auto count = [&journal](const std::string& what) { return std::count(journal.begin(), journal.end(), what); };
    GameObject& zone = staticBox("Zone", {0, 0, 0}, {2, 2, 2});
    zone.getComponent<BoxCollider>()->isTrigger = true;
    logOn(zone, "zone", &journal);
    // Two of the cases destroy the zone, after which the plain reference must not be touched. The
    // clean-up at the end of the loop asks this handle for the object instead.
    const ObjectRef zoneRef(&zone);
    GameObject& ball = sphereBody("Ball", {0, 0, 0});
    ContactLog& ballLog = logOn(ball, "ball", &journal);
    steps(3);
    ASSERT_EQ(ballLog.triggerEnter, 1);

    switch (how) {
      case How::DisableCollider: zone.getComponent<BoxCollider>()->setEnabled(false); break;
      case How::DeactivateObject: zone.setActive(false); break;
      // Deferred: the zone lives on until the end of a frame, which is why no exit may have been
      // seen before the short frame below has run.
      case How::DestroyAtEndOfFrame: engine.destroy(&zone); break;
      case How::DestroyNow: engine.destroyNow(&zone); break;
    }
    if (how == How::DestroyAtEndOfFrame) {
      EXPECT_EQ(count("ball.exit"), 0);
      // One millisecond is far less than the fixed step of 0.02 s, so the frame does its
      // end-of-frame work without advancing the physics.
      frames(1, 0.001f);  // no physics step: the exit comes from the destroy itself
    }
    EXPECT_EQ(count("ball.exit"), 1) << int(how);
    EXPECT_EQ(count("zone.exit"), 1) << int(how);
    // Further steps without the zone would bring out a second exit or a new enter, if the pair
    // were still being tracked.
    steps(3);
    EXPECT_EQ(journal, (std::vector<std::string>{"zone.enter", "ball.enter", "zone.exit", "ball.exit"})) << int(how);
    // Three steps were run before the zone went: the first gave the enter and the other two a stay
    // each. The steps afterwards must add none.
    EXPECT_EQ(ballLog.triggerStay, 2) << int(how);
    engine.destroyNow(&ball);
    engine.destroyNow(zoneRef.get());
    frames(1, 0.001f);
  }
}

// The ball stays in place while the collider is switched off and on again. Switching off ends the
// overlap with an exit, and switching on starts a new one, so the enters run one ahead of the
// exits.
TEST_F(PhysicsTest, PhysicsReenabledTriggerEntersAgain) {
  GameObject& zone = staticBox("Zone", {0, 0, 0}, {2, 2, 2});
  auto& box = *zone.getComponent<BoxCollider>();
  box.isTrigger = true;
  GameObject& ball = sphereBody("Ball", {0, 0, 0});
  ContactLog& ballLog = logOn(ball, "ball");
  steps(2);
  box.setEnabled(false);
  steps(2);
  box.setEnabled(true);
  steps(2);
  EXPECT_EQ(ballLog.triggerEnter, 2);
  EXPECT_EQ(ballLog.triggerExit, 1);
}

// --- collisions ------------------------------------------------------------------------------

TEST_F(PhysicsTest, PhysicsCollisionEnterStayExitWithContacts) {
  GameObject& floor = staticBox("Floor", {0, -0.5f, 0}, {10, 1, 10});
  ContactLog& floorLog = logOn(floor, "floor");
  GameObject& crate = engine.createObject("Crate");
  crate.transform().setPosition({0, 2, 0});
  crate.addComponent<BoxCollider>();
  auto& rb = crate.addComponent<Rigidbody>();
  ContactLog& crateLog = logOn(crate, "crate");

  // Falls 1.5 m: about 5.4 m/s at impact.
  for (int i = 0; i < 100 && crateLog.collisionEnter == 0; ++i) steps(1);
  // The loop steps one at a time and stops at the step that brings the enter, so lastCollision
  // still holds the impact. One more step would replace it with a stay, whose relative velocity is
  // that of a resting crate.
  ASSERT_EQ(crateLog.collisionEnter, 1);
  EXPECT_EQ(floorLog.collisionEnter, 1);
  // A reference into the log, not a copy: it shows the impact until the next step and whatever was
  // logged last after that.
  const Collision& hit = crateLog.lastCollision;
  EXPECT_EQ(hit.collider, floor.getComponent<Collider>());
  EXPECT_EQ(hit.object, &floor);
  EXPECT_EQ(hit.rigidbody, nullptr);
  // The crate falls at about -5.4 m/s and the floor stands still, so 0 - (-5.4) gives a positive
  // value. The floor's own log sees the opposite sign, as it does for the normal.
  EXPECT_GT(hit.relativeVelocity.y, 4.5f);  // the floor's velocity minus the crate's
  ASSERT_FALSE(hit.contacts.empty());
  for (const ContactPoint& p : hit.contacts) {
    EXPECT_NEAR(p.normal.y, 1, 1e-3f);  // from the floor towards the crate
    EXPECT_NEAR(p.point.y, 0, 0.05f);
    EXPECT_EQ(p.thisCollider, crate.getComponent<Collider>());
    EXPECT_EQ(p.otherCollider, floor.getComponent<Collider>());
  }
  EXPECT_EQ(floorLog.lastCollision.rigidbody, &rb);
  ASSERT_FALSE(floorLog.lastCollision.contacts.empty());
  EXPECT_NEAR(floorLog.lastCollision.contacts[0].normal.y, -1, 1e-3f);
  EXPECT_LT(floorLog.lastCollision.relativeVelocity.y, -4.5f);

  steps(50);
  EXPECT_EQ(crateLog.collisionEnter, 1);  // resting does not flicker
  // Fifty steps should give a stay each; the bound leaves room for one that is missing.
  EXPECT_GE(crateLog.collisionStay, 49);
  EXPECT_EQ(crateLog.collisionExit, 0);

  // Moved straight out of contact, so the pair ends at the next step. The collision passed to the
  // exit hook carries no contact points, since nothing touches any more.
  rb.setPosition({0, 5, 0});
  steps(1);
  EXPECT_EQ(crateLog.collisionExit, 1);
  EXPECT_EQ(floorLog.collisionExit, 1);
  EXPECT_TRUE(crateLog.lastCollision.contacts.empty());
}

TEST_F(PhysicsTest, PhysicsCompoundPartsReportThemselvesAndIgnoreOneByOne) {
  GameObject& floor = staticBox("Floor", {0, -0.5f, 0}, {10, 1, 10});
  ContactLog& floorLog = logOn(floor, "floor");
  GameObject& cart = engine.createObject("Cart");
  cart.transform().setPosition({0, 1, 0});
  auto& rb = cart.addComponent<Rigidbody>();
  // One wheel carries the whole cart from 1 m off its centre. Free to rotate, the cart would tip
  // over towards the other wheel and its height would no longer be that of a wheel on the floor.
  rb.freezeRotation = true;
  ContactLog& cartLog = logOn(cart, "cart");
  Collider* parts[2];
  for (int i = 0; i < 2; ++i) {
    GameObject& wheel = engine.createObject("Wheel", &cart);
    wheel.transform().setLocalPosition({i ? 1.0f : -1.0f, 0, 0});
    parts[i] = &wheel.addComponent<SphereCollider>();
  }
  ContactLog& wheelLog = logOn(parts[1]->gameObject(), "wheel");
  // Applies to this one part against the floor. The second wheel is on the same body and keeps
  // colliding, so ignoring a part must not ignore the body.
  physics().ignoreCollision(*parts[0], *floor.getComponent<Collider>());
  steps(60);
  // Two wheel colliders under one Rigidbody make a single body, and the static floor is not
  // counted.
  EXPECT_EQ(physics().bodyCount(), 1);
  EXPECT_NEAR(cart.transform().position().y, 0.5f, 0.02f);  // held up by the second wheel alone
  // Collisions name the part that touched, not the body's root, and the list would also show the
  // first wheel if it had touched even once.
  EXPECT_EQ(floorLog.collidedWith, (std::vector<Collider*>{parts[1]}));
  EXPECT_EQ(floorLog.lastCollision.rigidbody, &rb);
  EXPECT_EQ(cartLog.collisionEnter, 1);  // the body's object hears of its part's contact
  EXPECT_EQ(wheelLog.collisionEnter, 1);
  EXPECT_EQ(wheelLog.lastCollision.contacts.at(0).thisCollider, parts[1]);
}

// A body with one collider centred on it uses the collider's shape directly; moving the
// collider off the centre, or adding a second one, turns it into a compound (and back). The contact with
// the floor goes on through every change, and queries see each shape where it is.
TEST_F(PhysicsTest, PhysicsBodyOfOneColliderKeepsItsContactAsItsShapeChanges) {
  staticBox("Floor", {0, -0.5f, 0}, {20, 1, 20});
  GameObject& crate = engine.createObject("Crate");
  crate.transform().setPosition({0, 0.5f, 0});
  auto& box = crate.addComponent<BoxCollider>();
  auto& rb = crate.addComponent<Rigidbody>();
  rb.freezeRotation = true;
  ContactLog& log = logOn(crate, "crate");
  steps(30);
  EXPECT_NEAR(crate.transform().position().y, 0.5f, 0.02f);
  RaycastHit hit;
  ASSERT_TRUE(physics().raycast({-5, 0.5f, 0}, Vec3::right(), hit));
  EXPECT_EQ(hit.collider, &box);
  // The ray starts at x = -5 and the unit box has its near face at -0.5. Sliding the box by 0.3
  // below moves that face to -0.2, which makes the distance 4.8.
  EXPECT_NEAR(hit.distance, 4.5f, 0.02f);

  box.center = {0.3f, 0, 0};  // the box slides within the body, still on the floor
  steps(30);
  ASSERT_TRUE(physics().raycast({-5, 0.5f, 0}, Vec3::right(), hit));
  EXPECT_EQ(hit.collider, &box);
  EXPECT_NEAR(hit.distance, 4.8f, 0.02f);
  EXPECT_NEAR(crate.transform().position().y, 0.5f, 0.02f);

  // A second collider on a child object joins the crate's body. Its centre ends up at y = 2.5 with
  // radius 0.25, so a ray down from y = 5 meets it at 2.75, after 2.25 m.
  GameObject& lid = engine.createObject("Lid", &crate);
  lid.transform().setLocalPosition({0, 2, 0});
  auto& ball = lid.addComponent<SphereCollider>();
  ball.radius = 0.25f;
  steps(10);
  ASSERT_TRUE(physics().raycast({0, 5, 0}, Vec3::down(), hit));
  EXPECT_EQ(hit.collider, &ball);
  EXPECT_NEAR(hit.distance, 2.25f, 0.02f);
  EXPECT_EQ(hit.rigidbody, &rb);

  // Both changes are made before the next step, taking the body from two colliders and an offset
  // box back to one centred box.
  box.center = Vec3();
  engine.destroyNow(&lid);  // alone and centred again
  steps(60);
  EXPECT_NEAR(crate.transform().position().y, 0.5f, 0.02f);
  // The shape was changed three times while the crate lay on the floor. A contact dropped and made
  // again on the way would show as a second enter or as an exit. The stays run through 130 steps
  // in total, of which more than 100 must report.
  EXPECT_EQ(log.collisionEnter, 1);
  EXPECT_EQ(log.collisionExit, 0);
  EXPECT_GT(log.collisionStay, 100);
  ASSERT_TRUE(physics().raycast({-5, 0.5f, 0}, Vec3::right(), hit));
  EXPECT_NEAR(hit.distance, 4.5f, 0.02f);
}

// A collider class of the game's own that listens for contacts.
class NoisyBox : public Behaviour<NoisyBox, BoxCollider> {
 public:
  // Counts without a separate log component: the collider itself is the listener.
  int stays = 0;
  void onCollisionStay(const Collision&) override { ++stays; }
};

// Hooks reach a collider subclass that overrides them, and a listener added to an object long
// after its contact began, while the body rests asleep, with the contact's points.
TEST_F(PhysicsTest, PhysicsHooksReachLateListenersAndSleepingContacts) {
  GameObject& floor = engine.createObject("Floor");
  floor.transform().setPosition({0, -0.5f, 0});
  auto& box = floor.addComponent<NoisyBox>();
  box.size = {10, 1, 10};
  GameObject& ball = sphereBody("Ball", {0, 0.3f, 0}, 0.25f, true);
  // Four seconds, long enough for the ball to drop its 5 cm, settle and pass the default sleep
  // delay of 2 s.
  steps(200);
  ASSERT_TRUE(ball.getComponent<Rigidbody>()->isSleeping());
  // More stays than the waking time alone would give, so the hook must keep coming while the ball
  // sleeps.
  EXPECT_GT(box.stays, 150);
  // The contact began long before this log existed. It gets no enter for it, but one stay per step
  // from here on, with contact points even though the sleeping body is not being simulated anew.
  ContactLog& late = logOn(ball, "ball");
  steps(5);
  EXPECT_EQ(late.collisionEnter, 0);
  EXPECT_EQ(late.collisionStay, 5);
  ASSERT_FALSE(late.lastCollision.contacts.empty());
  EXPECT_NEAR(late.lastCollision.contacts[0].normal.y, 1, 1e-3f);
  EXPECT_NEAR(late.lastCollision.contacts[0].point.y, 0, 0.02f);
  EXPECT_EQ(late.lastCollision.collider, &box);
  // Woken and lifted off, it leaves once.
  ball.getComponent<Rigidbody>()->setPosition({0, 2, 0});
  steps(2);
  EXPECT_EQ(late.collisionExit, 1);
}

// Pairs with nobody listening on either side are only tracked; a listener added later hears
// the pair's stays, with its contact points, and its exit, whether the body rests or rolls.
TEST_F(PhysicsTest, PhysicsUnheardContactsAreHeardOnceSomeoneListens) {
  for (bool rolling : {false, true}) {
    GameObject& floor = staticBox("Floor", {0, -0.5f, 0}, {40, 1, 40});
    GameObject& ball = sphereBody("Ball", {0, 0.3f, 0}, 0.25f, true);
    auto& rb = *ball.getComponent<Rigidbody>();
    // Twenty steps let the ball settle but are too few for it to fall asleep; 200 take it well
    // past the sleep delay. The two cases cover a contact that is being worked on and one that
    // rests.
    steps(rolling ? 20 : 200);
    if (rolling) rb.setVelocity({2, 0, 0});
    else ASSERT_TRUE(rb.isSleeping());
    // Runs the contact on for a step with nobody listening, so that the log added next joins a
    // pair that already exists.
    steps(1);
    ContactLog& late = logOn(floor, "floor");
    steps(3);
    EXPECT_EQ(late.collisionEnter, 0) << rolling;
    EXPECT_EQ(late.collisionStay, 3) << rolling;
    ASSERT_FALSE(late.lastCollision.contacts.empty()) << rolling;
    EXPECT_NEAR(late.lastCollision.contacts[0].normal.y, -1, 1e-3f) << rolling;  // from the ball to the floor
    EXPECT_EQ(late.lastCollision.rigidbody, &rb);
    // Lifts the ball clear of the floor. For the resting case this also has to wake it, or the
    // exit would not come.
    rb.setPosition({0, 3, 0});
    steps(1);
    EXPECT_EQ(late.collisionExit, 1) << rolling;
    engine.destroyNow(&floor);
    engine.destroyNow(&ball);
  }
}

// Fewer solver passes leave a stack of crates squashed deeper into itself; the default holds it.
TEST_F(PhysicsTest, PhysicsSolverIterationsFirmUpAStack) {
  // Builds eight crates exactly touching, with centres from 0.5 to 7.5, lets them settle for one
  // second, and returns the height of the top one. Floor and crates are destroyed before it
  // returns, so each call measures a stack of its own. The iteration count stays set in the world
  // until the next call changes it.
  auto stackTop = [&](int iterations) {
    physics().solverIterations = iterations;
    GameObject& floor = staticBox("Floor", {0, -0.5f, 0}, {10, 1, 10});
    std::vector<GameObject*> crates;
    for (int i = 0; i < 8; ++i) {
      GameObject& crate = engine.createObject("Crate");
      crate.transform().setPosition({0, 0.5f + float(i), 0});
      crate.addComponent<BoxCollider>();
      crate.addComponent<Rigidbody>().mass = 10;
      crates.push_back(&crate);
    }
    steps(50);
    const float top = crates.back()->transform().position().y;
    engine.destroyNow(&floor);
    for (GameObject* c : crates) engine.destroyNow(c);
    return top;
  };
  // The three runs happen from left to right, each with its own iteration count.
  const float firm = stackTop(10), soft = stackTop(1), none = stackTop(0);
  EXPECT_NEAR(firm, 7.5f, 0.05f);
  EXPECT_LT(soft, firm - 0.02f);
  EXPECT_LT(none, firm - 0.02f);  // below 1 counts as 1 (and does not stop the solver)
  // A solver that did no work at all would let the crates sink through each other and the floor.
  // Losing less than one crate's height in total shows that it still ran.
  EXPECT_GT(none, 6.5f);
}

// When a body falls asleep follows the world's delay and thresholds: a ball settling on a
// floor, and one rolling slowly across it, which sleeps only under thresholds above its speed.
TEST_F(PhysicsTest, PhysicsSleepDelayAndThresholdsDecideWhenBodiesRest) {
  // One set of world settings and a rolling speed, with the time window in which the ball must
  // fall asleep. The earliest time equals the delay in force, as a body has to be slow for that
  // long; the latest adds a second for settling.
  struct Case {
    float delay, linear, angular;
    float rollSpeed;
    float earliest, latest;  // seconds from the start within which it falls asleep (-1: not in 7 s)
  };
  const Case cases[] = {
      {.delay = 2, .linear = 0.1f, .angular = 0.1f, .rollSpeed = 0, .earliest = 2, .latest = 3},  // the defaults
      {.delay = -1, .linear = NAN, .angular = -3, .rollSpeed = 0, .earliest = 2, .latest = 3},  // ignored
      {.delay = 0.5f, .linear = 0.1f, .angular = 0.1f, .rollSpeed = 0, .earliest = 0.5f, .latest = 1.5f},
      {.delay = 0, .linear = 0.1f, .angular = 0.1f, .rollSpeed = 0, .earliest = -1, .latest = -1},
      {.delay = 0.5f, .linear = 0.1f, .angular = 0.1f, .rollSpeed = 0.5f, .earliest = -1, .latest = -1},
      {.delay = 0.5f, .linear = 1, .angular = 10, .rollSpeed = 0.5f, .earliest = 0.5f, .latest = 1.5f},
  };
  for (const Case& c : cases) {
    // The world keeps these between passes, so each case sets all three, and the values to be
    // ignored follow a case that used the defaults.
    physics().sleepDelay = c.delay;
    physics().sleepLinearSpeed = c.linear;
    physics().sleepAngularSpeed = c.angular;
    GameObject& floor = staticBox("Floor", {0, -0.5f, 0}, {200, 1, 200});
    // Starts 1 cm above its resting height, so it has a short drop to settle from.
    GameObject& ball = sphereBody("Ball", {0, 0.26f, 0}, 0.25f, true);
    auto& rb = *ball.getComponent<Rigidbody>();
    if (c.rollSpeed > 0) {
      rb.setVelocity({c.rollSpeed, 0, 0});
      // Rolling without slipping: the spin is speed over radius, 0.5 / 0.25 = 2 rad/s, negative
      // about z for a motion along +x. With this match friction has no slip to remove, and the
      // ball keeps its speed. The spin of 2 is also why the last case needs a high angular
      // threshold as well as a linear one.
      rb.setAngularVelocity({0, 0, -c.rollSpeed / 0.25f});
    }
    float asleepAt = -1;
    // Up to 360 steps, 7.2 s, ending at the first step after which the body sleeps. If that does
    // not happen asleepAt stays -1, which is what the cases with a negative earliest time check
    // for.
    for (int i = 1; i <= 360 && asleepAt < 0; ++i) {
      steps(1);
      if (rb.isSleeping()) asleepAt = float(i) * kStep;
    }
    if (c.earliest < 0) {
      EXPECT_LT(asleepAt, 0) << c.delay << " " << c.linear;
    } else {
      EXPECT_GE(asleepAt, c.earliest) << c.delay << " " << c.linear;
      EXPECT_LE(asleepAt, c.latest) << c.delay << " " << c.linear;
    }
    engine.destroyNow(&floor);
    engine.destroyNow(&ball);
  }
}

// --- layers ----------------------------------------------------------------------------------

TEST_F(PhysicsTest, PhysicsLayerMatrixStopsCollisionsAndTriggers) {
  physics().ignoreLayerCollision(8, 9);
  // Asked with the layers swapped: the matrix has no order. The check on 8 with 8 makes sure that
  // the rest of the row was left alone.
  EXPECT_TRUE(physics().getIgnoreLayerCollision(9, 8));
  EXPECT_FALSE(physics().getIgnoreLayerCollision(8, 8));
  GameObject& floor = staticBox("Floor", {0, -0.5f, 0}, {10, 1, 10}, 9);
  GameObject& zone = staticBox("Zone", {0, 2, 0}, {2, 1, 2}, 9);
  zone.getComponent<BoxCollider>()->isTrigger = true;
  GameObject& ghost = sphereBody("Ghost", {0, 4, 0}, 0.25f, true);
  ghost.setLayer(8);
  ContactLog& ghostLog = logOn(ghost, "ghost");
  // The control: its layer, 10, is not in the ignored pair, so the same floor stops it. At x = 3
  // it falls clear of both the zone and the ghost.
  GameObject& ball = sphereBody("Ball", {3, 4, 0}, 0.25f, true);
  ball.setLayer(10);
  steps(100);
  (void)floor;
  // Two seconds of falling through a zone and a floor on layer 9, with neither a trigger nor a
  // collision reported.
  EXPECT_LT(ghost.transform().position().y, -1.0f);
  EXPECT_EQ(ghostLog.collisionEnter + ghostLog.triggerEnter, 0);
  EXPECT_NEAR(ball.transform().position().y, 0.25f, 0.02f);

  physics().ignoreLayerCollision(8, 9, false);
  EXPECT_FALSE(physics().getIgnoreLayerCollision(8, 9));
  // Clears earlier messages so that the warning found below comes from the call with layer 40.
  // Layer bits live in a 32-bit mask, hence 0..31.
  logs.clear();
  physics().ignoreLayerCollision(8, 40);
  EXPECT_TRUE(logs.containsWarning("0..31"));
}

// --- queries ---------------------------------------------------------------------------------

TEST_F(PhysicsTest, PhysicsRaycastHonoursLayerMasks) {
  staticBox("Near", {0, 0, 5}, {1, 1, 1}, 3);
  staticBox("Far", {0, 0, 10}, {1, 1, 1}, 5);
  struct Case {
    // Bit n stands for layer n, so 1u << 3 selects the nearer box, its complement hides it and
    // lets the ray reach the farther one, and 0 selects nothing.
    uint32_t mask;
    const char* expected;  // nullptr: no hit
  };
  const Case cases[] = {
      {kAllLayers, "Near"},
      {1u << 3, "Near"},
      {1u << 5, "Far"},
      {~(1u << 3), "Far"},
      {1u << 4, nullptr},
      {0, nullptr},
  };
  for (const Case& c : cases) {
    RaycastHit hit;
    const bool got = physics().raycast({0, 0, 0}, Vec3::forward(), hit, 100, c.mask);
    EXPECT_EQ(got, c.expected != nullptr) << c.mask;
    if (got && c.expected) {
      EXPECT_EQ(hit.object->name(), c.expected) << c.mask;
    }
  }
  // A layer change is seen by the next query.
  engine.find("Near")->setLayer(5);
  RaycastHit hit;
  // Both boxes are on layer 5 now, so the nearer one wins. No step has run since the change.
  ASSERT_TRUE(physics().raycast({0, 0, 0}, Vec3::forward(), hit, 100, 1u << 5));
  EXPECT_EQ(hit.object->name(), "Near");
}

TEST_F(PhysicsTest, PhysicsHitReportsColliderObjectBodyPointNormalAndDistance) {
  GameObject& wall = staticBox("Wall", {0, 0, 5}, {4, 4, 1});
  GameObject& crate = engine.createObject("Crate");
  crate.transform().setPosition({10, 0, 0});
  auto& rb = crate.addComponent<Rigidbody>();
  rb.useGravity = false;
  crate.addComponent<BoxCollider>();
  GameObject& lid = engine.createObject("Lid", &crate);
  lid.transform().setLocalPosition({0, 1, 0});
  auto& lidCollider = lid.addComponent<SphereCollider>();
  lidCollider.radius = 0.25f;

  RaycastHit hit;
  ASSERT_TRUE(physics().raycast({0, 0, 0}, Vec3::forward(), hit));
  EXPECT_EQ(hit.collider, wall.getComponent<Collider>());
  EXPECT_EQ(hit.object, &wall);
  EXPECT_EQ(hit.rigidbody, nullptr);
  EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
  EXPECT_NEAR(hit.point.z, 4.5f, 1e-3f);
  EXPECT_NEAR(hit.normal.z, -1, 1e-3f);
  EXPECT_EQ(hit.transform(), &wall.transform());

  // A part of a compound body reports itself and the body.
  ASSERT_TRUE(physics().raycast({10, 1, -5}, Vec3::forward(), hit));
  EXPECT_EQ(hit.collider, &lidCollider);
  EXPECT_EQ(hit.object, &lid);
  EXPECT_EQ(hit.rigidbody, &rb);
  // The lid's centre is at z = 0 with radius 0.25, so the ray from z = -5 travels 4.75 m.
  EXPECT_NEAR(hit.distance, 4.75f, 1e-3f);
  ASSERT_TRUE(physics().raycast({10, 0, -5}, Vec3::forward(), hit));
  EXPECT_EQ(hit.collider, crate.getComponent<BoxCollider>());
  EXPECT_EQ(physics().bodyCount(), 1);

  // The part moves with the body.
  rb.setVelocity({0, 5, 0});
  // At 5 m/s for 0.2 s the body rises 1 m, taking the lid from y = 1 to y = 2. Gravity is off, so
  // the distance is exact.
  steps(10);
  // The crate itself has moved up to y = 1 and may well be hit there. The test therefore rules out
  // the lid as the thing hit rather than asking for no hit.
  EXPECT_FALSE(physics().raycast({10, 1, -5}, Vec3::forward(), hit, 100, kAllLayers) && hit.collider == &lidCollider);
  ASSERT_TRUE(physics().raycast({10, 2, -5}, Vec3::forward(), hit));
  EXPECT_EQ(hit.collider, &lidCollider);
}

TEST_F(PhysicsTest, PhysicsAllHitsComeSortedByDistance) {
  // Created out of order; the two at 6 tie and keep creation order.
  for (float z : {9.0f, 3.0f, 6.0f, 12.0f}) staticBox("Box" + std::to_string(int(z)), {0, 0, z}, {1, 1, 1});
  staticBox("Twin", {0, 0, 6}, {1, 1, 1});
  std::vector<RaycastHit> hits;
  // The reach of 10 takes in the front faces at 2.5, 5.5 (twice) and 8.5 but not the one at 11.5,
  // so four of the five boxes are found.
  ASSERT_EQ(physics().raycastAll({0, 0, 0}, Vec3::forward(), hits, 10), 4);
  std::vector<std::string> names;
  for (const RaycastHit& h : hits) names.push_back(h.object->name());
  EXPECT_EQ(names, (std::vector<std::string>{"Box3", "Box6", "Twin", "Box9"}));
  EXPECT_NEAR(hits[0].distance, 2.5f, 1e-3f);
  EXPECT_NEAR(hits[3].distance, 8.5f, 1e-3f);

  RaycastHit first;
  ASSERT_TRUE(physics().raycast({0, 0, 0}, Vec3::forward(), first));
  EXPECT_EQ(first.object->name(), "Box3");
  // Starts at z = 4, past the back of the first box at 3.5, so that the two boxes at 6 are the
  // nearest and tie.
  ASSERT_TRUE(physics().raycast({0, 0, 4}, Vec3::forward(), first));
  EXPECT_EQ(first.object->name(), "Box6");  // the tie goes to the one created first

  hits.clear();
  ASSERT_EQ(physics().sphereCastAll({0, 0, 0}, 0.2f, Vec3::forward(), hits, 100), 5);
  for (std::size_t i = 1; i < hits.size(); ++i) EXPECT_LE(hits[i - 1].distance, hits[i].distance);
  // A sphere touches as soon as its front does: the face at 2.5 less the radius of 0.2 gives 2.3.
  // The sweep is found with a looser tolerance than the rays.
  EXPECT_NEAR(hits[0].distance, 2.3f, 2e-3f);
  hits.clear();
  ASSERT_EQ(physics().capsuleCastAll({0, -0.2f, 0}, {0, 0.2f, 0}, 0.2f, Vec3::forward(), hits, 100), 5);
  EXPECT_EQ(hits[4].object->name(), "Box12");
}

TEST_F(PhysicsTest, PhysicsZeroDirectionHitsNothing) {
  staticBox("Box", {0, 0, 0}, {1, 1, 1});
  RaycastHit hit;
  // Begins with one entry, so that the check for an empty list proves that a query without a
  // direction still clears what was there.
  std::vector<RaycastHit> hits{RaycastHit{}};
  const Vec3 origin{0, 0, -3}, zero;
  EXPECT_FALSE(physics().raycast(origin, zero, hit));
  // Not exactly zero, but too short to give a usable direction: its squared length, 1e-40, is
  // below the range of normal floats.
  EXPECT_FALSE(physics().raycast(origin, {1e-20f, 0, 0}, hit));
  EXPECT_EQ(physics().raycastAll(origin, zero, hits), 0);
  EXPECT_TRUE(hits.empty());
  EXPECT_FALSE(physics().sphereCast(origin, 0.5f, zero, hit));
  EXPECT_FALSE(physics().capsuleCast(origin, origin + Vec3(0, 1, 0), 0.5f, zero, hit));
  // Both ends are the same point, which leaves no direction either.
  EXPECT_FALSE(physics().linecast(origin, origin, hit));
  // The same queries with a direction do hit.
  EXPECT_TRUE(physics().raycast(origin, Vec3::forward(), hit));
  EXPECT_TRUE(physics().sphereCast(origin, 0.5f, Vec3::forward(), hit));
}

TEST_F(PhysicsTest, PhysicsQueriesStartingInsideSkipThatCollider) {
  // The same test against each shape: from inside it, the ray reaches the wall behind.
  GameObject& wall = staticBox("Wall", {0, 0, 10}, {4, 4, 1});
  // The winding matters. From inside, the ray meets these triangles from behind, where a mesh
  // collider reports no hit, and the lines from outside need front faces to hit.
  auto cube = [](MeshCollider& m) {
    // A closed cube of side 2 around the origin, wound outwards.
    m.setMesh({{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1}, {-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}},
              {0, 2, 1, 0, 3, 2, 4, 5, 6, 4, 6, 7, 0, 1, 5, 0, 5, 4, 3, 7, 6, 3, 6, 2, 0, 4, 7, 0, 7, 3, 1, 2, 6, 1, 6, 5});
  };
  // Shapes chosen so that each has a surface 1 m from the origin along z. This lets one set of
  // distances serve the whole loop.
  enum class Shape { Box, Sphere, Capsule, Mesh, ConvexMesh };
  for (Shape shape : {Shape::Box, Shape::Sphere, Shape::Capsule, Shape::Mesh, Shape::ConvexMesh}) {
    GameObject& o = engine.createObject("Shape");
    Collider* c = nullptr;
    switch (shape) {
      case Shape::Box: c = &o.addComponent<BoxCollider>(); static_cast<BoxCollider*>(c)->size = {2, 2, 2}; break;
      case Shape::Sphere: c = &o.addComponent<SphereCollider>(); static_cast<SphereCollider*>(c)->radius = 1; break;
      case Shape::Capsule: {
        auto& capsule = o.addComponent<CapsuleCollider>();
        capsule.radius = 1;
        capsule.height = 4;
        c = &capsule;
        break;
      }
      case Shape::Mesh:
      case Shape::ConvexMesh: {
        auto& mesh = o.addComponent<MeshCollider>();
        cube(mesh);
        mesh.convex = shape == Shape::ConvexMesh;
        c = &mesh;
        break;
      }
    }
    RaycastHit hit;
    // The wall's front face is at z = 9.5. Reaching it shows that the shape around the start was
    // passed over without ending the ray.
    ASSERT_TRUE(physics().raycast({0, 0, 0}, Vec3::forward(), hit)) << int(shape);
    EXPECT_EQ(hit.object, &wall) << int(shape);
    // Lines: out of it misses it, into it hits it (the two-way sight test).
    EXPECT_FALSE(physics().linecast({0, 0, 0}, {0, 0, 5}, hit)) << int(shape);
    const float tolerance = shape == Shape::ConvexMesh ? 0.015f : 1e-3f;  // hulls carry a small margin
    ASSERT_TRUE(physics().linecast({0, 0, 5}, {0, 0, 0}, hit)) << int(shape);
    EXPECT_EQ(hit.collider, c) << int(shape);
    // From z = 5 to the shape's surface at z = 1. Run the other way, the line starts inside and
    // finds nothing, since it ends at 5, short of the wall.
    EXPECT_NEAR(hit.distance, 4, tolerance) << int(shape);
    // From outside, the ray hits the near surface.
    ASSERT_TRUE(physics().raycast({0, 0, -5}, Vec3::forward(), hit)) << int(shape);
    EXPECT_EQ(hit.collider, c) << int(shape);
    EXPECT_NEAR(hit.distance, 4, tolerance) << int(shape);
    // A sweep that starts overlapping it does not report it either.
    ASSERT_TRUE(physics().sphereCast({0, 0, 0}, 0.5f, Vec3::forward(), hit)) << int(shape);
    EXPECT_EQ(hit.object, &wall) << int(shape);
    // The sphere stops when its front touches the wall: 9.5 less its radius of 0.5.
    EXPECT_NEAR(hit.distance, 9, 2e-3f) << int(shape);
    engine.destroyNow(&o);
  }
  // Just outside a surface is outside.
  RaycastHit hit;
  // One centimetre in front of the wall. A start this close must still count as outside, or short
  // rays near a surface would pass through it.
  ASSERT_TRUE(physics().raycast({0, 0, 9.49f}, Vec3::forward(), hit));
  EXPECT_EQ(hit.object, &wall);
  EXPECT_NEAR(hit.distance, 0.01f, 1e-3f);
}

TEST_F(PhysicsTest, PhysicsTriggerPolicyOfQueries) {
  GameObject& water = staticBox("Water", {0, 0, 3}, {2, 2, 1});
  water.getComponent<BoxCollider>()->isTrigger = true;
  staticBox("Wall", {0, 0, 6}, {2, 2, 1});
  struct Case {
    bool global;
    QueryTriggers q;
    const char* expected;
  };
  // An explicit Ignore or Collide wins over the world's setting, shown by pairing each with the
  // opposite global value. UseGlobal follows the setting both ways.
  const Case cases[] = {
      {true, QueryTriggers::UseGlobal, "Water"},  {false, QueryTriggers::UseGlobal, "Wall"},
      {true, QueryTriggers::Ignore, "Wall"},      {false, QueryTriggers::Collide, "Water"},
  };
  for (const Case& c : cases) {
    physics().queriesHitTriggers = c.global;
    RaycastHit hit;
    ASSERT_TRUE(physics().raycast({0, 0, 0}, Vec3::forward(), hit, 100, kAllLayers, c.q));
    EXPECT_EQ(hit.object->name(), c.expected) << c.global << int(c.q);
    ASSERT_TRUE(physics().sphereCast({0, 0, 0}, 0.3f, Vec3::forward(), hit, 100, kAllLayers, c.q));
    EXPECT_EQ(hit.object->name(), c.expected) << c.global << int(c.q);
    std::vector<Collider*> found;
    physics().overlapSphere({0, 0, 3}, 0.1f, found, kAllLayers, c.q);
    // The small sphere lies wholly inside the water and far from the wall, so it finds one
    // collider when triggers count and none when they do not.
    EXPECT_EQ(found.size(), std::string(c.expected) == "Water" ? 1u : 0u);
  }
}

TEST_F(PhysicsTest, PhysicsOverlapsAndChecks) {
  staticBox("A", {0, 0, 0}, {1, 1, 1}, 1);
  staticBox("B", {2, 0, 0}, {1, 1, 1}, 2);
  GameObject& c = staticBox("C", {10, 0, 0}, {1, 1, 1}, 1);
  std::vector<Collider*> found;
  // The boxes end at x = 0.5 and begin at x = 1.5, so the point x = 1 is 0.5 away from both. A
  // radius of 0.6 reaches the two of them and 0.4 reaches neither.
  EXPECT_EQ(physics().overlapSphere({1, 0, 0}, 0.6f, found), 2);
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0]->gameObject().name(), "A");  // creation order
  EXPECT_EQ(found[1]->gameObject().name(), "B");
  // The same vector is used again and now begins with B: the query replaces the old contents
  // instead of adding to them.
  EXPECT_EQ(physics().overlapSphere({1, 0, 0}, 0.6f, found, 1u << 2), 1);
  EXPECT_EQ(found[0]->gameObject().name(), "B");
  EXPECT_EQ(physics().overlapSphere({1, 0, 0}, 0.4f, found), 0);
  EXPECT_TRUE(physics().checkSphere({1, 0, 0}, 0.6f));
  EXPECT_FALSE(physics().checkSphere({1, 0, 0}, 0.4f));
  EXPECT_FALSE(physics().checkSphere({1, 0, 0}, 0.6f, 1u << 3));
  // A capsule lying between A and B touches both; standing up between them it touches neither.
  EXPECT_TRUE(physics().checkCapsule({0.2f, 0, 0}, {1.8f, 0, 0}, 0.1f));
  EXPECT_FALSE(physics().checkCapsule({1, -2, 0}, {1, 2, 0}, 0.3f));
  EXPECT_TRUE(physics().checkCapsule({10, -2, 0}, {10, 2, 0}, 0.3f));
  // The next check sees the change at once, without a step in between.
  c.getComponent<Collider>()->setEnabled(false);
  EXPECT_FALSE(physics().checkCapsule({10, -2, 0}, {10, 2, 0}, 0.3f));
}

TEST_F(PhysicsTest, PhysicsDisabledColliderTakesPartInNothing) {
  GameObject& wall = staticBox("Wall", {0, 0, 5}, {2, 2, 1});
  auto& box = *wall.getComponent<BoxCollider>();
  struct Step {
    const char* what;
    bool enabled, active, hits;
  };
  // The wall should be found when the collider is enabled and its object active. Each row sets
  // both flags, and the rows that switch something off are followed by one that switches it on
  // again, to show that the collider returns.
  const Step plan[] = {
      {"enabled", true, true, true},   {"disabled", false, true, false}, {"re-enabled", true, true, true},
      {"inactive", true, false, false}, {"active again", true, true, true},
  };
  for (const Step& s : plan) {
    box.setEnabled(s.enabled);
    wall.setActive(s.active);
    RaycastHit hit;
    EXPECT_EQ(physics().raycast({0, 0, 0}, Vec3::forward(), hit), s.hits) << s.what;
    EXPECT_EQ(physics().checkSphere({0, 0, 5}, 0.2f), s.hits) << s.what;
    EXPECT_EQ(box.inWorld(), s.hits) << s.what;
  }
  // A disabled floor lets a body fall through.
  GameObject& floor = staticBox("Floor", {0, -0.5f, 0}, {10, 1, 10});
  floor.getComponent<BoxCollider>()->setEnabled(false);
  GameObject& ball = sphereBody("Ball", {0, 1, 0}, 0.25f, true);
  // One second of free fall is about 4.9 m, so the ball ends well below -1 if nothing holds it.
  steps(50);
  EXPECT_LT(ball.transform().position().y, -1.0f);
}

// A body and its colliders leaving the world give their states back for the next to join (a
// pooled grenade switched off and on): the one that takes them is its own shape, mass and place,
// and the one that left comes back as it was.
TEST_F(PhysicsTest, PhysicsBodyJoiningAfterAnotherLeftIsItsOwn) {
  staticBox("Floor", {0, -0.5f, 0}, {20, 1, 20});
  GameObject& crate = engine.createObject("Crate");
  crate.transform().setPosition({-3, 1, 0});
  crate.addComponent<BoxCollider>().size = {1, 1, 1};
  GameObject& lid = engine.createObject("Lid", &crate);
  lid.transform().setLocalPosition({0, 0.75f, 0});
  lid.addComponent<BoxCollider>().size = {1, 0.5f, 1};
  Rigidbody& crateBody = crate.addComponent<Rigidbody>();
  crateBody.mass = 5;
  steps(100);
  // Kept as measured, because the crate is compared with its own earlier resting height when it
  // comes back, not with the ideal 0.5.
  const float crateRest = crate.transform().position().y;
  EXPECT_NEAR(crateRest, 0.5f, 0.05f);
  // The crate leaves with two colliders, its own mass and its place. The ball created next must
  // show none of these.
  crate.setActive(false);

  GameObject& ball = sphereBody("Ball", {3, 2, 0}, 0.25f, true);
  steps(150);
  EXPECT_NEAR(ball.transform().position().y, 0.25f, 0.03f);  // on its own sphere
  EXPECT_NEAR(ball.transform().position().x, 3, 0.01f);
  RaycastHit hit;
  ASSERT_TRUE(physics().raycast({3, 3, 0}, Vec3::down(), hit));
  EXPECT_EQ(hit.collider, ball.getComponent<SphereCollider>());
  EXPECT_NEAR(hit.point.y, 0.5f, 0.03f);
  // At x = 3.6 the ray passes the ball, whose edge is at 3.25, and goes on to the floor.
  ASSERT_TRUE(physics().raycast({3.6f, 3, 0}, Vec3::down(), hit));  // beside it: the floor
  EXPECT_EQ(hit.object->name(), "Floor");
  Rigidbody& ballBody = *ball.getComponent<Rigidbody>();
  // An impulse of 2 on a mass of 1 gives 2 m/s; with a mass of 5 it would be 0.4. The tolerance
  // below covers what friction on the floor takes away in one step.
  ballBody.addForce({2, 0, 0}, ForceMode::Impulse);  // its own mass of 1, not the crate's 5
  steps(1);
  EXPECT_NEAR(ballBody.velocity().x, 2, 0.3f);

  crate.setActive(true);
  steps(50);
  EXPECT_NEAR(crate.transform().position().y, crateRest, 0.05f);
  ASSERT_TRUE(physics().raycast({-3, 3, 0}, Vec3::down(), hit));
  EXPECT_EQ(hit.object, &lid);
  // The lid's centre is 0.75 above the crate's and its half height is 0.25, so its top is 1.0
  // above the crate's centre. This shows that the compound came back whole.
  EXPECT_NEAR(hit.point.y, crateRest + 1.0f, 0.05f);
}

TEST_F(PhysicsTest, PhysicsHandMovedColliderFollowsAtTheNextStep) {
  GameObject& door = staticBox("Door", {0, 0, 5}, {2, 2, 1});
  RaycastHit hit;
  ASSERT_TRUE(physics().raycast({0, 0, 0}, Vec3::forward(), hit));
  door.transform().setPosition({0, 10, 5});
  // A transform written by hand reaches the physics world with the next step, and the queries
  // below then see the door at its new height.
  steps(1);
  EXPECT_FALSE(physics().raycast({0, 0, 0}, Vec3::forward(), hit));
  EXPECT_TRUE(physics().raycast({0, 10, 0}, Vec3::forward(), hit));
  // Sizes and scale follow too; syncTransforms does it without a step.
  door.getComponent<BoxCollider>()->size = {2, 2, 3};
  door.transform().setLocalScale({1, 1, 2});
  physics().syncTransforms();
  ASSERT_TRUE(physics().raycast({0, 10, 0}, Vec3::forward(), hit));
  // Size 3 times scale 2 makes the door 6 m deep around z = 5, so its front face is at 2. The
  // bounds below give half of that depth, 3.
  EXPECT_NEAR(hit.distance, 2, 1e-3f);
  EXPECT_NEAR(door.getComponent<Collider>()->bounds().extents.z, 3, 1e-5f);
}

// --- forces ----------------------------------------------------------------------------------

TEST_F(PhysicsTest, PhysicsForceModesChangeVelocityByTheirRule) {
  // Expected changes follow the mode: Force is push / mass * dt, 10 / 2 * 0.02 = 0.1; Acceleration
  // leaves out the mass, 0.2; Impulse leaves out the time, 5; VelocityChange leaves out both, 10.
  struct Case {
    ForceMode mode;
    float mass;
    Vec3 push;
    float expected;  // velocity change along x after one step
  };
  const Case cases[] = {
      {ForceMode::Force, 2, {10, 0, 0}, 10.0f / 2 * kStep},
      {ForceMode::Acceleration, 2, {10, 0, 0}, 10.0f * kStep},
      {ForceMode::Impulse, 2, {10, 0, 0}, 10.0f / 2},
      {ForceMode::VelocityChange, 2, {10, 0, 0}, 10.0f},
      {ForceMode::Impulse, 0.5f, {1, 0, 0}, 2.0f},
  };
  for (const Case& c : cases) {
    GameObject& o = sphereBody("Body", {0, 0, 0});
    auto& rb = *o.getComponent<Rigidbody>();
    rb.mass = c.mass;
    rb.setVelocity({1, 0, 0});
    EXPECT_EQ(rb.velocity(), Vec3(1, 0, 0));  // a write shows at once
    // The push comes in two halves, so the expected change is reached only if pushes made before a
    // step add up.
    rb.addForce(c.push * 0.5f, c.mode);
    rb.addForce(c.push * 0.5f, c.mode);
    EXPECT_EQ(rb.velocity(), Vec3(1, 0, 0));  // pushes wait for the step
    steps(1);
    EXPECT_NEAR(rb.velocity().x - 1, c.expected, 1e-4f) << int(c.mode);
    // A second step without a new push must change nothing: the sum is used up by the step that
    // applies it.
    steps(1);
    EXPECT_NEAR(rb.velocity().x - 1, c.expected, 1e-4f) << "applied once, " << int(c.mode);
    engine.destroyNow(&o);
  }
}

TEST_F(PhysicsTest, PhysicsTorqueModesChangeAngularVelocity) {
  // A solid sphere of mass 2 and radius 0.5 has inertia 2/5 m r^2 = 0.2 about every axis.
  struct Case {
    ForceMode mode;
    float expected;  // angular velocity change about y after one step
  };
  const Case cases[] = {
      {ForceMode::Force, 1 / 0.2f * kStep},
      {ForceMode::Acceleration, kStep},
      {ForceMode::Impulse, 1 / 0.2f},
      {ForceMode::VelocityChange, 1},
  };
  for (const Case& c : cases) {
    GameObject& o = sphereBody("Body", {0, 0, 0}, 0.5f);
    auto& rb = *o.getComponent<Rigidbody>();
    rb.mass = 2;
    // Drag off and a limit far above the expected speeds, so that the torque alone decides the
    // result.
    rb.angularDrag = 0;
    rb.maxAngularVelocity = 100;
    // World and relative torque add up to 1 about y. The body has not turned, so its own axes are
    // still those of the world. The expected values are then 1 / 0.2 = 5 for an impulse and 5 *
    // 0.02 = 0.1 for a force.
    rb.addTorque({0, 0.25f, 0}, c.mode);
    rb.addRelativeTorque({0, 0.75f, 0}, c.mode);
    steps(1);
    EXPECT_NEAR(rb.angularVelocity().y, c.expected, 1e-3f) << int(c.mode);
    engine.destroyNow(&o);
  }
  // The angular speed limit holds for writes and for the simulation.
  GameObject& o = sphereBody("Spinner", {0, 0, 0}, 0.5f);
  auto& rb = *o.getComponent<Rigidbody>();
  rb.setAngularVelocity({0, 50, 0});
  // A write is cut to the limit at once, from 50 to the default of 7. The torque that follows asks
  // for far more, and there the step has to do the cutting.
  EXPECT_NEAR(rb.angularVelocity().magnitude(), 7, 1e-4f);
  rb.addTorque({0, 100, 0}, ForceMode::VelocityChange);
  steps(1);
  EXPECT_LE(rb.angularVelocity().magnitude(), 7 + 1e-3f);
}

TEST_F(PhysicsTest, PhysicsForceAtAPositionAlsoTurns) {
  GameObject& o = sphereBody("Body", {0, 0, 0}, 0.5f);
  auto& rb = *o.getComponent<Rigidbody>();
  rb.mass = 2;
  rb.angularDrag = 0;
  rb.maxAngularVelocity = 100;
  // An impulse along z at the point +x: linear 1/2, and a turn about y (r x J = (1,0,0) x (0,0,1)).
  rb.addForceAtPosition({0, 0, 1}, {1, 0, 0}, ForceMode::Impulse);
  steps(1);
  EXPECT_NEAR(rb.velocity().z, 0.5f, 1e-4f);
  // The cross product is (0, -1, 0); divided by the inertia of 0.2 it gives a turn of -5 rad/s
  // about y.
  const Vec3 expectedTurn = cross(Vec3(1, 0, 0), Vec3(0, 0, 1)) / 0.2f;
  EXPECT_NEAR(rb.angularVelocity().y, expectedTurn.y, 1e-3f);
  EXPECT_NEAR(rb.angularVelocity().x, 0, 1e-4f);
}

TEST_F(PhysicsTest, PhysicsExplosionFallsOffLinearlyAndLiftsWithTheModifier) {
  struct Case {
    Vec3 at;
    float upwards;
    // The strength falls as 1 - distance / radius: at 2 m it is 10 * 0.8 = 8, at 5 m it is 5, at 9
    // m it is 1. The direction points away from the centre.
    Vec3 expected;  // velocity after one impulse of 10 from the origin with radius 10, mass 1
  };
  // With the lift, the distance is still measured from the real centre, giving a strength of 5.
  // The direction runs from (0, -5, 0) to (5, 0, 0), at 45 degrees, so x and y get 5 / sqrt 2,
  // about 3.54, each.
  const float s = 5 / std::sqrt(2.0f);
  const Case cases[] = {
      {{2, 0, 0}, 0, {8, 0, 0}},
      {{5, 0, 0}, 0, {5, 0, 0}},
      {{0, 0, -9}, 0, {0, 0, -1}},
      {{12, 0, 0}, 0, {0, 0, 0}},  // beyond the radius
      {{5, 0, 0}, 5, {s, s, 0}},   // the centre moved 5 down for the direction only
  };
  for (const Case& c : cases) {
    GameObject& o = sphereBody("Body", c.at, 0.1f);
    auto& rb = *o.getComponent<Rigidbody>();
    rb.addExplosionForce(10, {0, 0, 0}, 10, c.upwards, ForceMode::Impulse);
    steps(1);
    const Vec3 v = rb.velocity();
    EXPECT_NEAR(v.x, c.expected.x, 1e-3f) << c.at.x << "," << c.at.z << " up " << c.upwards;
    EXPECT_NEAR(v.y, c.expected.y, 1e-3f) << c.at.x << "," << c.at.z << " up " << c.upwards;
    EXPECT_NEAR(v.z, c.expected.z, 1e-3f) << c.at.x << "," << c.at.z << " up " << c.upwards;
    engine.destroyNow(&o);
  }
  // Radius 0: full force at any distance.
  GameObject& far = sphereBody("Far", {100, 0, 0}, 0.1f);
  // A radius of 0 switches the falloff off, so a body 100 m away still gets the full 10.
  far.getComponent<Rigidbody>()->addExplosionForce(10, {0, 0, 0}, 0, 0, ForceMode::VelocityChange);
  steps(1);
  EXPECT_NEAR(far.getComponent<Rigidbody>()->velocity().x, 10, 1e-3f);
}

// --- bodies ----------------------------------------------------------------------------------

TEST_F(PhysicsTest, PhysicsCapsuleSettlesOnABox) {
  staticBox("Block", {0, -0.5f, 0}, {4, 1, 4});
  GameObject& player = engine.createObject("Player");
  player.transform().setPosition({0, 3, 0});
  player.addComponent<CapsuleCollider>();  // radius 0.5, height 2
  auto& rb = player.addComponent<Rigidbody>();
  rb.freezeRotation = true;
  // The fall of 2 m takes about 0.64 s; the rest of the time is for settling before the height is
  // sampled.
  seconds(2, kStep);
  // Tracks the lowest and highest position over one second. A capsule that jitters or slowly sinks
  // would pass a single reading but not the limit on the spread.
  float lo = 1e9f, hi = -1e9f;
  for (int i = 0; i < 50; ++i) {
    steps(1);
    const float y = player.transform().position().y;
    lo = std::min(lo, y);
    hi = std::max(hi, y);
  }
  EXPECT_NEAR(lo, 1.0f, 0.03f);  // resting on its bottom: centre at half its height
  EXPECT_LT(hi - lo, 0.005f);
  EXPECT_LT(std::fabs(rb.velocity().y), 0.05f);
  EXPECT_NEAR(player.transform().position().x, 0, 1e-3f);
  EXPECT_EQ(player.transform().localScale(), Vec3::one());
}

TEST_F(PhysicsTest, PhysicsCapsuleWalksUpAGentleRampNotASteepOne) {
  struct Case {
    float slope;
    bool climbs;
  };
  for (const Case c : {Case{20, true}, Case{80, false}}) {
    std::vector<GameObject*> made;
    made.push_back(&staticBox("Floor", {0, -0.5f, 0}, {60, 1, 20}));
    // The ramp rises along +x from x = 2; its top face starts at floor level there.
    Quat r = Quat::euler(0, 0, c.slope);
    // Chooses the sign that makes the top face lean towards -x and so rise along +x, whichever way
    // a positive turn about z goes.
    if ((r * Vec3::up()).x > 0) r = Quat::euler(0, 0, -c.slope);
    const Vec3 up = r * Vec3::up(), along = r * Vec3::right();
    GameObject& ramp = engine.createObject("Ramp");
    // Puts the near end of the top face at (2, 0, 0): from there half the length, 10, up the slope
    // and half the thickness, 0.5, down into the ramp gives the centre.
    ramp.transform().setPosition(Vec3(2, 0, 0) + along * 10 - up * 0.5f);
    ramp.transform().setRotation(r);
    ramp.addComponent<BoxCollider>().size = {20, 1, 6};
    made.push_back(&ramp);

    auto slippery = std::make_shared<PhysicMaterial>();
    // Without friction, and with Minimum so that the ramp's own material cannot bring it back, the
    // slope alone decides. At 20 degrees gravity pulls back with 9.81 * sin 20 = 3.4 along the
    // ramp, against about 9.4 from the walker's 10; at 80 degrees it is 9.7 against 1.7.
    slippery->staticFriction = slippery->dynamicFriction = 0;
    slippery->frictionCombine = CombineMode::Minimum;
    GameObject& player = engine.createObject("Player");
    made.push_back(&player);
    player.transform().setPosition({-1, 0.95f, 0});
    auto& capsule = player.addComponent<CapsuleCollider>();
    capsule.radius = 0.4f;
    capsule.height = 1.8f;
    capsule.material = slippery;
    auto& rb = player.addComponent<Rigidbody>();
    rb.freezeRotation = true;
    player.addComponent<Walker>().targetVelocity = {3, 0, 0};

    seconds(4, kStep);
    const Vec3 p = player.transform().position();
    if (c.climbs) {
      EXPECT_GT(p.x, 6) << c.slope;
      // At x = 6 the player is 4 m along the ramp. The bound asks for the rise over 3 m, tan 20 *
      // 3 = 1.1, above the standing height of 0.9, which proves that it went up and not through.
      EXPECT_GT(p.y, 0.9f + std::tan(c.slope * kDeg2Rad) * 3) << c.slope;
    } else {
      EXPECT_LT(p.x, 2.5f) << c.slope;
      EXPECT_LT(p.y, 1.5f) << c.slope;
    }
    for (GameObject* o : made) engine.destroyNow(o);
    frames(1, 0.001f);
  }
}

TEST_F(PhysicsTest, PhysicsBodyRidesAPlatformMovedByHand) {
  GameObject& platform = staticBox("Platform", {0, -0.25f, 0}, {4, 0.5f, 4});
  GameObject& crate = engine.createObject("Crate");
  crate.transform().setPosition({0.5f, 0.5f, 0});
  crate.addComponent<BoxCollider>();
  auto& rb = crate.addComponent<Rigidbody>();
  steps(20);
  // Parenting the crate to the platform is what makes it ride along. It is done after settling, so
  // the offset taken next is that of a crate at rest.
  crate.transform().setParent(&platform.transform());
  const Vec3 offset = crate.transform().localPosition();
  for (int i = 0; i < 100; ++i) {
    // A lift going sideways and up, moved in the frame like a script would.
    platform.transform().setPosition(platform.transform().position() + Vec3(0.02f, 0.01f, 0));
    steps(1);
  }
  EXPECT_NEAR(platform.transform().position().x, 2, 1e-4f);
  const Vec3 now = crate.transform().localPosition();
  EXPECT_NEAR(now.x, offset.x, 0.05f);
  EXPECT_NEAR(now.y, offset.y, 0.05f);
  EXPECT_NEAR(crate.transform().position().x, 2.5f, 0.05f);
  // The platform moves at 1 m/s sideways and 0.5 m/s up, together about 1.1. Staying below 0.6
  // means that the ride is not counted as the body's own full velocity.
  EXPECT_LT(rb.velocity().magnitude(), 0.6f);
  // Taken off the platform, it stays where it is and no longer follows.
  const Vec3 where = crate.transform().position();
  crate.transform().setParent(nullptr);
  platform.transform().setPosition(platform.transform().position() + Vec3(0, 0, 0.5f));
  steps(1);
  // The platform jumps 0.5 m along z after the crate has been let go, so a crate that still
  // followed would be off by that much.
  EXPECT_NEAR(crate.transform().position().z, where.z, 0.01f);
  EXPECT_EQ(crate.transform().localScale(), Vec3::one());
}

TEST_F(PhysicsTest, PhysicsKinematicBodyFollowsItsTransformAndPushes) {
  GameObject& pusher = engine.createObject("Pusher");
  pusher.addComponent<BoxCollider>().size = {1, 1, 1};
  auto& kin = pusher.addComponent<Rigidbody>();
  kin.isKinematic = true;
  GameObject& ball = sphereBody("Ball", {1.5f, 0, 0}, 0.25f);
  for (int i = 0; i < 30; ++i) {
    // Moved through the transform, not by a velocity; the body must work out its speed from the
    // change, or it would pass into the ball without shoving it.
    pusher.transform().setPosition(pusher.transform().position() + Vec3(0.05f, 0, 0));
    steps(1);
  }
  // The pusher ends at x = 1.5 with its front face at 2.0, so a ball that was pushed and not run
  // through has its centre beyond that.
  EXPECT_GT(ball.transform().position().x, 2.0f);  // shoved along
  EXPECT_NEAR(kin.velocity().x, 2.5f, 0.01f);       // 0.05 m per 0.02 s step
  EXPECT_NEAR(pusher.transform().position().x, 1.5f, 1e-4f);
  kin.movePosition({5, 0, 0});
  steps(1);
  EXPECT_NEAR(pusher.transform().position().x, 5, 1e-4f);
}

TEST_F(PhysicsTest, PhysicsMovingAStaticColliderWakesWhatRestsOnIt) {
  GameObject& shelf = staticBox("Shelf", {0, -0.5f, 0}, {4, 1, 4});
  GameObject& crate = engine.createObject("Crate");
  crate.transform().setPosition({0, 0.5f, 0});
  crate.addComponent<BoxCollider>();
  auto& rb = crate.addComponent<Rigidbody>();
  // Four seconds take the crate past the sleep delay of 2 s, which the next line relies on.
  seconds(4, kStep);
  ASSERT_TRUE(rb.isSleeping());
  // The new top face is at y = -2.5, so the crate should come to rest at -2. If it were left
  // asleep it would hang in the air at 0.5.
  shelf.transform().setPosition({0, -3, 0});
  // Takes 1.2 s: enough for the 2 m fall, which needs about 0.64 s, but less than the sleep delay,
  // so the crate must still be awake.
  steps(60);
  EXPECT_FALSE(rb.isSleeping());
  EXPECT_NEAR(crate.transform().position().y, -2, 0.05f);
}

TEST_F(PhysicsTest, PhysicsLosingTheRigidbodyLeavesStaticColliders) {
  GameObject& crate = engine.createObject("Crate");
  crate.transform().setPosition({0, 0, 5});
  auto& box = crate.addComponent<BoxCollider>();
  auto& rb = crate.addComponent<Rigidbody>();
  rb.useGravity = false;
  rb.setVelocity({0, 1, 0});
  steps(5);
  EXPECT_EQ(box.attachedRigidbody(), &rb);
  // Destroys the component alone. The object and its box live on, and the box must drop its link
  // to the body at once.
  engine.destroyNow(&rb);
  EXPECT_EQ(box.attachedRigidbody(), nullptr);
  EXPECT_EQ(physics().bodyCount(), 0);
  const Vec3 p = crate.transform().position();
  steps(5);
  // Compared exactly: the upward speed of 1 m/s went with the body, so nothing may move the crate
  // even slightly.
  EXPECT_EQ(crate.transform().position(), p);
  RaycastHit hit;
  ASSERT_TRUE(physics().raycast({0, p.y, 0}, Vec3::forward(), hit));
  EXPECT_EQ(hit.collider, &box);
  EXPECT_EQ(hit.rigidbody, nullptr);
  // A new rigid body takes the collider back.
  auto& again = crate.addComponent<Rigidbody>();
  // Asked without a step after adding the body, so the collider has to be handed over by the time
  // of the next query.
  ASSERT_TRUE(physics().raycast({0, p.y, 0}, Vec3::forward(), hit));
  EXPECT_EQ(hit.rigidbody, &again);
}

TEST_F(PhysicsTest, PhysicsTurningAFloorIntoATriggerLetsThingsThrough) {
  GameObject& floor = staticBox("Floor", {0, -0.5f, 0}, {10, 1, 10});
  GameObject& ball = sphereBody("Ball", {0, 0.25f, 0}, 0.25f, true);
  ContactLog& ballLog = logOn(ball, "ball");
  steps(20);
  EXPECT_NEAR(ball.transform().position().y, 0.25f, 0.02f);
  EXPECT_EQ(ballLog.collisionEnter, 1);
  // Changed under a resting ball. The contact turns from a collision into a trigger, so the ball
  // sinks and gets a trigger enter.
  floor.getComponent<Collider>()->isTrigger = true;
  steps(20);
  EXPECT_LT(ball.transform().position().y, 0);
  EXPECT_EQ(ballLog.triggerEnter, 1);
  EXPECT_EQ(ballLog.collisionExit, 0);  // the collision contact just ends with the change
}

TEST_F(PhysicsTest, PhysicsSameSceneGivesTheSameResults) {
  // Takes the engine as a parameter, so that the same scene can be built in two separate engines
  // that share no state. It returns the crates' positions in creation order, which lets them be
  // compared one by one.
  auto run = [](Engine& e) {
    e.setFixedDeltaTime(kStep);
    GameObject& floor = e.createObject("Floor");
    floor.transform().setPosition({0, -0.5f, 0});
    floor.addComponent<BoxCollider>().size = {20, 1, 20};
    std::vector<GameObject*> pile;
    for (int i = 0; i < 20; ++i) {
      GameObject& o = e.createObject("Crate");
      // Shifted sideways, spaced 1.1 apart and each turned 17 degrees more than the last, so the
      // crates topple into a disorderly pile. Small differences in the order of contacts would
      // grow into visible ones here.
      o.transform().setPosition({0.3f * float(i % 3), 0.6f + 1.1f * float(i), 0.2f * float(i % 2)});
      o.transform().setRotation(Quat::euler(0, 17.0f * float(i), 0));
      o.addComponent<BoxCollider>();
      o.addComponent<Rigidbody>();
      pile.push_back(&o);
    }
    e.runFor(3, kStep);
    std::vector<Vec3> out;
    for (GameObject* o : pile) out.push_back(o->transform().position());
    return out;
  };
  Engine first, second;
  const std::vector<Vec3> a = run(first), b = run(second);
  ASSERT_EQ(a.size(), b.size());
  // Exact equality, with no tolerance: the runs must agree in their arithmetic, not just come
  // close.
  for (std::size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i], b[i]) << i;
}

// --- materials -------------------------------------------------------------------------------

TEST_F(PhysicsTest, PhysicsFrictionCombineTable) {
  using CM = CombineMode;
  struct Case {
    float a;
    CM ma;
    float b;
    CM mb;
    float expected;
  };
  // When the two modes differ, the stronger one is used for both values. Going by these rows the
  // order is Average, Minimum, Multiply, Maximum: 0.5 Multiply with 0.4 Maximum gives the larger,
  // 0.5, while 0.5 Minimum with 0.4 Multiply gives the product, 0.2.
  const Case cases[] = {
      {0.2f, CM::Average, 0.6f, CM::Average, 0.4f},   {0.2f, CM::Minimum, 0.6f, CM::Average, 0.2f},
      {0.2f, CM::Maximum, 0.6f, CM::Minimum, 0.6f},   {0.5f, CM::Multiply, 0.4f, CM::Average, 0.2f},
      {0.5f, CM::Multiply, 0.4f, CM::Maximum, 0.5f},  {0.5f, CM::Minimum, 0.4f, CM::Multiply, 0.2f},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(PhysicMaterial::combine(c.a, c.ma, c.b, c.mb), c.expected, 1e-6f);
    // The same pair with its sides swapped: the result must not depend on which collider comes
    // first.
    EXPECT_NEAR(PhysicMaterial::combine(c.b, c.mb, c.a, c.ma), c.expected, 1e-6f);
  }
  // Sliding: a crate pushed at 4 m/s slows by (combined dynamic friction) * g.
  for (const Case& c : cases) {
    auto floorMat = std::make_shared<PhysicMaterial>(PhysicMaterial{0.9f, c.a, 0, c.ma, CM::Average});
    auto crateMat = std::make_shared<PhysicMaterial>(PhysicMaterial{0.9f, c.b, 0, c.mb, CM::Average});
    GameObject& floor = staticBox("Floor", {0, -0.5f, 0}, {100, 1, 10});
    floor.getComponent<Collider>()->material = floorMat;
    GameObject& crate = engine.createObject("Crate");
    crate.transform().setPosition({0, 0.5f, 0});
    crate.addComponent<BoxCollider>().material = crateMat;
    auto& rb = crate.addComponent<Rigidbody>();
    rb.freezeRotation = true;
    steps(10);
    rb.setVelocity({4, 0, 0});
    // The speed is read after one step, so the measurement starts from a crate that is already
    // sliding under the new velocity.
    steps(1);
    const float v0 = rb.velocity().x;
    steps(20);
    // Averaged over 0.4 s. With the highest value, 0.6, the crate loses about 2.4 of its 4 m/s, so
    // it is still sliding at the end and the average is not spoilt by a stop.
    const float decel = (v0 - rb.velocity().x) / (20 * kStep);
    EXPECT_NEAR(decel, c.expected * 9.81f, 0.4f) << c.a << " " << int(c.ma) << " " << c.b << " " << int(c.mb);
    engine.destroyNow(&floor);
    engine.destroyNow(&crate);
  }
}

// A material given to a collider already in the world, or taken from it, counts from the next
// step, on a static collider and on a body alike.
TEST_F(PhysicsTest, PhysicsMaterialsGivenOrTakenLaterCountFromTheNextStep) {
  GameObject& floor = staticBox("Floor", {0, -0.5f, 0}, {400, 1, 10});
  GameObject& crate = engine.createObject("Crate");
  crate.transform().setPosition({0, 0.5f, 0});
  auto& box = crate.addComponent<BoxCollider>();
  auto& rb = crate.addComponent<Rigidbody>();
  rb.freezeRotation = true;
  steps(10);
  // Sets the speed anew on each call, so the runs can follow one another on the same crate. Over
  // 0.2 s the strongest friction here takes about 1.2 m/s, and the crate does not stop.
  auto deceleration = [&] {
    rb.setVelocity({4, 0, 0});
    steps(1);
    const float v0 = rb.velocity().x;
    steps(10);
    return (v0 - rb.velocity().x) / (10 * kStep);
  };
  const float g = 9.81f;
  EXPECT_NEAR(deceleration(), 0.6f * g, 0.4f);  // the default material on both
  // Minimum makes the ice win against the default material, whichever of the two colliders carries
  // it. The test can then move it from the floor to the crate and expect the same 0.05.
  auto ice = std::make_shared<PhysicMaterial>(PhysicMaterial{0.05f, 0.05f, 0, CombineMode::Minimum, CombineMode::Average});
  floor.getComponent<Collider>()->material = ice;
  EXPECT_NEAR(deceleration(), 0.05f * g, 0.4f);
  // Null brings back the default material. If the floor kept the ice, the last check, with both
  // materials taken away, would not get back to 0.6.
  floor.getComponent<Collider>()->material = nullptr;
  box.material = ice;
  EXPECT_NEAR(deceleration(), 0.05f * g, 0.4f);
  box.material = nullptr;
  EXPECT_NEAR(deceleration(), 0.6f * g, 0.4f);
}

TEST_F(PhysicsTest, PhysicsBouncinessMakesABallBounce) {
  for (float bounce : {0.0f, 0.8f}) {
    auto mat = std::make_shared<PhysicMaterial>();
    mat->bounciness = bounce;
    // Takes the larger bounciness of the two, so the ball's value counts whatever the floor's
    // default is.
    mat->bounceCombine = CombineMode::Maximum;
    GameObject& floor = staticBox("Floor", {0, -0.5f, 0}, {10, 1, 10});
    GameObject& ball = sphereBody("Ball", {0, 2, 0}, 0.25f, true);
    ball.getComponent<Collider>()->material = mat;
    float best = -1;
    for (int i = 0; i < 60; ++i) {
      steps(1);
      // The highest upward speed seen. The ball drops 1.75 m and lands at about 5.9 m/s; a
      // bounciness of 0.8 returns about 4.7, and without bounce hardly anything is left.
      best = std::max(best, ball.getComponent<Rigidbody>()->velocity().y);
    }
    if (bounce > 0) {
      EXPECT_GT(best, 3.0f);
    } else {
      EXPECT_LT(best, 0.5f);
    }
    engine.destroyNow(&floor);
    engine.destroyNow(&ball);
  }
}

// --- joints ----------------------------------------------------------------------------------

TEST_F(PhysicsTest, PhysicsSpringJointPullsBackBeyondItsMaximumDistance) {
  struct Case {
    Vec3 start;
    float expectedVx;  // after one step, from spring * stretch / mass * dt
  };
  // The joint pulls only by what the distance exceeds maxDistance, 1. At x = 3 the stretch is 2,
  // giving -10 * 2 * 0.02 = -0.4 m/s; at 0.5 it is slack; at -4 the stretch is 3, giving +0.6.
  const Case cases[] = {{{3, 0, 0}, -10.0f * 2 * kStep}, {{0.5f, 0, 0}, 0}, {{-4, 0, 0}, 10.0f * 3 * kStep}};
  for (const Case& c : cases) {
    GameObject& o = sphereBody("Held", c.start, 0.1f);
    auto& joint = o.addComponent<SpringJoint>();
    // Switched off so that the anchor set below is the one used.
    joint.autoConfigureConnectedAnchor = false;
    joint.connectedAnchor = {0, 0, 0};  // a world point: no connected body
    joint.maxDistance = 1;
    joint.damper = 0;
    steps(1);
    EXPECT_NEAR(o.getComponent<Rigidbody>()->velocity().x, c.expectedVx, 2e-3f) << c.start.x;
    engine.destroyNow(&o);
  }
  // Two bodies: both are pulled together, and the damper settles them.
  GameObject& a = sphereBody("A", {0, 0, 0}, 0.1f);
  GameObject& b = sphereBody("B", {4, 0, 0}, 0.1f);
  auto& joint = a.addComponent<SpringJoint>();
  joint.connectedBody = b.getComponent<Rigidbody>();
  joint.autoConfigureConnectedAnchor = false;
  joint.maxDistance = 1;
  joint.damper = 2;
  steps(1);
  EXPECT_GT(a.getComponent<Rigidbody>()->velocity().x, 0);
  EXPECT_LT(b.getComponent<Rigidbody>()->velocity().x, 0);
  seconds(10, kStep);
  // Ten seconds with a damper: the bodies start 4 m apart and must end no farther apart than the
  // slack length of 1, plus a small remainder.
  EXPECT_LT(distance(a.transform().position(), b.transform().position()), 1.1f);
}

// --- shapes for other systems ----------------------------------------------------------------

TEST_F(PhysicsTest, PhysicsCollidersGiveBoundsAndOutwardTriangles) {
  GameObject& o = engine.createObject("Block");
  o.transform().setPosition({1, 2, 3});
  o.transform().setLocalScale({2, 1, 1});
  auto& box = o.addComponent<BoxCollider>();
  box.center = {0, 0.5f, 0};
  box.size = {1, 1, 2};
  const Bounds b = box.bounds();
  // The local centre (0, 0.5, 0) is added to the position, and the size (1, 1, 2) is scaled to (2,
  // 1, 2), halved here into extents. The scale must widen the box without changing its height or
  // depth.
  EXPECT_EQ(b.center, Vec3(1, 2.5f, 3));
  EXPECT_EQ(b.extents, Vec3(1, 0.5f, 1));
  EXPECT_TRUE(b.contains({1.9f, 2.9f, 3.9f}));
  EXPECT_FALSE(b.contains({1, 3.1f, 3}));
  EXPECT_NEAR(b.max().y, 3, 1e-6f);
  EXPECT_EQ(box.closestPoint({5, 2.5f, 3}), Vec3(2, 2.5f, 3));

  GameObject& pill = engine.createObject("Pill");
  pill.addComponent<CapsuleCollider>().direction = 0;  // lying along x
  const Bounds pb = pill.getComponent<Collider>()->bounds();
  EXPECT_NEAR(pb.extents.x, 1, 1e-5f);
  EXPECT_NEAR(pb.extents.y, 0.5f, 1e-5f);

  for (Collider* c : {static_cast<Collider*>(&box), pill.getComponent<Collider>()}) {
    // The entry already there shifts the new vertices by one, so the new indices must start at 1.
    // An index of 0 below would mean that the offset was forgotten.
    std::vector<Vec3> v{Vec3()};  // appends after what is there
    std::vector<int> idx;
    c->appendWorldTriangles(v, idx);
    ASSERT_EQ(idx.size() % 3, 0u);
    ASSERT_GT(idx.size(), 0u);
    if (c == &box) {
      EXPECT_EQ(idx.size(), 36u);
    }
    const Vec3 centre = c->bounds().center;
    for (std::size_t i = 0; i < idx.size(); i += 3) {
      ASSERT_GE(idx[i], 1);
      const Vec3 p0 = v[idx[i]], p1 = v[idx[i + 1]], p2 = v[idx[i + 2]];
      const Vec3 n = cross(p1 - p0, p2 - p0);
      // The shapes are convex, so the centre lies behind each face. A triangle wound the wrong way
      // gives a negative value, and one without area gives zero.
      EXPECT_GT(dot(n, (p0 + p1 + p2) / 3.0f - centre), 0) << "triangle " << i / 3;
      // The corners lie right on the bounds. They are moved a ten-thousandth of the way to the
      // centre first, so that rounding does not put them outside.
      for (const Vec3& p : {p0, p1, p2}) EXPECT_TRUE(c->bounds().contains(p + (centre - p) * 1e-4f));
    }
  }
}

TEST_F(PhysicsTest, PhysicsStaticTrianglesLeaveOutTriggersAndMovingBodies) {
  staticBox("Floor", {0, -0.5f, 0}, {10, 1, 10});
  GameObject& zone = staticBox("Zone", {0, 1, 0}, {1, 1, 1});
  zone.getComponent<Collider>()->isTrigger = true;
  GameObject& lift = staticBox("Lift", {3, 0, 0}, {1, 1, 1});
  // A kinematic body counts as static geometry here; the crate below, moved by the simulation,
  // does not.
  lift.addComponent<Rigidbody>().isKinematic = true;
  GameObject& crate = staticBox("Crate", {-3, 0.5f, 0}, {1, 1, 1});
  crate.addComponent<Rigidbody>();
  GameObject& off = staticBox("Off", {-3, 3, 0}, {1, 1, 1});
  off.getComponent<Collider>()->setEnabled(false);
  std::vector<Vec3> v;
  std::vector<int> idx;
  physics().appendStaticTriangles(v, idx);
  EXPECT_EQ(idx.size(), 2u * 36u);  // the floor and the lift
  // A box has 24 vertices, four for each of its six faces, so that faces do not share corners.
  EXPECT_EQ(v.size(), 2u * 24u);
  std::vector<Collider*> all;
  physics().colliders(all);
  // The plain list is wider than the triangles: it includes the trigger and the moving crate and
  // leaves out the disabled box.
  ASSERT_EQ(all.size(), 4u);
  EXPECT_EQ(all[0]->gameObject().name(), "Floor");
}

TEST_F(PhysicsTest, PhysicsStaticGeometryFollowsTheLayerMaskAndActiveObjects) {
  staticBox("Floor", {0, -0.5f, 0}, {10, 1, 10});
  staticBox("Glass", {0, 1, 3}, {4, 2, 0.1f}, 5);
  staticBox("Stored", {0, 1, -3}, {1, 1, 1}).setActive(false);
  std::vector<Vec3> v;
  std::vector<int> idx;
  // The free function takes the engine and a layer mask. This mask drops layer 5, the glass, and
  // the stored box is out because its object is inactive.
  appendStaticTriangles(engine, v, idx, ~(1u << 5));
  ASSERT_EQ(idx.size(), 36u);  // the floor alone
  for (const Vec3& p : v) EXPECT_LE(p.y, 1e-4f);
  appendStaticTriangles(engine, v, idx);  // appends after what is there
  // The second call has no mask and adds the floor again together with the glass: two boxes on top
  // of the one already there.
  EXPECT_EQ(idx.size(), 36u + 2u * 36u);
  EXPECT_EQ(v.size(), 3u * 24u);
}

TEST_F(PhysicsTest, PhysicsMeshColliderIsStaticLevelGeometry) {
  GameObject& ground = engine.createObject("Ground");
  auto& mesh = ground.addComponent<MeshCollider>();
  // Two triangles of a 10 x 10 floor at y = 0, facing up.
  mesh.setMesh({{-5, 0, -5}, {-5, 0, 5}, {5, 0, 5}, {5, 0, -5}}, {0, 1, 2, 0, 2, 3});
  RaycastHit hit;
  ASSERT_TRUE(physics().raycast({1, 5, 1}, Vec3::down(), hit));
  EXPECT_EQ(hit.collider, &mesh);
  EXPECT_NEAR(hit.distance, 5, 1e-4f);
  EXPECT_NEAR(hit.normal.y, 1, 1e-4f);
  EXPECT_GE(hit.triangleIndex, 0);
  EXPECT_FALSE(physics().raycast({1, -5, 1}, Vec3::up(), hit));  // from behind: no hit
  GameObject& ball = sphereBody("Ball", {0, 2, 0}, 0.25f, true);
  steps(100);
  EXPECT_NEAR(ball.transform().position().y, 0.25f, 0.02f);

  std::vector<Vec3> v;
  std::vector<int> idx;
  mesh.appendWorldTriangles(v, idx);
  // The vertex list was empty, so the indices come out unshifted and in the same order, which
  // keeps the winding and the upward facing.
  EXPECT_EQ(idx, (std::vector<int>{0, 1, 2, 0, 2, 3}));
  logs.clear();
  // One vertex and an index of 7: the mesh must be turned down with a warning, and the old floor
  // must not stay behind to be hit.
  mesh.setMesh({{0, 0, 0}}, {0, 0, 7});
  steps(1);
  EXPECT_TRUE(logs.containsWarning("out of range"));
  EXPECT_FALSE(physics().raycast({1, 5, 1}, Vec3::down(), hit) && hit.collider == &mesh);
}

TEST_F(PhysicsTest, PhysicsCopiesAndSceneReloadsStartClean) {
  GameObject& tmpl = engine.createTemplate("Crate");
  tmpl.addComponent<BoxCollider>();
  tmpl.addComponent<Rigidbody>().useGravity = false;
  GameObject* a = engine.instantiate(tmpl, {0, 0, 5}, Quat::identity());
  GameObject* b = engine.instantiate(tmpl, {0, 0, 8}, Quat::identity());
  // Written before the first step after spawning, so the copy must already have a body that can
  // take a velocity.
  a->getComponent<Rigidbody>()->setVelocity({0, 0, 1});  // right after spawning
  // Two copies, two bodies: the template itself does not take part in the physics world.
  EXPECT_EQ(physics().bodyCount(), 2);
  EXPECT_EQ(physics().colliderCount(), 2);
  steps(10);
  // At 1 m/s for ten steps of 0.02 s the copy moves 0.2 m. The other one must stay put, which
  // shows that the two share no state.
  EXPECT_NEAR(a->transform().position().z, 5.2f, 1e-3f);
  EXPECT_NEAR(b->transform().position().z, 8, 1e-5f);

  engine.registerScene("Empty", [](Engine&) {});
  // The new scene builds nothing, so whatever bodies or colliders are counted afterwards would be
  // left over from the old one.
  engine.loadSceneNow("Empty");
  EXPECT_EQ(physics().bodyCount(), 0);
  EXPECT_EQ(physics().colliderCount(), 0);
  RaycastHit hit;
  EXPECT_FALSE(physics().raycast({0, 0, 0}, Vec3::forward(), hit));
}

}  // namespace
}  // namespace eng::testing
