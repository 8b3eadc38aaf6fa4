#pragma once
// Operation names of the squad agents, the simple NPCs and the wave spawners.
// Every name that code or content calls by name (a delayed call, a routine started by name, a
// message, a button, a tween's completion) is declared once, in the lowest game folder that both
// caller and receiver include, and the receiver binds it with the same constant. The comment
// after each name says which classes bind it.
namespace ops {

inline constexpr const char* ActivateBulletTime = "ActivateBulletTime";  // FPSPlayer
inline constexpr const char* ActivateNodeAfter = "ActivateNodeAfter";  // CoverNodeScript
inline constexpr const char* ActivateObject = "ActivateObject";  // MonsterItemTrap
inline constexpr const char* AddForceVector = "AddForceVector";  // HitBox
inline constexpr const char* AICycle = "AICycle";  // BaseScript
inline constexpr const char* AttackInMelee = "AttackInMelee";  // BaseScript
inline constexpr const char* CoverTimer = "CoverTimer";  // Cover
inline constexpr const char* Damage = "Damage";  // HealthScript, HitBox, ExplosiveBarrelScript
inline constexpr const char* DoDodge = "DoDodge";  // Dodge
inline constexpr const char* DoParkour = "DoParkour";  // Parkour
inline constexpr const char* DoStagger = "DoStagger";  // Stagger
inline constexpr const char* DoThrow = "DoThrow";  // ThrowGrenade
inline constexpr const char* EndDodgePause = "EndDodgePause";  // BaseScript
inline constexpr const char* HearSound = "HearSound";  // BaseScript
inline constexpr const char* LOSLoop = "LOSLoop";  // TargetScript
inline constexpr const char* OnAIDeath = "OnAIDeath";  // ThrowGrenade, DismembermentScript, CaptainScript, SoundScript
inline constexpr const char* PerformanceAICycle = "PerformanceAICycle";  // BaseScript
inline constexpr const char* ReactToSoundsAgain = "ReactToSoundsAgain";  // TargetScript
inline constexpr const char* SetTarget = "SetTarget";  // GrenadeScript
inline constexpr const char* SingleHitBoxDamage = "SingleHitBoxDamage";  // HealthScript, HitBox, ExplosiveBarrelScript
inline constexpr const char* StoreDamageTakenRecently = "StoreDamageTakenRecently";  // HitBox
inline constexpr const char* TargetChoiceLoop = "TargetChoiceLoop";  // TargetScript
inline constexpr const char* UnregisterSpawnedNPC = "UnregisterSpawnedNPC";  // NPCSpawner
inline constexpr const char* UseDynamicObject = "UseDynamicObject";  // DynamicObjectAddForceScript

}  // namespace ops
