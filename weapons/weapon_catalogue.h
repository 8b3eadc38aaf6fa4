#pragma once
// The player's arsenal as one table: every weapon slot of "FPS Weapons" with its ownership,
// cycling, dropping, magazine, damage, fire rate and mode, spread, range, kick, reload style,
// sounds and per-weapon rules (flashlight, melee swing and block, aimed view, view climb,
// arrows); the store's weapons with their prices; the grenade types; and the layout of the
// object pool the weapons draw marks, shells, arrows and grenades from. The slot count, the
// store's slot range and the rig's slots all follow from the rows.
#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string_view>

namespace weapon_catalogue {

enum class Kind : uint8_t { Unarmed, Gun, Shotgun, Melee, Grenade, Bow };
enum class Mode : uint8_t { Auto, Semi, Burst, SemiOrAuto, SemiBurstAuto };  // fire modes
enum class Reload : uint8_t { Magazine, RoundByRound, None };
enum class Shell : uint8_t { None, Rifle, Pistol, Shotgun };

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

// A weapon's place in the store: listed ones are bought with coins or rewarded videos.
struct StoreOffer {
  bool listed = false;
  int price = 0;   // coins
  int videos = 0;  // the video price shown
};

struct WeaponEntry {
  int slot = 0;  // its index in the table
  const char* name = "";
  Kind kind = Kind::Gun;
  Mode mode = Mode::Semi;
  Reload reload = Reload::Magazine;
  bool owned = false;
  bool counted = false;  // counts toward the carry limit
  bool droppable = false;
  int clip = 0, ammo = 0, maxAmmo = 0;  // magazine, reserve at start, reserve cap (for thrown and bows: the rounds)
  int damage = 0;
  float fireRate = 0;
  float spread = 0;
  float range = 0;
  int pellets = 1;
  float kickUp = 0, kickSide = 0;
  float reloadTime = 0;
  Shell shell = Shell::None;
  bool pistolPose = false;  // the short sprint recovery and the pistol's camera reload
  const char* fireSound = nullptr;
  float fireSoundLength = 0;
  const char* reloadSound = nullptr;
  bool flashlight = false;       // a rail flashlight
  float swingDelay = 0;          // melee: seconds from the swing to the hit
  bool blocks = false;           // melee: aiming raises a block
  float zoomFov = 55;            // aimed field of view, degrees
  float zoomSensitivity = 0.3f;  // turning speed when aimed, a fraction of the hip's
  bool viewClimb = false;        // sustained fire walks the view
  int projectile = pool::None;   // bows: the arrow they loose
  StoreOffer store{};
};

// clang-format off
inline constexpr WeaponEntry kWeapons[] = {
    {.slot = 0, .name = "Empty Hands", .kind = Kind::Unarmed, .reload = Reload::None, .owned = true,
     .fireRate = 0.5f, .range = 2},
    {.slot = 1, .name = "Sidearm", .kind = Kind::Gun, .owned = true, .clip = 12, .ammo = 48, .maxAmmo = 96,
     .damage = 12, .fireRate = 0.2f, .spread = 0.012f, .range = 60, .kickUp = 1.2f, .kickSide = 0.5f,
     .reloadTime = 1.3f, .shell = Shell::Pistol, .pistolPose = true, .fireSound = "FireSidearm",
     .fireSoundLength = 0.35f, .reloadSound = "ReloadPistol"},
    {.slot = 2, .name = "Pump Shotgun", .kind = Kind::Shotgun, .reload = Reload::RoundByRound, .counted = true,
     .droppable = true, .clip = 8, .ammo = 24, .maxAmmo = 48, .damage = 9, .fireRate = 0.8f, .spread = 0.06f,
     .range = 40, .pellets = 8, .kickUp = 3.0f, .kickSide = 1.5f, .reloadTime = 0.6f, .shell = Shell::Shotgun,
     .fireSound = "FireShotgun", .fireSoundLength = 0.6f, .reloadSound = "ShellIn"},
    {.slot = 3, .name = "Compact SMG", .kind = Kind::Gun, .mode = Mode::Auto, .counted = true, .droppable = true,
     .clip = 32, .ammo = 128, .maxAmmo = 256, .damage = 8, .fireRate = 0.07f, .spread = 0.03f, .range = 70,
     .kickUp = 0.8f, .kickSide = 0.8f, .reloadTime = 1.5f, .shell = Shell::Pistol, .fireSound = "FireSMG",
     .fireSoundLength = 0.3f, .reloadSound = "ReloadMag", .zoomFov = 50, .zoomSensitivity = 0.27f},
    {.slot = 4, .name = "Hunting Bow", .kind = Kind::Bow, .mode = Mode::Auto, .reload = Reload::None,
     .counted = true, .droppable = true, .ammo = 12, .maxAmmo = 24, .damage = 50, .fireRate = 0.6f,
     .spread = 0.004f, .range = 100, .kickUp = 0.5f, .kickSide = 0.2f, .fireSound = "BowRelease",
     .fireSoundLength = 0.4f, .zoomFov = 50, .zoomSensitivity = 0.27f, .projectile = pool::Arrow},
    {.slot = 5, .name = "AR-7 Rifle", .kind = Kind::Gun, .mode = Mode::Auto, .counted = true, .droppable = true,
     .clip = 30, .ammo = 120, .maxAmmo = 240, .damage = 14, .fireRate = 0.097f, .spread = 0.018f, .range = 120,
     .kickUp = 1.4f, .kickSide = 0.9f, .reloadTime = 1.75f, .shell = Shell::Rifle, .fireSound = "FireAR7",
     .fireSoundLength = 0.45f, .reloadSound = "ReloadRifle", .flashlight = true, .zoomFov = 45,
     .zoomSensitivity = 0.25f},
    {.slot = 6, .name = "Battle Rifle", .kind = Kind::Gun, .mode = Mode::SemiOrAuto, .counted = true,
     .droppable = true, .clip = 20, .ammo = 80, .maxAmmo = 160, .damage = 22, .fireRate = 0.15f, .spread = 0.014f,
     .range = 140, .kickUp = 2.2f, .kickSide = 1.0f, .reloadTime = 2.0f, .shell = Shell::Rifle,
     .fireSound = "FireBattle", .fireSoundLength = 0.5f, .reloadSound = "ReloadRifle", .zoomFov = 45,
     .zoomSensitivity = 0.25f},
    {.slot = 7, .name = "Squad LMG", .kind = Kind::Gun, .mode = Mode::Auto, .counted = true, .droppable = true,
     .clip = 100, .ammo = 200, .maxAmmo = 400, .damage = 12, .fireRate = 0.085f, .spread = 0.028f, .range = 120,
     .kickUp = 1.1f, .kickSide = 1.2f, .reloadTime = 3.2f, .shell = Shell::Rifle, .fireSound = "FireLMG",
     .fireSoundLength = 0.5f, .reloadSound = "ReloadBelt", .zoomFov = 45, .zoomSensitivity = 0.25f,
     .viewClimb = true},
    {.slot = 8, .name = "Marksman DMR", .kind = Kind::Gun, .counted = true, .droppable = true, .clip = 10,
     .ammo = 40, .maxAmmo = 80, .damage = 40, .fireRate = 0.35f, .spread = 0.002f, .range = 250, .kickUp = 3.5f,
     .kickSide = 0.6f, .reloadTime = 2.2f, .shell = Shell::Rifle, .fireSound = "FireDMR", .fireSoundLength = 0.7f,
     .reloadSound = "ReloadRifle", .zoomFov = 30, .zoomSensitivity = 0.16f},
    {.slot = 9, .name = "Burst Carbine", .kind = Kind::Gun, .mode = Mode::SemiBurstAuto, .counted = true,
     .droppable = true, .clip = 30, .ammo = 120, .maxAmmo = 240, .damage = 13, .fireRate = 0.08f,
     .spread = 0.016f, .range = 110, .kickUp = 1.2f, .kickSide = 0.7f, .reloadTime = 1.8f, .shell = Shell::Rifle,
     .fireSound = "FireCarbine", .fireSoundLength = 0.4f, .reloadSound = "ReloadMag", .zoomFov = 45,
     .zoomSensitivity = 0.25f},
    {.slot = 10, .name = "Frag Grenade", .kind = Kind::Grenade, .mode = Mode::Auto, .reload = Reload::None,
     .owned = true, .ammo = 3, .maxAmmo = 6, .fireRate = 1.0f, .fireSound = "GrenadeThrow",
     .fireSoundLength = 0.4f},
    {.slot = 11, .name = "Heavy Grenade", .kind = Kind::Grenade, .mode = Mode::Auto, .reload = Reload::None,
     .owned = true, .ammo = 1, .maxAmmo = 3, .fireRate = 1.2f, .fireSound = "GrenadeThrow",
     .fireSoundLength = 0.4f},
    // The pistol, like the sidearm, is carried besides the counted weapons.
    {.slot = 12, .name = "Pistol", .kind = Kind::Gun, .owned = true, .droppable = true, .clip = 15, .ammo = 60,
     .maxAmmo = 120, .damage = 15, .fireRate = 0.18f, .spread = 0.01f, .range = 70, .kickUp = 1.5f,
     .kickSide = 0.6f, .reloadTime = 1.4f, .shell = Shell::Pistol, .pistolPose = true, .fireSound = "FirePistol",
     .fireSoundLength = 0.35f, .reloadSound = "ReloadPistol"},
    {.slot = 13, .name = "Combat Knife", .kind = Kind::Melee, .reload = Reload::None, .owned = true, .clip = 1,
     .damage = 60, .fireRate = 0.6f, .range = 1.8f, .fireSound = "KnifeSwing", .fireSoundLength = 0.3f,
     .swingDelay = 0.2f},
    {.slot = 14, .name = "Machete", .kind = Kind::Melee, .reload = Reload::None, .owned = true, .clip = 1,
     .damage = 90, .fireRate = 0.9f, .range = 2.2f, .fireSound = "MacheteSwing", .fireSoundLength = 0.4f,
     .swingDelay = 0.3f, .blocks = true},
    {.slot = 15, .name = "Raptor SMG", .kind = Kind::Gun, .mode = Mode::Auto, .owned = true, .counted = true,
     .droppable = true, .clip = 25, .ammo = 150, .maxAmmo = 300, .damage = 10, .fireRate = 0.075f,
     .spread = 0.025f, .range = 80, .kickUp = 0.9f, .kickSide = 0.7f, .reloadTime = 1.5f, .shell = Shell::Pistol,
     .fireSound = "FireRaptor", .fireSoundLength = 0.3f, .reloadSound = "ReloadMag", .zoomFov = 50,
     .zoomSensitivity = 0.27f, .store = {.listed = true, .price = 0, .videos = 0}},
    {.slot = 16, .name = "Viper Carbine", .kind = Kind::Gun, .mode = Mode::SemiOrAuto, .owned = true,
     .counted = true, .droppable = true, .clip = 30, .ammo = 150, .maxAmmo = 300, .damage = 13, .fireRate = 0.09f,
     .spread = 0.018f, .range = 110, .kickUp = 1.2f, .kickSide = 0.8f, .reloadTime = 1.7f, .shell = Shell::Rifle,
     .fireSound = "FireViper", .fireSoundLength = 0.4f, .reloadSound = "ReloadMag", .zoomFov = 45,
     .zoomSensitivity = 0.25f, .store = {.listed = true, .price = 800, .videos = 2}},
    {.slot = 17, .name = "Bulldog Shotgun", .kind = Kind::Shotgun, .reload = Reload::RoundByRound, .owned = true,
     .counted = true, .droppable = true, .clip = 6, .ammo = 30, .maxAmmo = 60, .damage = 11, .fireRate = 0.9f,
     .spread = 0.07f, .range = 35, .pellets = 9, .kickUp = 3.5f, .kickSide = 1.8f, .reloadTime = 0.55f,
     .shell = Shell::Shotgun, .fireSound = "FireBulldog", .fireSoundLength = 0.6f, .reloadSound = "ShellIn",
     .store = {.listed = true, .price = 1200, .videos = 3}},
    {.slot = 18, .name = "Falcon AR", .kind = Kind::Gun, .mode = Mode::Auto, .owned = true, .counted = true,
     .droppable = true, .clip = 30, .ammo = 180, .maxAmmo = 360, .damage = 15, .fireRate = 0.097f,
     .spread = 0.016f, .range = 130, .kickUp = 1.3f, .kickSide = 0.8f, .reloadTime = 1.75f, .shell = Shell::Rifle,
     .fireSound = "FireFalcon", .fireSoundLength = 0.45f, .reloadSound = "ReloadRifle", .flashlight = true,
     .zoomFov = 45, .zoomSensitivity = 0.25f, .store = {.listed = true, .price = 1500, .videos = 3}},
    {.slot = 19, .name = "Hornet PDW", .kind = Kind::Gun, .mode = Mode::Auto, .owned = true, .counted = true,
     .droppable = true, .clip = 40, .ammo = 160, .maxAmmo = 320, .damage = 9, .fireRate = 0.06f, .spread = 0.03f,
     .range = 70, .kickUp = 0.7f, .kickSide = 0.9f, .reloadTime = 1.6f, .shell = Shell::Pistol,
     .fireSound = "FireHornet", .fireSoundLength = 0.3f, .reloadSound = "ReloadMag", .zoomFov = 50,
     .zoomSensitivity = 0.27f, .store = {.listed = true, .price = 1800, .videos = 4}},
    {.slot = 20, .name = "Titan LMG", .kind = Kind::Gun, .mode = Mode::Auto, .owned = true, .counted = true,
     .droppable = true, .clip = 80, .ammo = 240, .maxAmmo = 480, .damage = 16, .fireRate = 0.09f, .spread = 0.03f,
     .range = 120, .kickUp = 1.6f, .kickSide = 1.4f, .reloadTime = 3.5f, .shell = Shell::Rifle,
     .fireSound = "FireTitan", .fireSoundLength = 0.55f, .reloadSound = "ReloadBelt", .zoomFov = 45,
     .zoomSensitivity = 0.25f, .viewClimb = true, .store = {.listed = true, .price = 2500, .videos = 5}},
    {.slot = 21, .name = "Ghost Sniper", .kind = Kind::Gun, .owned = true, .counted = true, .droppable = true,
     .clip = 5, .ammo = 25, .maxAmmo = 50, .damage = 90, .fireRate = 1.2f, .spread = 0.001f, .range = 300,
     .kickUp = 6.0f, .kickSide = 1.0f, .reloadTime = 2.8f, .shell = Shell::Rifle, .fireSound = "FireGhost",
     .fireSoundLength = 0.9f, .reloadSound = "ReloadBolt", .zoomFov = 20, .zoomSensitivity = 0.1f,
     .store = {.listed = true, .price = 3000, .videos = 6}},
    {.slot = 22, .name = "Storm Burst", .kind = Kind::Gun, .mode = Mode::Burst, .owned = true, .counted = true,
     .droppable = true, .clip = 36, .ammo = 144, .maxAmmo = 288, .damage = 17, .fireRate = 0.07f,
     .spread = 0.012f, .range = 130, .kickUp = 1.1f, .kickSide = 0.6f, .reloadTime = 1.9f, .shell = Shell::Rifle,
     .fireSound = "FireStorm", .fireSoundLength = 0.4f, .reloadSound = "ReloadMag", .zoomFov = 45,
     .zoomSensitivity = 0.25f, .store = {.listed = true, .price = 3500, .videos = 7}},
    {.slot = 23, .name = "Longbow X", .kind = Kind::Bow, .mode = Mode::Auto, .reload = Reload::None,
     .owned = true, .counted = true, .droppable = true, .ammo = 15, .maxAmmo = 30, .damage = 70, .fireRate = 0.7f,
     .spread = 0.002f, .range = 120, .kickUp = 0.6f, .kickSide = 0.2f, .fireSound = "BowRelease",
     .fireSoundLength = 0.4f, .zoomFov = 50, .zoomSensitivity = 0.27f, .projectile = pool::LongArrow,
     .store = {.listed = true, .price = 4000, .videos = 8}},
    {.slot = 24, .name = "Reaper Auto", .kind = Kind::Shotgun, .mode = Mode::Auto, .owned = true, .counted = true,
     .droppable = true, .clip = 12, .ammo = 48, .maxAmmo = 96, .damage = 8, .fireRate = 0.25f, .spread = 0.08f,
     .range = 30, .pellets = 7, .kickUp = 2.5f, .kickSide = 1.6f, .reloadTime = 2.4f, .shell = Shell::Shotgun,
     .fireSound = "FireReaper", .fireSoundLength = 0.5f, .reloadSound = "ReloadDrum",
     .store = {.listed = true, .price = 5000, .videos = 10}},
};
// clang-format on

inline constexpr int kSlots = static_cast<int>(std::size(kWeapons));

// The game's fixed slots.
inline constexpr int kUnarmedSlot = 0;
inline constexpr int kBackupSlot = 1;
inline constexpr int kBowSlot = 4;
inline constexpr int kFragGrenadeSlot = 10;
inline constexpr int kHeavyGrenadeSlot = 11;
inline constexpr int kPistolSlot = 12;
inline constexpr int kKnifeSlot = 13;
inline constexpr int kMacheteSlot = 14;
inline constexpr int kFirstRunSlot = 18;  // the first run's weapon, owned from then on
inline constexpr int kPickupGunSlot = 19;  // the mission's pick-up gun
inline constexpr int kLongbowSlot = 23;
// The random re-arm after a kill and the random weapon, inclusive ranges.
inline constexpr int kRandomGunFirst = 12, kRandomGunLast = 21;
inline constexpr int kRandomWeaponFirst = 17, kRandomWeaponLast = 22;
// How many counted weapons the player may carry.
inline constexpr int kCarryLimit = 10;
// The grenade is the thirteenth child of "Weapon Pivot V Bob".
inline constexpr int kGrenadeChildIndex = 12;

namespace detail {
constexpr int firstListed() {
  for (const WeaponEntry& w : kWeapons)
    if (w.store.listed) return w.slot;
  return kSlots;
}
constexpr int listedCount() {
  int n = 0;
  for (const WeaponEntry& w : kWeapons) n += w.store.listed ? 1 : 0;
  return n;
}
}  // namespace detail

// Store weapon n sits in slot kStoreFirstSlot + n; the listed rows are one run.
inline constexpr int kStoreFirstSlot = detail::firstListed();
inline constexpr int kStoreWeapons = detail::listedCount();

struct StoreWeapon {
  const char* name;
  int price;   // coins
  int videos;  // the video price shown
};
inline constexpr std::array<StoreWeapon, kStoreWeapons> kStore = [] {
  std::array<StoreWeapon, kStoreWeapons> s{};
  for (int n = 0; n < kStoreWeapons; ++n) {
    const WeaponEntry& w = kWeapons[kStoreFirstSlot + n];
    s[static_cast<std::size_t>(n)] = {w.name, w.store.price, w.store.videos};
  }
  return s;
}();

// The grenade types, in cycling order, with their blasts.
struct GrenadeEntry {
  int slot;
  int poolIndex;
  float fuseTime;
  float explosionDamage;
  float radius;
  float blastForce;
};
inline constexpr std::array<GrenadeEntry, 2> kGrenades{{
    {.slot = kFragGrenadeSlot, .poolIndex = pool::FragGrenade, .fuseTime = 2.0f, .explosionDamage = 200, .radius = 7,
     .blastForce = 15},
    {.slot = kHeavyGrenadeSlot, .poolIndex = pool::HeavyGrenade, .fuseTime = 2.5f, .explosionDamage = 300, .radius = 9,
     .blastForce = 22},
}};

// Null for a slot outside the table.
const WeaponEntry* find(int slot);
// The slot of the weapon of that name, -1 when none has it.
constexpr int slotNamed(std::string_view name) {
  for (const WeaponEntry& w : kWeapons)
    if (name == w.name) return w.slot;
  return -1;
}

}  // namespace weapon_catalogue
