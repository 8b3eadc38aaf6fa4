#include "deathmatch/tdm_controller.h"

#include <algorithm>
#include <cmath>

#include "ads/ad_manager.h"
#include "core/clock_text.h"
#include "core/game_manager.h"
#include "core/operation_names.h"
#include "core/scene_names.h"
#include "core/settings_keys.h"
#include "core/sound_manager.h"
#include "deathmatch/operation_names.h"
#include "missions/highlight_effect.h"
#include "missions/operation_names.h"
#include "platform/audio/audio.h"
#include "platform/base/log.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/store/settings_store.h"
#include "player/fps_player.h"
#include "weapons/player_weapons.h"

namespace {
void show(const eng::ObjectRef& o, bool on) {
  if (eng::GameObject* g = o.get()) g->setActive(on);
}
void setNumber(const eng::Ref<eng::Text>& label, int value) {
  if (eng::Text* t = label.get()) t->text = std::to_string(value);
}
}  // namespace

void TDM_Controller::describe(eng::ClassBuilder<TDM_Controller>& c) {
  c.op(ops::ShowWeapon, &TDM_Controller::ShowWeapon);
  c.op("Timer", &TDM_Controller::Timer);
  c.op("ShowScreen", &TDM_Controller::ShowScreen);
  c.op("ShowEndEffect", &TDM_Controller::ShowEndEffect);
  c.op("respawnPlayer", &TDM_Controller::respawnPlayer);
  c.op(ops::ShowPlayer, &TDM_Controller::ShowPlayer);
  c.op(ops::Hideinvicible, &TDM_Controller::Hideinvicible);
  c.op(ops::SelectDefaultWeapon, &TDM_Controller::SelectDefaultWeapon);
  c.op(ops::PauseGame, &TDM_Controller::PauseGame);
  c.op(ops::ResumeGame, &TDM_Controller::ResumeGame);
  c.op(ops::moveToHome, &TDM_Controller::moveToHome);
  c.op(ops::goToNextMatch, &TDM_Controller::goToNextMatch);
  c.op(ops::ShowStore, &TDM_Controller::ShowStore);
  c.op(ops::GiveKnife, &TDM_Controller::GiveKnife);
  c.op(ops::GivePistol, &TDM_Controller::GivePistol);
  c.sends(ops::ShowWeapon);
  c.sends(ops::Hideinvicible);
  c.sends(ops::ShowPlayer);
  c.sends(ops::SelectDefaultWeapon);
}

// Keeps the component after the first successful search and searches again while the reference is
// empty. Callers must still test for null.
PlayerWeapons* TDM_Controller::weapons() {
  if (!weapons_)
    if (eng::GameObject* o = engine().find(names::FPSWeapons)) weapons_ = o->getComponent<PlayerWeapons>();
  return weapons_.get();
}

void TDM_Controller::setBlink(bool on) {
  if (eng::GameObject* g = ActiveGun.get())
    if (auto* blink = g->getComponent<CustomHighLighteffect>()) blink->ShowEffect = on;
}

// Uses only the first spawn point and sets the position alone, leaving the player's rotation as it
// was. Without a player or a spawn point nothing moves.
void TDM_Controller::placeAtSpawn() {
  eng::GameObject* player = FpsPlyer.get();
  eng::GameObject* spawn = Spawnpoints.empty() ? nullptr : Spawnpoints[0].get();
  if (player && spawn) player->transform().setPosition(spawn->transform().position());
}

void TDM_Controller::requestAd() {
  if (auto* ads = AdManager::Instance.get()) ads->ShowSequence(0);
}

// --- set-up and intro ------------------------------------------------------------------------

void TDM_Controller::start() {
  GameManager& gm = GameManager::Instance();
  gm.EnemyKillCount = 0;
  gm.PlayerKillCount = 0;
  if (SoundManager* sound = SoundManager::instance.get()) sound->StopBgMusic();
  // A scene that leaves the player unset gets the one tagged "Player".
  if (!FpsPlyer) FpsPlyer = engine().findWithTag("Player");
  placeAtSpawn();
  if (eng::GameObject* p = FpsPlyer.get()) player_ = p->getComponent<FPSPlayer>();
  if (eng::GameObject* t = time.get()) timeLabel_ = t->getComponent<eng::Text>();
  weapons();
  timer = kMatchSeconds;
  startRoutine(ops::ShowWeapon);
}

