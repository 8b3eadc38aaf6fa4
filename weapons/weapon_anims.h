#pragma once
// The animation triggers the weapons fire, as name hashes: on the weapon ("Fire", "Reload"...),
// on the camera ("Cam..."), and on the visible body. The animators' state machines are content.
#include "platform/animation/animator.h"

namespace weapon_anims {

// Being constexpr, it lets the constants below be inline constexpr, with one definition shared by
// the files that include them.
constexpr int hash(const char* name) { return eng::Animator::stringToHash(name); }

// Weapon.
inline constexpr int kReady = hash("Ready");
inline constexpr int kFire = hash("Fire");
inline constexpr int kNeutral = hash("Neutral");
inline constexpr int kReload = hash("Reload");
inline constexpr int kSprinting = hash("Sprinting");
inline constexpr int kSprintingReverse = hash("SprintingReverse");
inline constexpr int kMeleeSwingLeft = hash("MeleeSwingLeft");
inline constexpr int kMeleeSwingRight = hash("MeleeSwingRight");
inline constexpr int kMelee = hash("Melee");
inline constexpr int kPull = hash("Pull");
// Camera.
inline constexpr int kCamIdle = hash("CamIdle");
inline constexpr int kCamReloadPistol = hash("CamReloadPistol");
inline constexpr int kCamReloadAK47 = hash("CamReloadAK47");
inline constexpr int kCamReloadMP5 = hash("CamReloadMP5");
inline constexpr int kCamReloadSingle = hash("CamReloadSingle");
inline constexpr int kCamMeleeSwingLeft = hash("CamMeleeSwingLeft");
inline constexpr int kCamMeleeSwingRight = hash("CamMeleeSwingRight");
inline constexpr int kCamPull = hash("CamPull");
inline constexpr int kCamRelease = hash("CamRelease");
// Body.
inline constexpr int kSwingLeft = hash("SwingLeft");
inline constexpr int kSwingRight = hash("SwingRight");
inline constexpr int kOffhandMelee = hash("OffhandMelee");
inline constexpr int kReloadSingle = hash("ReloadSingle");
inline constexpr int kReloadLast = hash("ReloadLast");
inline constexpr int kPump = hash("Pump");
inline constexpr int kThrow = hash("Throw");
inline constexpr int kRelease = hash("Release");
inline constexpr int kBowPull = hash("BowPull");
// Every trigger the weapons fire on the body; its controllers must answer each one.
inline constexpr int kBodyTriggers[] = {kFire,        kPump,         kReloadSingle, kReloadLast, kSwingLeft,
                                        kSwingRight, kOffhandMelee, kThrow,        kRelease,    kBowPull};

}  // namespace weapon_anims
