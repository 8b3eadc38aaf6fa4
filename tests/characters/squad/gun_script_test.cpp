// Agents' guns on a bare floor: the firing cycle's draws, timing and obstacle test, the grenade
// gates, projectiles' damage by tag and mode, their marks and push, and the spine bend.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "characters/squad/base_script.h"
#include "characters/squad/bullet_script.h"
#include "characters/squad/controller_script.h"
#include "characters/squad/explosion_script.h"
#include "characters/squad/fire_turns.h"
#include "characters/squad/grenade_script.h"
#include "characters/squad/gun_script.h"
#include "characters/squad/health_script.h"
#include "characters/squad/hit_box.h"
#include "characters/squad/rotate_to_aim_gun_script.h"
#include "characters/squad/target_script.h"
#include "characters/template_pool.h"
#include "core/scene_controller.h"
#include "core/layers.h"
#include "core/scene_names.h"
#include "core/settings_keys.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/physics/physics.h"
#include "platform/store/settings_store.h"
#include "tests/support/game_state.h"
#include "weapons/damage_receivers.h"
#include "weapons/damage_source.h"

namespace {

using eng::GameObject;
using eng::Vec3;
using Brisvane::BulletScript;
using Brisvane::GunScript;

constexpr int kTargetLayer = 8;  // off the guns' obstacle mask (layer 0), on the bullets' mask

// Stands in for the player: takes ApplyDamage and the "Damage" message.
class FakePlayer : public eng::Behaviour<FakePlayer>, public PlayerDamageReceiver {
 public:
  float applied = 0, messaged = 0;
  static void describe(eng::ClassBuilder<FakePlayer>& c) { c.op("Damage", &FakePlayer::Damage); }
  void ApplyDamage(float d, eng::Transform*, bool) override { applied += d; }
  void Damage(float d) { messaged += d; }
};

// Stands in for the match controller on "GameController".
class FakeController : public eng::Behaviour<FakeController>, public SceneController {
 public:
  bool blocked = false;
  bool hold = false;  // a briefing holds the soldiers' fire
  mutable int asked = 0;
  bool playerDamageBlocked() const override {
    ++asked;
    return blocked;
  }
  bool soldiersHoldFire() const override { return hold; }
};

class Guns : public eng::testing::GameTest {
 protected:
  Guns() {
    GameObject& ai = engine.createObject("AI Controller");
    ai.addComponent<Brisvane::ControllerScript>().layerMask = 1;
    bulletTemplate = &engine.createTemplate("Bullet");
    bulletTemplate->addComponent<BulletScript>().layerMask = eng::kAllLayers;
  }

  GameObject& box(const char* name, Vec3 at, Vec3 size, const char* tag = "Untagged", int layer = 0) {
    GameObject& o = engine.createObject(name);
    o.addComponent<eng::BoxCollider>().size = size;
    o.transform().setPosition(at);
    o.setTag(tag);
    o.setLayer(layer);
    return o;
  }

  // A shooter at the origin facing +z, muzzle at head height, engaged with a target 20 ahead.
  template <class Tune>
  GunScript& shooter(Tune tune) {
    target = &box("Target", {0, 1.5f, 20}, {1, 2, 1}, "Player", kTargetLayer);
    target->addComponent<FakePlayer>();
    GameObject& o = engine.createObject("Shooter");
    o.setActive(false);
    GameObject& muzzle = engine.createObject("Muzzle", &o);
    muzzle.transform().setLocalPosition({0, 1.5f, 0.5f});
    auto& core = o.addComponent<Brisvane::BaseScript>();
    core.setEnabled(false);  // no behaviours: the gun reads its flags only
    core.engaging = true;
    auto& gun = o.addComponent<GunScript>();
    gun.myAIBaseScript = &core;
    gun.bulletSpawn = &muzzle;
    gun.bulletObject = bulletTemplate;
    gun.inaccuracy = 0;
    gun.soundRadius = 0;
    gun.reactionTime = 0;  // fires on the frame it may: the tests below time the cycle itself
    tune(gun);
    o.setActive(true);
    gun.AssignTarget(target, target);
    return gun;
  }
  GunScript& shooter() {
    return shooter([](GunScript&) {});
  }

  // A projectile fired from z = 10 along +z at what stands at z = 20.
  BulletScript& fireAt(Vec3 from = {0, 1.5f, 10}) {
    GameObject* b = engine.instantiate(*bulletTemplate, from, eng::Quat());
    return *b->getComponent<BulletScript>();
  }

