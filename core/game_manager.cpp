/*
 * Hands out one shared counter object, constructed once even under concurrent first calls.
 */
#include "core/game_manager.h"

GameManager& GameManager::Instance() {
  static GameManager instance;
  return instance;
}
