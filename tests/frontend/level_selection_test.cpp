// The level list: which family shows, the unlock marks from the stored progress, and choosing
// a mission.
#include <gtest/gtest.h>

#include <string>

#include "core/scene_names.h"
#include "core/settings_keys.h"
#include "frontend/level_selection.h"
#include "platform/core/game_object.h"
#include "tests/frontend/front_end_fixture.h"

namespace front_end_testing {
namespace {

// Drives the real level list through stored keys and button clicks, then reads the outcome from
// which objects are on, from the keys and from the scene name. Each row of the family table ties a
// selecting key to its progress key and view index, so one test can repeat the same checks for the
// three families. Keys outlive a reload within a test, so a case writes the ones it depends on
// before the list reads them.
struct Family {
  const char* name;
  const char* flag;
  const char* progress;
  int view;
  bool battleRoyale;
};
// The progress keys do not follow the view order: view 1 reads LevelInfo2 and view 2 reads
// LevelInfo1.
const Family kFamilies[] = {
    {"battle royale", keys::BattleroyaleMissions, keys::LevelInfo, 0, true},
    {"team deathmatch", keys::tdmMissions, keys::LevelInfo2, 1, false},
    {"assault", keys::AssaultMissions, keys::LevelInfo1, 2, false},
};

class LevelList : public FrontEndTest {
 protected:
  LevelSelectionScript& list() { return *engine.findComponent<LevelSelectionScript>(); }
  // The visible mission i; its looks by child index.
  eng::GameObject& mission(int i) { return *engine.find("Mission" + std::to_string(i)); }
  bool look(int i, int child) { return mission(i).transform().child(static_cast<std::size_t>(child))->gameObject().activeSelf(); }
  // Packs the three looks into one string so a single comparison checks them together: "CU-" is
  // current and unlocked with the locked look off. A missing object is reported before look()
  // would dereference null.
  std::string looks(int i) {
    if (!engine.find("Mission" + std::to_string(i))) return "no mission";
    return std::string(look(i, 0) ? "C" : "-") + (look(i, 1) ? "U" : "-") + (look(i, 2) ? "L" : "-");
  }
};

// C current marker, U unlocked look, L locked look.
TEST_F(LevelList, MarksFollowTheFamilysProgress) {
  for (const Family& f : kFamilies)
    for (int progress : {0, 5, 19, 20}) {
      SCOPED_TRACE(std::string(f.name) + ", progress " + std::to_string(progress));
      open(scenes::LevelSelection, {{keys::BattleroyaleMissions, 0}, {keys::AssaultMissions, 0},
                                    {keys::tdmMissions, 0}, {f.progress, progress}});
      // Raised only after an open with the three flags at 0, so a flag left by the previous family
      // cannot choose the view.
      engine.settings().setInt(f.flag, 1);
      open(scenes::LevelSelection);
      for (int v = 0; v < 3; ++v) {
        EXPECT_EQ(list().Episode1view[static_cast<std::size_t>(v)]->activeSelf(), v == f.view) << v;
        EXPECT_EQ(list().MapsGlow[static_cast<std::size_t>(v)]->activeSelf(), v == f.view) << v;
      }
      const std::string current = f.battleRoyale ? "C--" : "CU-";
      for (int i = 0; i < 20; ++i) {
        // With progress 5, mission 5 is current, 0 to 4 are unlocked and 6 to 19 locked; with 20
        // no index matches, so all twenty are unlocked and none is current.
        const std::string expected = i == progress ? current : i < progress || progress > 19 ? "-U-" : "--L";
        EXPECT_EQ(looks(i), expected) << "mission " << i;
        EXPECT_EQ(mission(i).getComponent<eng::Button>()->interactable, i <= progress) << i;
      }
      EXPECT_EQ(key(keys::Episode), 1);
    }
}

// A won last mission leaves the progress at 20: the list has no 21st mission to look up, even
// when something of that name is about.
TEST_F(LevelList, ProgressPastTheLastMissionLooksUpNothingBeyondIt) {
  open(scenes::LevelSelection, {{keys::AssaultMissions, 0}});
  // Sits under the assault view with its looks off, so a lookup by index 20 would find it and
  // light one.
  eng::GameObject& extra = engine.createObject("Mission20", list().Episode1view[2].get());
  for (int c = 0; c < 3; ++c) engine.createObject("Look " + std::to_string(c), &extra).setActive(false);
  engine.settings().setInt(keys::LevelInfo1, 20);
  // Called directly because opening the scene again would lose the object added above.
  list().ShowAssaultMissions();
  for (int c = 0; c < 3; ++c) EXPECT_FALSE(extra.transform().child(static_cast<std::size_t>(c))->gameObject().activeSelf());
  EXPECT_EQ(looks(19), "-U-");
}

TEST_F(LevelList, AStrayProgressValueUnlocksOnlyWhatExists) {
  open(scenes::LevelSelection, {{keys::AssaultMissions, 1}, {keys::LevelInfo1, -3}});
  for (int i = 0; i < 20; ++i) EXPECT_EQ(looks(i), "--L") << i;
  // The largest int: adding one to it would overflow, and as every index lies below it no mission
  // is current.
  open(scenes::LevelSelection, {{keys::AssaultMissions, 1}, {keys::LevelInfo1, 2147483647}});
  for (int i = 0; i < 20; ++i) EXPECT_EQ(looks(i), "-U-") << i;
  EXPECT_TRUE(logs.contains("Assault"));
}

// Each family operation writes all three flags, so one family shows; a battle-royale flag left
// over wins over the assault flag the menu's play button wrote.
TEST_F(LevelList, OneFamilyShowsAndABattleRoyaleFlagWins) {
  open(scenes::LevelSelection, {{keys::AssaultMissions, 1}, {keys::BattleroyaleMissions, 1}, {keys::tdmMissions, 0}});
  EXPECT_TRUE(list().Episode1view[0]->activeSelf());
  EXPECT_EQ(key(keys::AssaultMissions), 0);
  EXPECT_EQ(key(keys::BattleroyaleMissions), 1);

  click("ShowTdmMission");
  EXPECT_TRUE(list().Episode1view[1]->activeSelf());
  EXPECT_FALSE(list().Episode1view[0]->activeSelf());
  EXPECT_EQ(key(keys::tdmMissions), 1);
  EXPECT_EQ(key(keys::BattleroyaleMissions), 0);
  EXPECT_EQ(key(keys::AssaultMissions), 0);
  click("ShowAssaultMissions");
  EXPECT_TRUE(list().Episode1view[2]->activeSelf());
  EXPECT_EQ(key(keys::AssaultMissions), 1);
  EXPECT_EQ(key(keys::tdmMissions), 0);
}

// The main menu's team-deathmatch button clears the battle-royale flag; its play button and
// the store's next button keep it, so the story families keep theirs.
TEST_F(LevelList, TeamDeathmatchFromTheMenuIsNotOverriddenByAStaleFlag) {
  const struct {
    const char* from;
    const char* button;
    int view;
  } cases[] = {
      {scenes::MainMenu, "PlayDeathmatch", 1},
      {scenes::MainMenu, "PlayGame", 0},
      {scenes::GunSelection, "Nextbutton", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.button);
    // GiveVal 1 makes this a later menu visit; on a first one PlayGame would lead to the intro.
    open(c.from, {{keys::GiveVal, 1}, {keys::BattleroyaleMissions, 1}});
    click(c.button);
    // One frame changes the scene and the second lets its set-up run.
    frames(2);
    ASSERT_EQ(engine.sceneName(), scenes::LevelSelection);
    EXPECT_TRUE(list().Episode1view[static_cast<std::size_t>(c.view)]->activeSelf());
  }
}

TEST_F(LevelList, ChoosingAMissionStoresItAndStartsIt) {
  engine.registerScene(scenes::EnviromentSelection, [](eng::Engine&) {});
  open(scenes::LevelSelection, {{keys::tdmMissions, 1}, {keys::LevelInfo2, 9}});
  click("Mission5");
  // The loading screen and the keys are due at the click; the scene follows one frame later.
  EXPECT_TRUE(active("Loading"));
  EXPECT_EQ(key(keys::Level), 5);
  EXPECT_EQ(key(keys::TDM), 1);
  frames(1);
  EXPECT_EQ(engine.sceneName(), scenes::EnviromentSelection);

  // A story mission writes TDM 0 even when a match left it at 1.
  open(scenes::LevelSelection, {{keys::tdmMissions, 0}, {keys::AssaultMissions, 1}, {keys::LevelInfo1, 3}});
  click("Mission3");
  EXPECT_EQ(key(keys::TDM), 0);
  EXPECT_EQ(key(keys::Level), 3);
  frames(1);
  EXPECT_EQ(engine.sceneName(), scenes::Building_v2);
}

TEST_F(LevelList, LockedAndMissingMissionsCannotBeChosen) {
  // Mission 3 is the first locked one at progress 2, and Level starts at 1 so that a stray write
  // shows.
  open(scenes::LevelSelection, {{keys::AssaultMissions, 1}, {keys::LevelInfo1, 2}, {keys::Level, 1}});
  EXPECT_EQ(eng::clickButton(engine, "Mission3"), eng::ClickResult::NotInteractable);
  // These have no button to click, so they go straight to the handler; kMissionsPerFamily is the
  // first index past the end.
  for (int bad : {-1, progress::kMissionsPerFamily, 1000}) list().SelectedLevel(bad);
  EXPECT_EQ(key(keys::Level), 1);
  EXPECT_FALSE(active("Loading"));
  frames(1);
  EXPECT_EQ(engine.sceneName(), scenes::LevelSelection);
}

TEST_F(LevelList, ReEnteringShowsTheNewProgressAtOnce) {
  open(scenes::LevelSelection, {{keys::GiveVal, 1}, {keys::AssaultMissions, 1}, {keys::LevelInfo1, 4}});
  EXPECT_EQ(looks(4), "CU-");
  // Changed while the list is open, so the marks must come from the store on re-entry and not from
  // the earlier visit.
  engine.settings().setInt(keys::LevelInfo1, 5);
  click("BacktoMenu");
  frames(1);
  click("PlayGame");
  frames(2);
  EXPECT_EQ(looks(4), "-U-");
  EXPECT_EQ(looks(5), "CU-");
}

TEST_F(LevelList, TheSettingsPopUpOpensAndCloses) {
  open(scenes::LevelSelection, {{keys::AssaultMissions, 1}});
  click("SHOWSETTINGSPOPUP");
  EXPECT_TRUE(active("SETTINGSPANEL"));
  click("ClosePopUp");
  EXPECT_FALSE(active("SETTINGSPANEL"));
}

}  // namespace
}  // namespace front_end_testing