  GameObject* bulletTemplate = nullptr;
  GameObject* target = nullptr;
};

// --- projectiles -----------------------------------------------------------------------------

TEST_F(Guns, ProjectileDamageFollowsTheModeAndTheMatchProtection) {
  struct Case {
    int tdm;
    bool protectedNow;
    float damage;  // reaching the player, by each of the two paths
    bool protectionAsked;
  } cases[] = {
      {0, false, 16, false},
      {0, true, 16, false},  // missions have no protection: it is not even asked for
      {1, false, 1, true},
      {1, true, 0, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE("tdm " + std::to_string(k.tdm) + (k.protectedNow ? " protected" : ""));
    engine.settings().setInt(keys::TDM, k.tdm);
    GameObject& gc = engine.createObject(names::GameController);
    auto& ctl = gc.addComponent<FakeController>();
    ctl.blocked = k.protectedNow;
    GameObject& player = box("Player", {0, 1.5f, 20}, {1, 2, 1}, "Player");
    auto& p = player.addComponent<FakePlayer>();
    fireAt();
    frames(2);
    EXPECT_FLOAT_EQ(p.applied, k.damage);
    EXPECT_FLOAT_EQ(p.messaged, k.damage);
    EXPECT_EQ(ctl.asked > 0, k.protectionAsked);
    engine.destroyNow(&gc);
    engine.destroyNow(&player);
    frames(1);
  }
}

TEST_F(Guns, OnlyPlayersHitBoxesAndBarrelsTakeAProjectilesDamage) {
  struct Case {
    const char* tag;
    float damage;
  } cases[] = {{"Player", 16}, {"HitBox", 16}, {"CompanionHitBox", 16}, {Brisvane::kBarrelTag, 16},
               {"Untagged", 0}, {"Enemy1", 0}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.tag);
    GameObject& struck = box("Struck", {0, 1.5f, 20}, {1, 2, 1}, k.tag);
    auto& p = struck.addComponent<FakePlayer>();
    fireAt();
    frames(2);
    EXPECT_FLOAT_EQ(p.messaged, k.damage);
    engine.destroyNow(&struck);
    frames(1);
  }
}

TEST_F(Guns, HitMarkAtTheHitPointMissMarkJustOffTheSurfaceFacingOut) {
  GameObject& hit = engine.createTemplate("HitMark");
  GameObject& miss = engine.createTemplate("MissMark");
  auto& bs = *bulletTemplate->getComponent<BulletScript>();
  bs.hitEffect = &hit;
  bs.missEffect = &miss;

  box("Wall", {0, 1.5f, 20.5f}, {4, 4, 1});  // face at z = 20, normal -z
  fireAt();
  frames(1);
  GameObject* m = engine.find("MissMark");
  ASSERT_NE(m, nullptr);
  EXPECT_NEAR(m->transform().position().z, 20 - 0.01f, 1e-4f);
  EXPECT_NEAR(eng::angle(m->transform().forward(), Vec3(0, 0, -1)), 0, 0.1f);
  EXPECT_EQ(engine.find("HitMark"), nullptr);

  box("Part", {3, 1.5f, 20.5f}, {1, 4, 1}, "HitBox");
  fireAt({3, 1.5f, 10});
  frames(1);
  GameObject* h = engine.find("HitMark");
  ASSERT_NE(h, nullptr);
  EXPECT_NEAR(h->transform().position().z, 20, 1e-4f);
}

TEST_F(Guns, TheHitBodyIsPushedOneFrameAfterTheHit) {
  GameObject& crate = box("Crate", {0, 1.5f, 20}, {1, 1, 1});
  auto& body = crate.addComponent<eng::Rigidbody>();
  body.useGravity = false;
  BulletScript& b = fireAt();
  frames(1);  // physics step, then the flight: 16 units reach the crate
  ASSERT_TRUE(b.hasHit);
  frames(1);
  EXPECT_FLOAT_EQ(body.velocity().z, 0);
  frames(1);
  EXPECT_GT(body.velocity().z, 0);
}

// --- the firing cycle ------------------------------------------------------------------------

TEST_F(Guns, AwareWithoutABulletObjectWarnsEveryFrame) {
  GunScript& gun = shooter([](GunScript& g) { g.bulletObject.reset(); });
  logs.clear();
  frames(3);
  EXPECT_EQ(std::count_if(logs.lines().begin(), logs.lines().end(),
                          [](const eng::LogLine& l) {
                            return l.text == "Can't fire because there is no bullet object selected!";
                          }),
            3);
  EXPECT_FALSE(gun.isFiring);
}

TEST_F(Guns, EachGunReactsInItsOwnTimeWhenTheHoldLiftsAndWhenItFirstSeesATarget) {
  auto& ctl = engine.createObject(names::GameController).addComponent<FakeController>();
  ctl.hold = true;
  std::vector<GunScript*> guns;
  for (int i = 0; i < 8; ++i) guns.push_back(&shooter([](GunScript& g) { g.reactionTime = 0.65f; }));
  auto fired = [](const GunScript* g) { return g->currentBulletsUntilReload < g->bulletsUntilReload; };
  // Each gun's first shot after `from`, in frames, or -1 when it has not fired within `limit`.
  auto firstShots = [&](int limit) {
    std::vector<int> at(guns.size(), -1);
    for (int f = 1; f <= limit; ++f) {
      frames(1);
      for (std::size_t i = 0; i < guns.size(); ++i)
        if (at[i] < 0 && fired(guns[i])) at[i] = f;
    }
    return at;
  };
  frames(60);
  for (const GunScript* g : guns) EXPECT_FALSE(fired(g)) << "held by the briefing";

  ctl.hold = false;
  const std::vector<int> lifted = firstShots(90);
  for (int f : lifted) {
    EXPECT_GE(f, 18) << "not before 0.3 s";
    EXPECT_LE(f, 60) << "within about a second";
  }
  EXPECT_GE(std::set<int>(lifted.begin(), lifted.end()).size(), 5u) << "spread over many frames";

  // A gun that first becomes aware of a target takes its time too.
  GunScript& late = *guns.front();
  late.EndEngage();
  seconds(4);  // its cycle ends
  guns = {&late};
  late.currentBulletsUntilReload = late.bulletsUntilReload;
  late.AssignTarget(target, target);
  const int seen = firstShots(90).front();
  EXPECT_GE(seen, 18);
  EXPECT_LE(seen, 60);
}

// A squad sharing two turns: two guns fire, the others hold until a holder falls, stops being
// aware or goes a turn without a shot; without turns every gun fires.
TEST_F(Guns, OnlyTheGunsHoldingTheSquadsTurnsFireAndAFreedTurnPassesOn) {
  auto& turns = engine.createObject("Fire Turns").addComponent<Brisvane::FireTurns>();
  turns.turns = 2;
  turns.turnLength = 4;
  std::vector<GunScript*> guns;
  for (int i = 0; i < 4; ++i) guns.push_back(&shooter([&](GunScript& g) { g.fireTurns = &turns; }));
  GunScript& free = shooter();
  auto shots = [](const GunScript* g) { return g->bulletsUntilReload - g->currentBulletsUntilReload; };
  auto firing = [&] {
    std::vector<std::size_t> at;
    for (std::size_t i = 0; i < guns.size(); ++i)
      if (shots(guns[i]) > 0) at.push_back(i);
    return at;
  };
  auto refill = [&] {
    for (GunScript* g : guns) g->currentBulletsUntilReload = g->bulletsUntilReload;
  };
  seconds(3);
  EXPECT_EQ(firing().size(), 2u);
  EXPECT_EQ(turns.Holders(), 2);
  EXPECT_GT(shots(&free), 0) << "a gun without turns fires freely";

  const std::vector<std::size_t> first = firing();
  guns[first[0]]->setEnabled(false);  // a holder falls
  refill();
  seconds(3);
  std::vector<std::size_t> now = firing();
  ASSERT_EQ(now.size(), 2u);
  EXPECT_EQ(std::count(now.begin(), now.end(), first[0]), 0);
  EXPECT_EQ(std::count(now.begin(), now.end(), first[1]), 1) << "a holder that fires keeps its turn";

  // A holder no longer aware gives its turn up.
  const std::size_t gone = now[0] == first[1] ? now[1] : now[0];
  guns[first[1]]->EndEngage();
  guns[gone]->EndEngage();
  refill();
  seconds(3);
  now = firing();
  ASSERT_EQ(now.size(), 1u) << "one gun left aware";
  EXPECT_NE(now[0], first[0]);
  EXPECT_NE(now[0], first[1]);
  EXPECT_NE(now[0], gone);

  // A holder that goes a whole turn without a shot (its target hidden) hands it on.
  turns.turns = 1;
  guns[first[1]]->AssignTarget(target, target);
  const std::size_t holder = now[0];
  guns[holder]->SetCanCurrentlyFire(false);
  seconds(2);
  refill();
  seconds(4.5f);
  now = firing();
  ASSERT_EQ(now.size(), 1u);
  EXPECT_EQ(now[0], first[1]);
}

TEST_F(Guns, BurstsPerVolleyAreWholeDivisionsDrawnWithTheUpperBoundLeftOut) {
  struct Case {
    int shotsPerBurst, minRounds, maxRounds;
    int minBursts, maxBursts;
    std::set<int> shotsSeen;  // shots per volley over many volleys
  } cases[] = {
      {1, 1, 3, 1, 3, {1, 2}},  // 3 is never drawn
      {3, 7, 10, 2, 3, {6}},    // 7/3 = 2, 10/3 = 3: always two bursts
      {2, 5, 5, 2, 2, {4}},     // equal bounds: the lower one, no crash
      {0, 1, 10, 0, 0, {}},     // no shots per burst: no bursts
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.shotsPerBurst) + " per burst, " + std::to_string(k.minRounds) + ".." +
                 std::to_string(k.maxRounds));
    GunScript& gun = shooter([&](GunScript& g) {
      g.shotsPerBurst = k.shotsPerBurst;
      g.minRoundsPerVolley = k.minRounds;
      g.maxRoundsPerVolley = k.maxRounds;
      g.reloadTime = 0;  // a refill after every volley, so each volley's count reads off the magazine
      g.minPauseTime = 0.1f;
      g.randomPauseTimeAdd = 0;
      g.rateOfFire = 30;
      g.burstFireRate = 60;
    });
    EXPECT_EQ(gun.minBurstsPerVolley, k.minBursts);
    EXPECT_EQ(gun.maxBurstsPerVolley, k.maxBursts);
    std::set<int> seen;
    int last = gun.currentBulletsUntilReload;
    for (int f = 0; f < 60 * 20; ++f) {
      frames(1);
      if (gun.currentBulletsUntilReload > last) seen.insert(gun.bulletsUntilReload - last);  // a refill
      last = gun.currentBulletsUntilReload;
    }
    EXPECT_EQ(seen, k.shotsSeen);
    engine.destroyNow(&gun.gameObject());
    engine.destroyNow(target);
    frames(1);
  }
}

