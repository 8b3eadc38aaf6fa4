/*
 * Runs one story mission from set-up to result. start checks the stored level, clears the shared
 * counters, places the player and schedules the arrival of the weapon and the level content;
 * update then refreshes the display, steps the clock and compares the kills with the mission's
 * total. Either outcome goes through a sequence that ends play, shows a banner, then a result
 * screen, and stops time. isFinishedLevel shuts out later outcomes and resultShown_ shuts out the
 * pause controls. Notices, outcomes and buttons are also bound to names in describe, so that they
 * can be called by name.
 */
#include "missions/game_controller.h"

#include <cmath>

#include "ads/ad_manager.h"
#include "core/clock_text.h"
#include "core/game_manager.h"
#include "core/mission_table.h"
#include "core/operation_names.h"
#include "core/scene_names.h"
#include "core/settings_keys.h"
#include "core/sound_manager.h"
#include "missions/briefings.h"
#include "missions/operation_names.h"
#include "platform/services/analytics.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/base/log.h"
#include "platform/store/settings_store.h"
#include "player/fps_player.h"
#include "weapons/player_weapons.h"
#include "weapons/weapon_behavior.h"

namespace {
constexpr const char* kLevelListScene = "LevelSelection";
constexpr const char* kMainMenuScene = "MainMenu";
constexpr const char* kStoreScene = "GunSelection";
// Upper limit on the effects ShowEnemykillEffect picks from; a shorter list lowers it further.
constexpr int kUsedKillEffects = 4;
constexpr float kNoticeSeconds = 1.0f;
constexpr float kCompanionNoticeSeconds = 5.0f;
constexpr float kGoodLuckDelay = 2.0f;
constexpr float kEagleSeconds = 20.0f;
constexpr float kCompanionOffsetX = 3.0f;
}  // namespace

void GameController::describe(eng::ClassBuilder<GameController>& c) {
  c.op("ShowEnemykillEffect", &GameController::ShowEnemykillEffect);
  c.op(ops::HidekillEffects, &GameController::HidekillEffects);
  c.op("Show500Coins", &GameController::Show500Coins);
  c.op(ops::Hide500Coin, &GameController::Hide500Coin);
  c.op("Changeweapon", &GameController::Changeweapon);
  c.op("ShowCompanionisdead", &GameController::ShowCompanionisdead);
  c.op(ops::Hideeffect, &GameController::Hideeffect);
  c.op("PlayheadShotSound", &GameController::PlayheadShotSound);
  c.op(ops::headShotTextEnablefasle, &GameController::headShotTextEnablefasle);
  c.op("ShowLowAmmo", &GameController::ShowLowAmmo);
  c.op(ops::HideLowAmmo, &GameController::HideLowAmmo);
  c.op("PlayWhatIsThat", &GameController::PlayWhatIsThat);
  c.op("levelFail", &GameController::levelFail);
  c.op("ShowDiffusedBomb", &GameController::ShowDiffusedBomb);
  c.op(ops::SelectDefaultWeapon, &GameController::SelectDefaultWeapon);
  c.op(ops::GivePistol, &GameController::GivePistol);
  c.op(ops::GiveKnife, &GameController::GiveKnife);
  c.op("ShowrandomWeapon", &GameController::ShowrandomWeapon);
  c.op(ops::playGoodLuckSound, &GameController::playGoodLuckSound);
  c.op(ops::PlayEagleSound, &GameController::PlayEagleSound);
  c.op(ops::ShowWeapon, &GameController::ShowWeapon);
  c.op(ops::PauseGame, &GameController::PauseGame);
  c.op(ops::ResumeGame, &GameController::ResumeGame);
  c.op(ops::replay, &GameController::replay);
  c.op(ops::moveToNextLevel, &GameController::moveToNextLevel);
  c.op(ops::moveToHome, &GameController::moveToHome);
  c.op(ops::ShowStore, &GameController::ShowStore);
  c.op("LogLevelStart", &GameController::LogLevelStart);
  c.op("LogLevelCompleteSuccessful", &GameController::LogLevelCompleteSuccessful);
  c.op("LogLevelCompleteFailed", &GameController::LogLevelCompleteFailed);
  // These are the operations the controller schedules on itself, through invoke or startRoutine.
  // One that is added needs both an entry here and its binding above.
  c.sends(ops::playGoodLuckSound);
  c.sends(ops::ShowWeapon);
  c.sends(ops::PlayEagleSound);
  c.sends(ops::HidekillEffects);
  c.sends(ops::Hide500Coin);
  c.sends(ops::Hideeffect);
  c.sends(ops::headShotTextEnablefasle);
  c.sends(ops::HideLowAmmo);
}

