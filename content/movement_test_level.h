#pragma once
// A small level for trying out the player's movement: lanes side by side along +z, each with
// one feature (flat run ending at a wall, ramps below and above the slope limit, steps below and
// above the step height, low ceilings, ledges to drop from, a pool, tagged floor tiles).
// Standing positions are where the body's centre rests (the rig's body-centre height above the
// floor), facing +z.
#include "content/player_rig.h"
#include "platform/base/math.h"

namespace eng {
class Engine;
}

inline constexpr const char* kMovementTestLevel = "MovementTestLevel";

namespace movement_level {

// Height of the body's centre above the floor it stands on.
inline constexpr float kStandHeight = player_rig::kBodyCentreHeight;

// Flat lane: open floor up to a wall whose near face is at kFlatWallZ.
inline constexpr eng::Vec3 kFlatStart{0, kStandHeight, -28};
inline constexpr float kFlatWallZ = 30;

// Ramps start at z = 0 and rise along +z.
inline constexpr eng::Vec3 kGentleRampStart{10, kStandHeight, -3};
inline constexpr float kGentleRampAngle = 30;  // below the walker's 40° limit
inline constexpr eng::Vec3 kSteepRampStart{20, kStandHeight, -3};
inline constexpr float kSteepRampAngle = 55;   // above it
inline constexpr float kRampLength = 12;

// Steps: a block whose near face is at z = 0, one height per lane.
inline constexpr eng::Vec3 kLowStepStart{30, kStandHeight, -3};
inline constexpr float kLowStepHeight = 0.3f;   // lower than the lift threshold: the capsule rolls over
inline constexpr eng::Vec3 kLiftStepStart{40, kStandHeight, -3};
inline constexpr float kLiftStepHeight = 0.6f;  // lifted by the walker
inline constexpr eng::Vec3 kHighStepStart{50, kStandHeight, -3};
inline constexpr float kHighStepHeight = 1.0f;  // above the 0.8 step height: a wall

// Ceilings over z in [0, 6], open in front.
inline constexpr eng::Vec3 kCrouchCeilingStart{60, kStandHeight, -1};
inline constexpr float kCrouchCeilingHeight = 1.6f;  // a crouched body fits, a standing one does not
inline constexpr eng::Vec3 kProneCeilingStart{70, kStandHeight, -1};
inline constexpr float kProneCeilingHeight = 1.15f;  // only a prone body fits
inline constexpr float kCeilingNearZ = 0;
inline constexpr float kCeilingFarZ = 6;

// Ledges: blocks of a given height whose far edge is at z = 0; the start is on top.
inline constexpr float kLedgeEdgeZ = 0;
inline constexpr eng::Vec3 kShortLedgeStart{80, 1.5f + kStandHeight, -2};
inline constexpr float kShortLedgeHeight = 1.5f;  // no landing sound
inline constexpr eng::Vec3 kMidLedgeStart{90, 4 + kStandHeight, -2};
inline constexpr float kMidLedgeHeight = 4;       // a landing, no damage
inline constexpr eng::Vec3 kTowerStart{100, 12 + kStandHeight, -2};
inline constexpr float kTowerHeight = 12;         // a fall that hurts

// A pool: water from the floor up to kWaterSurface over x in [106, 114], z in [-4, 4].
inline constexpr eng::Vec3 kPoolCentre{110, 0, 0};
inline constexpr float kWaterSurface = 3.5f;
inline constexpr float kPoolHalfSize = 4;

// Floor tiles tagged by surface, 4 m apart along z from z = -6.
inline constexpr eng::Vec3 kSurfaceTilesStart{120, kStandHeight + 0.05f, -6};
inline constexpr float kSurfaceTileSpacing = 4;
inline constexpr const char* kSurfaceTags[] = {"Wood", "Metal", "Stone", "Dirt"};

}  // namespace movement_level

// Builds the level into the current scene (without a player).
void buildMovementTestLevel(eng::Engine& engine);
// Registers the scene "MovementTestLevel": the level with the player standing at the start of the
// flat lane.
void registerMovementTestLevel(eng::Engine& engine);
