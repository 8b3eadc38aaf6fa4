#pragma once
// The game's real scenes on an in-memory engine, with helpers to open a scene as the game does
// (loaded, then one frame so every set-up has run), click its buttons and read the keys.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>

#include "content/scenes.h"
#include "platform/core/engine.h"
#include "platform/store/settings_store.h"
#include "platform/ui/ui.h"
#include "tests/support/game_state.h"

namespace front_end_testing {

using KeyValues = std::initializer_list<std::pair<const char*, int>>;

class FrontEndTest : public eng::testing::GameTest {
 protected:
  FrontEndTest() { registerAllScenes(engine); }

  void open(const char* scene, KeyValues keys = {}) {
    for (const auto& [k, v] : keys) engine.settings().setInt(k, v);
    engine.loadSceneNow(scene);
    frames(1);
  }
  // Clicks the active button of that name; the test fails when the click does not go through.
  void click(const std::string& name) {
    EXPECT_EQ(eng::clickButton(engine, name), eng::ClickResult::Clicked) << name;
  }
  int key(const std::string& name) { return engine.settings().getInt(name, 0); }
  bool active(const char* name) {
    eng::GameObject* o = engine.find(name);
    return o && o->activeInHierarchy();
  }
  std::string text(const char* name) {
    eng::GameObject* o = engine.find(name);
    const std::string* t = o ? eng::displayedText(*o) : nullptr;
    return t ? *t : "(no text)";
  }
};

}  // namespace front_end_testing
