#include "content/movement_test_level.h"

#include <cmath>
#include <memory>
#include <string>

#include "content/layers.h"
#include "content/player_rig.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"
#include "player/water_zone.h"

namespace {

using eng::Quat;
using eng::Vec3;
using namespace movement_level;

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

eng::GameObject& box(eng::Engine& engine, eng::GameObject& parent, const std::string& name, Vec3 centre, Vec3 size,
                     Quat rotation, const std::shared_ptr<eng::Material>& material) {
  eng::GameObject& o = engine.createObject(name, &parent);
  o.transform().setPositionAndRotation(centre, rotation);
  o.setLayer(layers::kGround);
  o.addComponent<eng::BoxCollider>().size = size;
  auto& r = o.addComponent<eng::Renderer>();
  r.mesh = eng::MeshKind::Box;
  r.size = size;
  r.setSharedMaterial(material);
  return o;
}

}  // namespace

void buildMovementTestLevel(eng::Engine& engine) {
  eng::GameObject& level = engine.createObject("Movement Test Level");
  const auto concrete = eng::Material::create("Concrete", eng::Color(0.6f, 0.6f, 0.6f));
  const auto marked = eng::Material::create("Marked", eng::Color(0.8f, 0.5f, 0.2f));

  for (const Piece& p : kPieces) box(engine, level, p.name, p.centre, p.size, Quat::identity(), concrete).setTag(p.tag);

  for (const Ramp& ramp : kRamps) {
    const Quat tilt = Quat::euler(-ramp.angle, 0, 0);
    // Place the box so that the low edge of its top face lies on the floor at z = 0.
    const Vec3 lowEdge(ramp.x, 0, 0);
    const Vec3 centre = lowEdge - tilt * Vec3(0, kRampThickness / 2, -kRampLength / 2);
    box(engine, level, ramp.name, centre, {kRampWidth, kRampThickness, kRampLength}, tilt, marked);
  }

  for (std::size_t i = 0; i < std::size(kSurfaceTags); ++i) {
    const Vec3 centre(kSurfaceTilesStart.x, 0, kSurfaceTilesStart.z + kSurfaceTileSpacing * float(i));
    box(engine, level, std::string("Floor ") + kSurfaceTags[i], centre, {3, 0.1f, 3}, Quat::identity(), marked)
        .setTag(kSurfaceTags[i]);
  }

  eng::GameObject& pool = engine.createObject("Pool Water", &level);
  pool.transform().setPosition(kPoolCentre + Vec3(0, kWaterSurface / 2, 0));
  pool.setLayer(layers::kWater);
  pool.setTag("Water");
  auto& water = pool.addComponent<eng::BoxCollider>();
  water.size = {2 * kPoolHalfSize, kWaterSurface, 2 * kPoolHalfSize};
  water.isTrigger = true;
  pool.addComponent<WaterZone>();
  auto& surface = pool.addComponent<eng::Renderer>();
  surface.size = water.size;
  surface.setSharedMaterial(eng::Material::create("Water", eng::Color(0.2f, 0.4f, 0.8f, 0.5f)));

  eng::GameObject& sun = engine.createObject("Sun", &level);
  sun.transform().setEulerAngles({50, -30, 0});
  sun.addComponent<eng::Light>().type = eng::LightType::Directional;
}

void registerMovementTestLevel(eng::Engine& engine) {
  engine.registerScene(kMovementTestLevel, [](eng::Engine& e) {
    buildMovementTestLevel(e);
    spawnPlayerRig(e, kFlatStart, Quat::identity());
  });
}
