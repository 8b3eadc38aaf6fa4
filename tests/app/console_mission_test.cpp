// The console on the real mission scene.
#include <gtest/gtest.h>

#include <string>

#include "app/console.h"
#include "content/bootstrap.h"
#include "content/building_v2.h"
#include "content/scenes.h"
#include "core/game_manager.h"
#include "core/settings_keys.h"
#include "missions/game_controller.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/store/settings_store.h"
#include "tests/support/fixture.h"

namespace app {
namespace {

class ConsoleInMission : public eng::testing::EngineTest {
 protected:
  ConsoleInMission() {
    GameManager& gm = GameManager::Instance();
    gm.KilledEnemiesCount = gm.HeadShotCount = gm.BombDiffuseCount = gm.PlayerKillCount = gm.EnemyKillCount = 0;
    registerAllScenes(engine);
    engine.registerScene("LevelSelection", [](eng::Engine& e) { ensurePersistentObjects(e); });
  }
  void open(int mission) {
    engine.settings().setInt(keys::Level, mission);
    engine.loadSceneNow(kBuildingV2Scene);
  }
  std::string result(std::string_view line) {
    const std::string out = console.execute(line);
    const auto arrow = out.find(" -> ");
    return arrow == std::string::npos ? out : out.substr(arrow + 4);
  }
  GameController& gc() { return *engine.findComponent<GameController>(); }

  Console console{engine};
};

// A bomb mission has three objects named "time": the mission clock, the bomb's countdown and
// the hold display. A path from a root picks one; the bare name is the first made.
TEST_F(ConsoleInMission, PathsTellTheThreeClocksOfABombMissionApart) {
  open(2);
  EXPECT_EQ(result("wait 2.5"), "ok, 150 frames");
  const std::pair<const char*, const char*> cases[] = {
      {"text time", "\"33 : 17\""},
      {"text \"Missions/Levels 2/Bomb HUD/BombTimeController/time\"", "\"03 : 19\""},
      {"text \"Levels 2/Bomb HUD/BombTimeController/time\"", "\"03 : 19\""},
      {"text \"Missions/Levels 2/Bomb HUD/time\"", "\"\""},
      {"active \"Missions/Levels 7/Bomb HUD/BombTimeController/time\"", "false"},
      {"expect text \"Missions/Levels 2/Bomb HUD/BombTimeController/time\" \"03 : 19\"", "ok"},
      {"text \"Missions/Levels 2/Bomb/time\"", "error: text: no object \"Missions/Levels 2/Bomb/time\""},
  };
  for (const auto& [line, want] : cases) EXPECT_EQ(result(line), want) << line;
}

}  // namespace
}  // namespace app
