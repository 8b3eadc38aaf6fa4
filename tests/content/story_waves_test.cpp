// The story missions' wave spawner in the mission scene.
#include <gtest/gtest.h>

#include "characters/waves/npc_spawner.h"
#include "characters/waves/wave_manager.h"
#include "characters/waves/wave_text.h"
#include "content/building_v2.h"
#include "content/scenes.h"
#include "content/story_waves.h"
#include "core/scene_names.h"
#include "core/settings_keys.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/store/settings_store.h"
#include "player/fps_player.h"
#include "tests/support/game_state.h"

namespace {

// Loads the mission scene and checks that its wave spawner is built, wired to the player's labels
// and already counting down. The fixture registers the scenes first; the test then sets the
// episode, loads, inspects the manager after a single frame, and finally lets the warm-up run out.
class StoryWaves : public eng::testing::GameTest {
 protected:
  StoryWaves() {
    registerAllScenes(engine);
    registerGameScene(engine, "LevelSelection", {});
  }
};

TEST_F(StoryWaves, TheMissionSceneHasItsWaveManagerOnThePlayersLabels) {
  engine.settings().setInt(keys::Episode, 1);
  engine.loadSceneNow(kBuildingV2Scene);
  frames(1);
  eng::GameObject* obj = engine.find(names::WaveManager);
  ASSERT_NE(obj, nullptr);
  auto* waves = obj->getComponent<WaveManager>();
  ASSERT_NE(waves, nullptr);
  ASSERT_EQ(waves->waves.size(), static_cast<std::size_t>(story_waves::kWaves));
  ASSERT_EQ(waves->NpcSpawners.size(), static_cast<std::size_t>(story_waves::kSpawners));
  // Entry 1 of the first four waves is there for the soldiers' death accounting to clear.
  for (const MultiDimensionalInt& row : waves->waves) {
    EXPECT_GE(row.NpcTypes.size(), 2u);
    EXPECT_EQ(row.NpcCounts.size(), row.NpcTypes.size());
  }
  EXPECT_EQ(waves->waveNumber, 1);
  EXPECT_TRUE(waves->running());
  const FPSPlayer* player = engine.findComponent<FPSPlayer>();
  ASSERT_NE(player, nullptr);
  // Compares addresses, so the manager must hold the very component on the player's label object,
  // not another one like it.
  EXPECT_EQ(waves->WaveText.get(), player->waveUiObj->getComponent<WaveText>());
  EXPECT_EQ(waves->WarmupTextShadow.get(), player->warmupUiObjShadow->getComponent<WarmupText>());
  // Exactly one frame has run since loading, so one frame is gone from the 30 s warm-up; another
  // frame before this line would break the match.
  EXPECT_FLOAT_EQ(waves->WarmupText->warmupGui, 30.0f - eng::testing::kFrame);
  // Without soldier templates the spawn points stay idle when the warm-up ends.
  seconds(34);
  // The 34 s just played outlast the rest of the 30 s warm-up by about 4 s.
  EXPECT_FALSE(waves->NpcSpawners[0]->pauseSpawning);
  EXPECT_EQ(waves->NpcSpawners[0]->spawnedNpcAmt + waves->NpcSpawners[1]->spawnedNpcAmt, 0);
}

}  // namespace
