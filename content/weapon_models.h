#pragma once
// The weapons' look: each catalogue slot drawn as the shape of its kind (pistol, SMG, rifle,
// shotgun, scoped rifle, LMG, bow, knife, machete, grenade), a few boxes and cylinders named by
// what they are (barrel, body, magazine, stock, scope). The first-person slots and the store's
// preview build the same models, once, when their scene is made.
#include <cstdint>

#include "weapons/weapon_catalogue.h"

namespace eng {
class Engine;
class GameObject;
}  // namespace eng

namespace weapon_models {

enum class Shape : uint8_t { None, Pistol, Smg, Rifle, Shotgun, Sniper, Lmg, Bow, Knife, Machete, Grenade };

// The shape a catalogue row is drawn as; None for empty hands.
Shape shapeOf(const weapon_catalogue::WeaponEntry& entry);

// The parts of `shape` as children of `parent` (the weapon points along its +z, the grip near
// the origin) on the parent's layer, named "Gun " and the part ("Gun Barrel", "Gun Body");
// how many were made.
int buildModel(eng::Engine& engine, eng::GameObject& parent, Shape shape);

}  // namespace weapon_models
