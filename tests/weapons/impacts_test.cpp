// Where shots and blasts land: blasts and their fall-off, chained barrels, mines, grenades, the
// object pool, marks, impact effects, arrows and shells.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "characters/squad/health_script.h"
#include "characters/squad/hit_box.h"
#include "weapons/weapon_catalogue.h"
#include "tests/weapons/weapons_rig.h"
#include "weapons/arrow_object.h"
#include "weapons/breakable_object.h"
#include "weapons/explosive_object.h"
#include "weapons/fade_out_decals.h"
#include "weapons/grenade_object.h"
#include "weapons/mine_explosion.h"
#include "weapons/shell_ejection.h"

namespace {

using eng::GameObject;
using eng::Vec3;
using weapons_test::WeaponsTest;
using weapons_test::named;
namespace pool = weapon_catalogue::pool;

// At this size a float steps by 1/128, about 0.008, so damage read back from the remaining points
// can be off by that much. Whole numbers such as 200 come out exact, which the exact comparisons
// further down need.
constexpr float kSturdy = 100000;  // a breakable that never breaks, to read damage from

// The target stays reachable through the returned component, so a test can add a body to the same
// object. Its hit points must change through damage alone, because taken() measures from the
// starting value.
BreakableObject& sturdyTarget(eng::Engine& e, const std::string& name, Vec3 centre, Vec3 size = {0.5f, 0.5f, 0.5f}) {
  GameObject& o = weapons_test::box(e, name, centre, size);
  auto& b = o.addComponent<BreakableObject>();
  b.hitPoints = kSturdy;
  return b;
}

// A target left with 99800 points has taken 200.
float taken(const BreakableObject& b) { return kSturdy - b.hitPoints; }

// The blast centre: far from the player, whose body would take part too.
constexpr Vec3 kBlast{0, 1, 40};

// --- blasts ----------------------------------------------------------------------------------------

struct BlastCase {
  const char* name;
  // Offset along x from kBlast to the target's centre. Zero also changes the setup and the checks:
  // the target's body is kinematic and its speed is not tested.
  float distance;
  bool shielded;
  float damage;  // expected; 0: nothing delivered
};

// GoogleTest builds a new fixture for each row of the table, so no row sees the barrel or target
// of another.
class Blast : public WeaponsTest, public ::testing::WithParamInterface<BlastCase> {};

TEST_P(Blast, DamageFallsOffWithDistanceAndNeedsAClearLine) {
  const BlastCase& c = GetParam();
  load([&c](eng::Engine& e) {
    // The barrel's origin sits 0.6 below kBlast, and the expected damages count distance from
    // kBlast, not from that origin. Moving one without the other shifts the whole table.
    weapon_content::makeBarrel(e, kBlast - Vec3(0, 0.6f, 0));
    BreakableObject& t = sturdyTarget(e, "Target", kBlast + Vec3(c.distance, 0, 0));
    auto& body = t.gameObject().addComponent<eng::Rigidbody>();
    // Without gravity the target keeps its distance until the blast, and any speed found
    // afterwards comes from the blast and not from a fall.
    body.useGravity = false;
    body.isKinematic = c.distance == 0;  // inside the barrel it would be pushed out before the blast
    // The shield stands halfway along the line, at 1.75 for the 3.5 row. That row has the same
    // distance as HalfTheRadius, so the shield alone explains 0 instead of 100.
    if (c.shielded) weapons_test::box(e, "Shield", kBlast + Vec3(c.distance / 2, 0, 0), {0.2f, 3, 3});
  });
  ExplosiveObject& barrel = *engine.find("Barrel")->getComponent<ExplosiveObject>();
  BreakableObject& target = *engine.find("Target")->getComponent<BreakableObject>();
  // The flag is checked with no frame run in between: the barrel must count as detonated within
  // the call itself, although its damage comes later.
  barrel.ApplyDamage(100);
  EXPECT_TRUE(barrel.detonated);
  seconds(0.1);
  EXPECT_FLOAT_EQ(taken(target), 0);  // the blast waits damageDelay
  seconds(0.15);
  EXPECT_NEAR(taken(target), c.damage, 0.01f);
  const float speed = target.gameObject().getComponent<eng::Rigidbody>()->velocity().magnitude();
  // A kinematic body is not moved by forces, so its speed would say nothing about the push.
  if (c.distance == 0) return;
  if (c.damage > 0)
    EXPECT_GT(speed, 0.1f);
  else
    EXPECT_LT(speed, 1e-4f);  // nothing delivered, nothing pushed
}

INSTANTIATE_TEST_SUITE_P(Table, Blast,
                         ::testing::Values(BlastCase{"AtTheCentre", 0, false, 200},
                                           BlastCase{"Close", 0.7f, false, 200 * (1 - 0.7f / 7)},
                                           BlastCase{"HalfTheRadius", 3.5f, false, 100},
                                           BlastCase{"AtTheRadius", 7, false, 0},
                                           BlastCase{"BelowOnePoint", 6.98f, false, 0},
                                           BlastCase{"BehindAShield", 3.5f, true, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WeaponsTest, ABlastHurtsThePlayerOnceWhateverHisColliders) {
  load([](eng::Engine& e) { weapon_content::makeBarrel(e, weapons_test::kStand + Vec3(0, -1, 5)); });
  // The player needs enough points to survive and to show a second hurt. One blast at distance 5
  // takes about 57 and two would take about 114, far outside the tolerance of 6.
  player().hitPoints = 200;
  engine.find("Barrel")->getComponent<ExplosiveObject>()->ApplyDamage(1000);
  seconds(0.3);
  // The capsule and the head sphere are both in reach; the player is hurt once, about 200 × (1 − 5/7).
  EXPECT_NEAR(200 - player().hitPoints, 200 * (1 - 5.0f / 7), 6);
}

TEST_F(WeaponsTest, ABlastHurtsASquadAgentOnceWithItsDamageAndCountsNoHeadShot) {
  Brisvane::HealthScript* health = nullptr;
  load([&health](eng::Engine& e) {
    weapon_content::makeBarrel(e, kBlast - Vec3(0, 0.6f, 0));
    eng::GameObject& agent = e.createObject("Agent");
    health = &agent.addComponent<Brisvane::HealthScript>();
    health->health = 1000;
    // With no shields, the loss read from health is the whole damage.
    health->shields = 0;
    // Three body parts in reach, the head among them.
    const float multipliers[] = {10, 1, 1};
    // The parts sit at heights −0.6, −0.1 and 0.4 from the blast centre, so their distances are
    // about 3.55, 3.50 and 3.52 and their shares all lie between 98 and 100. Whichever part is met
    // first, a single hurt takes nearly the same amount.
    for (int i = 0; i < 3; ++i) {
      eng::GameObject& part = weapons_test::box(e, "Part " + std::to_string(i), kBlast + Vec3(3.5f, -0.6f + 0.5f * i, 0),
                                                {0.3f, 0.3f, 0.3f}, "HitBox");
      auto& hb = part.addComponent<Brisvane::HitBox>();
      hb.myScript = health;
      hb.damageMultiplyer = multipliers[i];
    }
  });
  // The count lives in a shared instance, so it is zeroed to make the later check speak of this
  // blast alone.
  GameManager::Instance().HeadShotCount = 0;
  engine.find("Barrel")->getComponent<ExplosiveObject>()->ApplyDamage(100);
  seconds(0.3);
  // One blast, one hurt: the first part's share of the blast, not multiplied, no head shot.
  const float lost = 1000 - health->health;
  // The bounds tell one plain share, about 98 to 100, from the failures: two or three shares would
  // take about 200 or 300, and the head's multiplier of 10 would take close to 985.
  EXPECT_GT(lost, 90);
  EXPECT_LT(lost, 110);
  EXPECT_EQ(GameManager::Instance().HeadShotCount, 0);
}

TEST_F(WeaponsTest, BarrelsSetEachOtherOffAndGoAfterTheirSound) {
  load([](eng::Engine& e) {
    weapon_content::makeBarrel(e, kBlast - Vec3(0, 0.6f, 0));
    // Both barrels come out of the same builder, so the second is renamed to let find() tell them
    // apart.
    weapon_content::makeBarrel(e, kBlast - Vec3(0, 0.6f, 0) + Vec3(2.5f, 0, 0)).setName("Second Barrel");
  });
  ExplosiveObject& a = *engine.find("Barrel")->getComponent<ExplosiveObject>();
  ExplosiveObject& b = *engine.find("Second Barrel")->getComponent<ExplosiveObject>();
  // sounds() hands over what has played since its last call. Calling it here drops earlier sounds,
  // so the count of explosions starts from nothing.
  sounds();
  a.ApplyDamage(100);
  a.ApplyDamage(100);  // repeat damage on a detonating barrel is ignored
  // The pause is long enough for the first blast to land and too short for the second barrel's own
  // delay. That is why the second is detonated but still silent.
  seconds(0.22);
  EXPECT_TRUE(b.detonated);  // 200 × (1 − 2.5/7) ≈ 129 took its 100 hit points
  EXPECT_FALSE(b.audioPlayed);
  seconds(0.22);
  EXPECT_TRUE(b.audioPlayed);
  EXPECT_EQ(count(sounds(), "Explosion"), 2);
  seconds(2.5);  // each goes once its sound has ended
  EXPECT_EQ(engine.find("Barrel"), nullptr);
  EXPECT_EQ(engine.find("Second Barrel"), nullptr);
}

// --- mines -----------------------------------------------------------------------------------------

TEST_F(WeaponsTest, AMineSteppedOnBeepsThenExplodesAShotOneExplodesAtOnceAndHurtsLater) {
  // The two mines stand 30 apart along z, each with its own target, so the stepped-on mine leaves
  // the second half of the test untouched.
  load([](eng::Engine& e) {
    weapon_content::makeMine(e, kBlast - Vec3(0, 1, 0));
    sturdyTarget(e, "Near", kBlast + Vec3(1.5f, -0.5f, 0));
    weapon_content::makeMine(e, kBlast - Vec3(0, 1, 0) + Vec3(0, 0, 30)).setName("Shot Mine");
    sturdyTarget(e, "Near Shot", kBlast + Vec3(1.5f, -0.5f, 30));
    // A trigger volume in reach is no body and takes no blast.
    GameObject& zone = weapons_test::box(e, "Zone", kBlast + Vec3(-1, -0.5f, 30), {1, 1, 1});
    zone.getComponent<eng::BoxCollider>()->isTrigger = true;
    // The zone gets hit points as well, so that a blast wrongly delivered to a trigger would show
    // up as damage.
    zone.addComponent<BreakableObject>().hitPoints = kSturdy;
  });
  MineExplosion& mine = *engine.find("Mine")->getComponent<MineExplosion>();
  EXPECT_TRUE(mine.hitInit);  // settled on the floor
  EXPECT_NEAR(engine.find("Mine")->transform().position().y, 0, 1e-3f);

  // Stepped on: a falling body enters the sphere.
  GameObject& rock = engine.createObject("Rock");
  rock.transform().setPosition(kBlast + Vec3(0, 1, 0));
  rock.addComponent<eng::Rigidbody>();
  rock.addComponent<eng::SphereCollider>().radius = 0.2f;
  sounds();
  while (!mine.triggered && now() < 10) frames(1);
  // The loop also ends at ten seconds, so a mine that never triggers fails here instead of hanging
  // the test.
  ASSERT_TRUE(mine.triggered);
  EXPECT_EQ(count(sounds(), "MineBeep"), 1);
  const float near0 = taken(*engine.find("Near")->getComponent<BreakableObject>());
  EXPECT_FLOAT_EQ(near0, 0);
  seconds(0.25);
  EXPECT_EQ(count(sounds(), "Explosion"), 1);
  // The target is about 1.58 from kBlast, yet the loss is the full 200; a mine does not use the
  // barrel's linear fall-off.
  EXPECT_FLOAT_EQ(taken(*engine.find("Near")->getComponent<BreakableObject>()), 200);  // full damage, no fall-off

  // Shot: the explosion at once, the damage a moment later.
  MineExplosion& shot = *engine.find("Shot Mine")->getComponent<MineExplosion>();
  // A single point of damage is enough. The triggered flag stays false because it belongs to the
  // stepped-on path with its beep, which a shot mine skips.
  shot.ApplyDamage(1);
  EXPECT_FALSE(shot.triggered);
  frames(1);
  EXPECT_EQ(count(sounds(), "Explosion"), 1);
  EXPECT_EQ(count(sounds(), "MineBeep"), 0);
  EXPECT_FLOAT_EQ(taken(*engine.find("Near Shot")->getComponent<BreakableObject>()), 0);
  seconds(0.25);
  EXPECT_FLOAT_EQ(taken(*engine.find("Near Shot")->getComponent<BreakableObject>()), 200);
  EXPECT_FLOAT_EQ(taken(*engine.find("Zone")->getComponent<BreakableObject>()), 0);
}

// --- grenades and the pool ----------------------------------------------------------------------

TEST_F(WeaponsTest, AGrenadesFuseCountsFromTheMomentItIsTakenFromThePool) {
  load();
  PelloObjectPool& p = *PelloObjectPool::instance;
  GameObject* g = p.SpawnPooledObj(pool::FragGrenade, kBlast, eng::Quat::identity());
  ASSERT_NE(g, nullptr);
  // A kinematic body does not fall, so the grenade stays at kBlast for the whole fuse.
  g->getComponent<eng::Rigidbody>()->isKinematic = true;
  // The fuse is shortened after the spawn and must still hold: not detonated at 0.9 s, detonated
  // by 1.1 s.
  g->getComponent<GrenadeObject>()->fuseTimeAmt = 1;
  ExplosiveObject& boom = *g->getComponent<ExplosiveObject>();
  seconds(0.9);
  EXPECT_FALSE(boom.detonated);
  seconds(0.2);
  EXPECT_TRUE(boom.detonated);
  EXPECT_FLOAT_EQ(boom.hitPoints, -1);
  seconds(0.25);
  EXPECT_TRUE(boom.audioPlayed);
  // Once its sound has ended the grenade is reset and back in the pool.
  seconds(2.2);
  EXPECT_FALSE(g->activeSelf());
  // The flag has to be cleared on return, or the next user of this copy would receive a grenade
  // that counts as already blown.
  EXPECT_FALSE(boom.detonated);
  EXPECT_EQ(g->transform().parent(), &p.transform());
}

TEST_F(WeaponsTest, ThePoolReusesTheOldestCopyAndNeverHandsOutADeadOne) {
  load();
  PelloObjectPool& p = *PelloObjectPool::instance;
  const int size = p.objRegistry[pool::DirtMark1].poolSize;
  std::vector<GameObject*> spawned;
  // The loop runs one time more than the pool has copies. With a size of 3, spawns 0, 1 and 2 are
  // distinct and the fourth hands out copy 0 again.
  for (int i = 0; i <= size; ++i) spawned.push_back(p.SpawnPooledObj(pool::DirtMark1, Vec3(), eng::Quat::identity()));
  EXPECT_EQ(spawned[static_cast<std::size_t>(size)], spawned[0]);  // the ring wrapped
  EXPECT_NE(spawned[1], spawned[0]);

  // A copy stuck to an object that goes is made again when its turn comes.
  GameObject& body = engine.createObject("Body");
  spawned[1]->transform().setParent(&body.transform());
  // Destroying the body takes its child along, which leaves the pool holding a copy that no longer
  // exists.
  engine.destroyNow(&body);
  GameObject* again = nullptr;
  for (int i = 0; i < size; ++i) again = p.SpawnPooledObj(pool::DirtMark1, Vec3(), eng::Quat::identity());
  ASSERT_NE(again, nullptr);
  EXPECT_FALSE(again->destroyed());
  EXPECT_TRUE(again->activeSelf());
  EXPECT_EQ(again->transform().parent(), &p.transform());

  // Indexes and entries that do not serve give nothing.
  EXPECT_EQ(p.SpawnPooledObj(pool::None, Vec3(), eng::Quat::identity()), nullptr);
  EXPECT_EQ(p.SpawnPooledObj(-1, Vec3(), eng::Quat::identity()), nullptr);
  EXPECT_EQ(p.SpawnPooledObj(999, Vec3(), eng::Quat::identity()), nullptr);
  GameObject& stranger = engine.createObject("Stranger");
  // An object that is not one of this entry's copies is refused and left active, so a wrong index
  // cannot switch off something the pool does not own.
  EXPECT_EQ(p.RecyclePooledObj(pool::DirtMark1, &stranger), nullptr);
  EXPECT_EQ(p.RecyclePooledObj(-3, &stranger), nullptr);
  EXPECT_TRUE(stranger.activeSelf());
}

// --- marks and impacts ----------------------------------------------------------------------------

TEST_F(WeaponsTest, AMarkStartsItsLifeWhenPlacedFadesOutAndGoesAfterTenSeconds) {
  load([](eng::Engine& e) {
    GameObject& wall = weapons_test::box(e, "Wall", {0, 1.6f, 4}, {4, 4, 0.5f}, "Wood");
    // A mark parented to this wall would be drawn at twice its size. The holder between wall and
    // mark must therefore carry a scale of 1/2 on each axis.
    wall.transform().setLocalScale({2, 2, 2});
  });
  draw(named("Marksman DMR"));
  script.press("Fire");
  frames(2);
  GameObject& wall = *engine.find("Wall");
  ASSERT_EQ(wall.transform().childCount(), 1u);
  eng::Transform& holder = *wall.transform().child(0);
  EXPECT_LT(eng::distance(holder.localScale(), Vec3(0.5f, 0.5f, 0.5f)), 1e-4f);  // the wall's scale undone
  const FadeOutDecals& fade = *holder.child(0)->gameObject().getComponent<FadeOutDecals>();
  // startTime is when the fading begins, not when the mark was placed: full opacity for nine
  // seconds, then one second of fading.
  EXPECT_NEAR(fade.startTime, now() + 9, 0.05f);
  EXPECT_FLOAT_EQ(fade.tempColor.a, 1);
  seconds(9.5);
  // Half a second into the one-second fade the alpha is near the middle. The wide tolerance allows
  // for the few frames since the shot.
  EXPECT_NEAR(fade.tempColor.a, 0.55f, 0.1f);
  EXPECT_TRUE(holder.gameObject().activeSelf());
  seconds(0.6);
  EXPECT_FALSE(holder.gameObject().activeSelf());
  EXPECT_EQ(holder.parent(), &PelloObjectPool::instance->transform());
}

struct MarkCase {
  const char* name;
  const char* tag;
  int layer;
  bool melee;
  int expectedEntry;  // 0: no mark
};

class Marks : public WeaponsTest, public ::testing::WithParamInterface<MarkCase> {};

TEST_P(Marks, TheSurfacePicksTheMarkOrNone) {
  const MarkCase& c = GetParam();
  load();
  GameObject& target = weapons_test::box(engine, "Target", {0, 1.6f, 4}, {2, 2, 0.5f}, c.tag, c.layer);
  // The box was made after load() and no frame has run since, so its position must reach the
  // physics before the ray is cast.
  physics().syncTransforms();
  eng::RaycastHit hit;
  ASSERT_TRUE(physics().raycast({0, 1.6f, 0}, Vec3::forward(), hit, 10));
  engine.findComponent<WeaponEffects>()->BulletMarks(hit, c.melee);
  if (c.expectedEntry == 0) {
    EXPECT_EQ(target.transform().childCount(), 0u);
    return;
  }
  ASSERT_EQ(target.transform().childCount(), 1u);
  // The mark may come from the named entry or the one after it, so either is accepted.
  EXPECT_TRUE(PelloObjectPool::instance->isPooled(c.expectedEntry, &target.transform().child(0)->gameObject()) ||
              PelloObjectPool::instance->isPooled(c.expectedEntry + 1, &target.transform().child(0)->gameObject()));
}

// Rows differ in one thing where they can: Stone gives a stone mark for a bullet and a dirt mark
// for a blade, while Metal leaves none on layers 9 and 13.
INSTANTIATE_TEST_SUITE_P(
    Table, Marks,
    ::testing::Values(MarkCase{"Metal", "Metal", 0, false, pool::MetalMark1},
                      MarkCase{"Stone", "Stone", 0, false, pool::StoneMark1},
                      MarkCase{"UntaggedIsDirt", "Untagged", 0, false, pool::DirtMark1},
                      MarkCase{"BladeOnStoneIsDirt", "Stone", 0, true, pool::DirtBladeMark},
                      MarkCase{"BladeOnWood", "Wood", 0, true, pool::WoodBladeMark},
                      MarkCase{"Flesh", "Flesh", 0, false, 0}, MarkCase{"Water", "Water", 0, false, 0},
                      MarkCase{"Usable", "Usable", 0, false, 0}, MarkCase{"PickUp", "PickUp", 0, false, 0},
                      MarkCase{"NoHitMark", "NoHitMark", 0, false, 0}, MarkCase{"Layer9", "Metal", 9, false, 0},
                      MarkCase{"Characters", "Metal", 13, false, 0}),
    [](const auto& info) { return std::string(info.param.name); });

struct VolumeCase {
  const char* name;
  int slot;
  bool npc;
  float volume;
};

class ImpactVolume : public WeaponsTest, public ::testing::WithParamInterface<VolumeCase> {};

TEST_P(ImpactVolume, ByWeaponKind) {
  const VolumeCase& c = GetParam();
  load();
  // The volume depends on the weapon in hand, so it is drawn before the impact. The NpcAttack row
  // draws the same slot 18 as Automatic and still expects 1 instead of 0.8: the npc flag outranks
  // the weapon.
  draw(c.slot);
  GameObject& target = weapons_test::box(engine, "Target", {0, 1.6f, 4}, {2, 2, 0.5f});
  WeaponEffects& fx = *engine.findComponent<WeaponEffects>();
  sounds();
  fx.ImpactEffects(target.getComponent<eng::Collider>(), {0, 1.6f, 3.75f}, c.npc, false, Vec3::back());
  EXPECT_FLOAT_EQ(fx.hitVolumeAmt, c.volume);
  // Untagged: the metal effect and the default sounds.
  EXPECT_EQ(fx.impactObj.get(), fx.metalImpact.get());
  // The list is kept in a variable because a second call would return only newer sounds.
  const auto s = sounds();
  ASSERT_EQ(s.size(), 1u);
  // rfind with position 0 matches only at the start, so this tests the prefix and accepts any
  // numbered variant.
  EXPECT_EQ(s[0].rfind("ImpactDirt", 0), 0u);
}

INSTANTIATE_TEST_SUITE_P(Table, ImpactVolume,
                         ::testing::Values(VolumeCase{"ShotgunPellet", 17, false, 0.2f},
                                           VolumeCase{"Automatic", 18, false, 0.8f},
                                           VolumeCase{"SemiAutomatic", 12, false, 1},
                                           VolumeCase{"NpcAttack", 18, true, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WeaponsTest, AnEmptySoundListKeepsTheLastSoundAndFewParticlesAreRewrittenSafely) {
  load();
  WeaponEffects& fx = *engine.findComponent<WeaponEffects>();
  GameObject& target = weapons_test::box(engine, "Target", {0, 1.6f, 4}, {2, 2, 0.5f}, "Glass");
  fx.glassImpactSounds.clear();
  // With both the list and the last sound empty there is nothing to fall back on. The effect
  // itself must still succeed, which the returned true shows.
  fx.hitSound.reset();
  sounds();
  EXPECT_TRUE(fx.ImpactEffects(target.getComponent<eng::Collider>(), {0, 1.6f, 3.75f}, false, false, Vec3::back()));
  EXPECT_TRUE(sounds().empty());  // no sound yet and none chosen: nothing played
  fx.glassImpactSounds = {nullptr};
  fx.ImpactEffects(target.getComponent<eng::Collider>(), {0, 1.6f, 3.75f}, false, false, Vec3::back());
  EXPECT_TRUE(sounds().empty());

  // A system that can hold fewer particles than its rate: only the live ones are turned.
  GameObject& o = engine.createObject("Sparks");
  auto& ps = o.addComponent<eng::ParticleSystem>();
  ps.playOnAwake = false;
  ps.maxParticles = 3;
  ps.emission.rateOverTime = 10;
  ps.startSpeed = 4;
  // In world space the particle velocities can be compared directly with the world's up direction.
  ps.simulationSpace = eng::ParticleSimulationSpace::World;
  fx.rotateParticle = true;
  fx.EmitRotatedParticle(&ps, Vec3::up());
  EXPECT_EQ(ps.particleCount(), 3);
  std::vector<eng::Particle> live;
  ps.getParticles(live);
  // A dot product above 0.99 keeps each particle within about 8 degrees of straight up.
  for (const eng::Particle& p : live) EXPECT_GT(eng::dot(p.velocity.normalized(), Vec3::up()), 0.99f);
}

// --- arrows and shells -----------------------------------------------------------------------------

TEST_F(WeaponsTest, AnArrowRidesAMovingBodyDropsWhenItGoesAndReturnsToThePool) {
  load([](eng::Engine& e) {
    GameObject& cart = weapons_test::box(e, "Cart", {0, 1.5f, 44}, {2, 2, 1}, "Wood");
    auto& body = cart.addComponent<eng::Rigidbody>();
    body.useGravity = false;
    body.mass = 50;
  });
  PelloObjectPool& p = *PelloObjectPool::instance;
  GameObject* a = p.SpawnPooledObj(pool::Arrow, {0, 1.5f, 40}, eng::Quat::identity());
  ASSERT_NE(a, nullptr);
  ArrowObject& arrow = *a->getComponent<ArrowObject>();
  // No bow fires here, so the test sets the pool entry and starts the arrow itself, before giving
  // it speed.
  arrow.objectPoolIndex = pool::Arrow;
  arrow.InitializeProjectile();
  a->getComponent<eng::Rigidbody>()->useGravity = false;
  // The cart's near face is at z 43.5, so the arrow covers 3.5 units in about 0.18 s and has
  // struck before the 0.3 s are over.
  a->getComponent<eng::Rigidbody>()->setVelocity({0, 0, 20});  // within the arrow's look-ahead a frame
  seconds(0.3);
  ASSERT_TRUE(arrow.hit);
  EXPECT_TRUE(a->compareTag("Usable"));
  EXPECT_TRUE(a->getComponent<eng::Rigidbody>()->isKinematic);

  GameObject& cart = *engine.find("Cart");
  // The offset is taken after the hit, so any push the cart received from it does not matter; only
  // drift between the two from here on counts.
  const Vec3 offset = a->transform().position() - cart.transform().position();
  cart.getComponent<eng::Rigidbody>()->setVelocity({3, 0, 0});
  seconds(1);
  EXPECT_LT(eng::distance(a->transform().position() - cart.transform().position(), offset), 0.05f);
  EXPECT_GT(cart.transform().position().x, 2);

  // The cart's collider goes: the arrow falls free, to be picked up.
  cart.getComponent<eng::BoxCollider>()->setEnabled(false);
  frames(2);
  EXPECT_TRUE(arrow.falling);
  EXPECT_FALSE(a->getComponent<eng::Rigidbody>()->isKinematic);
  // A solid collider and a non-kinematic body are both needed for the dropped arrow to land on the
  // floor instead of falling through it.
  EXPECT_FALSE(a->getComponent<eng::BoxCollider>()->isTrigger);
  seconds(30);
  EXPECT_FALSE(a->activeSelf());
  EXPECT_EQ(a->transform().parent(), &p.transform());
}

TEST_F(WeaponsTest, ShellsRideWithTheWeaponThenFallClinkOnceAndReturn) {
  load();
  draw(named("Falcon AR"));
  sounds();
  script.press("Fire");
  frames(2);
  std::vector<ShellEjection*> shells;
  engine.findComponents(shells);
  ASSERT_EQ(shells.size(), 1u);
  ShellEjection& shell = *shells[0];
  // While parentState is set the shell is a child of the weapon and moves with it; clearing it
  // goes together with having no parent.
  EXPECT_TRUE(shell.parentState);
  EXPECT_EQ(shell.transform().parent(), &slot(named("Falcon AR")).transform());
  seconds(0.6);
  EXPECT_FALSE(shell.parentState);
  EXPECT_EQ(shell.transform().parent(), nullptr);
  seconds(2);
  const auto s = sounds();
  // Either clink may be chosen, so the two counts are added: the sum must be one however often the
  // shell bounces.
  EXPECT_EQ(count(s, "ShellClink1") + count(s, "ShellClink2"), 1);
  seconds(3);
  EXPECT_FALSE(shell.gameObject().activeSelf());
}

}  // namespace