// --- helpers ---------------------------------------------------------------------------------

void GameController::show(const eng::ObjectRef& o, bool on) {
  // A reference that resolves to nothing is skipped, so callers pass panels without checking them.
  if (eng::GameObject* g = o.get()) g->setActive(on);
}

void GameController::setNumber(const eng::Ref<eng::Text>& label, int value) {
  if (eng::Text* t = label.get()) t->text = std::to_string(value);
}

void GameController::requestAd() {
  if (auto* ads = AdManager::Instance.get()) ads->ShowSequence(0);
}

eng::GameObject* GameController::currentLevel() const {
  // levelValid_ is tested first because it rules out a negative level_ before the cast to an
  // unsigned index.
  if (!levelValid_ || static_cast<std::size_t>(level_) >= Levels.size()) return nullptr;
  return Levels[static_cast<std::size_t>(level_)].get();
}

// Found by name on first need and then kept; the search is repeated as long as the kept reference
// is empty. The result can be null, so callers test it.
PlayerWeapons* GameController::weapons() {
  if (!weapons_)
    if (eng::GameObject* o = engine().find(names::FPSWeapons)) weapons_ = o->getComponent<PlayerWeapons>();
  return weapons_.get();
}

// Both numbers are used as stored, without the 1 that the mission label adds, so a new save
// reports Chapter 0 Level_0.
std::string GameController::progressionName() const {
  const eng::SettingsStore& store = engine().settings();
  return "Chapter " + std::to_string(store.getInt(keys::Episode, 0)) + " Level_" +
         std::to_string(store.getInt(keys::Level, 0));
}

// Damage falls in bands as the level rises: level 2 gives 100, level 4 gives 75, level 7 gives 50
// and level 15 gives 20. Below 0 and above 20 the weapon keeps the damage it has.
int GameController::damageForLevel(int level, int current) {
  if (level < 0) return current;
  if (level <= 2) return 100;
  if (level <= 5) return 75;
  if (level <= 8) return 50;
  if (level <= 20) return 20;
  return current;
}

// --- start-up --------------------------------------------------------------------------------

// A story mission is never a match: a "TDM" 1 left by an interrupted or edited save would turn
// every kill into a match score and the mission could not be won. Cleared before anything of
// the scene starts and reads it.
void GameController::awake() { engine().settings().setInt(keys::TDM, 0); }

