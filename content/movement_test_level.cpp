/*
 * Lays out a strip of movement test lanes from the same constants the header uses for its start
 * positions. Two tables hold the plain boxes and the ramps; the build function turns them into
 * solid objects under one level object, then adds tagged tiles, a water trigger, a sun and the
 * level volumes. The registered scene runs that build and then spawns the player on the flat lane.
 */
#include "content/movement_test_level.h"

#include <string>

#include "content/kit.h"
#include "content/level_volumes.h"
#include "content/player_rig.h"
#include "content/scenes.h"
#include "core/layers.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"
#include "player/water_zone.h"

namespace {

using eng::Quat;
using eng::Vec3;
using namespace movement_level;

// The position is the box's middle, so a block on the floor sits at half its height and a ceiling
// at its underside plus half its 0.5 m thickness: 1.6 + 0.25 leaves 1.6 m free. The ground's top
// is y = 0 (-0.5 + 1 / 2).
struct Piece {
  const char* name;
  Vec3 centre;
  Vec3 size;
  const char* tag = "Untagged";
};

// Walls, steps, ceilings and ledges: plain boxes on the ground layer.
constexpr Piece kPieces[] = {
    {"Ground", {55, -0.5f, 0}, {150, 1, 70}},
    {"Flat Wall", {0, 1.5f, kFlatWallZ + 0.5f}, {8, 3, 1}},
    {"Gentle Ramp Top", {10, 3, 13.2f}, {4, 6, 5.6f}},
    {"Low Step", {30, kLowStepHeight / 2, 4}, {6, kLowStepHeight, 8}},
    {"Lift Step", {40, kLiftStepHeight / 2, 4}, {6, kLiftStepHeight, 8}},
    {"High Step", {50, kHighStepHeight / 2, 4}, {6, kHighStepHeight, 8}},
    {"Crouch Ceiling", {60, kCrouchCeilingHeight + 0.25f, (kCeilingNearZ + kCeilingFarZ) / 2}, {6, 0.5f, 6}},
    {"Prone Ceiling", {70, kProneCeilingHeight + 0.25f, (kCeilingNearZ + kCeilingFarZ) / 2}, {6, 0.5f, 6}},
    {"Short Ledge", {80, kShortLedgeHeight / 2, kLedgeEdgeZ - 4}, {6, kShortLedgeHeight, 8}},
    {"Mid Ledge", {90, kMidLedgeHeight / 2, kLedgeEdgeZ - 4}, {6, kMidLedgeHeight, 8}},
    {"Tower", {100, kTowerHeight / 2, kLedgeEdgeZ - 4}, {6, kTowerHeight, 8}},
};

// The gentle ramp, 12 m at 30°, ends 12 sin 30° = 6 m up and 12 cos 30° = 10.39 m along, where
// "Gentle Ramp Top" (z 10.4 to 16, 6 m high) takes over; a new length or angle means moving that
// block too.
struct Ramp {
  const char* name;
  float x;
  float angle;  // degrees, rising along +z from z = 0
};
constexpr Ramp kRamps[] = {
    {"Gentle Ramp", kGentleRampStart.x, kGentleRampAngle},
    {"Steep Ramp", kSteepRampStart.x, kSteepRampAngle},
};
constexpr float kRampWidth = 4;
constexpr float kRampThickness = 0.5f;

}  // namespace

void buildMovementTestLevel(eng::Engine& engine) {
  eng::GameObject& level = engine.createObject("Movement Test Level");
  const auto concrete = eng::Material::create("Concrete", eng::Color(0.6f, 0.6f, 0.6f), eng::SurfaceLook::Concrete);
  const auto marked = eng::Material::create("Marked", eng::Color(0.8f, 0.5f, 0.2f));

  for (const Piece& p : kPieces) kit::solidBox(engine, &level, p.name, p.centre, p.size, concrete).setTag(p.tag);

  // The low edge of each ramp's top face lies on the floor at z = 0.
  for (const Ramp& r : kRamps)
    kit::ramp(engine, &level, r.name, Vec3(r.x, 0, 0), r.angle, {kRampWidth, kRampLength, kRampThickness}, marked);

  for (std::size_t i = 0; i < std::size(kSurfaceTags); ++i) {
    // The start's y is a body's centre, so it is left out here. A 0.1 m tile centred at y = 0
    // rises 0.05 m above the ground.
    const Vec3 centre(kSurfaceTilesStart.x, 0, kSurfaceTilesStart.z + kSurfaceTileSpacing * float(i));
    kit::solidBox(engine, &level, std::string("Floor ") + kSurfaceTags[i], centre, {3, 0.1f, 3}, marked)
        .setTag(kSurfaceTags[i]);
  }

  eng::GameObject& pool = engine.createObject("Pool Water", &level);
  pool.transform().setPosition(kPoolCentre + Vec3(0, kWaterSurface / 2, 0));
  pool.setLayer(layers::kWater);
  pool.setTag("Water");
  auto& water = pool.addComponent<eng::BoxCollider>();
  water.size = {2 * kPoolHalfSize, kWaterSurface, 2 * kPoolHalfSize};
  // A trigger, so that a body can enter the water instead of being stopped at its faces.
  water.isTrigger = true;
  pool.addComponent<WaterZone>();
  auto& surface = pool.addComponent<eng::Renderer>();
  surface.size = water.size;
  surface.setSharedMaterial(eng::Material::create("Water", eng::Color(0.2f, 0.4f, 0.8f, 0.5f), eng::SurfaceLook::Water));

  eng::GameObject& sun = engine.createObject("Sun", &level);
  sun.transform().setEulerAngles({50, -30, 0});
  sun.addComponent<eng::Light>().type = eng::LightType::Directional;

  level_volumes_content::addLevelVolumes(engine, level, &pool);
}

void registerMovementTestLevel(eng::Engine& engine) {
  registerGameScene(engine, kMovementTestLevel, [](eng::Engine& e) {
    buildMovementTestLevel(e);
    spawnPlayerRig(e, kFlatStart, Quat::identity());
  });
}
