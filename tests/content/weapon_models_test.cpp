// The weapons' shapes: each catalogue row drawn as its kind, scoped rifles with a scope.
#include "content/weapon_models.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/render/render.h"

namespace {

namespace wc = weapon_catalogue;
namespace wm = weapon_models;

TEST(WeaponModels, EachRowIsDrawnAsItsKindsShape) {
  struct Row {
    int slot;
    wm::Shape shape;
  };
  const Row rows[] = {
      {wc::kUnarmedSlot, wm::Shape::None},  {wc::kPistolSlot, wm::Shape::Pistol},
      {wc::kBackupSlot, wm::Shape::Pistol}, {wc::slotNamed("Raptor SMG"), wm::Shape::Smg},
      {wc::slotNamed("Falcon AR"), wm::Shape::Rifle}, {wc::slotNamed("Ghost Sniper"), wm::Shape::Sniper},
      {wc::slotNamed("Titan LMG"), wm::Shape::Lmg}, {wc::slotNamed("Bulldog Shotgun"), wm::Shape::Shotgun},
      {wc::kBowSlot, wm::Shape::Bow},       {wc::kKnifeSlot, wm::Shape::Knife},
      {wc::kMacheteSlot, wm::Shape::Machete}, {wc::kFragGrenadeSlot, wm::Shape::Grenade},
  };
  for (const Row& r : rows) {
    ASSERT_NE(wc::find(r.slot), nullptr) << r.slot;
    EXPECT_EQ(wm::shapeOf(*wc::find(r.slot)), r.shape) << wc::find(r.slot)->name;
  }
}

TEST(WeaponModels, EveryShapeHasABarrelAndABodyAndOnlyScopedRiflesAScope) {
  eng::Engine engine;
  for (const wc::WeaponEntry& row : wc::kWeapons) {
    SCOPED_TRACE(row.name);
    eng::GameObject& parent = engine.createObject("Model");
    const int parts = wm::buildModel(engine, parent, wm::shapeOf(row));
    if (row.kind == wc::Kind::Unarmed) {
      EXPECT_EQ(parts, 0);
      continue;
    }
    EXPECT_GE(parts, 3);
    EXPECT_EQ(parent.transform().childCount(), static_cast<std::size_t>(parts));
    EXPECT_NE(parent.transform().find("Gun Barrel"), nullptr);
    EXPECT_NE(parent.transform().find("Gun Body"), nullptr);
    const bool scoped = row.kind == wc::Kind::Gun && row.zoomFov <= 30;
    EXPECT_EQ(parent.transform().find("Gun Scope") != nullptr, scoped);
  }
  EXPECT_EQ(wm::buildModel(engine, engine.createObject("Empty"), static_cast<wm::Shape>(200)), 0);
}

}  // namespace
