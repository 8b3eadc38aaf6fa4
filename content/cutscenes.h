#pragma once
// The cutscene scenes: the first-run intro "CutScene" (the outside camera sweeps over the base,
// the hangar door opens, the Ranger walks out, waits at the button "Nextbutton" and jumps
// down; then the first mission loads), and the two demo scenes "Gameplay" and "parking", which
// pick an enemy group by mission, type a message and link to each other.
namespace eng {
class Engine;
}

void registerCutscenes(eng::Engine& engine);