eng::Routine TDM_Controller::ShowWeapon() {
  show(InvincibleObj, true);
  co_await eng::wait(1.0);
  if (PlayerWeapons* w = weapons()) w->ShowunArmed();
  setBlink(true);
  co_await eng::wait(1.0);
  show(BlankSscreen, false);
  if (auto* voice = getComponent<eng::AudioSource>()) voice->setEnabled(true);
  // A match that ended in its first seconds keeps the arena off.
  if (!isFinishedLevel && !Levels.empty()) show(Levels[0], true);
  SelectDefaultWeapon();
  // A death in the intro keeps its own, longer window.
  protectEnds_ = std::max(protectEnds_, engine().time().time + kIntroProtectSeconds);
  invoke(ops::Hideinvicible, kIntroProtectSeconds);
}

// --- every frame -----------------------------------------------------------------------------

void TDM_Controller::update() {
  const GameManager& gm = GameManager::Instance();
  // The label is rewritten only when the score differs from the one last shown, which the argument
  // records in passing.
  if (gm.PlayerKillCount != shownPlayer_) setNumber(PlayerKills, shownPlayer_ = gm.PlayerKillCount);
  if (gm.EnemyKillCount != shownEnemy_) setNumber(EnemyKills, shownEnemy_ = gm.EnemyKillCount);
  if (FPSPlayer* p = player_.get()) {
    const float hp = p->hitPoints;
    // Converting NaN or a float beyond the int range is undefined behaviour, so such values count
    // as 0. Others lose their fraction: 99.9 shows as 99.
    PlayerHealth = std::isfinite(hp) && std::fabs(hp) < 1e9f ? static_cast<int>(hp) : 0;
    // Hit points given back by anything else end the death as the player sees it: his next
    // fall below the line is a new death.
    if (down_ && hp >= kDownHitPoints) down_ = false;
    if (eng::Image* bar = HEALTHbAR.get())
      bar->setFillAmount(std::clamp(static_cast<float>(PlayerHealth) / kHealthBarFull, 0.0f, 1.0f));
  }
  Timer();
}

void TDM_Controller::Timer() {
  if (isFinishedLevel) return;
  // Written as a negation so that a NaN timer also ends the match. The flag is set before the
  // routine starts, so later frames return early and the result sequence starts once.
  if (!(timer > 0)) {
    isFinishedLevel = true;
    startRoutine(ShowScreen());
    return;
  }
  clock_.step(timer, engine().time().deltaTime);
  clock_text::show(timer, min, sec, minsString, secString, timeLabel_.get());
}

// --- respawns --------------------------------------------------------------------------------

// One death, one point and one return: further hits while down (or after time-up) change
// nothing.
void TDM_Controller::respawnPlayer() {
  if (down_ || isFinishedLevel) return;
  down_ = true;
  returnPending_ = true;
  protectEnds_ = engine().time().time + kDeadSeconds + kProtectSeconds;
  ++GameManager::Instance().EnemyKillCount;
  show(killcam, true);
  show(weaponcam, true);
  dontDamage = true;
  if (eng::GameObject* cam = killcam.get())
    if (eng::GameObject* p = FpsPlyer.get())
      cam->transform().setPosition(p->transform().position() - eng::Vec3(0, kKillcamDrop, 0));
  show(Healthbar, false);
  invoke(ops::ShowPlayer, kDeadSeconds);
}

void TDM_Controller::ShowPlayer() {
  if (!returnPending_) return;
  returnPending_ = false;
  down_ = false;
  show(killcam, false);
  show(weaponcam, false);
  // Behind the result panel the player stays away.
  if (!resultShown_) {
    show(InvincibleObj, true);
    show(Healthbar, true);
  }
  protectEnds_ = engine().time().time + kProtectSeconds;
  invoke(ops::Hideinvicible, kProtectSeconds);
  placeAtSpawn();
  if (FPSPlayer* p = player_.get()) p->hitPoints = kRespawnHitPoints;
  if (PlayerWeapons* w = weapons()) w->ShowunArmed();
  setBlink(true);
  invoke(ops::SelectDefaultWeapon, 1.0f);
}

void TDM_Controller::Hideinvicible() {
  // A call left over from an earlier window (see protectEnds_) keeps the current one.
  constexpr double kSlack = 1e-3;
  // The slack admits a call that lands a hair early. With protectEnds_ at 12.0, a call at 11.9995
  // closes the window, while one at 11.998 is taken for a leftover and ignored.
  if (down_ || engine().time().time + kSlack < protectEnds_) return;
  show(InvincibleObj, false);
  setBlink(false);
  dontDamage = false;
}

void TDM_Controller::SelectDefaultWeapon() {
  if (PlayerWeapons* w = weapons()) w->SelectDefaultGun();
}

// --- end of match ----------------------------------------------------------------------------

