// The level props: pickups, the rocket launcher, the enemy health bar and the intro cutscenes.
#include <gtest/gtest.h>

#include "characters/squad/health_script.h"
#include "core/scene_names.h"
#include "missions/enemy_healthbar.h"
#include "missions/level_props.h"
#include "missions/mission_intro.h"
#include "player/hud_text.h"
#include "tests/weapons/weapons_rig.h"

namespace {

using eng::GameObject;
using eng::Vec3;
using weapons_test::WeaponsTest;

// Parking spot for pickups between touches, clear of the player.
constexpr Vec3 kAway{30, 1, 30};

// Builds a box that reports overlaps without pushing anything, which lets a pickup be placed right
// on top of the player.
GameObject& triggerBox(eng::Engine& e, const char* name, Vec3 at) {
  GameObject& o = e.createObject(name);
  o.transform().setPosition(at);
  auto& box = o.addComponent<eng::BoxCollider>();
  box.size = {1, 2, 1};
  box.isTrigger = true;
  return o;
}

class Props : public WeaponsTest {
 protected:
  // Moves a pickup onto the player and back off, letting the physics see both.
  void touch(GameObject& pickup) {
    // Overlaps are only noticed as time advances, so each move is followed by a short wait. The
    // one after moving away ends the contact, so that a second touch counts as a new one.
    pickup.transform().setPosition(walker().transform().position());
    seconds(0.1);
    pickup.transform().setPosition(kAway);
    seconds(0.1);
  }
};

TEST_F(Props, GrenadePickupSetsThreeGrenadesEveryTimeAndOnlyForThePlayer) {
  GameObject* pickup = nullptr;
  GameObject* glow = nullptr;
  GameObject* companion = nullptr;
  // The builder runs during load and fills in the pointers above, so they can be used only after
  // this call.
  load([&](eng::Engine& e) {
    pickup = &triggerBox(e, "Grenades", kAway);
    glow = &e.createObject("Glow", pickup);
    pickup->addComponent<GiveGernade>().Particles = glow;
    companion = &weapons_test::box(e, "Companion", kAway + Vec3{0, 0, 10}, {1, 2, 1});
    // A kinematic body takes part in trigger contacts yet stays where it is put, so the companion
    // really does meet the pickup.
    companion->addComponent<eng::Rigidbody>().isKinematic = true;
  });
  eng::Transform* pivot = engine.find(names::WeaponPivotVBob) ? &engine.find(names::WeaponPivotVBob)->transform() : nullptr;
  ASSERT_NE(pivot, nullptr);
  ASSERT_NE(pivot->child(props::kGrenadeChild), nullptr);
  WeaponBehavior* grenades = pivot->child(props::kGrenadeChild)->gameObject().getComponent<WeaponBehavior>();
  ASSERT_NE(grenades, nullptr);
  // Starts from zero, so that any grenade counted later must have come from the pickup.
  grenades->ammo = 0;
  pickup->transform().setPosition(companion->transform().position());
  seconds(0.1);
  EXPECT_EQ(grenades->ammo, 0);  // not the player's
  touch(*pickup);
  touch(*pickup);
  // Two touches give 3, not 6: the pickup sets the amount instead of adding to it.
  EXPECT_EQ(grenades->ammo, 3);
  EXPECT_FALSE(glow->activeSelf());
  EXPECT_NE(engine.find("Grenades"), nullptr);  // stays for another use
}

TEST_F(Props, HealthPickupRaisesToAHundredButNeverLowersOrPassesTheMaximum) {
  GameObject* pickup = nullptr;
  load([&](eng::Engine& e) {
    pickup = &triggerBox(e, "Medkit", kAway);
    pickup->addComponent<IncreseHealth>().Particles = &e.createObject("Sparkle", pickup);
  });
  struct Case {
    float hp, max, expected;
  };
  // In order: raised to 100, already above 100 and left alone, held at a maximum of 60, and
  // exactly 100 and unchanged.
  for (const Case& c : {Case{20, 200, 100}, Case{150, 200, 150}, Case{20, 60, 60}, Case{100, 200, 100}}) {
    SCOPED_TRACE(c.hp);
    player().hitPoints = c.hp;
    player().maximumHitPoints = c.max;
    touch(*pickup);
    EXPECT_FLOAT_EQ(player().hitPoints, c.expected);
  }
  // The health label follows the restored hit points.
  player().maximumHitPoints = 200;
  // Goes through ApplyDamage so that the labels are refreshed too. The last case left 100 hit
  // points, so this deals 67 and leaves 33.
  player().ApplyDamage(player().hitPoints - 33, nullptr, false);
  frames(1);
  ASSERT_EQ(player().HealthText->guiTextComponent->text, "33");
  touch(*pickup);
  EXPECT_FLOAT_EQ(player().hitPoints, 100);
  EXPECT_EQ(player().HealthText->guiTextComponent->text, "100");
  EXPECT_EQ(player().HealthText2->guiTextComponent->text, "100");
}

TEST_F(Props, WeaponPickupIsUsedUpOnlyWhenTheWeaponWasHandedOver) {
  GameObject* pickup = nullptr;
  GameObject* model = nullptr;
  load([&](eng::Engine& e) {
    pickup = &triggerBox(e, "Gun on display", kAway);
    model = &e.createObject("Model", pickup);
    auto& p = pickup->addComponent<pickupgun>();
    p.weapon = model;
    p.Particles = &e.createObject("Glow", pickup);
  });
  WeaponBehavior* gun = inv().weaponAt(PlayerWeapons::kPickupGunSlot);
  ASSERT_NE(gun, nullptr);
  const bool had = gun->haveWeapon;
  // Makes the inventory turn the weapon down, so the first touch has to leave the display model
  // and its collider in place.
  gun->haveWeapon = false;
  touch(*pickup);
  EXPECT_TRUE(model->activeSelf());  // refused: still on display
  EXPECT_TRUE(pickup->getComponent<eng::BoxCollider>()->enabled());
  gun->haveWeapon = true;
  touch(*pickup);
  EXPECT_FALSE(model->activeSelf());
  // The object itself stays in the scene; switching off its collider is what prevents a second
  // pickup.
  EXPECT_FALSE(pickup->getComponent<eng::BoxCollider>()->enabled());
  (void)had;
}

class Rockets : public eng::testing::EngineTest {};

TEST_F(Rockets, OneLeavesEveryTwoSecondsUntilTheParentIsHidden) {
  engine.registerScene("Range", [](eng::Engine& e) {
    e.createObject(props::kInstanceObjects);
    auto& rocket = e.createTemplate("Rocket");
    // Without gravity the launch velocity stays constant, so it can still be checked seconds
    // later.
    rocket.addComponent<eng::Rigidbody>().useGravity = false;
    rocket.addComponent<rocketscript>();
    auto& launcher = e.createObject("Launcher");
    launcher.addComponent<eng::AudioSource>().playOnAwake = false;
    auto& f = launcher.addComponent<FireProjectile>();
    f.projectile = rocket.getComponent<eng::Rigidbody>();
    f.SpawnMissile = eng::AudioClip::make("Launch", 0.5f);
  });
  engine.loadSceneNow("Range");
  // The pointer is fetched while the object is active and kept, because the test hides the object
  // later and still needs to count its children.
  GameObject* parent = engine.find(props::kInstanceObjects);
  auto count = [&] { return parent->transform().childCount(); };
  // The first launch comes about one second in, and later ones follow every two: the counts are
  // read at 0.9, 1.1, 3.1 and 5.1 s.
  seconds(0.9);
  EXPECT_EQ(count(), 0u);
  seconds(0.2);
  EXPECT_EQ(count(), 1u);
  seconds(2);
  EXPECT_EQ(count(), 2u);
  seconds(2);
  EXPECT_EQ(count(), 3u);
  // The oldest rocket has been flying for about four seconds and must still move at 4 units per
  // second along z.
  const Vec3 v = parent->transform().child(0)->gameObject().getComponent<eng::Rigidbody>()->velocity();
  EXPECT_NEAR(v.z, 4, 1e-3f);
  parent->setActive(false);
  // Three launch intervals with the parent hidden, then three more with it shown again. A launcher
  // that had merely paused would add rockets in the second half.
  seconds(6);
  parent->setActive(true);
  seconds(6);
  EXPECT_EQ(count(), 3u);  // stopped for good
}

class HealthBar : public eng::testing::EngineTest {};

TEST_F(HealthBar, ScalesByTheSoldiersKindAndPlaysTheDeathEffectWhenHealthIsGone) {
  struct Case {
    const char* name;
    bool strong, tdm;
    float health;
    float scale;
  };
  // Full health depends on the kind: 20 for a match bot, 100 for a soldier, 500 for a strong one.
  // So 250 of 500 gives 0.5, while 150 of 100 is capped at 1.
  for (const Case& c : {Case{"match bot", false, true, 20, 1}, Case{"soldier", false, false, 100, 1},
                        Case{"strong", true, false, 500, 1}, Case{"overfull", false, false, 150, 1},
                        Case{"half", true, false, 250, 0.5f}}) {
    SCOPED_TRACE(c.name);
    // Registered again under the same name for each case. Capturing the case by reference works
    // because the scene is loaded within the same pass of the loop.
    engine.registerScene("Bar", [&c](eng::Engine& e) {
      auto& soldier = e.createObject("Soldier");
      soldier.addComponent<Brisvane::HealthScript>().health = c.health;
      auto& bar = e.createObject("Bar");
      auto& hb = bar.addComponent<EnemyHealthbar>();
      hb.IsStronger = c.strong;
      hb.TDM = c.tdm;
      hb.healthScript = &soldier;
      hb.Character = &soldier;
    });
    engine.loadSceneNow("Bar");
    frames(1);
    ASSERT_NE(engine.find("Bar"), nullptr);
    EXPECT_NEAR(engine.find("Bar")->transform().localScale().x, c.scale, 1e-5f);
    // Writes the field directly instead of calling Damage, so the bar has to notice the empty
    // health by itself.
    engine.find("Soldier")->getComponent<Brisvane::HealthScript>()->health = 0;
    frames(2);
    EXPECT_EQ(engine.find("Bar"), nullptr);
    EXPECT_EQ(engine.find("Soldier"), nullptr);  // hidden by the death effect
  }
}

TEST_F(HealthBar, WithoutAHealthScriptTheBarGoesAtOnce) {
  engine.registerScene("Bar", [](eng::Engine& e) {
    auto& fx = e.createObject("Death fx");
    // Starts hidden, so the final lookup, which finds active objects only, succeeds only if the
    // bar switched the effect on.
    fx.setActive(false);
    auto& hb = e.createObject("Bar").addComponent<EnemyHealthbar>();
    hb.newDeathPart = &fx;
  });
  engine.loadSceneNow("Bar");
  frames(2);
  EXPECT_EQ(engine.find("Bar"), nullptr);
  ASSERT_NE(engine.find("Death fx"), nullptr);
}

TEST(IntroCutscene, EveryFourthMissionFromTheFourthHasOne) {
  // A mission has a cutscene when its level leaves 3 on division by four, and the index is the
  // quotient: 3 gives 0, 7 gives 1, 19 gives 4. The others give -1.
  const int expected[20] = {-1, -1, -1, 0, -1, -1, -1, 1, -1, -1, -1, 2, -1, -1, -1, 3, -1, -1, -1, 4};
  for (int level = 0; level < 20; ++level) EXPECT_EQ(CutSceneHolderScript::cutSceneFor(level), expected[level]) << level;
  EXPECT_EQ(CutSceneHolderScript::cutSceneFor(-3), -1);
}

}  // namespace
