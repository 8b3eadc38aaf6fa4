/*
 * Logs each request for the next wave and changes no state.
 */
#include "characters/wave_manager.h"

#include "platform/base/log.h"

void WaveManager::StartNewWave() { eng::log::info("Spawn Next Wave"); }
