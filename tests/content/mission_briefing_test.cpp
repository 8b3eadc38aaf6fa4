// The mission scene opens on its briefing: one per mission, naming the objective, over the
// mission's own camera, with the touch controls held back until it ends or is skipped.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "characters/squad/gun_script.h"
#include "content/building_v2.h"
#include "content/mission_cutscenes.h"
#include "content/scenes.h"
#include "core/game_manager.h"
#include "core/mission_table.h"
#include "core/settings_keys.h"
#include "missions/briefings.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/store/settings_store.h"
#include "platform/ui/ui.h"
#include "tests/support/game_state.h"
#include "tests/support/soldiers.h"

namespace {

class MissionBriefing : public eng::testing::GameTest {
 protected:
  MissionBriefing() {
    registerAllScenes(engine);
    registerGameScene(engine, "LevelSelection", {});
  }
  cutSceneCameraHandler& open(int level) {
    engine.settings().setInt(keys::Level, level);
    engine.loadSceneNow(kBuildingV2Scene);
    eng::testing::holdSoldiersFire(engine);
    return *engine.findComponent<cutSceneCameraHandler>();
  }
  bool active(const std::string& name) {
    eng::GameObject* o = engine.find(name);
    return o && o->activeInHierarchy();
  }
};

TEST_F(MissionBriefing, EveryMissionHasItsOwnBriefingNamingItsObjective) {
  std::set<std::string> seen;
  for (int m = 0; m < mission_table::kCount; ++m) {
    SCOPED_TRACE(m);
    const std::string text(mission_cutscenes::briefing(m));
    EXPECT_FALSE(text.empty());
    EXPECT_LT(text.size(), 100u) << "short enough to read in the briefing's 20 s";
    EXPECT_TRUE(seen.insert(text).second) << "one of its own";
    const bool bomb = cutSceneCameraHandler::isBombMission(m);
    EXPECT_EQ(text.find("efuse") != std::string::npos, bomb) << text;
  }
  EXPECT_TRUE(mission_cutscenes::briefing(mission_table::kCount).empty());
  EXPECT_TRUE(mission_cutscenes::briefing(-1).empty());
  for (int m = 0; m < mission_table::kCount; ++m)
    EXPECT_EQ(cutSceneCameraHandler::isBombMission(m), mission_table::kMissions[m].bomb) << m;
}

TEST_F(MissionBriefing, OpensTheMissionOnItsCameraAndText) {
  for (const int level : {0, 7}) {
    SCOPED_TRACE(level);
    cutSceneCameraHandler& h = open(level);
    ASSERT_EQ(h.cutScenecamera.size(), std::size_t{mission_table::kCount});
    ASSERT_EQ(h.MissionText.size(), std::size_t{mission_table::kCount});
    for (int m = 0; m < mission_table::kCount; ++m) EXPECT_EQ(h.cutScenecamera[static_cast<std::size_t>(m)]->activeSelf(), m == level) << m;
    EXPECT_EQ(active("timecanVas"), level == 7);
    EXPECT_FALSE(active("ControllerPanel"));
    seconds(0.05 + 0.1 * static_cast<double>(mission_cutscenes::briefing(level).size()));
    EXPECT_EQ(h.MissionText[static_cast<std::size_t>(level)]->text, mission_cutscenes::briefing(level));
  }
}

// Skipped after 7 s, the mission's controls come up and the briefing camera goes; the mission
// itself has been running under the briefing.
TEST_F(MissionBriefing, SkippingHandsTheMissionToThePlayer) {
  cutSceneCameraHandler& h = open(3);
  EXPECT_EQ(eng::clickButton(engine, "onOff"), eng::ClickResult::Inactive);
  seconds(7.1);
  ASSERT_EQ(eng::clickButton(engine, "onOff"), eng::ClickResult::Clicked);
  EXPECT_TRUE(active("ControllerPanel"));
  EXPECT_FALSE(h.cutScenecamera[3]->activeSelf());
  EXPECT_FALSE(active("skipCanvas"));
  EXPECT_TRUE(active("Levels 3"));
}

// A mission won under the briefing keeps its result screen clear of the controls.
TEST_F(MissionBriefing, AMissionWonDuringTheBriefingKeepsItsControlsHidden) {
  open(1);
  engine.settings().setInt(keys::AssaultMissions, 1);
  seconds(17);
  GameManager::Instance().KilledEnemiesCount = 3;
  seconds(4);
  EXPECT_TRUE(active("VictoryEffect") || active("SuccessScreen"));
  EXPECT_FALSE(active("ControllerPanel"));
  EXPECT_EQ(active("KillsCounted"), active("SuccessScreen"));
}

}  // namespace

namespace {

// The soldiers come in two seconds into the mission, under the briefing; they hold their fire
// while it keeps the player's controls back, and open fire once he has them.
class BriefingUnderFire : public MissionBriefing {
 protected:
  int shotsFired() const {
    int n = 0;
    for (eng::Component* c : engine.liveComponents(eng::TypeInfo::of<Brisvane::GunScript>())) {
      const auto* gun = static_cast<const Brisvane::GunScript*>(c);
      if (gun->gameObject().activeInHierarchy()) n += gun->bulletsUntilReload - gun->currentBulletsUntilReload;
    }
    return n;
  }
};

TEST_F(BriefingUnderFire, SoldiersHoldTheirFireUntilTheBriefingHandsOver) {
  for (const bool skip : {false, true}) {
    SCOPED_TRACE(skip ? "skipped" : "read to its end");
    engine.settings().setInt(keys::Level, 0);
    engine.loadSceneNow(kBuildingV2Scene);
    auto& briefing = *engine.findComponent<cutSceneCameraHandler>();
    seconds(skip ? 7.5f : 19.5f);
    ASSERT_TRUE(active("Levels 0"));  // the soldiers are in
    EXPECT_TRUE(briefing.holdsControls());
    EXPECT_EQ(shotsFired(), 0);
    if (skip) briefing.onOff();
    seconds(skip ? 6.0f : 6.5f);
    EXPECT_FALSE(briefing.holdsControls());
    EXPECT_GT(shotsFired(), 0);
  }
}

}  // namespace