TEST_F(Guns, TheMagazineNeverGoesBelowEmptyAndAnEmptyOneReloads) {
  GunScript& gun = shooter([](GunScript& g) {
    g.shotsPerBurst = 3;
    g.minRoundsPerVolley = g.maxRoundsPerVolley = 9;  // 3 bursts of 3 ...
    g.bulletsUntilReload = 5;                         // ... from a magazine of 5
    g.reloadTime = 1;
  });
  int lowest = gun.currentBulletsUntilReload;
  bool reloaded = false;
  for (int f = 0; f < 120 && !reloaded; ++f) {
    frames(1);
    lowest = std::min(lowest, gun.currentBulletsUntilReload);
    reloaded = gun.isReloading;
  }
  EXPECT_EQ(lowest, 0);
  EXPECT_TRUE(reloaded);
  seconds(1.1);
  EXPECT_EQ(gun.currentBulletsUntilReload, 5);
}

TEST_F(Guns, ABurstOfThreeWaitsOnceThenFiresItsLastTwoShotsTogether) {
  GunScript& gun = shooter([](GunScript& g) {
    g.shotsPerBurst = 3;
    g.minRoundsPerVolley = 3;
    g.maxRoundsPerVolley = 6;  // one burst
    g.burstFireRate = 10;      // 0.1 s between shots
  });
  std::vector<std::pair<int, int>> drops;  // frame, shots fired that frame
  int last = gun.currentBulletsUntilReload;
  for (int f = 1; f <= 30; ++f) {
    frames(1);
    if (gun.currentBulletsUntilReload != last) drops.push_back({f, last - gun.currentBulletsUntilReload});
    last = gun.currentBulletsUntilReload;
  }
  ASSERT_EQ(drops.size(), 2u);
  EXPECT_EQ(drops[0].second, 1);
  EXPECT_GE(drops[0].first, 6);  // the first shot after one 0.1 s wait
  EXPECT_EQ(drops[1].second, 2);  // second and third in one frame
  EXPECT_GE(drops[1].first - drops[0].first, 6);
}

