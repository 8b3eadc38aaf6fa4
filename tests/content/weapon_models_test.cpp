// The weapons' shapes: each catalogue row drawn as its kind, scoped rifles with a scope; the
// same shapes in the characters' hands (each soldier's gun row names the one it shows) and as
// the pick-ups on the floor.
#include "content/weapon_models.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/agent_templates.h"
#include "content/agent_weapons.h"
#include "content/weapon_templates.h"
#include "core/mission_table.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/render/figure.h"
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

// A character holds the same parts as the model; long guns go to the shoulder, the rest in hand.
TEST(WeaponModels, AFiguresGunIsTheModelHeldByItsKind) {
  eng::Engine engine;
  for (int k = static_cast<int>(wm::Shape::Pistol); k <= static_cast<int>(wm::Shape::Grenade); ++k) {
    const auto shape = static_cast<wm::Shape>(k);
    SCOPED_TRACE(k);
    const eng::FigureGun gun = wm::figureGun(shape);
    EXPECT_EQ(gun.count, wm::buildModel(engine, engine.createObject("Model"), shape));
    const bool longGun = shape == wm::Shape::Smg || shape == wm::Shape::Rifle || shape == wm::Shape::Shotgun ||
                         shape == wm::Shape::Sniper || shape == wm::Shape::Lmg;
    EXPECT_EQ(gun.pistol, !longGun);
    if (longGun) {
      EXPECT_GE(gun.stock, 0.2f) << "its butt reaches back into the shoulder";
    }
  }
  auto& figure = engine.createObject("Soldier").addComponent<eng::Figure>();
  wm::holdIn(figure, wm::Shape::None);
  EXPECT_FALSE(figure.armed);
  wm::holdIn(figure, wm::Shape::Sniper);
  EXPECT_TRUE(figure.armed);
  EXPECT_EQ(figure.gun.count, wm::figureGun(wm::Shape::Sniper).count);
}

// Each soldier's figure holds the gun its row names: the companion's, the bots', and a story
// enemy's by its mission, from the first mission's to the last's.
TEST(WeaponModels, EachSoldierHoldsTheGunItsRowNames) {
  using agent_templates::AgentKind;
  eng::Engine engine;
  auto heldBy = [&](AgentKind kind, int mission) {
    eng::GameObject& root = engine.createObject("Soldier");
    const agent_weapons::Armoury arms =
        agent_weapons::makeArmoury(engine, "Arms", agent_templates::gunTuningFor(kind, mission));
    agent_templates::buildAgent(engine, root, kind, agent_templates::kEnemyTeam, &arms);
    const auto* f = root.getComponentInChildren<eng::Figure>(true);
    return f && f->armed ? f->gun.count : -1;
  };
  struct Row {
    const char* who;
    AgentKind kind;
    int mission;
    wm::Shape shape;
  };
  const Row rows[] = {
      {"the companion", AgentKind::Companion, 0, agent_weapons::companionTuning().model},
      {"a bot", AgentKind::TdmBot, 0, agent_weapons::botTuning().model},
      {"the first mission's enemy", AgentKind::StoryEnemy, 0, agent_weapons::storyEnemyTuning(0).model},
      {"the last mission's enemy", AgentKind::StoryEnemy, mission_table::kCount - 1,
       agent_weapons::storyEnemyTuning(mission_table::kCount - 1).model},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.who);
    EXPECT_NE(r.shape, wm::Shape::None);
    EXPECT_EQ(heldBy(r.kind, r.mission), wm::figureGun(r.shape).count);
  }
  // The story enemies' guns grow with the missions: not one shape from the first to the last.
  EXPECT_NE(agent_weapons::storyEnemyTuning(0).model, agent_weapons::storyEnemyTuning(mission_table::kCount - 1).model);
}

// A weapon lying on the floor shows its model, not a box.
TEST(WeaponModels, APickupShowsItsWeaponsModel) {
  eng::Engine engine;
  const int slot = wc::slotNamed("Ghost Sniper");
  eng::GameObject& pickup = weapon_content::makeWeaponPickup(engine, slot, {0, 0, 0});
  EXPECT_EQ(pickup.getComponent<eng::Renderer>(), nullptr) << "drawn as a box";
  const eng::Transform* model = pickup.transform().find("Model");
  ASSERT_NE(model, nullptr);
  EXPECT_NE(model->find("Gun Scope"), nullptr);
  EXPECT_EQ(model->childCount(), static_cast<std::size_t>(wm::figureGun(wm::Shape::Sniper).count));
}

}  // namespace
