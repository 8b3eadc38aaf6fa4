#pragma once
// The names of scene objects that components find by name. Scenes are built with these names and
// scripts, tests and the console address the objects by them, so each is written once, here.
namespace names {

inline constexpr const char* GameController = "GameController";  // mission or match controller
inline constexpr const char* FPSWeapons = "FPS Weapons";         // the player's PlayerWeapons
inline constexpr const char* WeaponPivotVBob = "Weapon Pivot V Bob";  // parent of the weapon slots
inline constexpr const char* NPCManager = "NPC Manager";         // the simple NPCs' registry
inline constexpr const char* WaveManager = "Wave Manager";       // the wave spawner
inline constexpr const char* SoundManager = "SoundManager";      // kept across scene loads
inline constexpr const char* AdManager = "AdManager";            // kept across scene loads
inline constexpr const char* PauseButton = "PauseGame";          // the mission's pause button

}  // namespace names
