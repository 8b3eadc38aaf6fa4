/*
 * Calls the registration function of each content module in turn, and gives game scenes a shared
 * wrapper that does common set-up ahead of their own builder.
 */
#include "content/scenes.h"

#include <utility>

#include "content/arena.h"
#include "content/bootstrap.h"
#include "content/building_v2.h"
#include "content/cutscenes.h"
#include "content/engine_demo.h"
#include "content/front_end.h"
#include "content/movement_test_level.h"
#include "core/scene_names.h"
#include "platform/core/engine.h"

void registerAllScenes(eng::Engine& engine) {
  registerEngineDemo(engine);
  registerBuildingV2(engine);
  registerMovementTestLevel(engine);
  registerFrontEnd(engine);
  registerCutscenes(engine);
  arena::registerLobby(engine);
  arena::registerArena(engine);
}

void registerGameScene(eng::Engine& engine, std::string name, std::function<void(eng::Engine&)> builder) {
  // The builder moves into the closure and lives as long as it does; an empty one still gives a
  // scene with the persistent objects.
  engine.registerScene(std::move(name), [build = std::move(builder)](eng::Engine& e) {
    ensurePersistentObjects(e);
    if (build) build(e);
  });
}

const char* firstScene() { return scenes::Splash; }