TEST_F(Guns, CoverCloseInFrontOfTheTargetDoesNotStopABurstFartherCoverDoes) {
  struct Case {
    float obstacleZ;
    bool fires;
  } cases[] = {{18.5f, true}, {14, false}};  // the target stands at z = 20
  for (const Case& k : cases) {
    SCOPED_TRACE(k.obstacleZ);
    GameObject& wall = box("Cover", {0, 1.5f, k.obstacleZ}, {3, 3, 0.2f});
    GunScript& gun = shooter();
    frames(60);
    EXPECT_EQ(gun.currentBulletsUntilReload < gun.bulletsUntilReload, k.fires);
    engine.destroyNow(&gun.gameObject());
    engine.destroyNow(target);
    engine.destroyNow(&wall);
    frames(1);
  }
}

TEST_F(Guns, ACharacterOfTheShootersSideInTheLineHoldsTheBurstBack) {
  enum class Stands { Nobody, Ally, Enemy, AllyPlayer };
  struct Case {
    const char* what;
    Stands who;
    Vec3 at;
    bool fires;
    float inaccuracy = 0;
  } cases[] = {
      {"the line is clear", Stands::Nobody, {}, true},
      {"a soldier of his squad", Stands::Ally, {0, 0, 10}, false},
      {"his squad mate just before the target", Stands::Ally, {0, 0, 18.5f}, false},
      {"his squad mate beside the line", Stands::Ally, {1.5f, 0, 10}, true},
      // The line passes above his head and the gun scatters 6 degrees: his shots could hit him.
      {"his squad mate within the spread", Stands::Ally, {1.2f, -1.4f, 10}, false, 6},
      {"a soldier of the other side within the spread", Stands::Enemy, {1.2f, -1.4f, 10}, true, 6},
      {"a soldier of the other side", Stands::Enemy, {0, 0, 10}, true},
      {"the player before his companion", Stands::AllyPlayer, {0, 0, 10}, false},
  };
  constexpr int kSide = 2, kOther = 1;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    GameObject* standing = nullptr;
    if (k.who != Stands::Nobody) {
      GameObject& o = engine.createObject("Standing");
      o.setActive(false);
      o.transform().setPosition(k.at);
      auto& t = o.addComponent<Brisvane::TargetScript>();
      t.myTeamID = k.who == Stands::Enemy ? kOther : kSide;
      if (k.who == Stands::AllyPlayer) {
        // The player's body: his capsule on the player's layer, his target on the root.
        GameObject& body = box("Body", k.at + Vec3(0, 1, 0), {0.6f, 1.8f, 0.6f}, "Player", layers::kPlayer);
        body.transform().setParent(&o.transform(), true);
      } else {
        // A soldier: a hit box on the characters' layer, reaching his target through his health.
        auto& health = o.addComponent<Brisvane::HealthScript>();
        health.myTargetScript = &t;
        GameObject& torso = box("Torso", k.at + Vec3(0, 1.5f, 0), {0.5f, 0.7f, 0.3f}, "HitBox", layers::kCharacters);
        torso.transform().setParent(&o.transform(), true);
        torso.addComponent<Brisvane::HitBox>().myScript = &health;
      }
      o.setActive(true);
      standing = &o;
    }
    GunScript& gun = shooter([&](GunScript& g) {
      auto& mine = g.gameObject().addComponent<Brisvane::TargetScript>();
      mine.myTeamID = kSide;
      mine.alliedTeamsIDs = {kSide};
      g.myAIBaseScript->myTargetScript = &mine;
      g.inaccuracy = k.inaccuracy;
    });
    frames(60);
    EXPECT_EQ(gun.currentBulletsUntilReload < gun.bulletsUntilReload, k.fires);
    engine.destroyNow(&gun.gameObject());
    engine.destroyNow(target);
    if (standing) engine.destroyNow(standing);
    frames(1);
  }
}

