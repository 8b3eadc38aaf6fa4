#pragma once
// The in-game menu on the look object. Declared so the player can find it; the menu work fills
// it in under this name.
#include "platform/core/component.h"

class MainMenu : public eng::Behaviour<MainMenu> {
 public:
  bool menuDisplayed = false;
};
