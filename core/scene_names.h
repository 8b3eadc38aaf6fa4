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
inline constexpr const char* FPSPlayer = "FPS Player";           // spawned copies face its way
inline constexpr const char* Instaniateobjects = "Instaniateobjects";  // parent of spawned copies

// The arena's wave managers, one per bot: the player's team-mates' and the enemies'.
inline constexpr const char* SquadSpawners = "Squad Spawners";
inline constexpr const char* Squad2Spawners = "Squad2Spawners";
inline constexpr const char* Squad3Spawners = "Squad3Spawners";
inline constexpr const char* Enemy1Spawners = "Enemy1 Spawners";
inline constexpr const char* Enemy2Spawners = "Enemy2 Spawners";
inline constexpr const char* Enemy3Spawners = "Enemy3 Spawners";
inline constexpr const char* Enemy4Spawners = "Enemy4 Spawners";

}  // namespace names

// The scenes loaded by name. The mission scene's own exits keep theirs beside its controller.
namespace scenes {

inline constexpr const char* Splash = "Splash";                  // the first scene of the game
inline constexpr const char* MainMenu = "MainMenu";
inline constexpr const char* CharacterSelect = "CharacterSelect";  // the team members
inline constexpr const char* ModeSelection = "ModeSelection";
inline constexpr const char* LevelSelection = "LevelSelection";
inline constexpr const char* GunSelection = "GunSelection";      // the store
inline constexpr const char* CutScene = "CutScene";              // the first-run intro
inline constexpr const char* Building_v2 = "Building_v2";        // every story mission
inline constexpr const char* EnviromentSelection = "EnviromentSelection";  // the match lobby
inline constexpr const char* TDMCutScene_Building_v2 = "TDMCutScene_Building_v2";  // the arena cutscene
inline constexpr const char* TDM_Building_v2 = "TDM_Building_v2";  // the match arena
inline constexpr const char* Gameplay = "Gameplay";              // the cutscene demo scenes
inline constexpr const char* parking = "parking";

}  // namespace scenes