TEST_F(Guns, ADisabledGunStopsMidBurstAndItsCycleEnds) {
  GunScript& gun = shooter([](GunScript& g) {
    g.shotsPerBurst = 3;
    g.minRoundsPerVolley = 9;
    g.maxRoundsPerVolley = 12;
  });
  while (gun.currentBulletsUntilReload == gun.bulletsUntilReload) frames(1);
  gun.setEnabled(false);  // the agent died
  const int left = gun.currentBulletsUntilReload;
  seconds(5);
  EXPECT_EQ(gun.currentBulletsUntilReload, left);
  EXPECT_FALSE(gun.isFiring);
  EXPECT_FALSE(gun.isWaiting);
}

TEST_F(Guns, ShotsReuseTheirProjectilesOnceWarmedUp) {
  GunScript& gun = shooter([](GunScript& g) {
    g.minPauseTime = 0.05f;
    g.randomPauseTimeAdd = 0;
  });
  seconds(3);
  const std::size_t warmed = engine.objectCount();
  const int before = gun.currentBulletsUntilReload;
  seconds(3);
  EXPECT_LT(gun.currentBulletsUntilReload, before);
  EXPECT_EQ(engine.objectCount(), warmed);
}

// A shot that strikes on its very first step (a wall just ahead of the muzzle) leaves its mark
// from its gun's pool like any other, though the gun names itself on the shot only afterwards.
TEST_F(Guns, AShotThatHitsOnItsFirstStepTakesItsMarkFromTheGunsPool) {
  GameObject& miss = engine.createTemplate("MissMark");
  bulletTemplate->getComponent<BulletScript>()->missEffect = &miss;
  // On the targets' layer: no obstacle to the gun's aim, a wall to its shots.
  box("Wall", {0, 1.5f, 1.5f}, {4, 4, 1}, "Untagged", kTargetLayer);
  GunScript& gun = shooter([](GunScript& g) {
    g.minPauseTime = 0.05f;
    g.randomPauseTimeAdd = 0;
  });
  // The first shot is a fresh copy of the projectile: the case where the gun was not yet named.
  for (int i = 0; i < 120 && !engine.find("MissMark"); ++i) frames(1);
  ASSERT_LT(gun.currentBulletsUntilReload, gun.bulletsUntilReload);  // it fired
  GameObject* first = engine.find("MissMark");
  ASSERT_NE(first, nullptr);
  EXPECT_NE(first->getComponent<Brisvane::PooledCopy>(), nullptr);
  seconds(2);  // and so on for every shot: the marks in play are the pool's
  int pooledMarks = 0;
  for (eng::Component* c : engine.liveComponents(eng::TypeInfo::of<Brisvane::PooledCopy>()))
    pooledMarks += c->gameObject().name() == "MissMark" && c->gameObject().activeSelf();
  EXPECT_GT(pooledMarks, 0);
  EXPECT_LE(pooledMarks, static_cast<int>(Brisvane::TemplatePool::kMaxCopies));
}