void GameController::start() {
  eng::SettingsStore& store = engine().settings();
  level_ = store.getInt(keys::Level, 0);
  // "Level" indexes the mission's level content and spawn point; a value outside the mission
  // slots the scene provides is never used as an index: back to the level list.
  levelValid_ = progress::isMissionIndex(level_) && static_cast<std::size_t>(level_) < Levels.size() &&
                static_cast<std::size_t>(level_) < Spawnpoints.size();
  // Nothing has been set up yet at this point. update, currentLevel and playGoodLuckSound test
  // levelValid_ as well, so they do nothing should they still run before the other scene takes
  // over.
  if (!levelValid_) {
    eng::log::warning("GameController: stored Level " + std::to_string(level_) +
                      " has no mission here; back to the level list");
    engine().setTimeScale(1);
    engine().loadScene(kLevelListScene);
    return;
  }

  if (SoundManager* sound = SoundManager::instance.get()) sound->StopBgMusic();
  GameManager& gm = GameManager::Instance();
  // update compares this count with the mission's total, so kills carried over from an earlier
  // mission would win this one too soon.
  gm.KilledEnemiesCount = 0;
  gm.HeadShotCount = 0;
  gm.BombDiffuseCount = 0;
  eng::log::info("Level No . : " + std::to_string(level_));
  LogLevelStart();

  if (eng::GameObject* player = FpsPlyer.get()) {
    // Indexed without a further check, since levelValid_ covers the size of Spawnpoints.
    if (eng::GameObject* spawn = Spawnpoints[static_cast<std::size_t>(level_)].get())
      player->transform().setPosition(spawn->transform().position());
    player_ = player->getComponent<FPSPlayer>();
  }
  voice_ = getComponent<eng::AudioSource>();
  weapons();
  pauseButton_ = engine().find(names::PauseButton);
  briefing_ = engine().findComponent<cutSceneCameraHandler>();

  // The number of kills that wins the mission.
  TotalLevelEnemies = mission_table::kMissions[static_cast<std::size_t>(level_)].enemies;
  eng::log::info(std::to_string(TotalLevelEnemies));
  timer = kMissionSeconds;
  // Missions are counted from 0 in the store and from 1 on screen: level 0 shows as 1.
  setNumber(Currentmission, level_ + 1);

  // ShowWeapon also takes about two seconds in its two waits, so the default weapon and the level
  // content arrive at about the same time.
  invoke(ops::playGoodLuckSound, kGoodLuckDelay);
  startRoutine(ops::ShowWeapon);
}

// A mission that has already ended (a death in its first seconds) is not armed again.
eng::Routine GameController::ShowWeapon() {
  // The finished flag is read after each wait and not just once on entry, because the mission can
  // end during either of them.
  co_await eng::wait(1.0);
  if (isFinishedLevel) co_return;
  if (PlayerWeapons* w = weapons()) w->ShowunArmed();
  eng::log::info("SHowWeapon1");
  co_await eng::wait(1.0);
  if (isFinishedLevel) co_return;
  show(BlankSscreen, false);
  SelectDefaultWeapon();
  eng::log::info("SHowWeapon1");
}

// The level content, the companion and the voice line come only into a mission still running:
// one that ended in its first two seconds keeps them away from its defeat banner.
void GameController::playGoodLuckSound() {
  if (isFinishedLevel || !levelValid_) return;
  if (eng::AudioSource* v = voice_.get()) v->setEnabled(true);
  if (eng::GameObject* companion = CompanionAi.get()) {
    // The companion is set 3 units along x from the spawn point, not from wherever the player has
    // walked in the meantime.
    if (eng::GameObject* spawn = Spawnpoints[static_cast<std::size_t>(level_)].get())
      companion->transform().setPosition(spawn->transform().position() + eng::Vec3(kCompanionOffsetX, 0, 0));
    companion->setActive(true);
  }
  if (eng::GameObject* lvl = currentLevel()) lvl->setActive(true);
}

// False in a scene without a briefing, and false again once the mission has ended, even if the
// briefing has not yet handed over the controls.
bool GameController::soldiersHoldFire() const {
  const cutSceneCameraHandler* b = briefing_.get();
  return b && b->holdsControls() && !isFinishedLevel;
}

// Switching the object off and on makes it start afresh. The method ends by scheduling itself 20
// seconds on, with or without an object, so each call from outside begins a chain of its own.
void GameController::PlayEagleSound() {
  if (eng::GameObject* eagle = Eaglesound.get()) {
    eagle->setActive(false);
    eagle->setActive(true);
  }
  invoke(ops::PlayEagleSound, kEagleSeconds);
}

// --- every frame -----------------------------------------------------------------------------

void GameController::update() {
  // The clock is stepped before the kills are compared, so when the time is up and the last kill
  // falls in the same update, startFailure is called first.
  if (!levelValid_) return;
  if (!isFinishedLevel) refreshHud();
  weaponStep();
  if (FPSPlayer* p = player_.get()) {
    const float hp = p->hitPoints;
    // Casting a non-finite or out-of-range float to int is undefined, so such a value becomes 0. A
    // health of 87.9 becomes 87 and fills 0.87 of the bar.
    PlayerHealth = std::isfinite(hp) && std::fabs(hp) < 1e9f ? static_cast<int>(hp) : 0;
    if (eng::Image* bar = HEALTHbAR.get()) bar->setFillAmount(static_cast<float>(PlayerHealth) / 100.0f);
  }
  timerStep();
  if (!isFinishedLevel && GameManager::Instance().KilledEnemiesCount >= TotalLevelEnemies) startSuccess();
}

