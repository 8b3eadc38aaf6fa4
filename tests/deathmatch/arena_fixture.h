#pragma once
// The arena scene as the game builds it (placeholder bots), with empty stand-ins for the scenes
// the match leaves to.
#include <string>

#include "characters/waves/wave_manager.h"
#include "content/arena.h"
#include "core/game_manager.h"
#include "core/scene_controller.h"
#include "core/scene_names.h"
#include "core/settings_keys.h"
#include "deathmatch/tdm_controller.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/store/settings_store.h"
#include "platform/ui/ui.h"
#include "player/fps_player.h"
#include "tests/support/game_state.h"

namespace arena_test {

class ArenaTest : public eng::testing::GameTest {
 protected:
  ArenaTest() {
    // Bots that stand still: the controller's timings are the subject here.
    arena::registerArena(engine, arena::placeholderBot);
    for (const char* other : {scenes::LevelSelection, scenes::MainMenu, scenes::GunSelection})
      engine.registerScene(other, [](eng::Engine&) {});
  }

  eng::SettingsStore& store() { return engine.settings(); }
  void open() {
    store().setInt(keys::TDM, 1);
    engine.loadSceneNow(scenes::TDM_Building_v2);
    frames(1);
  }
  TDM_Controller& tdm() { return *engine.findComponent<TDM_Controller>(); }
  FPSPlayer& player() { return *engine.findComponent<FPSPlayer>(); }
  bool shown(const eng::ObjectRef& o) { return o && o->activeSelf(); }
  std::string clock() {
    auto* t = tdm().time ? tdm().time->getComponent<eng::Text>() : nullptr;
    return t ? t->text : "<none>";
  }
  // Runs until the match has ended and its result panel is up (time scale 0 from then on).
  void playToResult() {
    for (int i = 0; i < 200000 && engine.timeScale() > 0; ++i) engine.step(0.1f);
  }
};

}  // namespace arena_test
