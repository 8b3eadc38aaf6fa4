#pragma once
// The whole player rig on a flat floor, for the vitals, input, look and camera tests. Extra
// level pieces go in through `extras`; scripted input drives the rig through the input kit.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "content/kit.h"
#include "content/player_rig.h"
#include "core/layers.h"
#include "core/settings_keys.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/input/input.h"
#include "platform/physics/physics.h"
#include "platform/store/settings_store.h"
#include "player/camera_control.h"
#include "player/fps_player.h"
#include "player/fps_rigid_body_walker.h"
#include "player/input_control.h"
#include "player/ironsights.h"
#include "player/smooth_mouse_look.h"
#include "tests/support/game_state.h"
#include "weapons/player_weapons.h"
#include "weapons/weapon_behavior.h"

namespace vitals_test {

inline constexpr const char* kScene = "Vitals Test";
// The body's centre when it stands on the floor at y = 0.
inline constexpr eng::Vec3 kStand{0, player_rig::kBodyCentreHeight, 0};
// Long enough for the inventory's first draw (empty hands, a 0.87 s switch during which the use
// ray rests) to be over.
inline constexpr float kPastFirstDraw = 1.0f;

// Counts what the player's messages deliver to the rig's root.
class MessageProbe : public eng::Behaviour<MessageProbe> {
 public:
  int dies = 0;
  static void describe(eng::ClassBuilder<MessageProbe>& c) { c.op("Die", &MessageProbe::Die); }
  void Die() { ++dies; }
};

// Receives the use-ray messages on a pick-up.
class PickupProbe : public eng::Behaviour<PickupProbe> {
 public:
  int pickups = 0, activations = 0;
  eng::ObjectRef by;
  static void describe(eng::ClassBuilder<PickupProbe>& c) {
    c.op("PickUpItem", &PickupProbe::PickUpItem);
    c.op("ActivateObject", &PickupProbe::ActivateObject);
  }
  void PickUpItem(eng::GameObject* player) {
    ++pickups;
    by = player;
  }
  void ActivateObject() { ++activations; }
};

// A solid box of level geometry, tagged and on a layer as the test needs.
inline eng::GameObject& box(eng::Engine& e, const std::string& name, eng::Vec3 centre, eng::Vec3 size,
                            const char* tag = "Untagged", int layer = layers::kGround) {
  eng::GameObject& o = kit::solidBox(e, nullptr, name, centre, size);
  o.setTag(tag);
  o.setLayer(layer);
  return o;
}

class RigTest : public eng::testing::GameTest {
 protected:
  RigTest() {
    engine.registerScene("Elsewhere", [](eng::Engine&) {});
  }

  // Builds the floor, the extras and the rig, and runs until the body has settled.
  void load(const std::function<void(eng::Engine&)>& extras = {}, float settleSeconds = 0.5f) {
    engine.registerScene(kScene, [this, extras](eng::Engine& e) {
      box(e, "Floor", {0, -0.5f, 0}, {200, 1, 200});
      if (extras) extras(e);
      root = spawnPlayerRig(e, kStand, eng::Quat::identity());
      ASSERT_NE(root, nullptr);
      probe = &root->addComponent<MessageProbe>();
    });
    engine.loadSceneNow(kScene);
    seconds(settleSeconds);
  }

  FPSPlayer& player() { return *root->getComponent<FPSPlayer>(); }
  InputControl& input() { return *root->getComponent<InputControl>(); }
  FPSRigidBodyWalker& walker() { return *root->getComponent<FPSRigidBodyWalker>(); }
  Ironsights& aim() { return *root->getComponent<Ironsights>(); }
  CameraControl& camera() { return *engine.findComponent<CameraControl>(); }
  SmoothMouseLook& look() { return *engine.findComponent<SmoothMouseLook>(); }
  PlayerWeapons& weapons() { return *engine.findComponent<PlayerWeapons>(); }
  WeaponBehavior& weapon() { return *weapons().CurrentWeaponBehaviorComponent; }
  eng::GameObject& obj(const char* name) {
    eng::GameObject* o = engine.find(name);
    EXPECT_NE(o, nullptr) << name;
    return *o;
  }
  float now() const { return static_cast<float>(engine.time().time); }
  void match(bool on) { engine.settings().setInt(keys::TDM, on ? 1 : 0); }

  eng::ScriptedInput script{engine.input()};
  eng::GameObject* root = nullptr;
  MessageProbe* probe = nullptr;
};

}  // namespace vitals_test