// Each label is written only when its value differs from the one last shown, which saves building
// a string per frame. The assignment inside the call updates that remembered value.
void GameController::refreshHud() {
  const int kills = GameManager::Instance().KilledEnemiesCount;
  const int coins = engine().settings().getInt(keys::GameCurrency, 0);
  if (TotalLevelEnemies != shownTotal_) setNumber(TotalEnemies, shownTotal_ = TotalLevelEnemies);
  if (kills != shownKills_) setNumber(DeadEnemiesCount, shownKills_ = kills);
  if (coins != shownCoins_) setNumber(Coins, shownCoins_ = coins);
}

void GameController::weaponStep() {
  if (!CurrentWeapon) return;
  eng::GameObject* view = fpsWeapon.get();
  if (!view || !view->activeInHierarchy()) return;
  PlayerWeapons* w = weapons();
  if (!w) return;
  const int slot = w->firstWeapon;
  // The weapon is fetched again only when the slot changes or the kept reference is empty. If
  // weaponAt finds nothing, the slot is already remembered but the empty weapon_ makes the next
  // update try again.
  if (slot != weaponSlot_ || !weapon_) {
    weaponSlot_ = slot;
    weapon_ = w->weaponAt(slot);
    if (!weapon_) return;
    // Reached only after weaponAt has returned a weapon for this slot.
    CurrentWeapon = w->weaponOrder[static_cast<std::size_t>(slot)];
  }
  WeaponBehavior* weapon = weapon_.get();
  // Written on every update and not just at a switch, so a damage value set elsewhere is replaced
  // by the next update. For levels above 20 it writes the weapon's own value back.
  weapon->damage = damageForLevel(level_, weapon->damage);
  // The label counts the weapon in hand, as the player's own label does; the granted slot is
  // drawn only once its switch is through.
  const WeaponBehavior* inHand = w->CurrentWeaponBehaviorComponent.get();
  if (!inHand) inHand = weapon;
  if (const int rounds = inHand->roundsShown(); rounds != shownAmmo_) setNumber(AmmoTexting, shownAmmo_ = rounds);
}

void GameController::timerStep() {
  if (isFinishedLevel) return;
  // Tested before the clock is stepped, so time that runs out in one update fails the mission in
  // the next.
  if (timer <= 0) {
    startFailure();
    return;
  }
  clock_.step(timer, engine().time().deltaTime);
  clock_text::show(timer, min, sec, minsString, secString, time.get());
}

// --- notices ---------------------------------------------------------------------------------

void GameController::ShowEnemykillEffect() {
  // With six effects in the list the choice is among the first four, with two it is between both,
  // and with none nothing is shown.
  const int used = static_cast<int>(std::min<std::size_t>(Killeffects.size(), kUsedKillEffects));
  if (used > 0) show(Killeffects[static_cast<std::size_t>(engine().random().range(0, used))], true);
  invoke(ops::HidekillEffects, kNoticeSeconds);
}

void GameController::HidekillEffects() {
  // The effect that was picked is not remembered, so the whole list is hidden.
  for (const auto& e : Killeffects) show(e, false);
}

void GameController::Show500Coins() {
  show(Coins500, true);
  // Paid at the kill, so that leaving the mission within the notice's second loses nothing.
  progress::creditCoins(engine().settings(), kKillCoins);
  invoke(ops::Hide500Coin, kNoticeSeconds);
}

void GameController::Hide500Coin() { show(Coins500, false); }

void GameController::Changeweapon() {
  if (PlayerWeapons* w = weapons()) w->Showrandomgun();
}

void GameController::ShowCompanionisdead() {
  show(CompanionDeatheffect, true);
  invoke(ops::Hideeffect, kCompanionNoticeSeconds);
}

