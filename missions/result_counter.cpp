/*
 * Counts a result up from zero on its label each time the object is enabled, then activates
 * NextObj if one is set, which lets counters follow one another. Waits use real time, so counting
 * continues while the game is stopped.
 */
#include "missions/result_counter.h"

#include <string>

#include "core/game_manager.h"
#include "platform/audio/audio.h"
#include "platform/core/game_object.h"

void AnimateCount::onEnable() {
  const GameManager& gm = GameManager::Instance();
  int amount = 0;
  int step = 1;
  if (IsKillCount) {
    amount = gm.KilledEnemiesCount;
  } else if (IsHeadShot) {
    amount = gm.HeadShotCount;
  } else if (isBonus) {
    amount = ItemssToCount;
    step = kBonusStep;
  } else {
    return;
  }
  // A re-enabled counter starts again from zero.
  if (isRunning(counting_)) stopRoutine(counting_);
  counting_ = startRoutine(count(amount, step));
}

eng::Routine AnimateCount::count(int amount, int step) {
  auto* sound = getComponent<eng::AudioSource>();
  long long shown = -1;
  // The wide index lets the last addition pass amount without overflowing. With a step of 25, an
  // amount of 60 shows 0, 25 and 50, and the code after the loop writes 60.
  for (long long i = 0; i <= amount; i += step) {
    if (sound) {
      sound->stop();
      sound->play();
    }
    if (eng::Text* t = CoinCounter.get()) t->text = "+" + std::to_string(i);
    shown = i;
    co_await eng::waitRealtime(kStepSeconds);
  }
  // A bonus that is not a multiple of the step still ends on its full amount.
  if (shown >= 0 && shown < amount)
    if (eng::Text* t = CoinCounter.get()) t->text = "+" + std::to_string(amount);
  if (sound) sound->stop();
  if (NextObj) {
    co_await eng::waitRealtime(kNextObjectSeconds);
    if (eng::GameObject* next = NextObj.get()) next->setActive(true);
  }
}
