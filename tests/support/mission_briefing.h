#pragma once
// The mission's briefing holds the on-screen controls back (scripted input included) until it
// ends or the player skips it; tests that play the mission at once skip it as the player would.
#include "missions/briefings.h"
#include "platform/core/engine.h"

namespace eng::testing {

inline void skipMissionBriefing(Engine& engine) {
  if (auto* briefing = engine.findComponent<cutSceneCameraHandler>()) briefing->onOff();
}

}  // namespace eng::testing
