#include "deathmatch/tdm_controller.h"

#include "core/game_manager.h"

void TDM_Controller::respawnPlayer() {
  ++GameManager::Instance().EnemyKillCount;
  dontDamage = true;
}
