// The arsenal: the game's grants, the player's switching controls and their search, dropping,
// pick-ups, grenades, and the loadout a mission or match starts with.
#include <gtest/gtest.h>

#include <initializer_list>
#include <set>
#include <string>
#include <vector>

#include "tests/weapons/weapons_rig.h"
#include "weapons/ammo_pickup.h"
#include "weapons/weapon_pickup.h"

namespace {

using eng::Vec3;
using weapons_test::WeaponsTest;
using weapons_test::named;
namespace wc = weapon_catalogue;

// Owns exactly the listed slots.
void own(PlayerWeapons& inv, const std::vector<int>& slots) {
  // Clearing every flag first makes the list exact. The flags are written directly on the slots,
  // so the recount comes last.
  for (int i = 0; i < inv.slotCount(); ++i) inv.weaponAt(i)->haveWeapon = false;
  for (int s : slots) inv.weaponAt(s)->haveWeapon = true;
  inv.UpdateTotalWeapons();
}

// One inventory state and the slot each search direction must return for it.
struct SearchCase {
  const char* name;
  std::vector<int> owned;
  int current;
  // Copied to the inventory's flag of the same name, so the search runs as it does in the middle
  // of a drop.
  bool dropWeapon;
  int next, previous;  // -1: no candidate
};

class Search : public WeaponsTest, public ::testing::WithParamInterface<SearchCase> {};

// Both searches run on one state with no frame between them, so the second expectation also relies
// on nextWeaponSlot() leaving the current slot as it was.
TEST_P(Search, NextAndPreviousLookOnceRoundTheSlots) {
  const SearchCase& c = GetParam();
  load();
  PlayerWeapons& w = inv();
  own(w, c.owned);
  // Written to the field instead of going through draw(), which would mark the slot as owned. That
  // lets a row start on a slot the player does not own, as NothingOwnedHasNoCandidate does.
  w.currentWeapon = c.current;
  w.dropWeapon = c.dropWeapon;
  EXPECT_EQ(w.nextWeaponSlot(), c.next);
  EXPECT_EQ(w.previousWeaponSlot(), c.previous);
}

// With {1, 12, 18} owned and 18 in hand, going up passes the top, starts again at the bottom and
// meets 1. With {5, 24} and 5 in hand both directions give 24: upward directly, downward by
// wrapping past slot 0.
INSTANTIATE_TEST_SUITE_P(
    Table, Search,
    ::testing::Values(SearchCase{"HandsAndBackupGoToTheBackup", {0, 1}, 0, false, 1, 1},
                      SearchCase{"OnlyTheDrawnWeaponHasNoCandidate", {1}, 1, false, -1, -1},
                      SearchCase{"NothingOwnedHasNoCandidate", {}, 0, false, -1, -1},
                      SearchCase{"UpAndDown", {1, 12, 18}, 12, false, 18, 1},
                      SearchCase{"NextWrapsToTheBottom", {1, 12, 18}, 18, false, 1, 12},
                      SearchCase{"PreviousWrapsToTheTop", {1, 12, 18}, 1, false, 12, 18},
                      SearchCase{"AfterADropTheBackupIsNotNext", {1, 12}, 12, true, -1, 1},
                      SearchCase{"TheLastSlotIsReachedGoingUp", {5, 24}, 5, false, 24, 24}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WeaponsTest, ANotCycledSlotIsSkippedAndRefused) {
  load();
  own(inv(), {1, 12, 18});
  slot(wc::kFirstRunSlot).cycleSelect = false;
  inv().currentWeapon = 12;
  EXPECT_EQ(inv().nextWeaponSlot(), 1);
  // A grant of it is refused too.
  engine.settings().setInt(keys::SelectedGunIndex, wc::kFirstRunSlot);
  inv().SelectDefaultGun();
  seconds(0.3);
  EXPECT_NE(inv().currentWeapon, wc::kFirstRunSlot);
}

// --- the game's grants ---------------------------------------------------------------------------

TEST_F(WeaponsTest, TheMissionStartsWithTheStoredLoadoutAndFirstWeaponFollowsTheHand) {
  engine.settings().setInt(keys::SelectedGunIndex, wc::kFirstRunSlot);
  load();
  EXPECT_EQ(inv().currentWeapon, wc::kUnarmedSlot);  // empty hands at start
  EXPECT_EQ(inv().firstWeapon, wc::kUnarmedSlot);
  inv().SelectDefaultGun();
  seconds(0.25);
  EXPECT_EQ(inv().currentWeapon, wc::kFirstRunSlot);
  EXPECT_EQ(drawn().weaponNumber, wc::kFirstRunSlot);
  EXPECT_EQ(player().WeaponBehaviorComponent.get(), &slot(wc::kFirstRunSlot));
  EXPECT_TRUE(slot(wc::kFirstRunSlot).gameObject().activeSelf());
  EXPECT_FALSE(slot(wc::kUnarmedSlot).gameObject().activeSelf());
  EXPECT_FALSE(slot(wc::kUnarmedSlot).haveWeapon);  // empty hands leave the cycle once a weapon is drawn

  // The player's own switch moves firstWeapon too, so the HUD follows the weapon in hand.
  seconds(1);
  script.press("Select Previous Weapon");
  seconds(0.35);
  EXPECT_EQ(inv().currentWeapon, named("Bulldog Shotgun"));
  EXPECT_EQ(inv().firstWeapon, named("Bulldog Shotgun"));
}

// A loadout never written, zero, or naming a weapon the player lacks or a slot the arsenal does
// not have draws the first run's weapon; the stored value stays as it was.
TEST_F(WeaponsTest, AnUnsetUnownedOrOutOfRangeLoadoutDrawsTheFirstRunWeapon) {
  for (int stored : {-1, 0, 3, 999, -7}) {
    SCOPED_TRACE(stored);
    if (stored == -1)
      engine.settings().deleteKey(keys::SelectedGunIndex);
    else
      engine.settings().setInt(keys::SelectedGunIndex, stored);
    load();
    // The stored value is clamped into the list.
    EXPECT_GE(inv().firstWeapon, 0);
    EXPECT_LT(inv().firstWeapon, inv().slotCount());
    inv().SelectDefaultGun();
    seconds(0.3);
    EXPECT_EQ(inv().currentWeapon, wc::kFirstRunSlot);
    EXPECT_EQ(inv().firstWeapon, wc::kFirstRunSlot);
    EXPECT_EQ(engine.settings().kind(keys::SelectedGunIndex),
              stored == -1 ? eng::SettingKind::Missing : eng::SettingKind::Int);
    if (stored != -1) {
      EXPECT_EQ(engine.settings().getInt(keys::SelectedGunIndex), stored);
    }
  }
}

TEST_F(WeaponsTest, GrantsDrawTheirFixedSlots) {
  load();
  struct Grant {
    void (PlayerWeapons::*op)();
    int slot;
  };
  const Grant grants[] = {{&PlayerWeapons::SelectPistol, wc::kPistolSlot},
                          {&PlayerWeapons::SelectKnife, wc::kKnifeSlot},
                          {static_cast<void (PlayerWeapons::*)()>(&PlayerWeapons::SelectWeapon), wc::kPickupGunSlot}};
  for (const Grant& g : grants) {
    (inv().*g.op)();
    seconds(0.25);
    EXPECT_EQ(inv().currentWeapon, g.slot);
    EXPECT_EQ(inv().firstWeapon, g.slot);
  }
  inv().ShowunArmed();
  seconds(0.25);
  EXPECT_EQ(inv().currentWeapon, wc::kUnarmedSlot);
  std::set<int> randomGuns, randomWeapons;
  for (int i = 0; i < 200; ++i) {
    inv().Showrandomgun();
    randomGuns.insert(inv().firstWeapon);
    inv().ShowRandomWeapon();
    randomWeapons.insert(inv().firstWeapon);
    seconds(0.22);
  }
  EXPECT_EQ(*randomGuns.begin(), wc::kRandomGunFirst);
  EXPECT_EQ(*randomGuns.rbegin(), wc::kRandomGunLast);
  EXPECT_EQ(*randomWeapons.begin(), wc::kRandomWeaponFirst);
  EXPECT_EQ(*randomWeapons.rbegin(), wc::kRandomWeaponLast);
}

TEST_F(WeaponsTest, SwitchControlsWaitForTheSwitchToEnd) {
  load();
  draw(wc::kPistolSlot);
  seconds(1);
  script.press("Select Next Weapon");
  seconds(0.1);
  script.press("Select Next Weapon");  // within 0.87 s of the switch: ignored
  seconds(0.4);
  EXPECT_EQ(inv().currentWeapon, wc::kKnifeSlot);
  seconds(0.6);
  script.press("Select Next Weapon");
  seconds(0.3);
  EXPECT_EQ(inv().currentWeapon, wc::kMacheteSlot);
  // Number controls draw their slot; the holster control empty hands.
  seconds(1);
  script.press("Select Weapon 1");
  seconds(0.3);
  EXPECT_EQ(inv().currentWeapon, wc::kBackupSlot);
  seconds(1);
  script.press("Holster Weapon");
  seconds(0.3);
  EXPECT_EQ(inv().currentWeapon, wc::kUnarmedSlot);
}

// --- dropping ------------------------------------------------------------------------------------

struct DropCase {
  const char* name;
  // Set just before the drop. It decides what replaces the weapon: the backup in slot 1 at 100,
  // empty hands at 1.
  float hitPoints;
  int expected;
};

class LastDrop : public WeaponsTest, public ::testing::WithParamInterface<DropCase> {};

TEST_P(LastDrop, TheLastCountedWeaponLeavesTheBackupOrEmptyHands) {
  load();
  own(inv(), {1, 18});
  draw(wc::kFirstRunSlot);
  player().hitPoints = GetParam().hitPoints;
  const std::size_t before = engine.objectCount();
  inv().DropWeapon(wc::kFirstRunSlot);
  seconds(0.3);
  EXPECT_FALSE(slot(wc::kFirstRunSlot).haveWeapon);
  EXPECT_EQ(inv().currentWeapon, GetParam().expected);
  EXPECT_GT(engine.objectCount(), before);  // the pick-up lies in the world
  eng::GameObject* pickup = engine.find("Pickup Falcon AR");
  ASSERT_NE(pickup, nullptr);
  EXPECT_EQ(pickup->getComponent<WeaponPickup>()->weaponNumber, wc::kFirstRunSlot);
}

INSTANTIATE_TEST_SUITE_P(Table, LastDrop,
                         ::testing::Values(DropCase{"FullHealthDrawsTheBackup", 100, 1},
                                           DropCase{"OneHitPointDrawsEmptyHands", 1, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WeaponsTest, TheDropControlLetsTheNextWeaponTakeOver) {
  load();
  // A counted weapon stays (the pistol does not count), so the next-weapon rule picks the successor.
  own(inv(), {1, 12, 17, 18});
  draw(wc::kFirstRunSlot);
  seconds(1);
  script.press("Drop Weapon");
  seconds(0.4);
  EXPECT_FALSE(slot(wc::kFirstRunSlot).haveWeapon);
  EXPECT_EQ(inv().currentWeapon, wc::kPistolSlot);  // the next weapon, wrapping, and never the backup
  // The backup is never dropped by the control.
  own(inv(), {1});
  draw(wc::kBackupSlot);
  seconds(1);
  script.press("Drop Weapon");
  seconds(0.4);
  EXPECT_TRUE(slot(wc::kBackupSlot).haveWeapon);
}

TEST_F(WeaponsTest, AMatchRespawnGivesTheLoadoutBack) {
  engine.settings().setInt(keys::TDM, 1);
  engine.settings().setInt(keys::SelectedGunIndex, wc::kFirstRunSlot);
  load();
  inv().SelectDefaultGun();
  seconds(1.2);
  ASSERT_EQ(inv().currentWeapon, wc::kFirstRunSlot);
  // A lethal hit: the death drop takes the weapon and leaves empty hands.
  player().hitPoints = 0;
  seconds(0.4);
  EXPECT_TRUE(inv().deadDropped);
  EXPECT_EQ(inv().currentWeapon, wc::kUnarmedSlot);
  // The respawn brings the player back; the match draws the loadout again.
  player().hitPoints = 100;
  inv().SelectDefaultGun();
  seconds(0.3);
  EXPECT_EQ(inv().currentWeapon, wc::kFirstRunSlot);
  EXPECT_TRUE(slot(wc::kFirstRunSlot).haveWeapon);
  EXPECT_FALSE(inv().deadDropped);
}

TEST_F(WeaponsTest, ADeathInAMissionDropsTheWeaponForGood) {
  engine.settings().setInt(keys::SelectedGunIndex, wc::kFirstRunSlot);
  load();
  inv().SelectDefaultGun();
  seconds(1.2);
  player().hitPoints = 0;
  seconds(0.4);
  EXPECT_TRUE(inv().deadDropped);
  EXPECT_FALSE(slot(wc::kFirstRunSlot).haveWeapon);
  EXPECT_EQ(inv().currentWeapon, wc::kUnarmedSlot);
}

// --- pick-ups ------------------------------------------------------------------------------------

TEST_F(WeaponsTest, APickUpGivesALackingWeaponOrAMagazine) {
  load([](eng::Engine& e) {
    weapon_content::makeWeaponPickup(e, named("AR-7 Rifle"), {0, 0, 3});
    weapon_content::makeWeaponPickup(e, wc::kFirstRunSlot, {2, 0, 3});
  });
  eng::GameObject* rifle = engine.find("AR-7 Rifle");
  ASSERT_NE(rifle, nullptr);
  rifle->sendMessage("PickUpItem", eng::Value(root));
  seconds(0.3);
  EXPECT_TRUE(slot(named("AR-7 Rifle")).haveWeapon);
  EXPECT_EQ(inv().currentWeapon, named("AR-7 Rifle"));
  EXPECT_EQ(engine.find("AR-7 Rifle"), nullptr);  // taken

  // A weapon the player has gives one magazine, up to the cap.
  WeaponBehavior& falcon = slot(wc::kFirstRunSlot);
  falcon.ammo = falcon.maxAmmo - 10;
  engine.find("Falcon AR")->sendMessage("PickUpItem", eng::Value(root));
  EXPECT_EQ(falcon.ammo, falcon.maxAmmo);
}

TEST_F(WeaponsTest, AFullInventoryWithNothingDroppableStillTakesThePickUp) {
  load([](eng::Engine& e) { weapon_content::makeWeaponPickup(e, named("AR-7 Rifle"), {0, 0, 3}); });
  own(inv(), {1, 13});
  draw(wc::kKnifeSlot);  // the knife: not droppable
  for (int i = 0; i < inv().slotCount(); ++i) slot(i).droppable = false;
  inv().maxWeapons = inv().totalWeapons;  // "full"
  engine.find("AR-7 Rifle")->sendMessage("PickUpItem", eng::Value(root));
  seconds(0.3);
  EXPECT_TRUE(slot(named("AR-7 Rifle")).haveWeapon);
  EXPECT_TRUE(slot(wc::kKnifeSlot).haveWeapon);  // nothing to make room with: nothing lost
  EXPECT_EQ(inv().currentWeapon, named("AR-7 Rifle"));
}

TEST_F(WeaponsTest, AmmunitionTopsUpToTheCapAndAThrownWeaponComesWithIt) {
  load();
  eng::GameObject& box = engine.createObject("Grenades");
  auto& pick = box.addComponent<AmmoPickup>();
  pick.weaponNumber = wc::kFragGrenadeSlot;
  pick.ammoToAdd = 5;
  WeaponBehavior& frag = slot(wc::kFragGrenadeSlot);
  // The weapon is taken away but its reserve stays at 3, so the pick-up has to both add ammunition
  // and give the weapon back.
  frag.haveWeapon = false;
  frag.ammo = 3;
  box.sendMessage("PickUpItem", eng::Value(root));
  EXPECT_EQ(frag.ammo, frag.maxAmmo);  // 3 + 5 capped at 6
  EXPECT_TRUE(frag.haveWeapon);
  seconds(0.3);
  EXPECT_EQ(inv().currentWeapon, wc::kFragGrenadeSlot);
  // Accepts an object that is no longer found as well as one still found but already marked as
  // destroyed.
  EXPECT_TRUE(engine.find("Grenades") == nullptr || engine.find("Grenades")->destroyed());
}

// --- grenades ------------------------------------------------------------------------------------

TEST_F(WeaponsTest, TheLastOffhandGrenadeReturnsToThePreviousWeapon) {
  load();
  draw(wc::kFirstRunSlot);
  WeaponBehavior& frag = slot(wc::kFragGrenadeSlot);
  frag.ammo = 1;
  seconds(1);
  script.hold("Throw Grenade");
  seconds(0.6);
  EXPECT_TRUE(inv().pullGrenadeState);
  EXPECT_EQ(inv().currentWeapon, wc::kFragGrenadeSlot);
  script.release("Throw Grenade");
  seconds(1.2);
  EXPECT_EQ(frag.ammo, 0);  // thrown
  EXPECT_FALSE(inv().pullGrenadeState);
  EXPECT_EQ(inv().currentWeapon, wc::kFirstRunSlot);  // back in hand although the empty grenade lowered itself
  EXPECT_EQ(inv().firstWeapon, wc::kFirstRunSlot);
}

// "Select Next Grenade" pressed while an off-hand throw is pulling: the throw keeps its type,
// ends back in the weapon it started from, and every kind of switch works afterwards.
TEST_F(WeaponsTest, TheGrenadeControlWaitsWhileAnOffhandThrowIsUnderWay) {
  load();
  own(inv(), {1, 12, 18, wc::kFragGrenadeSlot, wc::kHeavyGrenadeSlot});
  draw(18);
  WeaponBehavior& frag = slot(wc::kFragGrenadeSlot);
  const int frags = frag.ammo;
  seconds(1);
  script.hold("Throw Grenade");
  seconds(1);  // past the switch to the grenade, when the controls answer again
  ASSERT_TRUE(inv().pullGrenadeState);
  script.press("Select Next Grenade");
  seconds(0.3);
  EXPECT_EQ(inv().grenadeWeapon, wc::kFragGrenadeSlot);
  EXPECT_EQ(inv().currentWeapon, wc::kFragGrenadeSlot);
  script.release("Throw Grenade");
  seconds(1.5);
  EXPECT_EQ(frag.ammo, frags - 1);
  EXPECT_FALSE(inv().pullGrenadeState);
  EXPECT_FALSE(inv().offhandThrowActive);
  EXPECT_EQ(inv().currentWeapon, 18);

  script.press("Select Weapon 1");
  seconds(1);
  EXPECT_EQ(inv().currentWeapon, 1);
  script.press("Select Next Weapon");
  seconds(1);
  EXPECT_EQ(inv().currentWeapon, 10);
  inv().SelectPistol();
  seconds(1);
  EXPECT_EQ(inv().currentWeapon, 12);
  engine.settings().setInt(keys::SelectedGunIndex, 18);
  inv().SelectDefaultGun();
  seconds(1);
  EXPECT_EQ(inv().currentWeapon, 18);
  // Once no throw is under way the control changes the type again.
  script.press("Select Next Grenade");
  seconds(0.5);
  EXPECT_EQ(inv().grenadeWeapon, wc::kHeavyGrenadeSlot);
}

TEST_F(WeaponsTest, TheGrenadeControlShowsTheNextTypeAndReturns) {
  load();
  draw(wc::kPistolSlot);
  seconds(1);
  script.press("Select Next Grenade");
  seconds(0.5);
  // Frag is type 0; the press moves on to the heavy grenade.
  EXPECT_EQ(inv().grenadeWeapon, wc::kHeavyGrenadeSlot);
  EXPECT_EQ(inv().currentWeapon, wc::kHeavyGrenadeSlot);
  EXPECT_TRUE(inv().displayingGrenade);
  seconds(1.0);
  EXPECT_EQ(inv().currentWeapon, wc::kPistolSlot);
}

TEST_F(WeaponsTest, TheWeaponsRideWithTheViewAndAimWhereItLooks) {
  load();
  draw(wc::kFirstRunSlot);
  script.axis("Joystick Look X", 1);
  seconds(0.5);
  script.axis("Joystick Look X", 0);
  frames(2);
  const eng::Transform& cam = engine.find("Main Camera")->transform();
  const eng::Transform& weapons = inv().transform();
  EXPECT_LT(eng::distance(weapons.position(), cam.position()), 1e-3f);
  EXPECT_GT(eng::angle(cam.forward(), Vec3::forward()), 10);  // the view turned
  EXPECT_LT(eng::angle(drawn().weaponLookDirection, cam.forward()), 0.5f);
}

}  // namespace
