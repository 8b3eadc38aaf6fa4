/*
 * Lets the player pick a mission family and a mission, then loads the scene that plays it. The
 * family is held in three settings flags rather than in a member: the Show operations write them
 * through chooseFamily(), and Episode1() and SelectedLevel() read them back. Episode1() makes the
 * family's view visible and has rebuild() restyle its buttons from the stored progress.
 * SelectedLevel() stores the mission number before going on to the match lobby or the mission
 * scene, and start() restores the family chosen earlier.
 */
#include "frontend/level_selection.h"

#include <algorithm>
#include <array>
#include <string>

#include "core/operation_names.h"
#include "core/scene_names.h"
#include "core/settings_keys.h"
#include "core/sound_manager.h"
#include "frontend/operation_names.h"
#include "platform/base/log.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/input/input.h"
#include "platform/services/analytics.h"
#include "platform/store/settings_store.h"

namespace {

// "Mission0" ... "Mission19", the names the three views give their mission buttons.
const std::array<std::string, progress::kMissionsPerFamily>& missionNames() {
  // Built once, on the first call, and kept for the rest of the program, so the returned reference
  // stays valid and later rebuilds create no strings.
  static const auto names = [] {
    std::array<std::string, progress::kMissionsPerFamily> n;
    for (int i = 0; i < progress::kMissionsPerFamily; ++i) n[static_cast<std::size_t>(i)] = "Mission" + std::to_string(i);
    return n;
  }();
  return names;
}

// A mission button without a child at this index is left as it is.
void showChild(eng::GameObject& mission, int child, bool on) {
  if (eng::Transform* t = mission.transform().child(static_cast<std::size_t>(child))) t->gameObject().setActive(on);
}

// A locked mission's button does not answer: the locked look covers it.
void setPlayable(eng::GameObject& mission, bool playable) {
  if (auto* button = mission.getComponent<eng::Button>()) button->interactable = playable;
}

}  // namespace

void LevelSelectionScript::describe(eng::ClassBuilder<LevelSelectionScript>& c) {
  c.op(ops::ShowBattleRoyaleMission, &LevelSelectionScript::ShowBattleRoyaleMission);
  c.op(ops::ShowTdmMission, &LevelSelectionScript::ShowTdmMission);
  c.op(ops::ShowAssaultMissions, &LevelSelectionScript::ShowAssaultMissions);
  c.op("Episode1", &LevelSelectionScript::Episode1);
  c.op(ops::SelectedLevel, &LevelSelectionScript::SelectedLevel);
  c.op(ops::PlayDeathmatch, &LevelSelectionScript::PlayDeathmatch);
  c.op(ops::Gotogameplay, &LevelSelectionScript::Gotogameplay);
  c.op(ops::Store, &LevelSelectionScript::Store);
  c.op(ops::BacktoMenu, &LevelSelectionScript::BacktoMenu);
  c.op(ops::SHOWSETTINGSPOPUP, &LevelSelectionScript::SHOWSETTINGSPOPUP);
}

void LevelSelectionScript::start() {
  engine().setTimeScale(1);
  eng::TouchInput& input = engine().input();
  input.setCursorLock(eng::CursorLock::None);
  input.setCursorVisible(true);
  if (SoundManager* sound = screen::sound()) sound->PlayBgSound();
  engine().analytics().progression(eng::ProgressionStatus::Start, "Level Selection");

  // Each family operation rewrites the three flags, so each test reads the key afresh and at
  // most one family is shown; a battle-royale flag wins.
  const eng::SettingsStore& store = engine().settings();
  // With both the battle-royale and the team-deathmatch flag at 1, the first call rewrites them to
  // 0, 1, 0, so the two tests below fail and its view stays.
  if (store.getInt(keys::BattleroyaleMissions, 0) == 1) ShowBattleRoyaleMission();
  if (store.getInt(keys::AssaultMissions, 0) == 1) ShowAssaultMissions();
  if (store.getInt(keys::tdmMissions, 0) == 1) ShowTdmMission();
}

void LevelSelectionScript::update() { coins_.refresh(engine(), InGameCurreny); }

// Callers pass a single 1 among the three values. The flags must be written before Episode1()
// runs, because it takes no argument and finds the family by reading them.
void LevelSelectionScript::chooseFamily(int assault, int battleRoyale, int tdm) {
  eng::SettingsStore& store = engine().settings();
  store.setInt(keys::AssaultMissions, assault);
  store.setInt(keys::BattleroyaleMissions, battleRoyale);
  store.setInt(keys::tdmMissions, tdm);
  if (SoundManager* sound = screen::sound()) sound->PlayWeaponClickSound();
  Episode1();
}

void LevelSelectionScript::ShowBattleRoyaleMission() { chooseFamily(0, 1, 0); }
void LevelSelectionScript::ShowTdmMission() { chooseFamily(0, 0, 1); }
void LevelSelectionScript::ShowAssaultMissions() { chooseFamily(1, 0, 0); }

// Switches one view and its map glow on and the others off. Each list is checked against its own
// length, so a scene may fill in fewer entries than there are views.
void LevelSelectionScript::showView(int view) {
  for (int i = 0; i < kViews; ++i) {
    const auto k = static_cast<std::size_t>(i);
    if (k < Episode1view.size()) screen::show(Episode1view[k], i == view);
    if (k < MapsGlow.size()) screen::show(MapsGlow[k], i == view);
  }
}

