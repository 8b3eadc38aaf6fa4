#pragma once
// The story missions' wave spawner "Wave Manager" in "Building_v2": two spawn points at the far
// end of the building and a table of four waves, growing from three fighters to six, with the
// player's wave and warm-up labels (and their shadows) as its HUD. What each spawn point copies
// comes from a maker; without one the spawn points stay idle, which is what the mission scene
// does until its squad soldiers are given as the templates.
#include <functional>

#include "platform/core/handle.h"

namespace eng {
class Engine;
}
namespace kit {
class SceneMaker;
}

namespace story_waves {

inline constexpr int kSpawners = 2;
inline constexpr int kWaves = 4;

// The template spawn point `spawner` copies in wave `wave` (1-based); empty leaves it idle.
using TemplateMaker = std::function<eng::ObjectRef(eng::Engine&, int wave, int spawner)>;

// Makes "Wave Manager" with its spawn points; the player rig must be kept by the maker already.
void build(kit::SceneMaker& m, const TemplateMaker& makeTemplate = nullptr);

}  // namespace story_waves
