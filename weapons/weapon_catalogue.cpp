/*
 * Holds the constant data for the arsenal, the store and the grenades, plus one lookup by slot
 * number. The tables meet through slots: a store item reaches its weapon row by its position, a
 * grenade entry by the slot it carries. Weapon rows must stay in slot order without gaps, because
 * the lookup indexes by position and never compares the slot column. The array size is fixed, so
 * an extra row fails to compile, while a missing one compiles and leaves a zeroed last row with a
 * null name. Everything is built from constants, so it is ready before dynamic initialisation and
 * needs no set-up call.
 */
#include "weapons/weapon_catalogue.h"

namespace weapon_catalogue {

// clang-format off
const std::array<WeaponEntry, kSlots> kWeapons{{
//  slot name               kind           mode                 reload                 own    count  drop   clip ammo max  dmg  rate    spread range pel kickUp kickSide reload shell          pistol fire sound      len   reload sound
  {  0, "Empty Hands",     Kind::Unarmed, Mode::Semi,          Reload::None,          true,  false, false,  0,   0,   0,   0, 0.5f,   0,     2,    1,  0,     0,       0,     Shell::None,    false, nullptr,        0,    nullptr},
  {  1, "Sidearm",         Kind::Gun,     Mode::Semi,          Reload::Magazine,      true,  false, false, 12,  48,  96,  12, 0.2f,   0.012f, 60,  1,  1.2f,  0.5f,    1.3f,  Shell::Pistol,  true,  "FireSidearm",  0.35f, "ReloadPistol"},
  {  2, "Pump Shotgun",    Kind::Shotgun, Mode::Semi,          Reload::RoundByRound,  false, true,  true,   8,  24,  48,   9, 0.8f,   0.06f,  40,  8,  3.0f,  1.5f,    0.6f,  Shell::Shotgun, false, "FireShotgun",  0.6f,  "ShellIn"},
  {  3, "Compact SMG",     Kind::Gun,     Mode::Auto,          Reload::Magazine,      false, true,  true,  32, 128, 256,   8, 0.07f,  0.03f,  70,  1,  0.8f,  0.8f,    1.5f,  Shell::Pistol,  false, "FireSMG",      0.3f,  "ReloadMag"},
  {  4, "Hunting Bow",     Kind::Bow,     Mode::Auto,          Reload::None,          false, true,  true,   0,  12,  24,  50, 0.6f,   0.004f, 100, 1,  0.5f,  0.2f,    0,     Shell::None,    false, "BowRelease",   0.4f,  nullptr},
  {  5, "AR-7 Rifle",      Kind::Gun,     Mode::Auto,          Reload::Magazine,      false, true,  true,  30, 120, 240,  14, 0.097f, 0.018f, 120, 1,  1.4f,  0.9f,    1.75f, Shell::Rifle,   false, "FireAR7",      0.45f, "ReloadRifle"},
  {  6, "Battle Rifle",    Kind::Gun,     Mode::SemiOrAuto,    Reload::Magazine,      false, true,  true,  20,  80, 160,  22, 0.15f,  0.014f, 140, 1,  2.2f,  1.0f,    2.0f,  Shell::Rifle,   false, "FireBattle",   0.5f,  "ReloadRifle"},
  {  7, "Squad LMG",       Kind::Gun,     Mode::Auto,          Reload::Magazine,      false, true,  true, 100, 200, 400,  12, 0.085f, 0.028f, 120, 1,  1.1f,  1.2f,    3.2f,  Shell::Rifle,   false, "FireLMG",      0.5f,  "ReloadBelt"},
  {  8, "Marksman DMR",    Kind::Gun,     Mode::Semi,          Reload::Magazine,      false, true,  true,  10,  40,  80,  40, 0.35f,  0.002f, 250, 1,  3.5f,  0.6f,    2.2f,  Shell::Rifle,   false, "FireDMR",      0.7f,  "ReloadRifle"},
  {  9, "Burst Carbine",   Kind::Gun,     Mode::SemiBurstAuto, Reload::Magazine,      false, true,  true,  30, 120, 240,  13, 0.08f,  0.016f, 110, 1,  1.2f,  0.7f,    1.8f,  Shell::Rifle,   false, "FireCarbine",  0.4f,  "ReloadMag"},
  { 10, "Frag Grenade",    Kind::Grenade, Mode::Auto,          Reload::None,          true,  false, false,  0,   3,   6,   0, 1.0f,   0,      0,   1,  0,     0,       0,     Shell::None,    false, "GrenadeThrow", 0.4f,  nullptr},
  { 11, "Heavy Grenade",   Kind::Grenade, Mode::Auto,          Reload::None,          true,  false, false,  0,   1,   3,   0, 1.2f,   0,      0,   1,  0,     0,       0,     Shell::None,    false, "GrenadeThrow", 0.4f,  nullptr},
  { 12, "Pistol",          Kind::Gun,     Mode::Semi,          Reload::Magazine,      true,  true,  true,  15,  60, 120,  15, 0.18f,  0.01f,  70,  1,  1.5f,  0.6f,    1.4f,  Shell::Pistol,  true,  "FirePistol",   0.35f, "ReloadPistol"},
  { 13, "Combat Knife",    Kind::Melee,   Mode::Semi,          Reload::None,          true,  false, false,  1,   0,   0,  60, 0.6f,   0,      1.8f, 1,  0,     0,       0,     Shell::None,    false, "KnifeSwing",   0.3f,  nullptr},
  { 14, "Machete",         Kind::Melee,   Mode::Semi,          Reload::None,          true,  false, false,  1,   0,   0,  90, 0.9f,   0,      2.2f, 1,  0,     0,       0,     Shell::None,    false, "MacheteSwing", 0.4f,  nullptr},
  // The ten store weapons (store weapon n in slot 15 + n).
  { 15, "Raptor SMG",      Kind::Gun,     Mode::Auto,          Reload::Magazine,      true,  true,  true,  25, 150, 300,  10, 0.075f, 0.025f, 80,  1,  0.9f,  0.7f,    1.5f,  Shell::Pistol,  false, "FireRaptor",   0.3f,  "ReloadMag"},
  { 16, "Viper Carbine",   Kind::Gun,     Mode::SemiOrAuto,    Reload::Magazine,      true,  true,  true,  30, 150, 300,  13, 0.09f,  0.018f, 110, 1,  1.2f,  0.8f,    1.7f,  Shell::Rifle,   false, "FireViper",    0.4f,  "ReloadMag"},
  { 17, "Bulldog Shotgun", Kind::Shotgun, Mode::Semi,          Reload::RoundByRound,  true,  true,  true,   6,  30,  60,  11, 0.9f,   0.07f,  35,  9,  3.5f,  1.8f,    0.55f, Shell::Shotgun, false, "FireBulldog",  0.6f,  "ShellIn"},
  { 18, "Falcon AR",       Kind::Gun,     Mode::Auto,          Reload::Magazine,      true,  true,  true,  30, 180, 360,  15, 0.097f, 0.016f, 130, 1,  1.3f,  0.8f,    1.75f, Shell::Rifle,   false, "FireFalcon",   0.45f, "ReloadRifle"},
  { 19, "Hornet PDW",      Kind::Gun,     Mode::Auto,          Reload::Magazine,      true,  true,  true,  40, 160, 320,   9, 0.06f,  0.03f,  70,  1,  0.7f,  0.9f,    1.6f,  Shell::Pistol,  false, "FireHornet",   0.3f,  "ReloadMag"},
  { 20, "Titan LMG",       Kind::Gun,     Mode::Auto,          Reload::Magazine,      true,  true,  true,  80, 240, 480,  16, 0.09f,  0.03f,  120, 1,  1.6f,  1.4f,    3.5f,  Shell::Rifle,   false, "FireTitan",    0.55f, "ReloadBelt"},
  { 21, "Ghost Sniper",    Kind::Gun,     Mode::Semi,          Reload::Magazine,      true,  true,  true,   5,  25,  50,  90, 1.2f,   0.001f, 300, 1,  6.0f,  1.0f,    2.8f,  Shell::Rifle,   false, "FireGhost",    0.9f,  "ReloadBolt"},
  { 22, "Storm Burst",     Kind::Gun,     Mode::Burst,         Reload::Magazine,      true,  true,  true,  36, 144, 288,  17, 0.07f,  0.012f, 130, 1,  1.1f,  0.6f,    1.9f,  Shell::Rifle,   false, "FireStorm",    0.4f,  "ReloadMag"},
  { 23, "Longbow X",       Kind::Bow,     Mode::Auto,          Reload::None,          true,  true,  true,   0,  15,  30,  70, 0.7f,   0.002f, 120, 1,  0.6f,  0.2f,    0,     Shell::None,    false, "BowRelease",   0.4f,  nullptr},
  { 24, "Reaper Auto",     Kind::Shotgun, Mode::Auto,          Reload::Magazine,      true,  true,  true,  12,  48,  96,   8, 0.25f,  0.08f,  30,  7,  2.5f,  1.6f,    2.4f,  Shell::Shotgun, false, "FireReaper",   0.5f,  "ReloadDrum"},
}};

// Order matters here, since an entry holds no slot of its own. Ghost Sniper is at index 6, so it
// belongs to slot 15 + 6 = 21, and moving it would attach its 3000 coins to another weapon. The
// names repeat those in the weapon rows, so a rename has to be made in both places. The tenth
// entry, index 9, lands on slot 24, the last one; an eleventh would point at slot 25, for which
// the lookup returns null until the weapon table grows too.
const std::array<StoreWeapon, kStoreWeapons> kStore{{
    {"Raptor SMG", 0, 0},        {"Viper Carbine", 800, 2}, {"Bulldog Shotgun", 1200, 3}, {"Falcon AR", 1500, 3},
    {"Hornet PDW", 1800, 4},     {"Titan LMG", 2500, 5},    {"Ghost Sniper", 3000, 6},    {"Storm Burst", 3500, 7},
    {"Longbow X", 4000, 8},      {"Reaper Auto", 5000, 10},
}};

// The weapon rows for slots 10 and 11 carry damage 0; the blast figures are here instead, 200
// damage within radius 7 for the first and 300 within 9 for the second. Pool indices use the
// enumerators because those count up from None, which makes them 18 and 19 now; inserting a pool
// entry ahead of them shifts the numbers and these rows follow. Neither may be 0, which a weapon
// takes as hit-scan.
const std::array<GrenadeEntry, 2> kGrenades{{
    {kFragGrenadeSlot, pool::FragGrenade, 2.0f, 200, 7, 15},
    {kHeavyGrenadeSlot, pool::HeavyGrenade, 2.5f, 300, 9, 22},
}};
// clang-format on

const WeaponEntry* find(int slot) {
  // The test has to come before the cast below: a slot of -1 would turn into a huge unsigned
  // index, and the array's operator[] isn't required to check its bounds. Slots 0 to 24 pass,
  // while -1 and 25 both give null, so callers must test the result before reading through it.
  if (slot < 0 || slot >= kSlots) return nullptr;
  // Points straight into the table rather than at a copy, so the result stays valid for the whole
  // run and must not be freed. The row is found by position in constant time: slot 21 gives the
  // twenty-second row, whose own slot column also says 21.
  return &kWeapons[static_cast<std::size_t>(slot)];
}

}  // namespace weapon_catalogue
