#pragma once
// The objects that live for the whole process: the menu sound player "SoundManager" and the ad
// controller "AdManager" (named as in core/scene_names.h). registerGameScene runs
// ensurePersistentObjects before every game scene's builder, so whichever scene the game starts in
// creates them and later scenes find them already there.
namespace eng {
class Engine;
}

// Creates whichever of the two is missing, kept across scene loads.
void ensurePersistentObjects(eng::Engine& engine);
