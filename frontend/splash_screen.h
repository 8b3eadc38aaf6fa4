#pragma once
// The splash screen, the game's first scene: shows the version, starts the analytics and the top
// banner, and opens the main menu after five seconds.
#include <string>
#include <string_view>

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/ui/ui.h"

class splashscreen : public eng::Behaviour<splashscreen> {
 public:
  static constexpr float kSeconds = 5.0f;

  eng::Ref<eng::Text> Game_Version;

  static void describe(eng::ClassBuilder<splashscreen>& c);

  void start() override;
  void MainMenu();

  // "V" followed by the version: "V1.2".
  static std::string versionLabel(std::string_view version);
};
