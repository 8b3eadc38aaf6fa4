// The player rig in the mission scene: wired to the controller, standing on the building's
// floors and walking where it faces while the mission runs.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "content/building_v2.h"
#include "content/movement_test_level.h"
#include "content/player_rig.h"
#include "content/scenes.h"
#include "core/game_manager.h"
#include "core/layers.h"
#include "core/settings_keys.h"
#include "missions/game_controller.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/input/input.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"
#include "platform/store/settings_store.h"
#include "player/fps_player.h"
#include "player/fps_rigid_body_walker.h"
#include "tests/support/game_state.h"
#include "tests/support/soldiers.h"
#include "weapons/player_weapons.h"
#include "weapons/weapon_behavior.h"

namespace {

using eng::GameObject;
using eng::Vec3;

constexpr float kStandHeight = player_rig::kBodyCentreHeight;  // a standing body's centre above its floor

class BuildingV2Player : public eng::testing::GameTest {
 protected:
  BuildingV2Player() {
    registerAllScenes(engine);
    registerGameScene(engine, "LevelSelection", {});
  }
  // The mission number has to be stored before the load, as the scene picks its mission by it.
  // Soldiers are told to hold fire only afterwards, once the scene is there. A second call
  // replaces the scene, so references taken from the helpers below must be fetched again.
  void load(int mission) {
    engine.settings().setInt(keys::Level, mission);
    engine.loadSceneNow(kBuildingV2Scene);
    eng::testing::holdSoldiersFire(engine);
  }
  // Looked up on each call instead of being kept, so it follows a reload. It needs a loaded
  // mission scene: the result is dereferenced without a null check.
  GameController& gc() { return *engine.findComponent<GameController>(); }
  GameObject& player() { return *gc().FpsPlyer; }
  FPSRigidBodyWalker& walker() { return *player().getComponent<FPSRigidBodyWalker>(); }
  // Returns a copy of the position. The index is not checked, so the mission must be within the
  // controller's spawn points.
  Vec3 spawn(int mission) { return gc().Spawnpoints[static_cast<std::size_t>(mission)]->transform().position(); }

  eng::ScriptedInput script{engine.input()};
};

TEST_F(BuildingV2Player, TheControllerDrivesTheRealRig) {
  load(3);
  GameController& c = gc();
  GameObject* root = c.FpsPlyer.get();
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->name(), "FpsPlyer");
  EXPECT_TRUE(root->compareTag("Player"));
  EXPECT_EQ(root->layer(), layers::kPlayer);
  EXPECT_NE(root->getComponent<eng::Rigidbody>(), nullptr);
  EXPECT_NE(root->getComponent<FPSRigidBodyWalker>(), nullptr);
  // The tag lookup must lead to the very object the controller holds; other code finds the player
  // by tag, and two players would split the game's state.
  EXPECT_EQ(engine.findWithTag("Player"), root);

  GameObject* weapons = c.fpsWeapon.get();
  ASSERT_NE(weapons, nullptr);
  EXPECT_EQ(weapons->name(), "FPS Weapons");
  ASSERT_NE(weapons->getComponent<PlayerWeapons>(), nullptr);
  EXPECT_EQ(engine.find("FPS Weapons"), weapons);
  GameObject* slot = c.CurrentWeapon.get();
  ASSERT_NE(slot, nullptr);
  EXPECT_EQ(slot->name(), "Slot 0");
  EXPECT_EQ(slot->transform().parent()->gameObject().name(), "Weapon Pivot V Bob");
  EXPECT_EQ(weapons->getComponent<PlayerWeapons>()->weaponOrder.size(), static_cast<std::size_t>(player_rig::kWeaponSlots));

  // One view: the rig's camera and HUD canvas, no camera of the scene's own.
  std::vector<eng::Camera*> cameras;
  engine.findComponents(cameras);
  int mainCameras = 0;
  // A tag match adds one, so further cameras are allowed as long as just one of them is tagged as
  // the main one.
  for (eng::Camera* cam : cameras) mainCameras += cam->gameObject().compareTag("MainCamera");
  EXPECT_EQ(mainCameras, 1);
  ASSERT_NE(eng::Camera::main(engine), nullptr);
  ASSERT_NE(root->transform().find("CameraObj/Main Camera"), nullptr);
  EXPECT_EQ(&eng::Camera::main(engine)->gameObject(), &root->transform().find("CameraObj/Main Camera")->gameObject());
  EXPECT_NE(engine.find("canvasObj"), nullptr);

