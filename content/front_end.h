#pragma once
// The front-end scenes: the splash "Splash" (the game's first scene), the main menu "MainMenu"
// with its settings, exit and rating pop-ups, the team members "CharacterSelect", the mode
// selection "ModeSelection" with its carousel, the level list "LevelSelection" and the store
// "GunSelection". Buttons are named after the operation they call, objects behind a field after
// the field ("Episode1view 2", "GunModels 4"); repeated buttons carry a suffix after a space
// ("ShowStars (3)", "showgunsDetails (4)"). Each view of the level list holds "Mission0" ...
// "Mission19".
#include <string>

#include "content/kit.h"

namespace eng {
class Engine;
}

void registerFrontEnd(eng::Engine& engine);

namespace front_end {

// A button under `parent` calling `op` with `arg` on `target` (kept by the maker). Widget
// tables bind no arguments; these buttons do.
eng::GameObject& argumentButton(kit::SceneMaker& m, const std::string& name, eng::GameObject& parent,
                                eng::GameObject& target, const char* op, int arg);

// A settings pop-up "name" under `parent`, inactive: the sound switch and a close button
// "ClosePopUp" (suffixed with `suffix` when the scene has several).
eng::GameObject& settingsPopup(kit::SceneMaker& m, const std::string& name, eng::GameObject& parent,
                               const std::string& suffix = {});

void buildSplash(eng::Engine& engine);
void buildMainMenu(eng::Engine& engine);
void buildCharacterSelect(eng::Engine& engine);
void buildModeSelection(eng::Engine& engine);
void buildLevelSelection(eng::Engine& engine);
void buildGunSelection(eng::Engine& engine);

}  // namespace front_end
