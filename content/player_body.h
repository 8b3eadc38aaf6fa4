#pragma once
// The player's body model: a primitive humanoid under the player rig with the bones the body
// model drives, its animation controllers and the third-person weapon models for every slot.
#include <memory>

namespace eng {
class Engine;
class GameObject;
struct AnimatorController;
}  // namespace eng

namespace player_body {
inline constexpr const char* kModelName = "Player Model";
inline constexpr const char* kMuzzleFlashName = "TP Muzzle Flash";
std::shared_ptr<const eng::AnimatorController> modelController();
std::shared_ptr<const eng::AnimatorController> fpBodyController();
}  // namespace player_body

// Adds the body model under a player rig template with `weaponSlots` third-person slots.
eng::GameObject& addPlayerBody(eng::Engine& engine, eng::GameObject& player, int weaponSlots);
