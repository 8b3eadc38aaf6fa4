#pragma once
// A small mission scene for the controller and objective tests: the controller with the
// mission's HUD and screens and every field set, a level container with its spawn point per mission, the
// player with a weapon inventory, and empty stand-ins for the scenes the controller leaves to.
#include <string>
#include <vector>

#include "characters/squad/health_script.h"
#include "content/kit.h"
#include "content/mission_hud.h"
#include "content/player_rig.h"
#include "core/game_manager.h"
#include "core/scene_names.h"
#include "core/settings_keys.h"
#include "missions/game_controller.h"
#include "platform/audio/audio.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/store/settings_store.h"
#include "platform/ui/ui.h"
#include "player/fps_player.h"
#include "tests/support/game_state.h"
#include "weapons/player_weapons.h"

namespace mission_test {

inline constexpr const char* kScene = "TestMission";
inline constexpr int kSlots = player_rig::kWeaponSlots;

inline eng::Vec3 spawnOf(int mission) { return eng::Vec3(10.0f * mission, 0, 5); }

// The mission's own screens and the controller wired to them as in the mission scene; plain
// stand-ins for the rest.
inline void buildMission(eng::Engine& e) {
  using eng::GameObject;
  kit::SceneMaker m(e);
  GameObject& obj = m.make(names::GameController);
  buildMissionHud(m);
  auto& voice = obj.addComponent<eng::AudioSource>();
  voice.clip = eng::AudioClip::make("GoodLuck", 2);
  voice.setEnabled(false);
  auto& gc = obj.addComponent<GameController>();
  gc.WhatisThat = eng::AudioClip::make("WhatisThat", 1);
  m.make("Eaglesound", nullptr, false);
  m.make("Instaniateobjects");
  m.make("CompanionAi", nullptr, false);
  wireMissionController(m, gc);

  for (int i = 0; i < progress::kMissionsPerFamily; ++i) {
    GameObject& level = m.make("Levels " + std::to_string(i), nullptr, false);
    gc.Levels.push_back(&level);
    GameObject& spawn = m.make("Spawnpoints " + std::to_string(i));
    spawn.transform().setPosition(spawnOf(i));
    gc.Spawnpoints.push_back(&spawn);
  }

  GameObject& player = m.make(player_rig::kRootName);
  player.setTag("Player");
  player.addComponent<FPSPlayer>();
  gc.FpsPlyer = &player;
  GameObject& view = m.make("fpsWeapon", &player);
  gc.fpsWeapon = &view;
  GameObject& inv = m.make(names::FPSWeapons, &view);
  auto& weapons = inv.addComponent<PlayerWeapons>();
  for (int i = 0; i < kSlots; ++i) {
    GameObject& slot = m.make("Slot " + std::to_string(i), &inv, false);
    auto& w = slot.addComponent<WeaponBehavior>();
    w.haveWeapon = true;
    w.bulletsLeft = 30 + i;
    weapons.weaponOrder.push_back(&slot);
  }
  gc.CurrentWeapon = weapons.weaponOrder[0];
}

// Every test starts from a fresh process state: counters zero, sound flag off.
class MissionTest : public eng::testing::GameTest {
 protected:
  using GameObject = eng::GameObject;

  MissionTest() {
    engine.registerScene(kScene, buildMission);
    for (const char* other : {"LevelSelection", "MainMenu", "GunSelection"})
      engine.registerScene(other, [](eng::Engine&) {});
  }

  eng::SettingsStore& store() { return engine.settings(); }

  // Loads the mission for `level` and runs its first frame (the controller's start-up).
  void open(int level) {
    store().setInt(keys::Level, level);
    engine.loadSceneNow(kScene);
    frames(1);
  }
  GameController& gc() { return *engine.findComponent<GameController>(); }
  GameObject* obj(const char* name) { return engine.find(name); }
  bool shown(const eng::ObjectRef& o) { return o && o->activeSelf(); }
  std::string text(const eng::Ref<eng::Text>& t) { return t ? t->text : "<none>"; }

  // Kills `n` enemies of the current mission the way the squad AI reports them.
  void kill(int n) {
    for (int i = 0; i < n; ++i) {
      GameObject& enemy = engine.createObject("Enemy");
      auto& h = enemy.addComponent<Brisvane::HealthScript>();
      h.Damage(1000);
    }
  }
};

}  // namespace mission_test
