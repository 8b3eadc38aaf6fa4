// The agents' grenades, blasts and barrels: the 45° launch (also where no 45° arc reaches the
// aim), the fuse lit on release (also when the throw is cut short), the one warning after the
// delay, the blast's falloff, receivers, cover and push, and the barrel's single explosion.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "characters/squad/animation_script.h"
#include "characters/squad/base_script.h"
#include "characters/squad/behaviours.h"
#include "characters/squad/controller_script.h"
#include "characters/squad/explosion_script.h"
#include "characters/squad/grenade_script.h"
#include "characters/squad/gun_script.h"
#include "characters/squad/health_script.h"
#include "content/agent_templates.h"
#include "core/game_manager.h"
#include "core/layers.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/navigation/navigation.h"
#include "platform/physics/physics.h"
#include "tests/support/game_state.h"
#include "weapons/damage_receivers.h"

namespace {

using Brisvane::ExplosionScript;
using Brisvane::ExplosiveBarrelScript;
using Brisvane::GrenadeScript;
using eng::GameObject;
using eng::Vec3;

// Runs grenades, their blasts and explosive barrels in a small simulated scene and checks flight,
// timing, damage and reuse. The fixture builds two templates: a grenade and the blast it leaves
// behind. A test copies the grenade, by hand or through a soldier's throw, then lets it go; the
// fuse burns, the blast appears where the grenade was, and recorder components on nearby objects
// note what reached them. Settings made on a template must come before the copy that should carry
// them. Rows of a table share one scene, so a row clears away its objects before the next one
// counts or measures anything.
constexpr int kWallLayer = layers::kLayer10;

// One NaN or infinite component fails the whole vector, so a launch that divides by zero or takes
// the root of a negative number shows up at once.
bool finiteVec(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
// Leaves height out, so a landing on the floor and one at the hand's height are judged by the same
// horizontal distance.
float flatDistance(Vec3 a, Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

// What a blast delivers to one object: by name, as any receiver in the scene would get it.
class BlastRecorder : public eng::Behaviour<BlastRecorder> {
 public:
  float damage = 0, single = 0;
  int messages = 0;
  // Blasts and bullets deliver by message name, so both methods have to be registered here under
  // the exact names they are sent with.
  static void describe(eng::ClassBuilder<BlastRecorder>& c) {
    c.op("Damage", &BlastRecorder::Damage);
    c.op("SingleHitBoxDamage", &BlastRecorder::SingleHitBoxDamage);
  }
  // Both paths add to one message count while keeping separate totals. A count of 1 therefore also
  // proves that the other path was not used as well.
  void Damage(float d) { damage += d, ++messages; }
  void SingleHitBoxDamage(float d) { single += d, ++messages; }
};

// The player's vitals as the blast reaches them.
class PlayerVitals : public eng::Behaviour<PlayerVitals>, public PlayerDamageReceiver {
 public:
  float taken = 0;
  int hits = 0;
  void ApplyDamage(float d, eng::Transform*, bool) override { taken += d, ++hits; }
};

class Grenades : public eng::testing::GameTest {
 protected:
  Grenades() {
    GameObject& ai = engine.createObject("AI Controller");
    ai.addComponent<Brisvane::ControllerScript>().layerMask = 1;
    // The box is 1 high and centred at -0.5, which puts the floor's surface at y = 0; the heights
    // in the tests are measured from there.
    box("Floor", {0, -0.5f, 0}, {200, 1, 200});
    boom = &engine.createTemplate("Explosion");
    boom->addComponent<ExplosionScript>();
    grenade = &engine.createTemplate("Grenade");
    auto& rb = grenade->addComponent<eng::Rigidbody>();
    rb.mass = 0.4f;
    grenade->addComponent<eng::SphereCollider>().radius = 0.1f;
    auto& g = grenade->addComponent<GrenadeScript>();
    g.explosion = boom;
    g.timeTilExplode = 100;  // tests that look at the flight keep it whole
    // The wall layer alone counts as cover for the grenade's warning, so it is the wall that keeps
    // the hidden soldier from hearing it, not another body.
    g.layerMask = layers::bit(kWallLayer);
  }
  GameObject& box(const char* name, Vec3 at, Vec3 size, int layer = layers::kGround) {
    GameObject& o = engine.createObject(name);
    o.setLayer(layer);
    o.addComponent<eng::BoxCollider>().size = size;
    o.transform().setPosition(at);
    return o;
  }
  // Makes a fresh copy straight from the template, with no thrower. It hangs where it is placed,
  // gravity off and fuse unlit, until SetTarget or Release is called. Such a copy is destroyed
  // when it goes off, unlike a soldier's own pooled grenade.
  GrenadeScript& held(Vec3 at) {
    GameObject* g = engine.instantiate(*grenade, at, eng::Quat::identity());
    return *g->getComponent<GrenadeScript>();
  }
  // Counts blasts in the scene only: the boom template has the same component, yet the tests read
  // 0 before anything has gone off.
  int explosions() const { return static_cast<int>(engine.liveComponents(eng::TypeInfo::of<ExplosionScript>()).size()); }
  // Builds the navigation mesh from layer 0. Tests with soldiers call it before creating them, and
  // walls or targets added later are not part of the mesh. It must return void, as ASSERT_TRUE
  // needs.
  void bake() {
    eng::NavMeshBuildSettings s;
    s.layerMask = 1;
    ASSERT_TRUE(engine.ensureModule<eng::NavMeshSystem>().buildFromScene(s));
  }
  // The object stays inactive while it is placed and its components are added, so they wake
  // together on a finished agent instead of one by one on a half-built one.
  GameObject& soldier(const char* name, Vec3 at) {
    GameObject& o = engine.createObject(name);
    o.setActive(false);
    o.transform().setPosition(at);
    agent_templates::buildAgent(engine, o, agent_templates::AgentKind::StoryEnemy, 2);
    o.setActive(true);
    return o;
  }
  static Brisvane::BaseScript& core(GameObject& o) { return *o.getComponent<Brisvane::BaseScript>(); }

  GameObject* boom = nullptr;
  GameObject* grenade = nullptr;
};

// --- the launch ---------------------------------------------------------------------------

TEST_F(Grenades, TheLaunchIsFiniteAndCarriesTheGrenadeToTheAimDistance) {
  struct Case {
    const char* what;
    Vec3 aim;       // from a hand at (0, 1, 0)
    float expectD;  // horizontal distance where it comes back down to the hand's height
  };
  // At 45° the height reached at distance d is d - g·d²/v², which is less than d at any speed. An
  // aim with h >= d can't be hit that way, so those rows only ask that the grenade come down at
  // the aim's horizontal distance.
  const Case cases[] = {
      {"level", {0, 1, 8}, 8},
      {"below", {6, 0.2f, 0}, 6},
      {"as high as it is far (h = d)", {0, 4, 3}, 3},
      {"higher than far (h > d)", {0, 6, 2}, 2},
      {"straight at the hand (h = d = 0)", {0, 1, 0}, 0},
      {"straight above", {0, 5, 0}, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    GrenadeScript& g = held({0, 1, 0});
    GameObject& o = g.gameObject();
    // Half a second of free fall would drop it about 1.2 m, so the tight tolerance on the height
    // leaves no room for gravity acting in the hand.
    seconds(0.5);
    EXPECT_NEAR(o.transform().position().y, 1, 1e-4f) << "gravity is off in the hand";
    g.SetTarget(k.aim);
    EXPECT_TRUE(g.hasTarget);
    EXPECT_TRUE(o.getComponent<eng::Rigidbody>()->useGravity);
    // The flight is checked on every frame, not just at its end, because a single non-finite step
    // would spoil all later positions. The loop gives up after 360 frames.
    bool rose = false, fine = true;
    for (int i = 0; i < 60 * 6; ++i) {
      frames(1);
      const Vec3 p = o.transform().position();
      fine = fine && finiteVec(p) && finiteVec(o.getComponent<eng::Rigidbody>()->velocity());
      // The margin of 0.05 above the hand keeps the first frames, where the grenade is still near
      // y = 1, from passing for its return. A launch at zero speed never rises and ends the loop
      // by dropping below 0.2 instead.
      if (p.y > 1.05f) rose = true;
      // Back at the hand's height on the way down (or on the floor for a throw downwards).
      if ((rose && p.y <= std::min(k.aim.y, 1.0f)) || p.y < 0.2f) break;
    }
    EXPECT_TRUE(fine);
    const Vec3 p = o.transform().position();
    // The position is sampled once a frame. The level throw moves about 0.1 m horizontally per
    // frame (8.9 m/s at 45° is 6.3 m/s along the ground), so the tolerance has to cover a few
    // steps and the fall below the exact height.
    EXPECT_NEAR(flatDistance(p, {0, 0, 0}), k.expectD, 0.4f) << p.x << "," << p.y << "," << p.z;
    engine.destroyNow(&o);
    frames(1);
  }
}

TEST_F(Grenades, TheLaunchSpeedTable) {
  struct Case {
    float d, h, g, speed;  // speed < 0: only finite and non-negative
  };
  // In the level row sqrt(10 · 9.81) is 9.905, and 1.414 / sqrt(2) lowers it to 9.903. The NaN
  // rows expect exactly 0, so bad input gives a grenade that drops rather than one with a broken
  // velocity.
  const Case cases[] = {
      {10, 0, 9.81f, std::sqrt(10 * 9.81f) * 1.414f / std::sqrt(2.0f)},  // the level 45° range formula
      {10, 10, 9.81f, -1}, {10, 30, 9.81f, -1}, {0, 0, 9.81f, 0}, {0, -3, 9.81f, 0},
      {10, 0, 0, -1},  // no gravity in the world
      {NAN, 0, 9.81f, 0}, {10, NAN, 9.81f, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(::testing::Message() << "d=" << k.d << " h=" << k.h << " g=" << k.g);
    const float s = GrenadeScript::launchSpeed(k.d, k.h, k.g);
    EXPECT_TRUE(std::isfinite(s));
    EXPECT_GE(s, 0);
    if (k.speed >= 0) {
      EXPECT_NEAR(s, k.speed, 0.01f);
    }
  }
}

// --- the fuse -----------------------------------------------------------------------------

TEST_F(Grenades, TheFuseIsLitOnReleaseNotInTheHand) {
  struct Case {
    const char* what;
    bool explosionSet;
  };
  for (const Case& k : {Case{"with its explosion", true}, Case{"without", false}}) {
    SCOPED_TRACE(k.what);
    // The warning check further down reads the whole log, so what an earlier row wrote must go
    // first.
    logs.clear();
    GrenadeScript& g = held({0, 3, 0});
    // Set on the copy, not the template: the fixture's 100 seconds still hold for other grenades.
    g.timeTilExplode = 3;
    if (!k.explosionSet) g.explosion = nullptr;
    eng::ObjectRef ref = &g.gameObject();
    seconds(5);  // longer than the fuse: nothing burns while it is held
    ASSERT_TRUE(ref);
    EXPECT_EQ(explosions(), 0);
    // Sent by name, the way any script in the scene could reach it; this is the moment the fuse
    // starts. The waits that follow bracket it: 2.9 s is still before the 3 s, 3.1 s is after.
    ref->sendMessage("SetTarget", Vec3(0, 0, 12));
    seconds(2.9);
    ASSERT_TRUE(ref);
    EXPECT_EQ(explosions(), 0);
    const Vec3 at = ref->transform().position();
    seconds(0.2);
    EXPECT_FALSE(ref);
    EXPECT_EQ(explosions(), k.explosionSet ? 1 : 0);
    // The grenade goes either way when its fuse ends. Without an explosion it leaves the warning
    // in place of a blast, so exactly one of the two is seen per row.
    EXPECT_EQ(logs.containsWarning("No explosion object assigned to grenade!"), !k.explosionSet);
    if (k.explosionSet) {
      const auto& live = engine.liveComponents(eng::TypeInfo::of<ExplosionScript>());
      EXPECT_LT(eng::distance(live[0]->transform().position(), at), 1.0f) << "created where the grenade was";
      // Removed by hand because the blast outlives the grenade by seconds and would break the next
      // row's count of 0.
      engine.destroyNow(&live[0]->gameObject());
    }
    frames(1);
  }
}

TEST_F(Grenades, AGrenadeHeldByAnInterruptedThrowFallsAndStillGoesOff) {
  struct Case {
    const char* what;
    int how;  // 0 the throw runs to its end, 1 the behaviour is ended, 2 the thrower dies
  };
  bake();
  // Written to the template because the soldier's throw makes the copy itself, out of the test's
  // reach until it is already in the hand.
  grenade->getComponent<GrenadeScript>()->timeTilExplode = 3;
  for (const Case& k : {Case{"thrown", 0}, Case{"behaviour ended", 1}, Case{"thrower dies", 2}}) {
    SCOPED_TRACE(k.what);
    GameObject& a = soldier("A", {0, 0, 0});
    eng::ObjectRef self = &a;
    frames(2);
    auto& c = core(a);
    // Puts the next dodge far past the end of the test, so nothing but the chosen row interrupts
    // the throw.
    c.timeUntilNextDodge = 1000;
    c.grenadeDelay = 0.5f;
    GameObject& hand = engine.createObject("Hand", &a);  // goes with the soldier when it dies
    hand.transform().setLocalPosition({0.3f, 1.5f, 0.3f});
    c.ThrowGrenade(grenade, {0, 0, 10}, &hand);
    frames(2);
    auto* throwing = a.getComponent<Brisvane::ThrowGrenade>();
    ASSERT_NE(throwing, nullptr);
    eng::ObjectRef g = throwing->heldGrenade;
    ASSERT_TRUE(g);
    EXPECT_FALSE(g->getComponent<GrenadeScript>()->released());
    if (k.how == 1) throwing->KillBehaviour();
    if (k.how == 2) a.getComponent<Brisvane::BaseScript>()->KillAI();
    // Just over the 0.5 s grenadeDelay, so the throw has finished and aimed. The other two rows
    // end it within the first frames, long before that.
    if (k.how == 0) seconds(0.6);
    frames(2);
    ASSERT_TRUE(g);
    auto* gs = g->getComponent<GrenadeScript>();
    EXPECT_TRUE(gs->released());
    EXPECT_EQ(gs->hasTarget, k.how == 0) << "only a finished throw aims";
    // Matters most when the thrower dies: the hand is a child of the soldier, and a grenade still
    // attached to it would go with the body instead of falling and exploding.
    EXPECT_EQ(g->transform().parent(), nullptr);
    EXPECT_TRUE(g->getComponent<eng::Rigidbody>()->useGravity);
    const float y0 = g->transform().position().y;
    seconds(0.5);
    if (k.how != 0) {
      EXPECT_LT(g->transform().position().y, y0) << "it falls";
    }
    // With the half second above this makes 3.5 s since the release, past the 3 s fuse but short
    // of the blast's own lifetime, so the blast can still be counted.
    seconds(3);
    EXPECT_FALSE(g);
    EXPECT_EQ(explosions(), 1);
    for (auto* e : engine.liveComponents(eng::TypeInfo::of<ExplosionScript>())) engine.destroy(&e->gameObject());
    // The reference is tested first because in the row where the thrower dies he may already be
    // gone.
    if (self) engine.destroyNow(self.get());
    frames(1);
  }
}

// Ends on purpose with heldGrenade still set. Nothing is asserted after that; the test passes if
// tearing down the scene, with soldier, hand and grenade in it, gets through.
TEST_F(Grenades, TheSceneGoesWhileASoldierHoldsAGrenade) {
  bake();
  GameObject& a = soldier("A", {0, 0, 0});
  frames(2);
  auto& c = core(a);
  c.timeUntilNextDodge = 1000;
  GameObject& hand = engine.createObject("Hand", &a);
  c.ThrowGrenade(grenade, {0, 0, 10}, &hand);
  frames(2);
  ASSERT_NE(a.getComponent<Brisvane::ThrowGrenade>(), nullptr);
  ASSERT_TRUE(a.getComponent<Brisvane::ThrowGrenade>()->heldGrenade);
  // The engine goes with the fixture: the grenade let go of during the teardown does no harm.
}

// --- the warning --------------------------------------------------------------------------

TEST_F(Grenades, AgentsAreWarnedOnceAfterTheDelayWithTheUnsquaredEscapeDistance) {
  struct Case {
    const char* what;
    float dropHeight;  // the grenade falls this far onto the floor after its release
    bool warned;
  };
  bake();
  // The two falls lie on either side of the warning delay: sqrt(2 · 1 / 9.81) is 0.45 s and sqrt(2
  // · 9 / 9.81) is 1.35 s. A landing that comes too early is not made up for later, though the
  // grenade then lies there for the rest of the 3 s.
  const Case cases[] = {
      {"lands before the delay", 1, false},  // ≈ 0.45 s of fall
      {"lands after the delay", 9, true},    // ≈ 1.35 s
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    GameObject& near = soldier("Near", {3, 0, 0});
    GameObject& hidden = soldier("Hidden", {-3, 0, 0});
    GameObject& far = soldier("Far", {0, 0, 15});
    // Stands between the grenade at x = 0 and the soldier at x = -3. Near is equally far away on
    // the open side, so cover is the only difference between the two.
    GameObject& wall = box("Wall", {-1.5f, 1, 0}, {0.2f, 4, 4}, kWallLayer);
    frames(2);
    for (GameObject* s : {&near, &hidden, &far}) {
      auto& c = core(*s);
      c.inCover = true;  // agents heed the warning in cover only
      // Zeroed so that any later value must have been written by a warning.
      c.distToRunFromGrenades = 0;
      c.timeUntilNextDodge = 1000;
    }
    // The extra 0.1 is the collider's radius: the centre starts that much higher so that the
    // underside falls exactly dropHeight.
    GrenadeScript& g = held({0, k.dropHeight + 0.1f, 0});
    // Release lights the fuse without an aim, so the grenade falls straight down between the
    // soldiers.
    g.Release();
    seconds(3);
    EXPECT_EQ(g.warned, k.warned);
    EXPECT_FLOAT_EQ(core(near).distToRunFromGrenades, k.warned ? 10.0f : 0.0f) << "7 + 3, not 7² + 3";
    EXPECT_EQ(core(near).transformToRunFrom.get() == &g.gameObject(), k.warned);
    EXPECT_FLOAT_EQ(core(hidden).distToRunFromGrenades, 0) << "behind the wall";
    EXPECT_FLOAT_EQ(core(far).distToRunFromGrenades, 0) << "out of the radius";
    if (k.warned) {
      // Another landing warns nobody again, even an agent ready to hear it.
      auto& c = core(near);
      // The first warning put the agent into an escape, during which it takes no new override.
      // That has to end first, or its silence at the second landing would prove nothing.
      c.KillOverrideBehaviour();
      frames(2);
      c.distToRunFromGrenades = 0;
      ASSERT_TRUE(c.canOverrideBehaviour);
      g.getComponent<eng::Rigidbody>()->setPosition({0, 3, 0});
      g.getComponent<eng::Rigidbody>()->setVelocity({0, 0, 0});
      // From y = 3 the grenade lands after about 0.77 s, well inside this wait and long after the
      // delay, so only the once-only rule can hold the warning back.
      seconds(1.5);
      EXPECT_FLOAT_EQ(c.distToRunFromGrenades, 0);
    }
    for (GameObject* o : {&near, &hidden, &far, &wall, &g.gameObject()}) engine.destroyNow(o);
    frames(1);
  }
}

TEST_F(Grenades, AnEscapeEndsWhenItsGrenadeIsSwitchedOffAsAPooledOneIs) {
  bake();
  GameObject& a = soldier("A", {0, 0, 0});
  frames(2);
  auto& c = core(a);
  c.timeUntilNextDodge = 1000;
  // Far off, so that the escape is still under way when the grenade goes off.
  GameObject& g = engine.createObject("Pooled Grenade");
  g.transform().setPosition({40, 0, 0});
  c.WarnOfGrenade(&g, 10);
  frames(12);
  ASSERT_NE(a.getComponent<Brisvane::RunAwayFromGrenade>(), nullptr);
  ASSERT_FALSE(c.canOverrideBehaviour);
  // The object still exists after this, so a reference to it stays valid. The escape must look at
  // whether it is active, not only at whether it is there.
  g.setActive(false);  // gone off: back in its pool
  seconds(0.5);
  EXPECT_EQ(a.getComponent<Brisvane::RunAwayFromGrenade>(), nullptr);
  EXPECT_TRUE(c.canOverrideBehaviour);
  EXPECT_EQ(c.current(), c.combatBehaviour.get());
}

// --- the blast ----------------------------------------------------------------------------

TEST(BlastDamage, FallsLinearlyToZeroAtTheRadius) {
  struct Case {
    float distance, radius, expect;
  };
  // Damage is 200 · (1 - distance / radius): at 2.5 of 5 half is left, 100. Outside the radius it
  // stays at 0 instead of going negative. A negative or NaN distance and a radius of 0 give the
  // full 200.
  const Case cases[] = {
      {0, 5, 200}, {2.5f, 5, 100}, {5, 5, 0}, {7, 5, 0}, {-1, 5, 200}, {3, 0, 200}, {NAN, 5, 200},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(::testing::Message() << "distance " << k.distance << " radius " << k.radius);
    EXPECT_NEAR(Brisvane::scaledBlastDamage(200, k.distance, k.radius), k.expect, 1e-3f);
  }
}

TEST_F(Grenades, TheBlastHurtsWhatItSeesPushesAFrameLaterAndLastsItsTime) {
  struct Case {
    const char* what;
    bool single;
  };
  for (const Case& k : {Case{"by damageMethodName", false}, Case{"single hit box damage", true}}) {
    SCOPED_TRACE(k.what);
    auto thing = [&](const char* name, Vec3 at) -> GameObject& {
      GameObject& o = box(name, at, {0.5f, 0.5f, 0.5f}, layers::kLayer8);
      o.addComponent<BlastRecorder>();
      return o;
    };
    // Its centre is 2.5 from the blast, half the radius of 5, so the scaled damage is 100.
    // Measured to the near face at 2.25 it would be 110, outside the tolerance below, so this also
    // pins down where the distance is taken.
    GameObject& player = thing("Player", {0, 1, 2.5f});
    player.addComponent<PlayerVitals>();
    GameObject& crate = thing("Crate", {2.5f, 1, 0});
    auto& body = crate.addComponent<eng::Rigidbody>();
    // With gravity off, any speed the crate picks up can only come from the blast's push.
    body.useGravity = false;
    GameObject& hidden = thing("Hidden", {-2.5f, 1, 0});
    GameObject& wall = box("Wall", {-1.2f, 1, 0}, {0.2f, 3, 3}, kWallLayer);
    // Seven away with nothing in between: it is spared by distance alone, while Hidden is in range
    // and spared by the wall alone.
    GameObject& outside = thing("Outside", {0, 1, -7});
    frames(1);

    GameObject& blast = engine.createObject("Blast");
    blast.transform().setPosition({0, 1, 0});
    auto& e = blast.addComponent<ExplosionScript>();
    e.layerMask = layers::bit(kWallLayer) | layers::bit(layers::kLayer8);  // the targets too: no self-cover
    e.shouldDoSingleHitboxDamage = k.single;
    eng::ObjectRef blastRef = &blast;
    frames(1);  // set-up: the blast goes off

    auto got = [&](GameObject& o) {
      const auto* r = o.getComponent<BlastRecorder>();
      return k.single ? r->single : r->damage;
    };
    EXPECT_NEAR(got(player), 100, 0.5f);
    EXPECT_NEAR(got(crate), 100, 0.5f);
    EXPECT_EQ(hidden.getComponent<BlastRecorder>()->messages, 0) << "behind the wall";
    EXPECT_EQ(outside.getComponent<BlastRecorder>()->messages, 0);
    EXPECT_FLOAT_EQ(player.getComponent<PlayerVitals>()->taken, 200) << "the player takes it unscaled";
    EXPECT_EQ(player.getComponent<PlayerVitals>()->hits, 1);
    EXPECT_EQ(crate.getComponent<BlastRecorder>()->messages, 1);
    EXPECT_EQ(body.velocity().magnitude(), 0) << "not pushed in the blast's own frame";
    frames(3);
    EXPECT_GT(body.velocity().x, 0.1f) << "pushed away from the centre a frame later";
    // Together with the frames before it this stops just short of 5 s, and the 0.3 s below goes
    // just past it, so the blast's lifetime is bracketed from both sides.
    seconds(4.8);
    EXPECT_TRUE(blastRef);
    seconds(0.3);
    EXPECT_FALSE(blastRef);
    for (GameObject* o : {&player, &crate, &hidden, &wall, &outside}) engine.destroyNow(o);
    frames(1);
  }
}

TEST_F(Grenades, ABlastThatKillsASoldierLeavesNothingRunningOnItsHealth) {
  // Each hit box runs the health's once-per-frame damage; the kill frees the health at the end of
  // the frame while the body and its hit boxes stay. Under the sanitizer build a step of that
  // routine in the next frame shows as a use after free.
  bake();
  GameObject& a = soldier("A", {0, 0, 3});
  frames(2);
  auto* health = a.getComponent<Brisvane::HealthScript>();
  ASSERT_NE(health, nullptr);
  // Becomes empty when the component is freed, which lets the test see the death without touching
  // the dead pointer in health.
  eng::Ref<Brisvane::HealthScript> alive(health);
  // Taken before the blast and compared with <=, because the death may also stop routines the
  // soldier was running already.
  const std::size_t before = engine.scheduler().runningRoutineCount();
  const int kills = GameManager::Instance().KilledEnemiesCount;
  GameObject& blast = engine.createObject("Blast");
  blast.transform().setPosition({0, 1, 3});
  auto& e = blast.addComponent<ExplosionScript>();
  e.shouldDoSingleHitboxDamage = true;
  e.damage = 10000;
  frames(1);  // the blast goes off: every hit box in reach starts the routine, the first one kills
  EXPECT_FALSE(alive) << "the soldier died";
  // Several hit boxes are struck in the same frame, yet the kill may be counted only once.
  EXPECT_EQ(GameManager::Instance().KilledEnemiesCount, kills + 1);
  frames(3);
  EXPECT_LE(engine.scheduler().runningRoutineCount(), before) << "nothing runs on the freed health";
}

// A thrown grenade's blast names its thrower to the soldier it hurts (so that a kill by one's own
// side's grenade is told from one by no one); one no one threw names no one.
TEST_F(Grenades, AGrenadesBlastNamesItsThrowerToTheSoldierItHurts) {
  bake();
  // About 8.5 from the grenade, beyond the blast, so the thrower is named without being hurt
  // himself.
  GameObject& a = soldier("A", {-8, 0, 0});
  GameObject& b = soldier("B", {0, 0, 3});
  frames(2);
  auto* health = b.getComponent<Brisvane::HealthScript>();
  ASSERT_NE(health, nullptr);
  health->health = 100000;  // hurt, not killed, by each blast
  boom->getComponent<ExplosionScript>()->shouldDoSingleHitboxDamage = true;
  struct Row {
    bool thrown;
  } rows[] = {{true}, {false}};
  // The order matters: the first row leaves the thrower's name on the health, so the second also
  // shows that a blast from no one clears it.
  for (const Row& r : rows) {
    SCOPED_TRACE(r.thrown ? "thrown" : "no one's");
    GrenadeScript& g = held({0, 0.2f, 3});
    g.thrower = r.thrown ? a.getComponent<Brisvane::GunScript>() : nullptr;
    const float before = health->health;
    // Called directly to skip throw and fuse; the blast it creates does its damage within the next
    // two frames.
    g.Explode();
    frames(2);
    EXPECT_LT(health->health, before);
    EXPECT_EQ(health->lastDamageFrom.get(), r.thrown ? &a : nullptr);
    frames(1);
  }
}

// --- the barrel ---------------------------------------------------------------------------

TEST_F(Grenades, ABarrelExplodesOnceWhenItsHealthDropsBelowZero) {
  struct Case {
    const char* what;
    std::vector<float> hits;
    bool explodes;
    float left;  // health when it still stands
  };
  // The barrel starts with 50 health and explodes below 0, not at it: 50 - 50 = 0 still stands,
  // one more point makes -1. With NaN skipped, the last row is 50 - 10 = 40.
  const Case cases[] = {
      {"50 leaves it standing at 0", {50}, false, 0},
      {"one more point sets it off", {50, 1}, true, 0},
      {"a single big hit", {80}, true, 0},
      {"hits after the blast change nothing", {60, 30, 30}, true, 0},
      {"not a number is ignored", {NAN, 10}, false, 40},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    GameObject& b = engine.createObject("Barrel");
    b.setTag(Brisvane::kBarrelTag);
    b.transform().setPosition({4, 0.5f, 4});
    auto& barrel = b.addComponent<ExplosiveBarrelScript>();
    barrel.explosion = boom;
    eng::ObjectRef ref = &b;
    bool single = false;
    for (float h : k.hits) {
      b.sendMessage(single ? "SingleHitBoxDamage" : "Damage", h);  // both ways bullets and blasts reach it
      single = !single;
    }
    // Read before the next frame runs, because an exploded barrel is gone after it and the
    // reference would no longer be valid.
    EXPECT_EQ(barrel.exploded, k.explodes);
    if (!k.explodes) {
      EXPECT_FLOAT_EQ(barrel.health, k.left);
    }
    frames(1);
    // Three hits, two of them after the explosion, must still leave a single blast.
    EXPECT_EQ(explosions(), k.explodes ? 1 : 0);
    EXPECT_EQ(static_cast<bool>(ref), !k.explodes);
    for (auto* e : engine.liveComponents(eng::TypeInfo::of<ExplosionScript>())) engine.destroy(&e->gameObject());
    if (ref) engine.destroy(&b);
    frames(1);
  }
}

}  // namespace

// --- reuse --------------------------------------------------------------------------------

TEST_F(Grenades, ASecondThrowReusesTheFirstGrenadeAndItsBlastAndActsTheSame) {
  bake();
  grenade->getComponent<GrenadeScript>()->timeTilExplode = 3;
  // Shortened so that the first blast has ended, and can be used again, well before the second
  // throw needs one.
  boom->getComponent<ExplosionScript>()->explosionTime = 1;
  // Off to the side of the aim point, close enough to be hurt by the blast without standing in the
  // grenade's path.
  GameObject& target = box("Target", {1.5f, 0.5f, 10}, {0.5f, 0.5f, 0.5f}, layers::kLayer8);
  auto& hurt = target.addComponent<BlastRecorder>();
  GameObject& a = soldier("A", {0, 0, 0});
  frames(2);
  auto& c = core(a);
  c.timeUntilNextDodge = 1000;
  c.grenadeDelay = 0.5f;
  // This makes the soldier's gun keep the grenade for reuse. The interrupted-throw test does not
  // set it, and there the grenade is destroyed once it has gone off.
  a.getComponent<Brisvane::GunScript>()->secondaryFireObject = grenade;  // the soldier's own grenade
  GameObject& hand = engine.createObject("Hand", &a);
  hand.transform().setLocalPosition({0.3f, 1.5f, 0.3f});

  struct Throw {
    eng::ObjectRef grenade, blast;
    Vec3 before;  // where it is just before the fuse burns down
    float damage = 0;
  };
  // Results go out through the parameter because ASSERT checks need a lambda that returns void.
  // The second call repeats the same waits, so the two throws can be compared directly.
  auto throwOne = [&](Throw& t) {
    c.ThrowGrenade(grenade, {0, 0, 10}, &hand);
    frames(2);
    auto* throwing = a.getComponent<Brisvane::ThrowGrenade>();
    ASSERT_NE(throwing, nullptr);
    t.grenade = throwing->heldGrenade;
    ASSERT_TRUE(t.grenade);
    auto* gs = t.grenade->getComponent<GrenadeScript>();
    auto* rb = t.grenade->getComponent<eng::Rigidbody>();
    // In the hand as new: unlit, unaimed, at rest, held up.
    EXPECT_FALSE(gs->released());
    EXPECT_FALSE(gs->hasTarget);
    EXPECT_FALSE(gs->warned);
    EXPECT_FALSE(gs->canBeWarnedYet);
    EXPECT_EQ(t.grenade->transform().parent(), &hand.transform());
    EXPECT_FALSE(rb->useGravity);
    EXPECT_LT(rb->velocity().magnitude(), 1e-3f);
    EXPECT_LT(rb->angularVelocity().magnitude(), 1e-3f);
    seconds(0.6);
    EXPECT_TRUE(gs->released());
    EXPECT_TRUE(gs->hasTarget);
    EXPECT_TRUE(rb->useGravity);
    // The grenade left the hand about 0.5 s into the throw, so its fuse is now roughly 2.4 s old.
    // The 0.8 s wait below carries it past 3 s, while the blast, lasting 1 s, is still live to be
    // counted.
    seconds(2.3);
    ASSERT_TRUE(t.grenade->activeSelf()) << "the fuse still burns";
    t.before = t.grenade->transform().position();
    const float hurtBefore = hurt.damage;
    seconds(0.8);
    ASSERT_TRUE(t.grenade) << "switched off, kept for the next throw";
    EXPECT_FALSE(t.grenade->activeSelf());
    ASSERT_EQ(explosions(), 1);
    t.blast = &engine.liveComponents(eng::TypeInfo::of<ExplosionScript>())[0]->gameObject();
    // The recorder adds up over both throws, so a single blast's damage is the difference from the
    // value noted before it.
    t.damage = hurt.damage - hurtBefore;
    seconds(1.5);
    ASSERT_TRUE(t.blast);
    EXPECT_FALSE(t.blast->activeSelf()) << "the blast switches itself off after its time";
    seconds(2);  // the soldier is back on its feet
  };
  Throw first, second;
  throwOne(first);
  throwOne(second);
  // Comparing the objects themselves is the proof of reuse; a new copy could behave the same and
  // would still fail here.
  EXPECT_EQ(second.grenade.get(), first.grenade.get());
  EXPECT_EQ(second.blast.get(), first.blast.get());
  EXPECT_GT(flatDistance(first.before, {0, 0, 0}), 7) << "the throw carries it";
  EXPECT_LT((second.before - first.before).magnitude(), 0.5f) << "the same throw again";
  EXPECT_GT(first.damage, 10);
  EXPECT_NEAR(second.damage, first.damage, 0.2f * first.damage) << "the reused blast hurts again";
  // One message per throw: the reused blast hurts the target again, but not twice.
  EXPECT_EQ(hurt.messages, 2);
}
