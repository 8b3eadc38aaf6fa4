#pragma once
// The mission scene's briefing and result counters. The briefing "cutSceneCameraHandler" opens
// every mission: the mission's camera "cutScenecamera N" looks down on its spawn point while the
// mission's briefing types out in "MissionText N"; after 7 s "SkipButton" (with its button
// "onOff") shows, after 20 s (or the skip) the touch controls "ControllerPanel" come up. The
// bomb missions' briefings show "timecanVas". The result screens count their kills, head shots
// and mission bonus up ("+N").
#include <string_view>

#include "content/kit.h"

namespace mission_cutscenes {

// One briefing per mission, naming its objective: its row's of the mission table; empty outside
// the table.
std::string_view briefing(int mission);

}  // namespace mission_cutscenes

// Builds both into the mission scene; the maker must keep the HUD, "SuccessScreen", "LevelFail"
// and "Spawnpoints 0" ... "Spawnpoints 19" by then.
void buildMissionCutscenes(kit::SceneMaker& m);
