#pragma once
// The whole player rig with its arsenal on a flat stone floor, the object pool and the impact
// effects, for the weapon tests. Extra level pieces go in through `extras`; scripted input
// drives the rig through the input kit.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/layers.h"
#include "content/player_rig.h"
#include "weapons/weapon_catalogue.h"
#include "content/weapon_templates.h"
#include "core/game_manager.h"
#include "core/settings_keys.h"
#include "platform/audio/audio.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/input/input.h"
#include "platform/physics/physics.h"
#include "platform/store/settings_store.h"
#include "player/fps_player.h"
#include "player/fps_rigid_body_walker.h"
#include "player/input_control.h"
#include "player/ironsights.h"
#include "tests/support/fixture.h"
#include "weapons/object_pool.h"
#include "weapons/player_weapons.h"
#include "weapons/weapon_behavior.h"
#include "weapons/weapon_effects.h"

namespace weapons_test {

inline constexpr const char* kScene = "Weapons Test";
// The body's centre when it stands on the floor (a 2 m capsule on a floor at y = 0).
inline constexpr eng::Vec3 kStand{0, 1, 0};

inline eng::GameObject& box(eng::Engine& e, const std::string& name, eng::Vec3 centre, eng::Vec3 size,
                            const char* tag = "Untagged", int layer = layers::kGround) {
  eng::GameObject& o = e.createObject(name);
  o.transform().setPosition(centre);
  o.setTag(tag);
  o.setLayer(layer);
  o.addComponent<eng::BoxCollider>().size = size;
  return o;
}

// The slot of the catalogue's weapon of that name: a test picks a weapon by what it is.
inline int named(std::string_view name) {
  const int slot = weapon_catalogue::slotNamed(name);
  if (slot >= 0) return slot;
  ADD_FAILURE() << "no weapon named " << name;
  return 0;
}

class WeaponsTest : public eng::testing::EngineTest {
 protected:
  WeaponsTest() { GameManager::Instance().HeadShotCount = 0; }

  // Builds the floor, the extras and the rig with its pool and effects, and runs until the
  // scene's first two seconds (no switching by the player) are over.
  void load(const std::function<void(eng::Engine&)>& extras = {}, double settleSeconds = 2.1) {
    engine.registerScene(kScene, [this, extras](eng::Engine& e) {
      box(e, "Floor", {0, -0.5f, 0}, {200, 1, 200}, "Stone");
      if (extras) extras(e);
      root = spawnPlayerRig(e, kStand, eng::Quat::identity());
      ASSERT_NE(root, nullptr);
      eng::Transform* w = root->transform().find("FPS Weapons");
      weapon_content::buildWeaponWorld(e, w ? &w->gameObject() : nullptr);
    });
    engine.loadSceneNow(kScene);
    seconds(settleSeconds);
  }

  PlayerWeapons& inv() { return *engine.findComponent<PlayerWeapons>(); }
  WeaponBehavior& slot(int i) { return *inv().weaponAt(i); }
  WeaponBehavior& drawn() { return *inv().CurrentWeaponBehaviorComponent; }
  FPSPlayer& player() { return *root->getComponent<FPSPlayer>(); }
  FPSRigidBodyWalker& walker() { return *root->getComponent<FPSRigidBodyWalker>(); }
  Ironsights& aim() { return *root->getComponent<Ironsights>(); }
  eng::AudioSystem& audio() { return engine.ensureModule<eng::AudioSystem>(); }
  eng::PhysicsWorld& physics() { return engine.ensureModule<eng::PhysicsWorld>(); }
  float now() const { return static_cast<float>(engine.time().time); }

  // Draws a slot the way the game does and waits until it is ready to fire.
  void draw(int index) {
    inv().weaponAt(index)->haveWeapon = true;
    inv().UpdateTotalWeapons();
    inv().select(index);
    seconds(0.25);
    ASSERT_EQ(inv().currentWeapon, index);
    seconds(drawn().readyTimeAmt + 0.05);
  }
  // The names of the clips that started since the last call.
  std::vector<std::string> sounds() {
    std::vector<std::string> out;
    for (const auto& p : audio().playsSince(cursor_)) out.emplace_back(p.clip);
    return out;
  }
  int count(const std::vector<std::string>& v, const std::string& clip) {
    int n = 0;
    for (const auto& s : v) n += s == clip;
    return n;
  }

  eng::ScriptedInput script{engine.input()};
  eng::GameObject* root = nullptr;

 private:
  std::size_t cursor_ = 0;
};

}  // namespace weapons_test
