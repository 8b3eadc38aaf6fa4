#include "content/scenes.h"

#include "content/building_v2.h"
#include "content/engine_demo.h"
#include "content/movement_test_level.h"
#include "platform/core/engine.h"

void registerAllScenes(eng::Engine& engine) {
  registerEngineDemo(engine);
  registerBuildingV2(engine);
  registerMovementTestLevel(engine);
}

// The engine demo until the game's own scenes exist.
const char* firstScene() { return kEngineDemoScene; }
