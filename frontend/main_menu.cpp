/*
 * Turns each button press into a click sound, settings writes and a scene load or pop-up. The next
 * scene gets no arguments: what the player chose travels through the settings store, as the mode
 * flags for the level list and StoreType for the store page. start() has to run before PlayGame(),
 * since it writes the IsForFirstTime mark that PlayGame() branches on. The SoundManager may be
 * absent, so each use of it is guarded and the rest of the handler still runs.
 */
#include "frontend/main_menu.h"

#include "core/operation_names.h"
#include "core/scene_names.h"
#include "core/settings_keys.h"
#include "core/sound_manager.h"
#include "frontend/device_links.h"
#include "frontend/operation_names.h"
#include "platform/core/engine.h"
#include "platform/input/input.h"
#include "platform/services/analytics.h"
#include "platform/services/device.h"
#include "platform/store/settings_store.h"
#include "weapons/weapon_catalogue.h"

// --- mainmenuscreen ----------------------------------------------------------------------------

void mainmenuscreen::describe(eng::ClassBuilder<mainmenuscreen>& c) {
  // Buttons reach these methods by operation name, so a handler without its line here cannot be
  // called that way. The ops constants keep the caller's and the receiver's spelling the same.
  c.op(ops::PlayGame, &mainmenuscreen::PlayGame);
  c.op(ops::PlayDeathmatch, &mainmenuscreen::PlayDeathmatch);
  c.op(ops::GunSelection, &mainmenuscreen::GunSelection);
  c.op(ops::GunStore, &mainmenuscreen::GunStore);
  c.op(ops::ShowStore, &mainmenuscreen::ShowStore);
  c.op(ops::ShowGifts, &mainmenuscreen::ShowGifts);
  c.op(ops::ShowTeamMembers, &mainmenuscreen::ShowTeamMembers);
  c.op(ops::RateOurGames, &mainmenuscreen::RateOurGames);
  c.op(ops::showsettingpopup, &mainmenuscreen::showsettingpopup);
  c.op(ops::OnExit, &mainmenuscreen::OnExit);
  c.op(ops::exitYes, &mainmenuscreen::exitYes);
  c.op(ops::exitNo, &mainmenuscreen::exitNo);
  c.op(ops::QuitGame, &mainmenuscreen::QuitGame);
  c.op(ops::WatchVideoAd, &mainmenuscreen::WatchVideoAd);
  c.op(ops::OurMoregames, &mainmenuscreen::OurMoregames);
}

void mainmenuscreen::start() {
  // The time scale belongs to the engine and outlives a scene, so a pause left by the screen
  // before would freeze the menu without this reset.
  engine().setTimeScale(1);
  eng::TouchInput& input = engine().input();
  // The menu is worked with a pointer, so it is made visible and free whatever state the last
  // scene left it in.
  input.setCursorVisible(true);
  input.setCursorLock(eng::CursorLock::None);
  if (SoundManager* sound = screen::sound()) sound->PlayBgSound();
  engine().analytics().progression(eng::ProgressionStatus::Start, "Main Menu");

  // The first visit marks the first run; every later one clears the mark.
  eng::SettingsStore& store = engine().settings();
  // GiveVal records that the menu has been started before. With an empty store it reads 0, so
  // IsForFirstTime becomes 1 and GiveVal 1; at the next start GiveVal reads 1 and IsForFirstTime
  // becomes 0. Coming back to the menu within the same session counts as a later visit too.
  if (store.getInt(keys::GiveVal, 0) != 0) {
    store.setInt(keys::IsForFirstTime, 0);
  } else {
    store.setInt(keys::IsForFirstTime, 1);
    store.setInt(keys::GiveVal, 1);
  }
  if (SoundManager* sound = screen::sound()) sound->PlayBgSound();
}

// Polled every frame, so a balance that changes while the menu is open reaches the label without a
// notification.
void mainmenuscreen::update() { coins_.refresh(engine(), InGameCurreny); }

void mainmenuscreen::PlayGame() {
  if (SoundManager* sound = screen::sound()) sound->PlayMainmenuClick();
  eng::SettingsStore& store = engine().settings();
  // A missing mark reads 0 and takes the level-list branch, so the intro plays only when start()
  // has written the 1.
  if (store.getInt(keys::IsForFirstTime, 0) == 1) {
    engine().loadScene(scenes::CutScene);
    store.setInt(keys::AssaultMissions, 1);
    // The intro hands over its weapon: the loadout and its ownership are written together.
    // The first run starts with its store weapon, owned from then on.
    using namespace weapon_catalogue;
    // The two keys count differently: SelectedGunIndex takes the slot itself, BuyGun the distance
    // from the first store slot. If the store began at slot 3, slot 5 would be selected as 5 and
    // owned as BuyGun(2).
    store.setIntsTogether({{keys::SelectedGunIndex, kFirstRunSlot}, {keys::BuyGun(kFirstRunSlot - kStoreFirstSlot), 1}});
    store.setInt(keys::Episode, 1);
    if (SoundManager* sound = screen::sound()) sound->StopBgMusic();
  } else {
    // The two flags are written as a pair, since a deathmatch choice left from an earlier visit
    // would otherwise stay set beside this one. PlayDeathmatch() writes the reverse.
    store.setInt(keys::AssaultMissions, 1);
    store.setInt(keys::tdmMissions, 0);
    engine().loadScene(scenes::LevelSelection);
  }
  engine().device().vibrate();
}