TEST_F(Guns, AProjectileInFlightLandsAfterItsShooterIsGone) {
  GunScript& gun = shooter();
  frames(1);  // the first shot leaves; it reaches the target in the next frame
  ASSERT_NE(engine.find("Bullet"), nullptr);
  engine.destroyNow(&gun.gameObject());
  frames(2);
  EXPECT_FLOAT_EQ(target->getComponent<FakePlayer>()->messaged, 16);
  seconds(1);
  EXPECT_EQ(engine.find("Bullet"), nullptr);
}

// A fallen soldier's gun leaves its pools with its spawn point's keeper; the next gun there fires
// from them without copying its projectiles again. A keeper already holding a set, or gone,
// leaves a gun to clear its own.
TEST_F(Guns, AGoneGunsPoolsWaitWithItsKeeperAndServeTheNextGun) {
  auto quick = [](GunScript& g) {
    g.minPauseTime = 0.05f;
    g.randomPauseTimeAdd = 0;
  };
  auto& keeper = engine.createObject("Spawn Point").addComponent<Brisvane::PoolKeeper>();
  GunScript& first = shooter(quick);
  first.UsePoolsOf(keeper);
  seconds(3);
  std::vector<eng::ObjectRef> shots = first.PoolFor(*bulletTemplate)->copies;
  ASSERT_FALSE(shots.empty());
  engine.destroyNow(&first.gameObject());
  seconds(1);
  EXPECT_TRUE(keeper.holding);
  for (const eng::ObjectRef& s : shots) EXPECT_TRUE(s);  // kept, not destroyed
  const std::size_t kept = engine.objectCount();

  GunScript& next = shooter(quick);
  next.UsePoolsOf(keeper);
  EXPECT_FALSE(keeper.holding);
  const std::size_t withNext = engine.objectCount();
  EXPECT_EQ(withNext - kept, 3u);  // the shooter, its muzzle and its target: no new shots
  seconds(3);
  EXPECT_LT(next.currentBulletsUntilReload, next.bulletsUntilReload);
  EXPECT_EQ(engine.objectCount(), withNext);
  EXPECT_EQ(next.PoolFor(*bulletTemplate)->copies.size(), shots.size());

  // A second gun going while the keeper holds the first's set clears its own pools.
  GunScript& other = shooter(quick);
  other.UsePoolsOf(keeper);
  seconds(1);
  engine.destroyNow(&next.gameObject());
  ASSERT_TRUE(keeper.holding);
  std::vector<eng::ObjectRef> othersShots = other.PoolFor(*bulletTemplate)->copies;
  ASSERT_FALSE(othersShots.empty());
  engine.destroyNow(&other.gameObject());
  seconds(1);
  for (const eng::ObjectRef& s : othersShots) EXPECT_FALSE(s);
  // The keeper going takes what it holds along.
  engine.destroyNow(&keeper.gameObject());
  seconds(1);
  for (const eng::ObjectRef& s : shots) EXPECT_FALSE(s);
}

TEST_F(Guns, InAMatchProjectilesCarryTheShootersTag) {
  engine.settings().setInt(keys::TDM, 1);
  GunScript& gun = shooter([](GunScript& g) { g.gameObject().setTag("Enemy2"); });
  frames(1);
  ASSERT_LT(gun.currentBulletsUntilReload, gun.bulletsUntilReload);
  std::vector<GameObject*> tagged;
  engine.findAllWithTag("Enemy2", tagged);
  EXPECT_GE(tagged.size(), 2u);
}

