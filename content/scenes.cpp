#include "content/scenes.h"

#include "content/engine_demo.h"
#include "platform/engine.h"

void registerAllScenes(eng::Engine& engine) { registerEngineDemo(engine); }

// The engine demo until the game's own scenes exist.
const char* firstScene() { return kEngineDemoScene; }