  // The rig stands where the controller puts it: the spawn point marks the body's centre.
  EXPECT_EQ(root->transform().position(), spawn(3));
  // The check above is exact because no frame has run since the load. After half a second of
  // physics only the height is compared, with a small tolerance for the body settling on the
  // floor.
  seconds(0.5);
  EXPECT_NEAR(root->transform().position().y, spawn(3).y, 0.05f);
  EXPECT_TRUE(walker().grounded);
}

// Forward held for three seconds: the rig walks along its facing, on its floor, and the
// mission goes on.
TEST_F(BuildingV2Player, HoldingForwardWalksTheRigAlongItsFacing) {
  // The floor heights are multiples of a 3.2 storey: mission 5 starts one storey up at 3.2,
  // mission 15 three storeys up at 9.6.
  struct Case {
    const char* where;
    int mission;
    float floor;
  };
  const Case cases[] = {
      {"the ground floor", 0, 0.0f},
      {"the first storey", 5, 3.2f},
      {"the top storey", 15, 9.6f},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.where);
    load(k.mission);
    seconds(0.5);
    // Measured after the body has settled, so that any drop at the spawn point doesn't count as
    // walking.
    const Vec3 start = player().transform().position();
    EXPECT_NEAR(start.x, spawn(k.mission).x, 0.05f);
    EXPECT_NEAR(start.z, spawn(k.mission).z, 0.05f);
    EXPECT_NEAR(start.y, k.floor + kStandHeight, 0.05f);
    ASSERT_TRUE(walker().grounded);
    const Vec3 facing = player().transform().forward();
    EXPECT_NEAR(facing.y, 0.0f, 1e-4f);

    ASSERT_TRUE(script.hold("Forward"));
    seconds(3);
    const Vec3 end = player().transform().position();
    // Read while the key is still held, and the end position with it; the slide after the release
    // must not add to the distance.
    const bool groundedWhileWalking = walker().grounded;
    script.release("Forward");
    seconds(0.5);

    const Vec3 moved = end - start;
    // Splits the walk into the part along the facing and the rest. With a facing of (0, 0, 1) and
    // a move of (0.1, 0, 9.5), along is 9.5 and across is (0.1, 0, 0): far enough forward, and
    // within the 0.2 allowed sideways. The split relies on the facing being level and of unit
    // length.
    const float along = eng::dot(moved, facing);
    const Vec3 across = moved - facing * along;
    EXPECT_GT(along, 9.0f);                        // at walking speed, after the speed-up
    EXPECT_LT(along, 3 * walker().walkSpeed + 0.1f);  // never faster than walking
    EXPECT_LT(std::hypot(across.x, across.z), 0.2f);
    EXPECT_NEAR(end.y, k.floor + kStandHeight, 0.05f);
    EXPECT_TRUE(groundedWhileWalking);
    EXPECT_TRUE(walker().grounded);
    // It stops when let go.
    const Vec3 rest = player().transform().position();
    // The body has had half a second to slow down by now, so this second half-second must show it
    // at rest.
    seconds(0.5);
    EXPECT_LT((player().transform().position() - rest).magnitude(), 0.05f);

    GameController& c = gc();
    EXPECT_FALSE(c.isFinishedLevel);
    EXPECT_FALSE(c.LevelFail->activeSelf());
    EXPECT_FALSE(c.DefeatEffect->activeSelf());
    EXPECT_GT(c.timer, 0.0f);
    // By now 0.5 + 3 + 0.5 + 0.5 = 4.5 seconds have been played, so a running mission clock has
    // lost more than four.
    EXPECT_LT(c.timer, GameController::kMissionSeconds - 4);
    EXPECT_TRUE(c.Levels[static_cast<std::size_t>(k.mission)]->activeInHierarchy());
    // Exact equality: neither a soldier nor the walk itself may have cost any health.
    EXPECT_EQ(player().getComponent<FPSPlayer>()->hitPoints, 100.0f);
    EXPECT_EQ(engine.timeScale(), 1.0f);
  }
}

// The player is found by tag here and not through gc(), so the test doesn't depend on this scene
// having a mission controller.
TEST_F(BuildingV2Player, TheMovementLevelIsAScene) {
  ASSERT_TRUE(engine.hasScene(kMovementTestLevel));
  engine.loadSceneNow(kMovementTestLevel);
  seconds(0.5);
  GameObject* root = engine.findWithTag("Player");
  ASSERT_NE(root, nullptr);
  EXPECT_NEAR(root->transform().position().y, movement_level::kFlatStart.y, 0.05f);
  EXPECT_TRUE(root->getComponent<FPSRigidBodyWalker>()->grounded);
}

}  // namespace