void GameController::Hideeffect() { show(CompanionDeatheffect, false); }

void GameController::PlayheadShotSound() {
  show(HeadshotImage, true);
  invoke(ops::headShotTextEnablefasle, kNoticeSeconds);
}

void GameController::headShotTextEnablefasle() { show(HeadshotImage, false); }

void GameController::ShowLowAmmo() {
  show(LowAmmo, true);
  invoke(ops::HideLowAmmo, kNoticeSeconds);
}

void GameController::HideLowAmmo() { show(LowAmmo, false); }

void GameController::PlayWhatIsThat() {
  // voice_ is filled in start; a call that comes earlier, or after start turned back at an invalid
  // level, looks the source up here.
  eng::AudioSource* v = voice_ ? voice_.get() : getComponent<eng::AudioSource>();
  // A disabled source plays nothing. playGoodLuckSound enables it two seconds into the mission.
  if (v && WhatisThat && v->isActiveAndEnabled()) v->playOneShot(WhatisThat);
}

// --- weapons ---------------------------------------------------------------------------------

void GameController::SelectDefaultWeapon() {
  if (PlayerWeapons* w = weapons()) w->SelectDefaultGun();
}

void GameController::GivePistol() {
  if (PlayerWeapons* w = weapons()) w->SelectPistol();
}

void GameController::GiveKnife() {
  if (PlayerWeapons* w = weapons()) w->SelectKnife();
}

void GameController::ShowrandomWeapon() {
  if (PlayerWeapons* w = weapons()) w->ShowRandomWeapon();
}

// --- outcomes --------------------------------------------------------------------------------

void GameController::levelFail() { startFailure(); }

void GameController::ShowDiffusedBomb() {
  // The count has to be raised before this is called: at 0 nothing happens, and only a count of
  // exactly 1 wins.
  if (GameManager::Instance().BombDiffuseCount == 1) startSuccess();
}

// A finished mission ignores later outcomes: one result screen, one analytics event and one ad
// request per mission.
void GameController::startSuccess() {
  // The activity test keeps a routine from being started on an inactive object.
  if (isFinishedLevel || !gameObject().activeInHierarchy()) return;
  startRoutine(successSequence());
}

void GameController::startFailure() {
  if (isFinishedLevel || !gameObject().activeInHierarchy()) return;
  startRoutine(failureSequence());
}

void GameController::finishPlay(const eng::ObjectRef& banner) {
  // Raised ahead of the banner's wait, so that a late kill or the clock cannot begin a second
  // sequence while the banner is up.
  isFinishedLevel = true;
  // The set-up cover would hide the banner of a mission that ends before it lifts.
  show(BlankSscreen, false);
  // Uses the level read in start, so this is the same object that playGoodLuckSound activated.
  if (eng::GameObject* lvl = currentLevel()) lvl->setActive(false);
  show(CrosshairCanvs, false);
  show(ControllerPanel, false);
  show(fpsWeapon, false);
  show(banner, true);
  show(InstanceObjects, false);
}

// The result screen replaces the pause button (and a pause screen a forced clock let through).
void GameController::showResult(const eng::ObjectRef& screen) {
  // From here on PauseGame, ResumeGame and onApplicationPause return at once.
  resultShown_ = true;
  show(pauseButton_, false);
  show(PauseScreen, false);
  show(screen, true);
}

eng::Routine GameController::successSequence() {
  finishPlay(VictoryEffect);
  co_await eng::wait(kBannerSeconds);
  show(MiniMap, false);
  show(VictoryEffect, false);
  showResult(SuccessScreen);
  LogLevelCompleteSuccessful();

  eng::SettingsStore& store = engine().settings();
  const int level = store.getInt(keys::Level, 0);
  // Coins and progress are granted only if the stored level is a mission and the store yields a
  // progress key; otherwise the result screen still appears, without a payment.
  if (progress::isMissionIndex(level))
    if (const char* key = progress::storyProgressKey(store))
      progress::payAndRaiseProgress(store, kMissionCoins, key, level);

  const GameManager& gm = GameManager::Instance();
  // Read after the payment, so the label includes the coins just earned.
  setNumber(VictoryCoins, store.getInt(keys::GameCurrency, 0));
  setNumber(Victrykills, gm.KilledEnemiesCount);
  setNumber(VictoryHead, gm.HeadShotCount);
  requestAd();
  // Stopped only after the banner's wait, which follows game time and would not end at a scale of
  // 0.
  engine().setTimeScale(0);
}

