#pragma once
// The weapons' scene content: the arsenal's slots from the catalogue (with their pick-up
// templates), the object pool with its marks, shells, arrows and grenades, the impact effects and
// sounds of the player's WeaponEffects, and the level props weapons act on (barrels, mines,
// breakable crates and glass, hanging fruit, target dummies).
#include <cstdint>

#include "platform/base/math.h"

namespace eng {
class Engine;
class GameObject;
}  // namespace eng
class PlayerWeapons;

namespace weapon_content {

// Layer masks the weapons and blasts use in the levels.
uint32_t bulletMask();
uint32_t blastMask();

// The animator controller of every weapon slot (its triggers and short states).
void attachWeaponAnimator(eng::GameObject& slot);

// Every slot of the catalogue under `bob` ("Weapon Pivot V Bob"), listed in the inventory's
// weaponOrder and grenadeOrder; the grenade is the bob's thirteenth child. Drop pick-ups are
// scene templates of their own. Works inside a template tree.
void buildWeaponSlots(eng::Engine& engine, eng::GameObject& bob, PlayerWeapons& inventory);

// The scene's object pool ("Object Pool") and the impact effects ("Impact Effects"), wired into
// the WeaponEffects on `weapons` ("FPS Weapons") when given.
eng::GameObject& buildWeaponWorld(eng::Engine& engine, eng::GameObject* weapons);

// Props. Positions are where the prop stands on the floor (its base), under `parent` if given.
eng::GameObject& makeBarrel(eng::Engine& engine, eng::Vec3 base, eng::GameObject* parent = nullptr);
eng::GameObject& makeMine(eng::Engine& engine, eng::Vec3 base, eng::GameObject* parent = nullptr);
eng::GameObject& makeCrate(eng::Engine& engine, eng::Vec3 base, eng::GameObject* parent = nullptr);
eng::GameObject& makeGlassPane(eng::Engine& engine, eng::Vec3 base, eng::GameObject* parent = nullptr);
eng::GameObject& makeHangingFruit(eng::Engine& engine, eng::Vec3 at, eng::GameObject* parent = nullptr);
// A wooden stand-up target 2 m tall that shows every hit (and never breaks).
eng::GameObject& makeTargetDummy(eng::Engine& engine, eng::Vec3 base, eng::GameObject* parent = nullptr);
// A weapon lying on the floor for the player to pick up.
eng::GameObject& makeWeaponPickup(eng::Engine& engine, int slot, eng::Vec3 base, eng::GameObject* parent = nullptr);

// Gives every collider under `root` (the level's floors and walls) the surface tag that picks
// impacts, sounds and marks; objects already tagged keep theirs.
void tagSurfaces(eng::GameObject& root, const char* tag);

// A mission's props around its spawn point (where the body's centre stands, facing +z).
void placeMissionProps(eng::Engine& engine, eng::GameObject& level, eng::Vec3 spawn, int mission);

}  // namespace weapon_content