// Redraws whichever family the flags name, in the order battle royale, team deathmatch, assault.
// With no flag set the views stay as they are, though the episode is still stored.
void LevelSelectionScript::Episode1() {
  const eng::SettingsStore& store = engine().settings();
  if (store.getInt(keys::BattleroyaleMissions, 0) == 1) {
    eng::log::info("battle Royale");
    // The view has to be switched before rebuild(), here and in the branches below. Its lookup by
    // name would otherwise reach the buttons of the view that was visible before.
    showView(kBattleRoyaleView);
    rebuild(keys::LevelInfo, true);
  } else if (store.getInt(keys::tdmMissions, 0) == 1) {
    eng::log::info("Tdm");
    showView(kTdmView);
    rebuild(keys::LevelInfo2, false);
  } else if (store.getInt(keys::AssaultMissions, 0) == 1) {
    eng::log::info("Assault");
    showView(kAssaultView);
    rebuild(keys::LevelInfo1, false);
  }
  engine().settings().setInt(keys::Episode, 1);
}

// The visible view's missions are found by name among the active objects: the hidden views
// carry the same names.
void LevelSelectionScript::rebuild(const char* progressKey, bool battleRoyale) {
  // Progress is the index of the mission to play next. A family never played reads 0, which opens
  // its first mission and marks it as current.
  const int p = engine().settings().getInt(progressKey, 0);
  eng::log::info(std::to_string(p));
  const auto& names = missionNames();
  // Locks every mission first, so that nothing remains from an earlier call; the passes below only
  // open and mark.
  for (const std::string& name : names)
    if (eng::GameObject* m = engine().find(name)) {
      showChild(*m, kCurrentMarker, false);
      showChild(*m, kUnlockedLook, false);
      showChild(*m, kLockedLook, true);
      setPlayable(*m, false);
    }
  // A progress past the last mission (the last one won) unlocks them all and marks none.
  const int unlocked = std::min(p, progress::kLastMission);
  // A progress of 5 opens missions 0 to 5, and 5 then gets the marker. With 20, the limit is the
  // last index, 19, so all are open. A negative progress opens none.
  for (int i = 0; i <= unlocked; ++i)
    if (eng::GameObject* m = engine().find(names[static_cast<std::size_t>(i)])) {
      showChild(*m, kUnlockedLook, true);
      showChild(*m, kLockedLook, false);
      setPlayable(*m, true);
    }
  if (!progress::isMissionIndex(p)) return;
  // In battle royale the marker replaces the unlocked look on the current mission; in the other
  // two families it appears together with it.
  if (eng::GameObject* m = engine().find(names[static_cast<std::size_t>(p)])) {
    showChild(*m, kCurrentMarker, true);
    showChild(*m, battleRoyale ? kUnlockedLook : kLockedLook, false);
  }
}

// Stores the choice and starts it. The scene to load depends on the stored family flag, not on the
// button, so the same operation serves all three views.
void LevelSelectionScript::SelectedLevel(int LevelNo) {
  // Only the list's own missions can be played.
  if (!progress::isMissionIndex(LevelNo)) {
    eng::log::warning("level list: no mission " + std::to_string(LevelNo));
    return;
  }
  eng::SettingsStore& store = engine().settings();
  // Written before any scene is loaded, and only after the range check, so a rejected number
  // leaves the earlier choice in place.
  store.setInt(keys::Level, LevelNo);
  if (SoundManager* sound = screen::sound()) sound->OnButtonPressedSound();
  screen::show(Loading, true);
  screen::requestAd();
  if (store.getInt(keys::tdmMissions, 0) == 1) {
    PlayDeathmatch();
  } else {
    // Clears the mark that PlayDeathmatch() sets; without this, a story mission started after a
    // match would still find it at 1.
    store.setInt(keys::TDM, 0);
    Gotogameplay();
  }
}

// Writes the match mark itself rather than leaving it to SelectedLevel(), because it is also bound
// as an operation of its own and can be reached directly.
void LevelSelectionScript::PlayDeathmatch() {
  if (SoundManager* sound = screen::sound()) sound->PlayBackNextClick();
  engine().settings().setInt(keys::TDM, 1);
  engine().loadScene(scenes::EnviromentSelection);
}

void LevelSelectionScript::Gotogameplay() {
  if (SoundManager* sound = screen::sound()) {
    sound->OnButtonPressedSound();
    sound->PlayMainmenuClick();
  }
  engine().loadScene(scenes::Building_v2);
}

void LevelSelectionScript::Store() {
  if (SoundManager* sound = screen::sound()) sound->PlayBackNextClick();
  engine().loadScene(scenes::GunSelection);
  screen::requestAd();
}

void LevelSelectionScript::BacktoMenu() {
  if (SoundManager* sound = screen::sound()) sound->PlayBackNextClick();
  engine().loadScene(scenes::MainMenu);
}

void LevelSelectionScript::SHOWSETTINGSPOPUP() {
  if (SoundManager* sound = screen::sound()) sound->PlayBackNextClick();
  screen::show(SETTINGSPANEL, true);
  screen::requestAd();
}
