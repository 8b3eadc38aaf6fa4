#pragma once
// Every scene of the game, registered by name. Content that adds a scene registers it here.
#include <functional>
#include <string>

namespace eng {
class Engine;
}

void registerAllScenes(eng::Engine& engine);

// Registers one game scene. Its builder runs after ensurePersistentObjects, so the objects that
// live for the whole process exist whichever scene the game starts in.
void registerGameScene(eng::Engine& engine, std::string name, std::function<void(eng::Engine&)> builder);

// The scene the game starts in.
const char* firstScene();