void mainmenuscreen::PlayDeathmatch() {
  if (SoundManager* sound = screen::sound()) sound->PlayMainmenuClick();
  eng::SettingsStore& store = engine().settings();
  store.setInt(keys::tdmMissions, 1);
  store.setInt(keys::AssaultMissions, 0);
  // A battle-royale flag left from an earlier visit would win over this choice in the level list.
  store.setInt(keys::BattleroyaleMissions, 0);
  engine().loadScene(scenes::LevelSelection);
  engine().device().vibrate();
}

// Unlike openStore(), this leaves StoreType as it is stored, so the page that opens is the one the
// stored value names, or the weapon store when there is none.
void mainmenuscreen::GunSelection() {
  if (SoundManager* sound = screen::sound()) sound->PlayMainmenuClick();
  engine().loadScene(scenes::GunSelection);
}

// The page number is read back by StoreMainScript::start() in the scene being loaded. It is
// written after the load call, so this order relies on loadScene() returning before the new scene
// starts.
void mainmenuscreen::openStore(int storeType) {
  if (SoundManager* sound = screen::sound()) sound->PlayMainmenuClick();
  engine().loadScene(scenes::GunSelection);
  engine().settings().setInt(keys::StoreType, storeType);
  screen::requestAd();
}

// These numbers must stay equal to StoreMainScript's kWeaponStore (0), kInventory (1) and kGifts
// (2), which decide the page.
void mainmenuscreen::GunStore() { openStore(0); }
void mainmenuscreen::ShowStore() { openStore(1); }
void mainmenuscreen::ShowGifts() { openStore(2); }

void mainmenuscreen::ShowTeamMembers() { engine().loadScene(scenes::CharacterSelect); }

void mainmenuscreen::RateOurGames() {
  if (SoundManager* sound = screen::sound()) sound->PlayBackNextClick();
  links::open(engine(), links::storePage());
}

void mainmenuscreen::showsettingpopup() {
  if (SoundManager* sound = screen::sound()) sound->PlayMainmenuClick();
  screen::show(settingpopup, true);
  screen::requestAd();
}

// Only asks: the game ends in exitYes(), while exitNo() hides the pop-up again.
void mainmenuscreen::OnExit() {
  if (SoundManager* sound = screen::sound()) sound->PlayBackNextClick();
  screen::requestAd();
  screen::show(ExitopopUp, true);
}

void mainmenuscreen::exitYes() {
  if (SoundManager* sound = screen::sound()) sound->PlayBackNextClick();
  engine().device().quit();
}

void mainmenuscreen::exitNo() {
  if (SoundManager* sound = screen::sound()) sound->PlayBackNextClick();
  screen::show(ExitopopUp, false);
}

// Quits at once, without the question that OnExit() puts in front of exitYes().
void mainmenuscreen::QuitGame() {
  if (SoundManager* sound = screen::sound()) sound->PlayBackNextClick();
  engine().device().quit();
}

void mainmenuscreen::WatchVideoAd() {
  if (SoundManager* sound = screen::sound()) sound->PlayMainmenuClick();
}

void mainmenuscreen::OurMoregames() {
  if (SoundManager* sound = screen::sound()) sound->PlayMainmenuClick();
}

// --- ModeSelection -----------------------------------------------------------------------------

void ModeSelection::describe(eng::ClassBuilder<ModeSelection>& c) {
  c.op(ops::MainMenu, &ModeSelection::MainMenu);
  c.op(ops::GunSelcetion, &ModeSelection::GunSelcetion);
}

// Neither button of this screen writes a setting, so the mode flags and StoreType reach the next
// scene as they were stored.
void ModeSelection::MainMenu() {
  if (SoundManager* sound = screen::sound()) sound->OnButtonPressedSound();
  engine().loadScene(scenes::MainMenu);
}

void ModeSelection::GunSelcetion() {
  if (SoundManager* sound = screen::sound()) sound->OnButtonPressedSound();
  engine().loadScene(scenes::GunSelection);
}
