#pragma once
// The weapons' look: each catalogue slot drawn as the shape of its kind (pistol, SMG, rifle,
// shotgun, scoped rifle, LMG, bow, knife, machete, grenade), a few boxes and cylinders named by
// what they are (barrel, body, magazine, stock, scope). The first-person slots, the store's
// preview, the pick-ups and the guns in the characters' hands show the same models.
#include <cstdint>

#include "weapons/weapon_catalogue.h"

namespace eng {
class Engine;
class GameObject;
class Figure;
struct FigureGun;
}  // namespace eng

namespace weapon_models {

enum class Shape : uint8_t { None, Pistol, Smg, Rifle, Shotgun, Sniper, Lmg, Bow, Knife, Machete, Grenade };

// The shape a catalogue row is drawn as; None for empty hands.
Shape shapeOf(const weapon_catalogue::WeaponEntry& entry);

// The parts of `shape` as children of `parent` (the weapon points along its +z, the grip near
// the origin) on the parent's layer, named "Gun " and the part ("Gun Barrel", "Gun Body");
// how many were made.
int buildModel(eng::Engine& engine, eng::GameObject& parent, Shape shape);

// The same parts as the gun a character's figure holds (the grip at its origin), with how far the
// butt reaches behind the grip and where the leading hand goes.
eng::FigureGun figureGun(Shape shape);
// Puts `shape` in the figure's hands; None leaves them empty.
void holdIn(eng::Figure& figure, Shape shape);

// The sprite name of the shape's icon ("Icon Rifle"); empty for None.
const char* iconName(Shape shape);
// The icons, the models seen from the side (muzzle to the right), into the engine's SpriteBook.
void registerIcons(eng::Engine& engine);

}  // namespace weapon_models
