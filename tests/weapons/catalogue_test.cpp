// The arsenal the game builds from the weapon catalogue: every row reaches the rig as a slot
// with its rules, its models and its store place.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>

#include "platform/render/render.h"
#include "player/smooth_mouse_look.h"
#include "player/third_person_weapons.h"
#include "tests/weapons/weapons_rig.h"

namespace weapons_test {
namespace {

namespace wc = weapon_catalogue;

using Catalogue = WeaponsTest;

TEST_F(Catalogue, EveryRowIsARigSlotWithItsRulesAndModels) {
  load();
  ASSERT_EQ(inv().slotCount(), wc::kSlots);
  ASSERT_EQ(player_rig::kWeaponSlots, wc::kSlots);
  auto* models = engine.findComponent<ThirdPersonWeapons>();
  ASSERT_NE(models, nullptr);
  ASSERT_EQ(models->thirdPersonWeaponModels.size(), static_cast<std::size_t>(wc::kSlots));
  int grenades = 0;
  for (const wc::WeaponEntry& row : wc::kWeapons) {
    SCOPED_TRACE(row.name);
    eng::GameObject* slotObj = inv().weaponOrder[static_cast<std::size_t>(row.slot)].get();
    ASSERT_NE(slotObj, nullptr);
    EXPECT_EQ(slotObj->name(), "Slot " + std::to_string(row.slot));
    const WeaponBehavior& w = slot(row.slot);
    EXPECT_EQ(&w.gameObject(), slotObj);
    EXPECT_EQ(w.weaponNumber, row.slot);
    EXPECT_EQ(w.damage, row.damage);
    EXPECT_EQ(w.bulletsPerClip, row.clip);
    EXPECT_EQ(w.maxAmmo, row.maxAmmo);
    EXPECT_EQ(w.droppable, row.droppable && row.slot != wc::kBackupSlot);
    EXPECT_EQ(w.addsToTotalWeaps, row.counted);
    EXPECT_EQ(w.useLight, row.flashlight);
    EXPECT_FLOAT_EQ(w.meleeSwingDelay, row.swingDelay);
    EXPECT_EQ(w.zoomIsBlock, row.blocks);
    EXPECT_FLOAT_EQ(w.zoomFOV, row.zoomFov);
    EXPECT_FLOAT_EQ(w.zoomSensitivity, row.zoomSensitivity);
    EXPECT_EQ(w.useViewClimb, row.viewClimb);
    if (row.kind == wc::Kind::Bow) {
      EXPECT_EQ(w.projectilePoolIndex, row.projectile);
    }
    // Held in first person (empty hands have nothing to show), in third person, and dropped.
    EXPECT_EQ(w.meshObj.get() != nullptr, row.kind != wc::Kind::Unarmed);
    if (eng::GameObject* mesh = w.meshObj.get()) {
      // Drawn as its kind's shape: at least a barrel (a blade, an arrow, a fuse) and a body.
      for (const char* part : {"Gun Barrel", "Gun Body"}) {
        eng::Transform* t = mesh->transform().find(part);
        EXPECT_TRUE(t && t->gameObject().getComponent<eng::Renderer>()) << part;
      }
    }
    if (row.slot != wc::kUnarmedSlot) {
      EXPECT_NE(models->thirdPersonWeaponModels[static_cast<std::size_t>(row.slot)].weaponObject.get(), nullptr);
    }
    EXPECT_EQ(w.weaponDropObj.get() != nullptr, row.droppable);
    if (row.kind == wc::Kind::Grenade) ++grenades;
  }
  EXPECT_EQ(inv().grenadeOrder.size(), wc::kGrenades.size());
  EXPECT_EQ(grenades, static_cast<int>(wc::kGrenades.size()));
  EXPECT_EQ(inv().maxWeapons, wc::kCarryLimit);
}

TEST_F(Catalogue, TheStoreListsItsRowsInOrderOfPrice) {
  ASSERT_EQ(wc::kStore.size(), static_cast<std::size_t>(wc::kStoreWeapons));
  ASSERT_LE(wc::kStoreFirstSlot + wc::kStoreWeapons, wc::kSlots);
  EXPECT_EQ(wc::kStore[0].price, 0) << "store weapon 0 is free";
  for (int n = 0; n < wc::kStoreWeapons; ++n) {
    const wc::WeaponEntry& row = wc::kWeapons[wc::kStoreFirstSlot + n];
    SCOPED_TRACE(row.name);
    EXPECT_TRUE(row.store.listed);
    EXPECT_STREQ(wc::kStore[static_cast<std::size_t>(n)].name, row.name);
    EXPECT_EQ(wc::kStore[static_cast<std::size_t>(n)].price, row.store.price);
    // A bought weapon is an owned, droppable, counted slot the loadout can hold.
    EXPECT_TRUE(row.owned && row.counted && row.droppable);
    if (n > 0) {
      EXPECT_GT(row.store.price, wc::kStore[static_cast<std::size_t>(n - 1)].price);
    }
  }
  EXPECT_GE(wc::kFirstRunSlot, wc::kStoreFirstSlot);
  EXPECT_LT(wc::kFirstRunSlot, wc::kSlots);
}

// Down the sights each kind has its own view: a scope close in, a rifle's sights between, a
// pistol's open sights wide; the turning speed falls with the view so the aim stays steady.
TEST_F(Catalogue, EachKindAimsWithItsOwnViewAndTurningSpeed) {
  struct AimCase {
    const char* weapon;
    float fovLow, fovHigh;
  };
  const AimCase cases[] = {
      {"Ghost Sniper", 17, 23}, {"Falcon AR", 40, 50}, {"AR-7 Rifle", 40, 50}, {"Pistol", 50, 60}, {"Sidearm", 50, 60},
  };
  load();
  SmoothMouseLook* look = engine.findComponent<SmoothMouseLook>();
  eng::Camera* camera = eng::Camera::main(engine);
  ASSERT_NE(look, nullptr);
  ASSERT_NE(camera, nullptr);
  float turning[std::size(cases)] = {};
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const AimCase& c = cases[i];
    SCOPED_TRACE(c.weapon);
    draw(named(c.weapon));
    script.hold("Zoom");
    seconds(1);
    ASSERT_TRUE(player().zoomed);
    EXPECT_GE(camera->fieldOfView, c.fovLow);
    EXPECT_LE(camera->fieldOfView, c.fovHigh);
    EXPECT_FLOAT_EQ(look->sensitivityAmt, look->sensitivity * drawn().zoomSensitivity);
    turning[i] = look->sensitivityAmt;
    script.release("Zoom");
    seconds(1);
    EXPECT_FLOAT_EQ(look->sensitivityAmt, look->sensitivity);
  }
  EXPECT_LT(turning[0], turning[1]) << "the scope turns slower than a rifle";
  EXPECT_LT(turning[1], turning[3]) << "a rifle turns slower than a pistol";
}

// A full magazine of every firearm: the kicks may shake the view, but sustained fire keeps it
// within a few degrees of where the player aims, and it settles back once the trigger is let go.
TEST_F(Catalogue, AFullMagazineKeepsTheViewNearTheAimAndItRecovers) {
  constexpr float kMaxDrift = 5;     // degrees, while firing
  constexpr float kSettled = 0.75f;  // degrees, a second and a half after the last shot
  load();
  eng::Camera* camera = eng::Camera::main(engine);
  SmoothMouseLook* look = engine.findComponent<SmoothMouseLook>();
  ASSERT_NE(camera, nullptr);
  ASSERT_NE(look, nullptr);
  for (const wc::WeaponEntry& row : wc::kWeapons) {
    if ((row.kind != wc::Kind::Gun && row.kind != wc::Kind::Shotgun) || row.clip <= 0) continue;
    SCOPED_TRACE(row.name);
    draw(row.slot);
    WeaponBehavior& w = slot(row.slot);
    w.ammo = w.maxAmmo;
    // Each weapon starts level, whatever the one before left.
    look->rotationX = look->rotationY = look->recoilX = look->recoilY = 0;
    seconds(1);
    const eng::Vec3 aim = camera->transform().forward();
    float drift = 0;
    int fired = 0, left = w.bulletsLeft;  // a round-by-round reload may load between shots
    auto watch = [&](double s) {
      for (double t = 0; t < s; t += eng::testing::kFrame) {
        frames(1);
        drift = std::max(drift, eng::angle(aim, camera->transform().forward()));
        fired += std::max(0, left - w.bulletsLeft);
        left = w.bulletsLeft;
      }
    };
    // Held for an automatic weapon; pressed at its fire rate otherwise.
    const bool automatic = row.mode == wc::Mode::Auto;
    const double step = row.fireRate + (automatic ? 0.05 : 0.25);
    const double limit = row.clip * step + 1;
    if (automatic) script.hold("Fire");
    for (double t = 0; fired < row.clip && t < limit; t += step) {
      if (!automatic) script.press("Fire");
      watch(step);
    }
    script.release("Fire");
    EXPECT_GE(fired, row.clip) << "the magazine was not fired out";
    EXPECT_LE(drift, kMaxDrift);
    seconds(1.5);
    EXPECT_LE(eng::angle(aim, camera->transform().forward()), kSettled);
  }
}

}  // namespace
}  // namespace weapons_test
