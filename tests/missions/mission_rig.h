#pragma once
// A small mission scene for the controller and objective tests: the controller with every
// field set, 20 level containers with spawn points, the player with a weapon inventory, and
// empty stand-ins for the scenes the controller leaves to.
#include <string>
#include <vector>

#include "characters/health_script.h"
#include "core/game_manager.h"
#include "core/settings_keys.h"
#include "missions/game_controller.h"
#include "platform/audio/audio.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/store/settings_store.h"
#include "platform/ui/ui.h"
#include "player/fps_player.h"
#include "tests/support/fixture.h"
#include "weapons/player_weapons.h"

namespace mission_test {

inline constexpr const char* kScene = "TestMission";
inline constexpr int kSlots = 25;

inline eng::Vec3 spawnOf(int mission) { return eng::Vec3(10.0f * mission, 0, 5); }

inline void buildMission(eng::Engine& e) {
  using eng::GameObject;
  GameObject& obj = e.createObject("GameController");
  auto& voice = obj.addComponent<eng::AudioSource>();
  voice.clip = eng::AudioClip::make("GoodLuck", 2);
  voice.setEnabled(false);
  auto& gc = obj.addComponent<GameController>();
  gc.WhatisThat = eng::AudioClip::make("WhatisThat", 1);

  struct Plain {
    eng::ObjectRef GameController::*field;
    const char* name;
    bool active;
  };
  const Plain plain[] = {
      {&GameController::Eaglesound, "Eaglesound", false},
      {&GameController::BlankSscreen, "BlankSscreen", true},
      {&GameController::InstanceObjects, "Instaniateobjects", true},
      {&GameController::Coins500, "Coins500", false},
      {&GameController::LowAmmo, "LowAmmo", false},
      {&GameController::CompanionDeatheffect, "CompanionDeatheffect", false},
      {&GameController::DefeatEffect, "DefeatEffect", false},
      {&GameController::ControllerPanel, "ControllerPanel", true},
      {&GameController::VictoryEffect, "VictoryEffect", false},
      {&GameController::CompanionAi, "CompanionAi", false},
      {&GameController::HeadshotImage, "HeadshotImage", false},
      {&GameController::CrosshairCanvs, "CrosshairCanvs", true},
      {&GameController::SuccessScreen, "SuccessScreen", false},
      {&GameController::LevelFail, "LevelFail", false},
      {&GameController::PauseScreen, "PauseScreen", false},
      {&GameController::MiniMap, "MiniMap", true},
  };
  for (const Plain& p : plain) {
    GameObject& o = e.createObject(p.name);
    o.setActive(p.active);
    gc.*(p.field) = &o;
  }
  struct Label {
    eng::Ref<eng::Text> GameController::*field;
    const char* name;
  };
  const Label labels[] = {
      {&GameController::time, "time"},
      {&GameController::AmmoTexting, "AmmoTexting"},
      {&GameController::Coins, "Coins"},
      {&GameController::Currentmission, "Currentmission"},
      {&GameController::FailedKills, "FailedKills"},
      {&GameController::FailedHead, "FailedHead"},
      {&GameController::FailedCoins, "FailedCoins"},
      {&GameController::Victrykills, "Victrykills"},
      {&GameController::VictoryHead, "VictoryHead"},
      {&GameController::VictoryCoins, "VictoryCoins"},
      {&GameController::DeadEnemiesCount, "DeadEnemiesCount"},
      {&GameController::TotalEnemies, "TotalEnemies"},
  };
  for (const Label& l : labels) gc.*(l.field) = &e.createObject(l.name).addComponent<eng::Text>();
  gc.HEALTHbAR = &e.createObject("HEALTHbAR").addComponent<eng::Image>();
  for (int i = 0; i < 4; ++i) {
    GameObject& k = e.createObject("Killeffects " + std::to_string(i));
    k.setActive(false);
    gc.Killeffects.push_back(&k);
  }
  for (int i = 0; i < 20; ++i) {
    GameObject& level = e.createObject("Levels " + std::to_string(i));
    level.setActive(false);
    gc.Levels.push_back(&level);
    GameObject& spawn = e.createObject("Spawnpoints " + std::to_string(i));
    spawn.transform().setPosition(spawnOf(i));
    gc.Spawnpoints.push_back(&spawn);
  }
  for (const char* n : {"replay", "moveToNextLevel", "ShowStore", "moveToHome", "PauseGame", "ResumeGame"}) {
    GameObject& b = e.createObject(n);
    b.addComponent<eng::Button>().onClick.push_back(eng::UiBinding{&obj, n, {}});
  }

  GameObject& player = e.createObject("FpsPlyer");
  player.setTag("Player");
  player.addComponent<FPSPlayer>();
  gc.FpsPlyer = &player;
  GameObject& view = e.createObject("fpsWeapon", &player);
  gc.fpsWeapon = &view;
  GameObject& inv = e.createObject("FPS Weapons", &view);
  auto& weapons = inv.addComponent<PlayerWeapons>();
  for (int i = 0; i < kSlots; ++i) {
    GameObject& slot = e.createObject("Slot " + std::to_string(i), &inv);
    slot.setActive(false);
    auto& w = slot.addComponent<WeaponBehavior>();
    w.haveWeapon = true;
    w.bulletsLeft = 30 + i;
    weapons.weaponOrder.push_back(&slot);
  }
  gc.CurrentWeapon = weapons.weaponOrder[0];
}

// Every test starts from a fresh process state: counters zero, sound flag off.
class MissionTest : public eng::testing::EngineTest {
 protected:
  using GameObject = eng::GameObject;

  MissionTest() {
    GameManager& gm = GameManager::Instance();
    gm.KilledEnemiesCount = gm.HeadShotCount = gm.BombDiffuseCount = 0;
    gm.PlayerKillCount = gm.EnemyKillCount = 0;
    gm.IsSoundPlaying = false;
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
