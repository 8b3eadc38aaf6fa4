// The mission scene with its arsenal: the player starts armed with the stored loadout, shoots a
// target dummy until the magazine is empty and reloads, and the HUD, the marks and the sounds
// follow.
#include <gtest/gtest.h>

#include "tests/support/mission_briefing.h"

#include <string>
#include <vector>

#include "content/bootstrap.h"
#include "content/building_v2.h"
#include "content/scenes.h"
#include "content/weapon_templates.h"
#include "core/game_manager.h"
#include "core/settings_keys.h"
#include "missions/game_controller.h"
#include "platform/audio/audio.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/input/input.h"
#include "platform/store/settings_store.h"
#include "platform/ui/ui.h"
#include "tests/support/fixture.h"
#include "tests/support/soldiers.h"
#include "weapons/explosive_object.h"
#include "weapons/mine_explosion.h"
#include "weapons/object_pool.h"
#include "weapons/player_weapons.h"
#include "weapons/weapon_behavior.h"
#include "weapons/weapon_catalogue.h"
#include "weapons/weapon_pickup.h"

namespace {

class BuildingV2Weapons : public eng::testing::EngineTest {
 protected:
  BuildingV2Weapons() {
    GameManager& gm = GameManager::Instance();
    gm.KilledEnemiesCount = gm.HeadShotCount = gm.BombDiffuseCount = 0;
    registerAllScenes(engine);
    engine.registerScene("LevelSelection", [](eng::Engine& e) { ensurePersistentObjects(e); });
  }
  std::string text(const char* name) {
    eng::GameObject* o = engine.find(name);
    eng::Text* t = o ? o->getComponent<eng::Text>() : nullptr;
    return t ? t->text : "<none>";
  }
  int count(const std::vector<eng::PlayRecord>& plays, const std::string& prefix) {
    int n = 0;
    for (const auto& p : plays) n += p.clip.rfind(prefix, 0) == 0;
    return n;
  }
  // Mission `level` with the gun in `slot` chosen, past its briefing, the soldiers holding fire;
  // the player's inventory.
  PlayerWeapons& startMission(int slot, int level) {
    engine.settings().setInt(keys::SelectedGunIndex, slot);
    engine.settings().setInt(keys::Level, level);
    engine.loadSceneNow(kBuildingV2Scene);
    eng::testing::holdSoldiersFire(engine);
    seconds(2.9);
    eng::testing::skipMissionBriefing(engine);
    return *engine.find("FPS Weapons")->getComponent<PlayerWeapons>();
  }
  eng::ScriptedInput script{engine.input()};
};

TEST_F(BuildingV2Weapons, AMissionStartsArmedAndTheMagazineEmptiesAndRefillsOnTheHud) {
  engine.settings().setInt(keys::SelectedGunIndex, weapon_catalogue::kFirstRunSlot);
  engine.settings().setInt(keys::Level, 3);
  engine.loadSceneNow(kBuildingV2Scene);
  eng::testing::holdSoldiersFire(engine);
  auto& audio = engine.ensureModule<eng::AudioSystem>();
  seconds(2.9);
  eng::testing::skipMissionBriefing(engine);

  PlayerWeapons& inv = *engine.find("FPS Weapons")->getComponent<PlayerWeapons>();
  ASSERT_EQ(inv.currentWeapon, weapon_catalogue::kFirstRunSlot);
  WeaponBehavior& w = *inv.CurrentWeaponBehaviorComponent;
  EXPECT_EQ(text("ammoUiObj"), "30 / 180");
  EXPECT_EQ(text("AmmoTexting"), "30");
  eng::GameObject* dummy = engine.find("Target Dummy");
  ASSERT_NE(dummy, nullptr);  // the mission's own props are in
  EXPECT_NE(engine.find("Barrel"), nullptr);
  EXPECT_NE(engine.find("Mine"), nullptr);
  ASSERT_NE(PelloObjectPool::instance.get(), nullptr);

  std::size_t cursor = audio.playCount();
  script.hold("Fire");
  while (w.bulletsLeft > 0 && engine.time().time < 10) frames(1);
  script.release("Fire");
  frames(2);
  EXPECT_EQ(w.bulletsLeft, 0);
  EXPECT_EQ(text("AmmoTexting"), "0");
  EXPECT_EQ(text("ammoUiObj"), "0 / 180");
  std::vector<eng::PlayRecord> plays = audio.playsSince(cursor);
  EXPECT_EQ(count(plays, "FireFalcon"), 30);
  EXPECT_GE(count(plays, "ImpactWood"), 5);  // the dummy is wood
  EXPECT_GE(count(plays, "HitMarker"), 5);
  int marks = 0;
  for (eng::Transform* child : dummy->transform().children()) marks += child->gameObject().activeSelf();
  EXPECT_GE(marks, 5);

  // The empty magazine reloads by itself: the sound, the mission's hint, then a full magazine.
  seconds(0.3);
  EXPECT_TRUE(engine.find("LowAmmo")->activeSelf());
  seconds(w.reloadTime);
  plays = audio.playsSince(cursor);
  EXPECT_EQ(count(plays, "ReloadRifle"), 1);
  EXPECT_EQ(w.bulletsLeft, 30);
  EXPECT_EQ(text("ammoUiObj"), "30 / 150");
  EXPECT_EQ(text("AmmoTexting"), "30");
}

TEST_F(BuildingV2Weapons, AMissionsBarrelSetsOffItsNeighbour) {
  constexpr int kSniper = weapon_catalogue::slotNamed("Ghost Sniper");
  PlayerWeapons& inv = startMission(kSniper, 0);
  ASSERT_EQ(inv.currentWeapon, kSniper);
  // The two barrels of the mission stand side by side; hurt the first until it goes.
  std::vector<ExplosiveObject*> barrels;
  engine.findComponents(barrels);
  ASSERT_GE(barrels.size(), 2u);
  barrels[0]->ApplyDamage(100);
  seconds(0.6);
  EXPECT_TRUE(barrels[0]->detonated);
  EXPECT_TRUE(barrels[1]->detonated);
}

// The two ammunition labels, the mission's at the top and the player's at the bottom, count the
// same weapon, the one in hand: a gun's magazine, the reserve of what has none (grenades, a bow,
// the knife). So they do on the win screen, even when the mission is won in the middle of a
// switch.
TEST_F(BuildingV2Weapons, BothAmmunitionLabelsCountTheWeaponInHand) {
  PlayerWeapons& inv = startMission(18, 3);
  ASSERT_EQ(inv.currentWeapon, 18);
  auto bottomCount = [&] {
    const std::string s = text("ammoUiObj");
    return s.substr(0, s.find(' '));
  };
  const struct {
    int slot;
    const char* what;
  } rows[] = {{10, "frag grenade"}, {4, "bow"}, {13, "knife"}, {18, "rifle"}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    WeaponBehavior& w = *inv.weaponAt(r.slot);
    w.haveWeapon = true;
    inv.select(r.slot);
    seconds(1);
    ASSERT_EQ(inv.currentWeapon, r.slot);
    const bool magazine = w.doReload && !w.isMelee();
    EXPECT_EQ(text("AmmoTexting"), std::to_string(magazine ? w.bulletsLeft : w.ammo));
    EXPECT_EQ(text("AmmoTexting"), bottomCount());
  }

  WeaponBehavior& rifle = *inv.weaponAt(18);
  script.hold("Fire");
  while (rifle.bulletsLeft > 25 && engine.time().time < 20) frames(1);
  script.release("Fire");
  frames(1);
  // The last soldier falls on the frame the pistol is asked for.
  inv.SelectPistol();
  GameManager::Instance().KilledEnemiesCount = engine.findComponent<GameController>()->TotalLevelEnemies;
  seconds(4);
  ASSERT_TRUE(engine.findComponent<GameController>()->isFinishedLevel);
  EXPECT_EQ(text("AmmoTexting"), bottomCount());
  EXPECT_EQ(text("AmmoTexting"), std::to_string(inv.CurrentWeaponBehaviorComponent->bulletsLeft));
}

// The arsenal starts at its carry limit, so the mission's pick-up rifle takes the place of the
// weapon in hand: dropped where the player stands, and the count stays within the limit.
TEST_F(BuildingV2Weapons, TheMissionsPickUpSwapsForTheDrawnWeaponWhenTheArsenalIsFull) {
  PlayerWeapons& inv = startMission(weapon_catalogue::kFirstRunSlot, 0);
  ASSERT_EQ(inv.currentWeapon, weapon_catalogue::kFirstRunSlot);
  EXPECT_EQ(inv.maxWeapons, weapon_catalogue::kCarryLimit);
  EXPECT_LE(inv.totalWeapons, inv.maxWeapons) << "the starting arsenal is over its carry limit";

  auto* pickup = engine.findComponent<WeaponPickup>();
  ASSERT_NE(pickup, nullptr);
  const int picked = pickup->weaponNumber;  // the pick-up goes once taken
  WeaponBehavior* rifle = inv.weaponAt(picked);
  ASSERT_NE(rifle, nullptr);
  ASSERT_FALSE(rifle->haveWeapon);
  ASSERT_TRUE(rifle->addsToTotalWeaps);
  inv.maxWeapons = inv.totalWeapons;  // at the limit, whatever the arsenal
  const int before = inv.totalWeapons;
  pickup->gameObject().sendMessage("PickUpItem", eng::Value(engine.findWithTag("Player")));
  seconds(1);
  EXPECT_TRUE(rifle->haveWeapon);
  EXPECT_EQ(inv.currentWeapon, picked);
  EXPECT_FALSE(inv.weaponAt(weapon_catalogue::kFirstRunSlot)->haveWeapon) << "the drawn weapon makes room";
  EXPECT_NE(engine.find("Pickup Falcon AR"), nullptr);
  EXPECT_EQ(inv.totalWeapons, before);

  // Over the limit (an edited save, a give-all): a pick-up still swaps instead of adding.
  inv.GiveAllWeaponsAndAmmo();
  inv.maxWeapons = inv.totalWeapons - 2;
  const int full = inv.totalWeapons;
  WeaponBehavior* falcon = inv.weaponAt(weapon_catalogue::kFirstRunSlot);
  falcon->haveWeapon = false;
  inv.UpdateTotalWeapons();
  eng::GameObject& again = weapon_content::makeWeaponPickup(
      engine, weapon_catalogue::kFirstRunSlot, engine.findWithTag("Player")->transform().position() + eng::Vec3(3, 0, 0));
  again.sendMessage("PickUpItem", eng::Value(engine.findWithTag("Player")));
  seconds(1);
  EXPECT_TRUE(falcon->haveWeapon);
  EXPECT_EQ(inv.totalWeapons, full - 1) << "one weapon left for the one picked up";
}

}  // namespace
