/*
 * Plays a matchmaking show of fixed waits, then loads the cutscene; nothing here looks for
 * opponents. start() runs ShowCounter, which starts ShowMatchmaking, which ends by calling
 * Gotogameplay. The two exits, Gotogameplay and BackToModes, share leaving_, so the first one
 * taken wins and the other does nothing. Apart from that, update() keeps the coin label in step
 * with the stored balance.
 */
#include "deathmatch/tdm_env_selection.h"

#include "core/operation_names.h"
#include "core/scene_names.h"
#include "core/settings_keys.h"
#include "core/sound_manager.h"
#include "deathmatch/operation_names.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/input/input.h"
#include "platform/store/settings_store.h"

namespace {
void show(const eng::ObjectRef& o, bool on) {
  if (eng::GameObject* g = o.get()) g->setActive(on);
}
// The waits after each step of the matchmaking show: the first pair, the second, the third,
// the fourth, then the joining caption.
constexpr float kWaitingSeconds = 2;
// Indexed by slot and waited after that slot's reveal. With the waits around them the show takes 2
// + 3 + 2 + 5 + 1 + 2 = 15 s once the counter screen is gone.
constexpr float kPairSeconds[TDM_EnvSelection::kSlots] = {3, 2, 5, 1};
constexpr float kJoiningSeconds = 2;
}  // namespace

void TDM_EnvSelection::describe(eng::ClassBuilder<TDM_EnvSelection>& c) {
  c.op(ops::ShowCounter, &TDM_EnvSelection::ShowCounter);
  c.op(ops::ShowMatchmaking, &TDM_EnvSelection::ShowMatchmaking);
  c.op(ops::Gotogameplay, &TDM_EnvSelection::Gotogameplay);
  c.op(ops::BackToModes, &TDM_EnvSelection::BackToModes);
  c.sends(ops::ShowCounter);
  c.sends(ops::ShowMatchmaking);
}

void TDM_EnvSelection::start() {
  engine().setTimeScale(1);
  eng::TouchInput& input = engine().input();
  input.setCursorLock(eng::CursorLock::None);
  input.setCursorVisible(true);
  startRoutine(ops::ShowCounter);
}

void TDM_EnvSelection::update() {
  const int coins = engine().settings().getInt(keys::GameCurrency, 0);
  if (coins == shownCoins_) return;
  shownCoins_ = coins;
  if (eng::Text* t = InGameCurreny.get()) t->text = std::to_string(coins);
}

eng::Routine TDM_EnvSelection::ShowCounter() {
  show(CounterScreen, true);
  show(Matchmaking, false);
  co_await eng::wait(kCounterSeconds);
  show(CounterScreen, false);
  show(Matchmaking, true);
  startRoutine(ops::ShowMatchmaking);
}

void TDM_EnvSelection::reveal(int slot) {
  const auto i = static_cast<std::size_t>(slot);
  // Each list is checked on its own, so a shorter one leaves later slots unshown while the timing
  // stays the same.
  if (i < Player.size()) show(Player[i], true);
  if (i < Enemy.size()) show(Enemy[i], true);
}

eng::Routine TDM_EnvSelection::ShowMatchmaking() {
  show(Waiting, true);
  show(Joining, false);
  co_await eng::wait(kWaitingSeconds);
  for (int slot = 0; slot < kSlots; ++slot) {
    reveal(slot);
    co_await eng::wait(kPairSeconds[slot]);
  }
  show(Waiting, false);
  show(Joining, true);
  co_await eng::wait(kJoiningSeconds);
  Gotogameplay();
}

void TDM_EnvSelection::Gotogameplay() {
  if (leaving_) return;
  leaving_ = true;
  show(Loaading, true);
  engine().loadScene(scenes::TDMCutScene_Building_v2);
}

void TDM_EnvSelection::BackToModes() {
  if (leaving_) return;
  leaving_ = true;
  // leaving_ alone would block the show's load, but a waiting routine could still resume and
  // switch panels.
  stopAllRoutines();
  if (SoundManager* sound = SoundManager::instance.get()) sound->PlayBackNextClick();
  engine().settings().setInt(keys::TDM, 0);
  engine().loadScene(scenes::LevelSelection);
}
