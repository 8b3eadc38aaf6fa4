#pragma once
// Operation names of the weapons.
// Every name that code or content calls by name (a delayed call, a routine started by name, a
// message, a button, a tween's completion) is declared once, in the lowest game folder that both
// caller and receiver include, and the receiver binds it with the same constant. The comment
// after each name says which classes bind it.
namespace ops {

inline constexpr const char* DetectBroken = "DetectBroken";  // BreakableObject
inline constexpr const char* DetectDestroyed = "DetectDestroyed";  // ExplosiveObject
inline constexpr const char* Detonate = "Detonate";  // MineExplosion, ExplosiveObject, ExplosiveBarrelScript
inline constexpr const char* DisplayGrenade = "DisplayGrenade";  // PlayerWeapons
inline constexpr const char* FireOneShot = "FireOneShot";  // WeaponBehavior
inline constexpr const char* PickUpItem = "PickUpItem";  // WeaponPickup, AmmoPickup
inline constexpr const char* Reload = "Reload";  // WeaponBehavior
inline constexpr const char* SpawnShell = "SpawnShell";  // WeaponBehavior

}  // namespace ops
