#pragma once
// The player's arsenal as one table: every weapon slot of "FPS Weapons" with its ownership,
// cycling, dropping, magazine, damage, fire rate and mode, spread, range, kick, reload style and
// sounds; the grenade types; the ten store weapons with their names and prices; and the layout
// of the object pool the weapons draw marks, shells, arrows and grenades from.
#include <array>
#include <cstdint>

namespace weapon_catalogue {

enum class Kind : uint8_t { Unarmed, Gun, Shotgun, Melee, Grenade, Bow };
enum class Mode : uint8_t { Auto, Semi, Burst, SemiOrAuto, SemiBurstAuto };  // fire modes
enum class Reload : uint8_t { Magazine, RoundByRound, None };
enum class Shell : uint8_t { None, Rifle, Pistol, Shotgun };

struct WeaponEntry {
  int slot;
  const char* name;
  Kind kind;
  Mode mode;
  Reload reload;
  bool owned, counted, droppable;
  int clip, ammo, maxAmmo;  // magazine, reserve at start, reserve cap (for thrown and bows: the rounds)
  int damage;
  float fireRate;
  float spread;
  float range;
  int pellets;
  float kickUp, kickSide;
  float reloadTime;
  Shell shell;
  bool pistolPose;  // the short sprint recovery and the pistol's camera reload
  const char* fireSound;
  float fireSoundLength;
  const char* reloadSound;
};

inline constexpr int kSlots = 25;
inline constexpr int kStoreWeapons = 10;
inline constexpr int kStoreFirstSlot = 15;
inline constexpr int kFirstRunSlot = 18;
inline constexpr int kPickupGunSlot = 19;
inline constexpr int kBackupSlot = 1;
inline constexpr int kFragGrenadeSlot = 10;
inline constexpr int kHeavyGrenadeSlot = 11;
inline constexpr int kBowSlot = 4;
inline constexpr int kLongbowSlot = 23;
// The grenade is the thirteenth child of "Weapon Pivot V Bob".
inline constexpr int kGrenadeChildIndex = 12;

extern const std::array<WeaponEntry, kSlots> kWeapons;

// Null for a slot outside the table.
const WeaponEntry* find(int slot);

struct StoreWeapon {
  const char* name;
  int price;   // coins
  int videos;  // the video price shown
};
// Store weapon n sits in slot kStoreFirstSlot + n.
extern const std::array<StoreWeapon, kStoreWeapons> kStore;

// The grenade types, in cycling order, with their blasts.
struct GrenadeEntry {
  int slot;
  int poolIndex;
  float fuseTime;
  float explosionDamage;
  float radius;
  float blastForce;
};
extern const std::array<GrenadeEntry, 2> kGrenades;

// Object pool entries. Entry 0 stays empty: index 0 means "hit-scan" to a weapon and "placed in
// the scene" to an explosive.
namespace pool {
enum Entry : int {
  None = 0,
  DirtMark1,
  DirtMark2,
  MetalMark1,
  MetalMark2,
  WoodMark1,
  WoodMark2,
  GlassMark,
  StoneMark1,
  StoneMark2,
  DirtBladeMark,
  MetalBladeMark,
  WoodBladeMark,
  RifleShell,
  PistolShell,
  ShotgunShell,
  Arrow,
  LongArrow,
  FragGrenade,
  HeavyGrenade,
  Count,
};
inline constexpr int kMarkCopies = 24;
inline constexpr int kShellCopies = 16;  // a shell is reused after about 1.6 s of automatic fire
inline constexpr int kArrowCopies = 10;
inline constexpr int kGrenadeCopies = 4;
}  // namespace pool

}  // namespace weapon_catalogue
