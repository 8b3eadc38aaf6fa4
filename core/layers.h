#pragma once
// The scene layers the game uses, the masks built from them and the layer pairs that never
// collide. Content places objects on these layers and the player's code tests them, so each
// number is written once, here.
#include <array>
#include <cstdint>

namespace layers {

inline constexpr int kGround = 0;          // level geometry and props; walkable ground for move orders
inline constexpr int kBreakables = 1;      // glass and crates (arrows look for them here)
inline constexpr int kIgnoreRaycast = 2;   // stays out of ray casts
inline constexpr int kLayer8 = 8;          // kept apart from the player, shells and characters
inline constexpr int kLayer9 = 9;          // never takes a bullet mark
inline constexpr int kLayer10 = 10;
inline constexpr int kPlayer = 11;         // the player's body and its colliders
inline constexpr int kShells = 12;         // ejected shells
inline constexpr int kCharacters = 13;     // soldiers and simple NPCs
inline constexpr int kWater = 18;          // water volumes
inline constexpr int kExplosives = 24;     // explosive props

constexpr uint32_t bit(int layer) { return 1u << (layer & 31); }

struct LayerPair {
  int a;
  int b;
};
// Switched off when the player starts: shells pass through the player and each other, and
// layer 8 meets none of these.
inline constexpr std::array<LayerPair, 7> kIgnoredLayerPairs{{
    {kPlayer, kShells},
    {kShells, kShells},
    {kLayer8, kIgnoreRaycast},
    {kLayer8, kCharacters},
    {kLayer8, kShells},
    {kLayer8, kPlayer},
    {kLayer8, kLayer10},
}};

// What the walker's probes and clearance checks test: everything solid but the player itself,
// shells and water (whose volumes are triggers the body swims in, not ground to stand on).
inline constexpr uint32_t kPlayerClipMask =
    ~(bit(kIgnoreRaycast) | bit(kPlayer) | bit(kShells) | bit(kWater));

}  // namespace layers