// The agent a shot hurts notes whose gun fired it, and his death names it, so that a fight's
// kills can be credited; a projectile no one fired names no one.
TEST_F(Guns, AProjectileNamesItsShooterToTheAgentItHurtsAndKills) {
  struct Observer : damage_source::DeathObserver {
    std::vector<std::pair<GameObject*, GameObject*>> deaths;
    void onDeath(GameObject& victim, GameObject* source) override { deaths.emplace_back(&victim, source); }
  } observer;
  damage_source::setDeathObserver(&observer);
  GunScript& gun = shooter();
  gun.setEnabled(false);  // its own shots are not the ones looked at
  GameObject& soldier = engine.createObject("Soldier");
  auto& health = soldier.addComponent<Brisvane::HealthScript>();
  health.shields = 0;
  health.health = 20;
  GameObject& part = box("Torso", {0, 1.5f, 15}, {1, 1, 1}, "HitBox");
  part.addComponent<Brisvane::HitBox>().myScript = &health;
  frames(1);
  // A projectile flies its first step as it is launched: its shooter is set on the template.
  auto& bullet = *bulletTemplate->getComponent<BulletScript>();
  bullet.shooter = &gun;
  fireAt();
  frames(2);
  EXPECT_FLOAT_EQ(health.health, 4);
  EXPECT_EQ(health.lastDamageFrom.get(), &gun.gameObject());
  EXPECT_TRUE(observer.deaths.empty());
  bullet.shooter = nullptr;
  fireAt();  // no one's: it finishes him
  frames(2);
  EXPECT_EQ(health.lastDamageFrom.get(), nullptr);
  ASSERT_EQ(observer.deaths.size(), 1u);
  EXPECT_EQ(observer.deaths[0].first, &soldier);
  EXPECT_EQ(observer.deaths[0].second, nullptr);
  damage_source::setDeathObserver(nullptr);
}

// --- grenades ----------------------------------------------------------------------------------

TEST_F(Guns, AGrenadeNeedsThirtyFramesTheWindowTheAngleAndTheCooldown) {
  GunScript& gun = shooter([](GunScript& g) {
    g.oddsToSecondaryFire = 1;
    g.secondaryFireObject = &g.engine().createTemplate("Grenade");
    g.aware = false;
  });
  gun.EndEngage();
  const Vec3 muzzle = gun.bulletSpawn->transform().position();
  gun.lastPosTargetSeen = muzzle + Vec3(0, 0, 20);
  frames(30);  // timer at 0: not yet
  gun.FireOneGrenade();
  EXPECT_TRUE(gun.canThrowGrenade);
  frames(1);

  struct Case {
    Vec3 offset;
    bool throws;
  } cases[] = {
      {{0, 0, 10}, false}, {{0, 0, 10.5f}, true}, {{0, 0, 49.5f}, true}, {{0, 0, 50}, false},
      {{20, 0, 20}, false},  // 45 degrees off the muzzle: beyond the halved 40
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.offset.z);
    gun.canThrowGrenade = true;
    gun.myAIBaseScript->isStaggered = false;
    gun.lastPosTargetSeen = muzzle + k.offset;
    gun.FireOneGrenade();
    EXPECT_EQ(!gun.canThrowGrenade, k.throws);
  }
  // The cooldown: refused until it ends.
  gun.lastPosTargetSeen = muzzle + Vec3(0, 0, 20);
  gun.canThrowGrenade = true;
  gun.FireOneGrenade();
  ASSERT_FALSE(gun.canThrowGrenade);
  seconds(3.9);
  EXPECT_FALSE(gun.canThrowGrenade);
  seconds(0.2);
  EXPECT_TRUE(gun.canThrowGrenade);
}

TEST_F(Guns, NoBlindGrenadeInTheFirstCycleNorWhenSightIsNeeded) {
  for (bool needsSight : {false, true}) {
    SCOPED_TRACE(needsSight);
    GameObject& wall = box("Wall", {0, 1.5f, 10}, {4, 4, 0.2f});
    GunScript& gun = shooter([&](GunScript& g) {
      g.oddsToSecondaryFire = 1;
      g.secondaryFireObject = &g.engine().createTemplate("Grenade");
      g.needsLOSForSecondaryFire = needsSight;
      g.timer = -1;
      g.minPauseTime = 0.2f;
      g.randomPauseTimeAdd = 0;
      g.reloadTime = 0.1f;
      g.lastPosTargetSeen = {0, 1.5f, 20};
    });
    frames(1);  // the first cycle has started
    EXPECT_TRUE(gun.canThrowGrenade);
    EXPECT_TRUE(gun.canFireGrenadeAgain);
    seconds(1);  // later cycles
    EXPECT_EQ(gun.canThrowGrenade, needsSight);
    engine.destroyNow(&gun.gameObject());
    engine.destroyNow(target);
    engine.destroyNow(&wall);
    frames(1);
  }
}

