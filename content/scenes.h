#pragma once
// Every scene of the game, registered by name. Content that adds a scene registers it here.
namespace eng {
class Engine;
}

void registerAllScenes(eng::Engine& engine);

// The scene the game starts in.
const char* firstScene();
