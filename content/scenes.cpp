#include "content/scenes.h"

#include <utility>

#include "content/bootstrap.h"
#include "content/building_v2.h"
#include "content/engine_demo.h"
#include "content/movement_test_level.h"
#include "platform/core/engine.h"

void registerAllScenes(eng::Engine& engine) {
  registerEngineDemo(engine);
  registerBuildingV2(engine);
  registerMovementTestLevel(engine);
}

void registerGameScene(eng::Engine& engine, std::string name, std::function<void(eng::Engine&)> builder) {
  engine.registerScene(std::move(name), [build = std::move(builder)](eng::Engine& e) {
    ensurePersistentObjects(e);
    if (build) build(e);
  });
}

// The engine demo until the game's own scenes exist.
const char* firstScene() { return kEngineDemoScene; }