// The outcome is decided here, once, at time-up; the banner, the bonus, the unlock and the panel
// all follow it, whatever lands during the banner's wait.
void TDM_Controller::ShowEndEffect() {
  if (outcome_ != Outcome::None) return;
  const GameManager& gm = GameManager::Instance();
  eng::SettingsStore& store = engine().settings();
  if (gm.PlayerKillCount > gm.EnemyKillCount) {
    outcome_ = Outcome::Victory;
    show(VictoryEffect, true);
    if (store.getInt(keys::tdmMissions, 0) == 1) {
      // The bonus and the unlock land together. Winning mission 19 raises the progress to 20,
      // past the last mission, as in the story families; the level list stops at mission 19.
      const int level = store.getInt(keys::Level, 0);
      progress::payAndRaiseProgress(store, kVictoryBonus, progress::isMissionIndex(level) ? keys::LevelInfo2 : "",
                                    level);
    }
    eng::log::info("Victory");
  } else if (gm.PlayerKillCount < gm.EnemyKillCount) {
    outcome_ = Outcome::Defeat;
    show(DefeatEffect, true);
    eng::log::info("Defeat");
  } else {
    outcome_ = Outcome::Draw;
    show(DrawEffect, true);
    eng::log::info("Draw");
  }
}

eng::Routine TDM_Controller::ShowScreen() {
  show(CrosshairCanvs, false);
  show(ControllerPanel, false);
  show(fpsWeapon, false);
  // Has to come before the wait: kills counted while the banner shows can then no longer change
  // the result, and the switch below reads the outcome stored here.
  ShowEndEffect();
  show(InstanceObjects, false);
  if (!Levels.empty()) show(Levels[0], false);
  co_await eng::wait(kBannerSeconds);
  show(MiniMap, false);
  show(VictoryEffect, false);
  show(DefeatEffect, false);
  show(DrawEffect, false);
  eng::SettingsStore& store = engine().settings();
  // From here PauseGame() and ResumeGame() refuse to act, and a late ShowPlayer() leaves the
  // health bar and the protection sign hidden behind the panel.
  resultShown_ = true;
  show(PauseScreen, false);
  show(InvincibleObj, false);
  show(Healthbar, false);
  switch (outcome_) {
    case Outcome::Victory:
      show(SuccessPanel, true);
      // Comes on top of the victory bonus that ShowEndEffect() may already have credited. A defeat
      // earns this same amount without the bonus.
      progress::creditCoins(store, kResultPay);
      break;
    case Outcome::Defeat:
      show(Failpanel, true);
      eng::log::info("Defeat");
      progress::creditCoins(store, kResultPay);
      break;
    default:
      show(Drawpanel, true);
      eng::log::info("Draw");
      progress::creditCoins(store, kDrawPay);
      break;
  }
  requestAd();
  // Play stops behind the result panel; its exits start it again.
  engine().setTimeScale(0);
}

// --- buttons ---------------------------------------------------------------------------------

void TDM_Controller::PauseGame() {
  if (resultShown_) return;
  show(MiniMap, false);
  show(CrosshairCanvs, false);
  show(PauseScreen, true);
  requestAd();
  engine().setTimeScale(0);
}

void TDM_Controller::onApplicationPause(bool paused) {
  if (!paused || resultShown_) return;
  if (const eng::GameObject* screen = PauseScreen.get(); screen && screen->activeSelf()) return;
  PauseGame();
}

void TDM_Controller::ResumeGame() {
  // Resuming would set the time scale back to 1 and let play run on behind the result panel.
  if (resultShown_) return;
  engine().setTimeScale(1);
  show(PauseScreen, false);
  show(MiniMap, true);
  // ShowScreen() hides the crosshair at time-up, so a pause ended during the banner must not bring
  // it back.
  if (!isFinishedLevel) show(CrosshairCanvs, true);
}

void TDM_Controller::moveToHome() {
  engine().setTimeScale(1);
  // Ends match mode for code that tests this flag, such as AssignPlayerNames. goToNextMatch()
  // leaves the flag as it is.
  engine().settings().setInt(keys::TDM, 0);
  requestAd();
  engine().loadScene(scenes::MainMenu);
}

void TDM_Controller::goToNextMatch() {
  engine().setTimeScale(1);
  engine().loadScene(scenes::LevelSelection);
}

void TDM_Controller::ShowStore() {
  if (SoundManager* sound = SoundManager::instance.get()) sound->PlayMainmenuClick();
  // The store scene sets the time scale back on its own; the result panel left it at 0.
  engine().loadScene(scenes::GunSelection);
  engine().settings().setInt(keys::StoreType, 1);
}

void TDM_Controller::GiveKnife() {
  if (PlayerWeapons* w = weapons()) w->SelectKnife();
}

void TDM_Controller::GivePistol() {
  if (PlayerWeapons* w = weapons()) w->SelectPistol();
}
