#pragma once
// The objects that live for the whole process: the menu sound player "SoundManager" and the ad
// controller "AdManager". Every scene builder calls ensurePersistentObjects first, so whichever
// scene the game starts in creates them and later scenes find them already there.
namespace eng {
class Engine;
}

inline constexpr const char* kSoundManagerObject = "SoundManager";
inline constexpr const char* kAdManagerObject = "AdManager";

// Creates whichever of the two is missing, kept across scene loads.
void ensurePersistentObjects(eng::Engine& engine);
