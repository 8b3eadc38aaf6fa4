// The console's `score`: the match's two team scores and its clock.
#include <gtest/gtest.h>

#include <string>

#include "app/cheats.h"
#include "app/console.h"
#include "content/arena.h"
#include "core/game_manager.h"
#include "core/scene_names.h"
#include "core/settings_keys.h"
#include "deathmatch/tdm_controller.h"
#include "platform/core/engine.h"
#include "platform/store/settings_store.h"
#include "tests/support/game_state.h"

namespace app {
namespace {

class ScoreCommand : public eng::testing::GameTest {
 protected:
  // Returns what follows the first arrow of the transcript line, which is the command's answer. A
  // line without an arrow comes back whole, so a failed comparison shows all of it.
  std::string result(std::string_view line) {
    const std::string out = console.execute(line);
    const auto arrow = out.find(" -> ");
    return arrow == std::string::npos ? out : out.substr(arrow + 4);
  }
  Console console{engine};
};

TEST_F(ScoreCommand, PrintsTheScoresAndTheClockOfTheMatch) {
  EXPECT_EQ(result("score"), "error: no match in this scene");
  arena::registerArena(engine);
  engine.settings().setInt(keys::TDM, 1);
  engine.loadSceneNow(scenes::TDM_Building_v2);
  EXPECT_EQ(result("score"), "player team 0 : enemy team 0, 02 : 00 left");
  // One frame takes the clock from 120 s to about 119.98 s, and the fraction is dropped, so 01 :
  // 59 is shown.
  engine.step(1.0f / 60);
  GameManager::Instance().PlayerKillCount = 3;
  GameManager::Instance().EnemyKillCount = 2;
  EXPECT_EQ(result("score"), "player team 3 : enemy team 2, 01 : 59 left");
  EXPECT_EQ(result("score now"), "error: usage: score");
  // 0.01 s is less than one frame of about 0.0167 s, so the match runs out within these steps. The
  // clock then stays at 00 : 00, and 3 against 2 is a victory.
  engine.findComponent<TDM_Controller>()->timer = 0.01f;
  for (int i = 0; i < 3; ++i) engine.step(1.0f / 60);
  EXPECT_EQ(result("score"), "player team 3 : enemy team 2, 00 : 00 left, finished: victory");
}

}  // namespace
}  // namespace app
