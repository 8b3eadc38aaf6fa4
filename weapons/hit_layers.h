#pragma once
// The layer roles and surface tags that decide what a shot, a blade, an arrow or a blast does
// where it lands. The levels are built with these roles.
#include <cstdint>

#include "core/layers.h"

namespace hit_layers {

// The roles of the game's layers (core/layers.h) in a hit.
inline constexpr int kProps = layers::kGround;  // level geometry and props
inline constexpr int kBreakables = layers::kBreakables;
inline constexpr int kIgnoreRaycast = layers::kIgnoreRaycast;
inline constexpr int kNoMarks9 = layers::kLayer9;  // never marked
inline constexpr int kPlayer = layers::kPlayer;
inline constexpr int kShells = layers::kShells;
inline constexpr int kCharacters = layers::kCharacters;  // NPC body parts; never marked
inline constexpr int kWater = layers::kWater;
inline constexpr int kExplosives = layers::kExplosives;

using layers::bit;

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
