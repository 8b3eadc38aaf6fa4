#pragma once
// The scene layers and surface tags that decide what a shot, a blade, an arrow or a blast does
// where it lands. The levels are built with these roles.
#include <cstdint>

namespace hit_layers {

inline constexpr int kProps = 0;        // level geometry and props
inline constexpr int kBreakables = 1;   // glass and crates (arrows look for them here)
inline constexpr int kIgnoreRaycast = 2;
inline constexpr int kNoMarks9 = 9;     // never marked
inline constexpr int kPlayer = 11;      // the player's body
inline constexpr int kShells = 12;      // ejected shells
inline constexpr int kCharacters = 13;  // NPC body parts; never marked
inline constexpr int kWater = 18;       // water surfaces
inline constexpr int kExplosives = 24;  // explosive props

constexpr uint32_t bit(int layer) { return 1u << (layer & 31); }

}  // namespace hit_layers

namespace surface_tags {

inline constexpr const char* Dirt = "Dirt";
inline constexpr const char* Metal = "Metal";
inline constexpr const char* Wood = "Wood";
inline constexpr const char* Stone = "Stone";
inline constexpr const char* Glass = "Glass";
inline constexpr const char* Water = "Water";
inline constexpr const char* Flesh = "Flesh";
inline constexpr const char* HitBox = "HitBox";
inline constexpr const char* CompanionHitBox = "CompanionHitBox";
inline constexpr const char* NoHitMark = "NoHitMark";
inline constexpr const char* PickUp = "PickUp";
inline constexpr const char* Usable = "Usable";
inline constexpr const char* Untagged = "Untagged";

}  // namespace surface_tags
