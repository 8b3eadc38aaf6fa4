#pragma once
// The player rig: the body "FpsPlyer" (tagged "Player", on the player's layer) with its vitals,
// input, walker, aim view and colliders; the look object "CameraObj" with the main camera, its
// animator and the weapon camera; the weapon object "FPS Weapons" with the pivot and
// "Weapon Pivot V Bob" holding every weapon slot; the lean volume; and the HUD: health, ammo,
// hunger, thirst, help, wave and warm-up labels with their shadows, the crosshair, the hit
// marker, the pain overlay, the level fade and the two auto-fire controls.
//
// When the player starts, the look object and the weapon object leave the body and become
// scene roots: they follow it on their own.
#include "platform/base/math.h"
#include "weapons/weapon_catalogue.h"

namespace eng {
class Engine;
class GameObject;
}  // namespace eng

namespace player_rig {
inline constexpr const char* kRootName = "FpsPlyer";
inline constexpr int kWeaponSlots = weapon_catalogue::kSlots;  // one per catalogue row

// The body's standing capsule.
inline constexpr float kCapsuleRadius = 0.5f;
inline constexpr float kCapsuleHeight = 2;
// How far the body's centre (the rig's root) stands above the floor under it.
inline constexpr float kBodyCentreHeight = kCapsuleHeight / 2;

// The crosshair's and the hit marker's size on the HUD (canvas units), big enough for their
// strokes to read on a phone.
inline constexpr eng::Vec2 kReticleSize{30, 30}, kHitmarkerSize{40, 40};

// The weapon object "FPS Weapons" and its weapon slot `slot` ("Slot 0" ...) inside a rig that
// has not started yet (a started player takes the weapon object out of the body); null when
// missing or out of range.
eng::GameObject* weaponObject(eng::GameObject& rig);
eng::GameObject* weaponSlot(eng::GameObject& rig, int slot);
}  // namespace player_rig

// A template of the rig (never updated, never found); copy it with Engine::instantiate.
eng::GameObject& createPlayerRig(eng::Engine& engine);
// A live rig standing at `position` (the body's centre) facing `rotation`; nullptr if the copy
// could not be made.
eng::GameObject* spawnPlayerRig(eng::Engine& engine, eng::Vec3 position, eng::Quat rotation);
