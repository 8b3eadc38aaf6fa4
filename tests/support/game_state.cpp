#include "tests/support/game_state.h"

#include "ads/ad_manager.h"
#include "core/game_manager.h"
#include "core/sound_manager.h"

namespace eng::testing {

// Five counters and a flag (padded to six ints): a new counter breaks this until it is reset below.
static_assert(sizeof(GameManager) == 6 * sizeof(int), "reset GameManager's new field in resetGameState");

void resetGameState() {
  GameManager& gm = GameManager::Instance();
  gm.KilledEnemiesCount = 0;
  gm.HeadShotCount = 0;
  gm.BombDiffuseCount = 0;
  gm.PlayerKillCount = 0;
  gm.EnemyKillCount = 0;
  gm.IsSoundPlaying = false;
  // Empty once their engine is gone; cleared so that a test never meets a previous one's.
  SoundManager::instance = nullptr;
  AdManager::Instance = nullptr;
}

}  // namespace eng::testing