// Follows the same order as the success sequence but pays nothing and leaves the progress as it
// is. The coin label shows the present balance, which already holds the coins credited for kills.
eng::Routine GameController::failureSequence() {
  finishPlay(DefeatEffect);
  co_await eng::wait(kBannerSeconds);
  show(MiniMap, false);
  show(DefeatEffect, false);
  showResult(LevelFail);
  const GameManager& gm = GameManager::Instance();
  setNumber(FailedCoins, engine().settings().getInt(keys::GameCurrency, 0));
  setNumber(FailedKills, gm.KilledEnemiesCount);
  setNumber(FailedHead, gm.HeadShotCount);
  eng::log::info("Level Failed");
  LogLevelCompleteFailed();
  show(CrosshairCanvs, false);
  requestAd();
  engine().setTimeScale(0);
}

// start calls this only once the level has been accepted, so being sent back to the level list
// reports no attempt.
void GameController::LogLevelStart() {
  engine().analytics().progression(eng::ProgressionStatus::Start, progressionName());
}

void GameController::LogLevelCompleteSuccessful() {
  engine().analytics().progression(eng::ProgressionStatus::Complete, progressionName(), 0);
}

void GameController::LogLevelCompleteFailed() {
  engine().analytics().progression(eng::ProgressionStatus::Fail, progressionName(), 0);
}

// --- buttons ---------------------------------------------------------------------------------

// Pausing works until a result screen shows (during the banner it delays the screen); over a
// result screen the game is already stopped and only the screen's exits start it again.
void GameController::PauseGame() {
  if (resultShown_) return;
  show(PauseScreen, true);
  show(MiniMap, false);
  show(CrosshairCanvs, false);
  requestAd();
  engine().setTimeScale(0);
}

void GameController::onApplicationPause(bool paused) {
  if (!paused || resultShown_) return;
  // An open pause screen is left as it is, since PauseGame would request another ad.
  if (const eng::GameObject* screen = PauseScreen.get(); screen && screen->activeSelf()) return;
  PauseGame();
}

void GameController::ResumeGame() {
  // Without this test a resume would set time running again behind the result screen.
  if (resultShown_) return;
  engine().setTimeScale(1);
  show(PauseScreen, false);
  // A finished mission's banner plays on without the crosshair.
  if (!isFinishedLevel) show(CrosshairCanvs, true);
  show(MiniMap, true);
}

void GameController::replay() {
  // Pause and result screens leave the time scale at 0, and the reloaded mission has to run at
  // normal speed.
  engine().setTimeScale(1);
  requestAd();
  engine().reloadScene();
}

void GameController::moveToNextLevel() {
  engine().setTimeScale(1);
  requestAd();
  eng::SettingsStore& store = engine().settings();
  // Stored level 4 leads to 5. The new value is written only after it has passed the mission
  // check, so going back to the level list leaves the stored level unchanged.
  const int next = progress::addClamped(store.getInt(keys::Level, 0), 1);
  // The family has no mission after its last one: back to the level list.
  if (!progress::isMissionIndex(next)) {
    engine().loadScene(kLevelListScene);
    return;
  }
  // Has to be stored before the reload, because start picks its mission from this value.
  store.setInt(keys::Level, next);
  engine().reloadScene();
}

void GameController::moveToHome() {
  // Without a sound manager only the click is lost; the scene is loaded all the same.
  if (SoundManager* sound = SoundManager::instance.get()) sound->PlayBackNextClick();
  engine().loadScene(kMainMenuScene);
}

void GameController::ShowStore() {
  if (SoundManager* sound = SoundManager::instance.get()) sound->PlayMainmenuClick();
  engine().loadScene(kStoreScene);
  engine().settings().setInt(keys::StoreType, 1);
  requestAd();
}