TEST_F(Guns, NoGrenadeIsThrownWhereItsBlastWouldReachTheThrowersSide) {
  // The thrower at the origin throws at a point 20 ahead; the blast reaches 4.5 round where the
  // grenade comes down.
  struct Case {
    const char* what;
    bool ceiling;  // low over the thrower: the arc meets it a couple of metres ahead
    bool ally;
    Vec3 at;
    bool throws;
  } cases[] = {
      {"nobody near", false, false, {}, true},
      {"a squad mate by the aim point", false, true, {2, 0, 21}, false},
      {"a soldier of the other side by the aim point", false, false, {2, 0, 21}, true},
      {"a squad mate under the arc in the open", false, true, {0, 0, 4}, true},
      {"a squad mate under a ceiling the arc meets", true, true, {0, 0, 4}, false},
      {"the thrower alone under a ceiling", true, false, {}, false},
  };
  constexpr int kSide = 2, kOther = 1;
  GameObject& blast = engine.createTemplate("Blast");
  blast.addComponent<Brisvane::ExplosionScript>().explosionRadius = 4.5f;
  GameObject& grenade = engine.createTemplate("Grenade");
  grenade.addComponent<Brisvane::GrenadeScript>().explosion = &blast;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    GameObject* ceiling = k.ceiling ? &box("Ceiling", {0, 3.2f, 4}, {6, 0.2f, 12}) : nullptr;
    GameObject* standing = nullptr;
    if (k.at.z != 0) {
      standing = &engine.createObject("Standing");
      standing->setActive(false);  // registered with its team on waking
      standing->transform().setPosition(k.at);
      standing->addComponent<Brisvane::TargetScript>().myTeamID = k.ally ? kSide : kOther;
      standing->setActive(true);
    }
    GunScript& gun = shooter([&](GunScript& g) {
      auto& mine = g.gameObject().addComponent<Brisvane::TargetScript>();
      mine.myTeamID = kSide;
      mine.alliedTeamsIDs = {kSide};
      g.myAIBaseScript->myTargetScript = &mine;
      g.oddsToSecondaryFire = 1;
      g.secondaryFireObject = &grenade;
      g.aware = false;
    });
    gun.EndEngage();
    frames(31);
    gun.lastPosTargetSeen = gun.bulletSpawn->transform().position() + Vec3(0, 0, 20);
    gun.FireOneGrenade();
    EXPECT_EQ(!gun.canThrowGrenade, k.throws);
    engine.destroyNow(&gun.gameObject());
    engine.destroyNow(target);
    if (standing) engine.destroyNow(standing);
    if (ceiling) engine.destroyNow(ceiling);
    frames(1);
  }
}

// --- the spine bend --------------------------------------------------------------------------

TEST_F(Guns, TheSpineBendIsLimitedPerAxisAndReadSigned) {
  GameObject& bare = engine.createObject("Bare");
  auto& probe = bare.addComponent<Brisvane::RotateToAimGunScript>();
  EXPECT_FALSE(probe.enabled());  // no spine bone: off from its creation
  struct Case {
    Vec3 in, out;
  } cases[] = {{{350, 10, 90}, {-10, 10, 90}}, {{200, 95, 271}, {0, 0, -89}}};
  for (const Case& k : cases) {
    const Vec3 got = probe.ClampedAngles(k.in);
    EXPECT_NEAR(got.x, k.out.x, 1e-3f);
    EXPECT_NEAR(got.y, k.out.y, 1e-3f);
    EXPECT_NEAR(got.z, k.out.z, 1e-3f);
  }

  struct Aim {
    Vec3 targetDir;
    float yaw;  // the spine's signed local yaw afterwards
  } aims[] = {{{-1, 0, 1}, -45}, {{1, 0, 1}, 45}, {{-1, 0, -0.5f}, 0}};  // the last is beyond 90: none
  for (const Aim& a : aims) {
    SCOPED_TRACE(a.yaw);
    GameObject& body = engine.createObject("Body");
    body.setActive(false);
    GameObject& spine = engine.createObject("Spine", &body);
    spine.transform().setLocalPosition({0, 1.2f, 0});
    GameObject& muzzle = engine.createObject("Muzzle", &spine);
    muzzle.transform().setLocalPosition({0, 0.3f, 0.5f});
    GameObject& t = engine.createObject("AimTarget");
    t.transform().setPosition(Vec3(0, 1.5f, 0) + a.targetDir * 30);
    auto& aim = body.addComponent<Brisvane::RotateToAimGunScript>();
    aim.spineBone = &spine;
    aim.bulletSpawnTransform = &muzzle;
    aim.rotationSpeed = 1000;  // no easing: the pose shows at once
    body.setActive(true);
    aim.SetTargetTransform(&t);
    aim.Activate();
    frames(1);
    float yaw = spine.transform().localEulerAngles().y;
    if (yaw > 180) yaw -= 360;
    EXPECT_NEAR(yaw, a.yaw, 2);
    engine.destroyNow(&body);
    engine.destroyNow(&t);
  }
}

}  // namespace
