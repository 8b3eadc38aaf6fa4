// What the autoplayer counts as seen: a soldier inside the camera's view with a clear line from
// the eye. A wall between hides him; so does standing behind or beside the camera; his own body
// in the way of his head does not.
#include <gtest/gtest.h>

#include "autoplay/sight.h"
#include "core/layers.h"
#include "platform/core/game_object.h"
#include "platform/physics/colliders.h"
#include "platform/physics/world.h"
#include "platform/render/render.h"
#include "tests/support/fixture.h"

namespace {

using eng::Vec3;

class SightTest : public eng::testing::EngineTest {
 protected:
  SightTest() {
    eng::GameObject& cam = engine.createObject("Camera");
    cam.transform().setPosition({0, 1.7f, 0});  // looking along +z
    camera = &cam.addComponent<eng::Camera>();
    // The soldier: a body with a box for the torso and one for the head above it.
    soldier = &engine.createObject("Soldier");
    soldier->setLayer(layers::kCharacters);
    soldier->transform().setPosition({0, 1.2f, 12});
    soldier->addComponent<eng::BoxCollider>().size = {0.5f, 0.8f, 0.3f};
    eng::GameObject& head = engine.createObject("Head", soldier);
    head.setLayer(layers::kCharacters);
    head.transform().setPosition({0, 1.8f, 12});
    head.addComponent<eng::BoxCollider>().size = {0.25f, 0.25f, 0.25f};
    frames(1);
  }
  eng::GameObject& box(const char* name, Vec3 at, Vec3 size, int layer = layers::kGround) {
    eng::GameObject& o = engine.createObject(name);
    o.setLayer(layer);
    o.transform().setPosition(at);
    o.addComponent<eng::BoxCollider>().size = size;
    frames(1);
    return o;
  }
  bool sees(Vec3 point) {
    return autoplay::sees(*camera, engine.ensureModule<eng::PhysicsWorld>(), point, *soldier, autoplay::viewMask());
  }
  eng::Camera* camera = nullptr;
  eng::GameObject* soldier = nullptr;
};

TEST_F(SightTest, ASoldierInTheOpenAheadIsSeenAtTorsoAndHead) {
  EXPECT_TRUE(sees({0, 1.2f, 12}));
  EXPECT_TRUE(sees({0, 1.8f, 12}));
}

TEST_F(SightTest, AWallBetweenHidesHimWhole) {
  box("Wall", {0, 1.5f, 6}, {4, 3, 0.2f});
  EXPECT_FALSE(sees({0, 1.2f, 12}));
  EXPECT_FALSE(sees({0, 1.8f, 12}));
}

TEST_F(SightTest, ALowWallHidesHisTorsoButNotHisHead) {
  // Across the line to his torso, below the line to his head.
  box("Low wall", {0, 0.725f, 10}, {4, 1.45f, 0.2f});
  EXPECT_FALSE(sees({0, 1.2f, 12}));
  EXPECT_TRUE(sees({0, 1.8f, 12}));
}

TEST_F(SightTest, AnotherCharacterInTheWayHidesHim) {
  box("Comrade", {0, 1.5f, 8}, {0.6f, 1.6f, 0.4f}, layers::kCharacters);
  EXPECT_FALSE(sees({0, 1.2f, 12}));
}

TEST_F(SightTest, OutsideTheViewHeIsNotSeenWithNothingInTheWay) {
  // Behind the camera, far off to the side, and beyond the far plane.
  soldier->transform().setPosition({0, 1.2f, -12});
  frames(1);
  EXPECT_FALSE(sees({0, 1.2f, -12}));
  soldier->transform().setPosition({30, 1.2f, 6});
  frames(1);
  EXPECT_FALSE(sees({30, 1.2f, 6}));
  camera->farClip = 10;
  soldier->transform().setPosition({0, 1.2f, 12});
  frames(1);
  EXPECT_FALSE(sees({0, 1.2f, 12}));
}

TEST_F(SightTest, ThePlayersOwnBodyAndWaterDoNotBlockTheView) {
  box("Player body", {0, 1.0f, 0.5f}, {1, 2, 0.5f}, layers::kPlayer);
  box("Water", {0, 1.0f, 6}, {4, 3, 1}, layers::kWater);
  EXPECT_TRUE(sees({0, 1.2f, 12}));
}

}  // namespace
