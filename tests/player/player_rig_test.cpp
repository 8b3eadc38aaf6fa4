/*
 * Checks the spawned player rig as a whole, using RigTest's `load` to build it on a flat floor.
 * The first tests read the settled state: object names, links between components, and the layers
 * that ignore each other. The later ones turn the view, measure where the body and camera rest,
 * let the level fade run and click the auto-fire buttons.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/render/render.h"
#include "platform/ui/ui.h"
#include "player/hud_text.h"
#include "player/level_load_fade.h"
#include "player/pain_fade.h"
#include "player/weapon_pivot.h"
#include "tests/player/vitals_rig.h"

namespace vitals_test {
namespace {

TEST_F(RigTest, TheRigCarriesTheNamesTheGameLooksFor) {
  load();
  // These strings are lookup keys and have to match letter for letter, "FpsPlyer" included.
  EXPECT_EQ(root->name(), "FpsPlyer");
  EXPECT_EQ(root->tag(), "Player");
  EXPECT_EQ(root->layer(), layers::kPlayer);
  EXPECT_EQ(engine.findWithTag("Player"), root);
  for (const char* name : {"CameraObj", "Main Camera", "weaponCameraObj", "FPS Weapons", "Weapon Pivot",
                           "Weapon Pivot V Bob", "canvasObj", "healthUiObj", "healthUiObjShadow", "ammoUiObj",
                           "crosshairUiObj", "levelLoadFadeObj", "Autofirefalse"})
    EXPECT_NE(engine.find(name), nullptr) << name;
  EXPECT_EQ(eng::Camera::main(engine), obj("Main Camera").getComponent<eng::Camera>());
  EXPECT_EQ(weapons().weaponOrder.size(), static_cast<std::size_t>(player_rig::kWeaponSlots));
  // One child for each slot and nothing else, so any further object parented here breaks the
  // count.
  EXPECT_EQ(obj("Weapon Pivot V Bob").transform().childCount(), static_cast<std::size_t>(player_rig::kWeaponSlots));
}

TEST_F(RigTest, TheStartedPlayerIsWiredUp) {
  load();
  FPSPlayer& p = player();
  EXPECT_EQ(p.InputComponent.get(), &input());
  EXPECT_EQ(p.FPSWalkerComponent.get(), &walker());
  EXPECT_EQ(p.IronsightsComponent.get(), &aim());
  EXPECT_EQ(p.CameraControlComponent.get(), &camera());
  EXPECT_EQ(p.MouseLookComponent.get(), &look());
  EXPECT_EQ(p.PlayerWeaponsComponent.get(), &weapons());
  EXPECT_NE(p.WeaponPivotComponent.get(), nullptr);
  EXPECT_NE(p.otherfx.get(), nullptr);
  EXPECT_NE(p.hitmarkfx.get(), nullptr);
  // Both null checks would also pass with a single shared object; the two have to be distinct.
  EXPECT_NE(p.otherfx.get(), p.hitmarkfx.get());
  EXPECT_EQ(p.PainColor, p.painFadeImage->color);
  EXPECT_FALSE(p.painFadeObj->activeSelf());
  EXPECT_TRUE(p.AutoFire);
  EXPECT_EQ(p.HealthText->guiTextComponent->text, "100");
  EXPECT_FALSE(p.hungerUiObj->activeSelf());
  EXPECT_FALSE(p.waveUiObj->activeSelf());
  auto& physics = engine.ensureModule<eng::PhysicsWorld>();
  // Ignored layer pairs belong to the physics world, not to the rig's objects, so they are read
  // from there.
  EXPECT_TRUE(physics.getIgnoreLayerCollision(layers::kPlayer, layers::kShells));
  EXPECT_TRUE(physics.getIgnoreLayerCollision(layers::kLayer8, layers::kCharacters));
}

// The body follows the view's yaw. A camera still parented to it would add the body's 90 degrees
// to its own.
TEST_F(RigTest, TheViewAndTheWeaponsLeaveTheTurningBody) {
  load();
  EXPECT_EQ(obj("CameraObj").transform().parent(), nullptr);
  EXPECT_EQ(obj("FPS Weapons").transform().parent(), nullptr);
  // Turning the view turns the body once, not twice.
  for (int i = 0; i < 10; ++i) {
    // 2.25 units at 4 degrees each make 9 degrees a frame, so 90 after ten frames. The thirty
    // frames without input that follow give the body time to catch up.
    script.axis("Mouse X", 2.25f);
    frames(1);
  }
  frames(30);
  EXPECT_NEAR(look().rotationX, 90, 1e-3f);
  EXPECT_NEAR(obj("CameraObj").transform().eulerAngles().y, 90, 0.5f);
  EXPECT_NEAR(root->transform().eulerAngles().y, 90, 0.5f);
}

TEST_F(RigTest, TheRigStandsOnTheFloorWhereItWasSpawned) {
  load({}, 1.0f);
  EXPECT_NEAR(root->transform().position().x, kStand.x, 0.01f);
  EXPECT_NEAR(root->transform().position().z, kStand.z, 0.01f);
  EXPECT_NEAR(root->transform().position().y, kStand.y, 0.05f);
  EXPECT_TRUE(walker().grounded);
  // The camera sits at the standing eye height above the body.
  EXPECT_NEAR(obj("Main Camera").transform().position().y - root->transform().position().y,
              walker().standingCamHeight, 0.05f);
}

TEST_F(RigTest, TheLevelFadesInFromBlack) {
  // The short settling time catches the fade while it is still more than half opaque.
  load({}, 0.1f);
  eng::Image& fade = *obj("levelLoadFadeObj").getComponent<eng::Image>();
  EXPECT_GT(fade.color.a, 0.5f);
  seconds(1.6);
  // Compared exactly, so the fade has to end at zero rather than merely come close to it.
  EXPECT_EQ(fade.color.a, 0);
}

// Two buttons share one place, and clicking one hides it and shows the other. That is why the
// second click on "Autofiretrue" reports it as inactive.
TEST_F(RigTest, AutoFireControlsSwapWhenClicked) {
  load();
  EXPECT_EQ(eng::clickButton(engine, "Autofirefalse"), eng::ClickResult::Clicked);
  EXPECT_FALSE(player().AutoFire);
  EXPECT_EQ(eng::clickButton(engine, "Autofiretrue"), eng::ClickResult::Clicked);
  EXPECT_TRUE(player().AutoFire);
  EXPECT_EQ(eng::clickButton(engine, "Autofiretrue"), eng::ClickResult::Inactive);
}

}  // namespace
}  // namespace vitals_test
