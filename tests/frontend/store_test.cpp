// The weapon store: browsing and the loadout it leaves, buying with coins and with videos, the
// pages and panels, and the preview that turns when dragged.
#include <gtest/gtest.h>

#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "core/scene_names.h"
#include "core/settings_keys.h"
#include "frontend/drag_code.h"
#include "frontend/gun_selection.h"
#include "frontend/store_pages.h"
#include "platform/ad_sdk/ad_sdk.h"
#include "platform/core/game_object.h"
#include "platform/input/input.h"
#include "platform/tween/tween.h"
#include "tests/frontend/front_end_fixture.h"
#include "weapons/player_weapons.h"
#include "weapons/weapon_catalogue.h"

namespace front_end_testing {
namespace {

namespace fs = std::filesystem;

// Plays the weapon store through its real scene, then repeats the purchases that must last on a
// settings file shared by successive engines. BuyGunIndex is the weapon on show, while the loadout
// key holds a slot number, the weapon's index plus 15, so weapon 4 is stored as 19. Showing an
// owned weapon other than 0 selects it; showing one not owned leaves the loadout alone. StoreType
// has to be written before the scene opens, since it decides which page comes up. Ownership,
// balance and videos watched are all plain settings keys, which the tests write and read directly.
class Store : public FrontEndTest {
 protected:
  GunSelection& store() { return *engine.findComponent<GunSelection>(true); }
  void own(int weapon) { engine.settings().setInt(keys::BuyGun(weapon), 1); }
  // A missing key reads as 0, which is no store weapon's slot, since those start at 15.
  int loadout() { return key(keys::SelectedGunIndex); }
};

TEST_F(Store, SellsTheCataloguesWeaponsAtItsPrices) {
  open(scenes::GunSelection);
  GunSelection& s = store();
  // The loop below indexes this list up to 9, so a wrong size has to stop the test.
  ASSERT_EQ(s.gunsName.size(), 10u);
  for (int n = 0; n < 10; ++n) {
    const auto& w = weapon_catalogue::kStore[static_cast<std::size_t>(n)];
    EXPECT_EQ(s.gunsName[static_cast<std::size_t>(n)], w.name);
    EXPECT_EQ(s.GunsCoinPrices[static_cast<std::size_t>(n)], w.price);
    EXPECT_EQ(s.videosPrice[static_cast<std::size_t>(n)], w.videos);
  }
  EXPECT_EQ(s.GunModels.size(), 10u);
  EXPECT_EQ(s.GunGlows.size(), 10u);
  EXPECT_EQ(loadout(), 15) << "each visit starts on weapon 0";
}

// What showing a weapon does, by what it is.
TEST_F(Store, ShowingAWeaponSetsButtonsGlowsAndTheLoadout) {
  struct Case {
    const char* name;
    int weapon;
    bool owned;
    int shown;        // BuyGunIndex afterwards
    bool next, buy;   // the buttons
    int loadout;      // from 16 before
    const char* glow;  // "" none, "GunGlows n" or "GunGlowsRed n"
  };
  // The starting slot 16 belongs to weapon 1, which no case shows, so a changed loadout can only
  // come from the call under test. Weapon 4 gives 15 + 4 = 19.
  const Case cases[] = {
      {"weapon 0 keeps the loadout", 0, true, 0, true, false, 16, "GunGlows 0"},
      {"owned", 4, true, 4, true, false, 19, "GunGlows 4"},
      {"not owned", 6, false, 6, false, true, 16, "GunGlowsRed 6"},
      {"past the catalogue", 10, true, 2, true, false, 16, "GunGlows 2"},
      {"negative", -1, true, 2, true, false, 16, "GunGlows 2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    open(scenes::GunSelection, {{keys::StoreType, 0}, {"BuyGun2", 1}, {"BuyGun4", 1}, {"BuyGun6", 0}});
    // Weapon 2 is put on show first, so an index out of range has something to leave in place.
    store().NextChar(2);
    // Showing the owned weapon 2 has just set the loadout to 17, so the slot is written after that
    // call and not before it.
    engine.settings().setInt(keys::SelectedGunIndex, 16);
    store().NextChar(c.weapon);
    EXPECT_EQ(store().BuyGunIndex, c.shown);
    EXPECT_EQ(active("Nextbutton"), c.next);
    EXPECT_EQ(active("buybutton"), c.buy);
    EXPECT_EQ(loadout(), c.loadout);
    int glows = 0;
    for (const auto& g : store().GunGlows) glows += g->activeSelf();
    for (const auto& g : store().GunGlowsRed) glows += g->activeSelf();
    // Both glow lists are added up, so a normal and a red glow lit together would also fail.
    EXPECT_EQ(glows, 1);
    EXPECT_TRUE(active(c.glow));
    const int model = c.shown;
    EXPECT_TRUE(active(("GunModels " + std::to_string(model)).c_str()));
    EXPECT_EQ(text("gunsnametext"), weapon_catalogue::kStore[static_cast<std::size_t>(model)].name);
    EXPECT_EQ(text("MissionText"), "");
  }
}

// Per-weapon lists of different lengths: showing a weapon touches only the entries there are.
TEST_F(Store, ListsShorterThanTheGlowsAreNeverReadPast) {
  open(scenes::GunSelection, {{keys::StoreType, 0}, {"BuyGun3", 1}});
  GunSelection& s = store();
  // The lists are cut while the store is open, each to a different length. Weapon 3 then lies past
  // the end of all four, yet showing it must still select it.
  s.GunGlowsRed.resize(2);
  s.GunStats.resize(1);
  s.gunsName.resize(3);
  s.videosPrice.clear();
  s.NextChar(3);
  EXPECT_EQ(loadout(), 18);
  EXPECT_EQ(text("gunsnametext"), weapon_catalogue::kStore[0].name) << "no name for weapon 3: the label stays";
  s.NextChar(1);
  // Weapon 1 is not owned and is the last entry left in the shortened red list, so entries that do
  // exist are still used.
  EXPECT_TRUE(s.GunGlowsRed[1]->activeSelf());
}

// A scene with more models than the catalogue has weapons still sells only the catalogue's.
TEST_F(Store, ModelsPastTheCatalogueAreNeverShownOrSold) {
  // The balance is far above any need, so a lack of coins cannot be what stops the purchase.
  open(scenes::GunSelection, {{keys::StoreType, 0}, {keys::GameCurrency, 100000}});
  eng::GameObject& extra = engine.createObject("GunModels 10", engine.find("WeaponModel"));
  extra.setActive(false);
  // The model list now has eleven entries, one more than the catalogue, and index 10 is valid for
  // the list but not for a sale.
  store().GunModels.emplace_back(&extra);
  // Nine clicks reach weapon 9 and three more try to go beyond it. The button stays clickable at
  // the end, as click() requires.
  for (int i = 0; i < 12; ++i) click("nextWeapon");
  EXPECT_EQ(store().BuyGunIndex, 9) << "browsing stops at the last store weapon";
  EXPECT_FALSE(extra.activeSelf());
  // Browsing cannot reach this index, so it is set by hand to try the purchase's own limit.
  store().BuyGunIndex = 10;
  store().BuyWithCoins();
  EXPECT_EQ(key(keys::GameCurrency), 100000);
}

TEST_F(Store, BrowsingLeavesTheLastOwnedWeaponAsTheLoadout) {
  open(scenes::GunSelection, {{keys::StoreType, 0}, {"BuyGun4", 1}});
  // Weapons 1 to 3 are passed without being owned and select nothing; the fourth click shows
  // weapon 4, which is owned, for slot 19.
  for (int i = 0; i < 4; ++i) click("nextWeapon");
  EXPECT_EQ(loadout(), 19);
  click("nextWeapon");  // 5: not owned
  EXPECT_TRUE(active("buybutton"));
  EXPECT_TRUE(active("GunGlowsRed 5"));
  EXPECT_EQ(loadout(), 19);
  // The way back passes weapon 4 again and ends on weapon 0.
  for (int i = 0; i < 5; ++i) click("PreviousWeapon");
  EXPECT_EQ(store().BuyGunIndex, 0);
  EXPECT_EQ(loadout(), 19) << "looking at weapon 0 does not select it";
  click("PreviousWeapon");  // at the first weapon: nothing but the log
  EXPECT_EQ(store().BuyGunIndex, 0);
  for (int i = 0; i < 12; ++i) click("nextWeapon");
  EXPECT_EQ(store().BuyGunIndex, 9);
  EXPECT_EQ(text("coinsPrice"), std::to_string(weapon_catalogue::kStore[9].price));
  EXPECT_EQ(text("videoPrice"), "0/" + std::to_string(weapon_catalogue::kStore[9].videos));
}

// Buying the weapon shown, by balance and by what is shown.
TEST_F(Store, BuyingWithCoinsChargesOnlyForAWeaponNotYetOwned) {
  // The balances are built from the catalogue's price, so the cases hold when that price changes.
  const int price = weapon_catalogue::kStore[2].price;
  struct Case {
    const char* name;
    int balance;
    int shown;       // set on the screen directly
    bool ownedBefore;
    int balanceAfter;
    bool ownedAfter;
    bool popup;
  };
  const Case cases[] = {
      {"exactly enough", price, 2, false, 0, true, false},
      {"plenty", price + 500, 2, false, 500, true, false},
      {"one coin short", price - 1, 2, false, price - 1, false, true},
      {"already owned", price, 2, true, price, true, false},
      {"weapon 0", price, 0, true, price, true, false},
      {"past the catalogue", price, 10, false, price, false, false},
      {"negative", price, -3, false, price, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Balance and ownership are written again for each case because a purchase in the previous one
    // is still in the settings.
    open(scenes::GunSelection, {{keys::StoreType, 0}, {keys::GameCurrency, c.balance}, {"BuyGun2", c.ownedBefore}});
    if (c.shown >= 0 && c.shown < 10) store().NextChar(c.shown);
    // NextChar refuses an index outside the catalogue, so the field is set directly to bring the
    // bad values to the purchase.
    store().BuyGunIndex = c.shown;
    store().BuyWithCoins();
    EXPECT_EQ(key(keys::GameCurrency), c.balanceAfter);
    // Weapon 2 may change hands only when it is the one shown; in the other cases its key keeps
    // the value it began with.
    EXPECT_EQ(key("BuyGun2") == 1, c.shown == 2 ? c.ownedAfter : c.ownedBefore);
    EXPECT_EQ(key("BuyGun10"), 0);
    // Asking whether the key exists is stricter than reading it, as a stored 0 would also read as
    // 0.
    EXPECT_EQ(engine.settings().hasKey("BuyGun-3"), false);
    EXPECT_EQ(active("NoCoinPopup"), c.popup);
    // The name is compared as a string because comparing two char pointers would compare
    // addresses. Buying selects at once: 15 + 2 = 17, and the buy button gives way to next.
    if (c.name == std::string("exactly enough")) {
      EXPECT_EQ(loadout(), 17);
      EXPECT_TRUE(active("Nextbutton"));
      EXPECT_FALSE(active("buybutton"));
    }
    if (c.popup) {
      click("ExitCashPopup");
      EXPECT_FALSE(active("NoCoinPopup"));
      // The refused purchase leaves the slot that opening the store had set, that of weapon 0.
      EXPECT_EQ(loadout(), 15);
    }
  }
}

// The store's video price: each video watched to the end counts toward the weapon; at the
// price the weapon is owned and becomes the loadout. A skipped video counts nothing.
TEST_F(Store, VideosWatchedToTheEndBuyTheWeapon) {
  auto mobile = eng::ads::mobileAds(engine);
  const int weapon = 1;
  const int videos = weapon_catalogue::kStore[weapon].videos;
  // At least two videos are needed for a step where one has been counted but the weapon is not yet
  // owned.
  ASSERT_GE(videos, 2);
  // With no coins the weapon cannot be bought the other way, and any coin paid out for a video
  // would show.
  open(scenes::GunSelection, {{keys::StoreType, 0}, {keys::GameCurrency, 0}});
  frames(3);  // the first video arrives
  click("nextWeapon");
  ASSERT_EQ(store().BuyGunIndex, weapon);
  EXPECT_EQ(text("videoPrice"), "0/" + std::to_string(videos));

  mobile->rewardedVideos.outcome = eng::ads::VideoOutcome::Skipped;
  click("ShowRewardedVideo");
  // The frames let the video end and report its outcome before the keys are read.
  frames(6);
  EXPECT_EQ(key(keys::GunVideos(weapon)), 0);
  EXPECT_EQ(text("videoPrice"), "0/" + std::to_string(videos));

  mobile->rewardedVideos.outcome = eng::ads::VideoOutcome::Finished;
  for (int watched = 1; watched <= videos; ++watched) {
    SCOPED_TRACE(watched);
    click("ShowRewardedVideo");
    frames(6);
    EXPECT_EQ(key(keys::GunVideos(weapon)), watched);
    EXPECT_EQ(text("videoPrice"), std::to_string(watched) + "/" + std::to_string(videos));
    // Ownership comes with the last video and not before: with a price of 3 it reads 0, 0, 1.
    EXPECT_EQ(key(keys::BuyGun(weapon)), watched == videos ? 1 : 0);
  }
  EXPECT_EQ(loadout(), 16);
  EXPECT_TRUE(active("Nextbutton"));
  EXPECT_EQ(key(keys::GameCurrency), 0) << "a video for a weapon pays no coins";
  // The count is taken after the last paid video, so the click below has to leave it unchanged.
  const int shows = mobile->stats.rewardedShows;
  click("ShowRewardedVideo");  // owned now: nothing more to watch for
  frames(6);
  EXPECT_EQ(mobile->stats.rewardedShows, shows);
}

TEST_F(Store, TheStoreTypeChoosesThePage) {
  struct Case {
    int storeType;
    bool weaponPage;
    int panel;  // -1: the inventory keeps the scene's state
  };
  // Types 1 and 2 open the inventory on panels 0 and 5. A value with no meaning, such as 7, falls
  // back to the weapon page like 0.
  const Case cases[] = {{0, true, -1}, {1, false, 0}, {2, false, 5}, {7, true, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.storeType);
    open(scenes::GunSelection, {{keys::StoreType, c.storeType}});
    EXPECT_EQ(active("WeaponStore"), c.weaponPage);
    EXPECT_EQ(active("WeaponModel"), c.weaponPage);
    EXPECT_EQ(active("inventoryStore"), !c.weaponPage);
    if (c.panel >= 0) {
      const std::string p = std::to_string(c.panel);
      EXPECT_TRUE(active(("StorePanels " + p).c_str()));
      EXPECT_TRUE(active(("PanelGlows " + p).c_str()));
      // All six panels are checked, so one left open under the chosen one is caught.
      for (int other = 0; other < 6; ++other)
        EXPECT_EQ(active(("StorePanels " + std::to_string(other)).c_str()), other == c.panel);
    }
  }
}

// The store opens on the inventory page, so the weapon page's set-up waits until a weapon tile
// opens that page; it must not then undo the loadout the tile just chose.
TEST_F(Store, AWeaponTileChoosesTheLoadoutAndTheDeferredSetUpKeepsIt) {
  // Slot 22 is neither the 15 that the weapon page's set-up writes nor the 19 of the tile, so each
  // possible writer leaves a different value.
  open(scenes::GunSelection, {{keys::StoreType, 1}, {"BuyGun4", 1}, {keys::SelectedGunIndex, 22}});
  ASSERT_FALSE(active("WeaponStore"));
  EXPECT_EQ(loadout(), 22) << "no weapon page yet";
  click("showgunsDetails (4)");
  EXPECT_EQ(loadout(), 19);
  // The weapon page has just become active and its set-up runs in these frames. On a plain visit
  // that set-up puts the loadout at 15.
  frames(2);
  EXPECT_EQ(loadout(), 19);
  EXPECT_TRUE(active("WeaponStore"));
  EXPECT_TRUE(active("WeaponModel"));
  EXPECT_TRUE(active("GunModels 4"));
  EXPECT_FALSE(active("inventoryStore"));
}

// From a mission's paused result screen the store opens on the inventory page at time scale 0.
TEST_F(Store, TheStoreRunsAtNormalSpeedWhicheverPageItOpensOn) {
  for (int storeType : {0, 1, 2}) {
    // The scale is stopped again in each round, since the previous opening put it back to 1.
    engine.setTimeScale(0);
    open(scenes::GunSelection, {{keys::StoreType, storeType}});
    EXPECT_EQ(engine.timeScale(), 1.0f) << storeType;
  }
}

TEST_F(Store, PanelsSwitchAndAStrayPanelChangesNothing) {
  open(scenes::GunSelection, {{keys::StoreType, 0}});
  click("ShowCoinStore");
  EXPECT_TRUE(active("inventoryStore"));
  EXPECT_FALSE(active("WeaponStore"));
  EXPECT_TRUE(active("StorePanels 2"));
  EXPECT_TRUE(active("ShowKestroRewardedVideo"));
  click("ShowPanel (3)");
  EXPECT_TRUE(active("StorePanels 3"));
  auto& inventory = *engine.findComponent<GameStoreScript>();
  // Six panels make 6 the first index past the end; -1 and 40 try both sides further out. Panel 3
  // and its glow must stay as they were.
  for (int bad : {-1, 6, 40}) inventory.ShowPanel(bad);
  EXPECT_TRUE(active("StorePanels 3"));
  EXPECT_TRUE(active("PanelGlows 3"));
  click("ShowWeaponStore");
  EXPECT_TRUE(active("WeaponStore"));
  click("shoesettingpanel");
  EXPECT_TRUE(active("settingspanel"));
  click("ShowStoreSettingspanel");
  EXPECT_TRUE(active("Storesettingpanel"));
}

TEST_F(Store, DraggingTurnsThePreviewAndLettingGoRestsIt) {
  open(scenes::GunSelection, {{keys::StoreType, 0}});
  eng::GameObject& model = *engine.find("WeaponModel");
  eng::GameObject& area = *engine.find("PreviewDrag");
  // The resting rotation is read before the drag, as both later angles are measured from it.
  const eng::Quat rest = model.transform().rotation();
  // The axis is set before the frame runs and before the drag message is sent, so the drag finds a
  // movement to turn by.
  engine.input().setAxis("Mouse X", 2.0f);
  frames(1);
  area.sendMessage("OnDrag");
  EXPECT_TRUE(active("Panel"));
  EXPECT_FLOAT_EQ(model.transform().localScale().x, dragCode::kCloseUpScale);
  EXPECT_GT(eng::angle(rest, model.transform().rotation()), 1.0f);
  frames(10);
  area.sendMessage("OnEndDrag");
  EXPECT_FALSE(active("Panel"));
  EXPECT_FLOAT_EQ(model.transform().localScale().x, dragCode::kRestScale);
  EXPECT_NEAR(eng::angle(rest, model.transform().rotation()), 0.0f, 0.01f);
  const eng::Vec3 p = model.transform().position();
  EXPECT_NEAR(p.x, 0.1f, 1e-4f);
  EXPECT_NEAR(p.z, 1.34f, 1e-4f);
  // A tween still running would go on moving the model after it had been put back.
  EXPECT_EQ(engine.ensureModule<eng::TweenSystem>().count(), 0u);
}

// --- the loadout in the next mission -----------------------------------------------------------

class StoreOnDisk : public ::testing::Test {
 protected:
  // The process id and test name keep test runs side by side out of each other's directory. It is
  // emptied first because a process id can come round again with old files in place.
  StoreOnDisk()
      : dir_(fs::temp_directory_path() / ("breachline-store-" + std::to_string(::getpid()) + "-" +
                                          ::testing::UnitTest::GetInstance()->current_test_info()->name())) {
    eng::log::setEcho(false);
    fs::remove_all(dir_);
  }
  ~StoreOnDisk() override {
    eng::log::setEcho(true);
    std::error_code ec;
    // The overload with an error code does not throw on a file error, which in a destructor would
    // end the whole run.
    fs::remove_all(dir_, ec);
  }
  // A game process: a fresh engine over the same data directory.
  struct Game {
    explicit Game(const fs::path& dir) : engine(eng::Engine::Options{5, dir.string()}) {
      // The game keeps state in globals such as GameManager's instance. Clearing it makes a second
      // Game in the same process begin as a restarted one would.
      eng::testing::resetGameState();
      registerAllScenes(engine);
    }
    void open(const char* scene) {
      engine.loadSceneNow(scene);
      engine.step(1.0f / 60);
    }
    void click(const char* name) { EXPECT_EQ(eng::clickButton(engine, name), eng::ClickResult::Clicked) << name; }
    // Call it right after choosing a mission. The first step carries out the scene change, then
    // the mission runs 2.2 seconds so the weapons can be set up. The result is -1 when the mission
    // has no weapons component.
    int slotInMission() {
      engine.step(1.0f / 60);
      EXPECT_EQ(engine.sceneName(), scenes::Building_v2);
      engine.runFor(2.2);
      auto* weapons = engine.findComponent<PlayerWeapons>();
      return weapons ? weapons->currentWeapon : -1;
    }
    eng::Engine engine;
  };
  fs::path dir_;
};

TEST_F(StoreOnDisk, TheLoadoutChosenInTheStoreSurvivesARestartIntoTheNextMission) {
  {
    // The inner block ends this game before the next one starts, so the second engine gets its
    // values from the files and not from the first one's memory.
    Game game(dir_);
    game.engine.settings().setInt(keys::GameCurrency, 5000);
    game.engine.settings().setInt(keys::StoreType, 0);
    game.open(scenes::GunSelection);
    for (int i = 0; i < 5; ++i) game.click("nextWeapon");
    game.click("buybutton");
    // Five clicks from weapon 0 show weapon 5, and buying it stores 15 + 5 = 20.
    EXPECT_EQ(game.engine.settings().getInt(keys::SelectedGunIndex), 20);
  }
  Game game(dir_);
  EXPECT_EQ(game.engine.settings().getInt("BuyGun5"), 1);
  EXPECT_EQ(game.engine.settings().getInt(keys::GameCurrency), 5000 - weapon_catalogue::kStore[5].price);
  // The list needs a family to show, and its first mission is open even with no progress stored.
  game.engine.settings().setInt(keys::AssaultMissions, 1);
  game.open(scenes::LevelSelection);
  game.click("Mission0");
  EXPECT_EQ(game.slotInMission(), 20);
}

// The settings file refuses the ownership row, as if the game died between the two writes: the
// coins are not lost either.
TEST_F(StoreOnDisk, APurchaseThatCannotBeKeptCostsNoCoins) {
  {
    // This first run creates the settings file and its table, which the trigger below needs, and
    // stores the balance.
    Game game(dir_);
    game.engine.settings().setInt(keys::GameCurrency, 5000);
  }
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open((dir_ / eng::SettingsStore::kFileName).c_str(), &db), SQLITE_OK);
  // The trigger aborts just the row that would record weapon 2 as owned; other keys still save.
  // The charge must therefore be undone together with the failed row.
  ASSERT_EQ(sqlite3_exec(db,
                         "CREATE TRIGGER refuse BEFORE INSERT ON settings WHEN NEW.key = 'BuyGun2' "
                         "BEGIN SELECT RAISE(ABORT, 'disk gone'); END",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  // The test's own connection is closed before the game opens the same file.
  sqlite3_close(db);
  {
    Game game(dir_);
    game.engine.settings().setInt(keys::StoreType, 0);
    game.open(scenes::GunSelection);
    game.click("nextWeapon");
    game.click("nextWeapon");
    game.click("buybutton");
  }
  // The file is read afresh after the game has ended, so the check sees what was kept on disk and
  // not values the game still held in memory.
  eng::SettingsStore reopened(dir_ / eng::SettingsStore::kFileName);
  EXPECT_EQ(reopened.getInt(keys::GameCurrency), 5000);
  EXPECT_EQ(reopened.getInt("BuyGun2"), 0);
}

TEST_F(StoreOnDisk, OpeningTheStoreAndLeavingAtOnceStartsWithWeaponZero) {
  Game game(dir_);
  // Slot 21 is weapon 6, left from an earlier visit; opening the store replaces it with 15.
  game.engine.settings().setInt(keys::SelectedGunIndex, 21);
  game.engine.settings().setInt(keys::StoreType, 0);
  game.open(scenes::GunSelection);
  // This button also writes the assault flag, so the list it leads to shows a family and Mission0
  // can be clicked one step later.
  game.click("Nextbutton");
  game.engine.step(1.0f / 60);
  game.click("Mission0");
  EXPECT_EQ(game.slotInMission(), 15);
}

}  // namespace
}  // namespace front_end_testing
