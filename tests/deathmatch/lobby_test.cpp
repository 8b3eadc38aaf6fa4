#include <gtest/gtest.h>

#include <set>
#include <string>

#include "content/arena.h"
#include "core/scene_names.h"
#include "core/settings_keys.h"
#include "deathmatch/name_tags.h"
#include "deathmatch/tdm_cutscene.h"
#include "deathmatch/tdm_env_selection.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/store/settings_store.h"
#include "platform/ui/ui.h"
#include "tests/support/game_state.h"

namespace {

class LobbyTest : public eng::testing::GameTest {
 protected:
  LobbyTest() {
    arena::registerLobby(engine);
    for (const char* other : {scenes::LevelSelection, scenes::TDM_Building_v2})
      engine.registerScene(other, [](eng::Engine&) {});
    engine.settings().setInt(keys::TDM, 1);
    engine.settings().setInt(keys::GameCurrency, 4321);
  }
  // An object that doesn't exist counts as hidden, and so does one whose parent is inactive.
  bool shown(const char* name) {
    eng::GameObject* o = engine.find(name);
    return o && o->activeInHierarchy();
  }
  std::string text(const char* name) {
    eng::GameObject* o = engine.find(name);
    auto* t = o ? o->getComponent<eng::Text>() : nullptr;
    return t ? t->text : "<none>";
  }
  std::string stored(int n) { return engine.settings().getString(keys::Playername(n), ""); }
};

TEST_F(LobbyTest, TheScriptRunsTwentySecondsFillingThePairsWithDrawnNames) {
  engine.random().setSeed(7);
  engine.setTimeScale(0);  // a match left paused
  engine.loadSceneNow(scenes::EnviromentSelection);
  frames(1);
  // The lobby has to start time again itself; at scale 0 its timed script would never get
  // anywhere.
  EXPECT_EQ(engine.timeScale(), 1);
  EXPECT_EQ(text("InGameCurreny"), "4321");

  // When each thing shows, in seconds from the lobby's start.
  struct Step {
    double at;
    const char* name;
  };
  const Step steps[] = {
      {5, "Matchmaking"}, {5, "Waiting"},  {7, "Player 0"}, {7, "Enemy 0"},  {10, "Player 1"},
      {10, "Enemy 1"},    {12, "Player 2"}, {12, "Enemy 2"}, {17, "Player 3"}, {17, "Enemy 3"},
      {18, "Joining"},    {20, "Loaading"},
  };
  EXPECT_TRUE(shown("CounterScreen"));
  for (const Step& s : steps) EXPECT_FALSE(shown(s.name)) << s.name;
  double now = 0;
  for (const Step& s : steps) {
    // Goes to 0.1 s before a step, expects it hidden, then to 0.1 s after. For the first step that
    // is 4.9 and 5.1. The second step at 5 s finds 4.9 already past, so it skips the hidden check
    // and adds no time.
    if (s.at - 0.1 > now) {
      seconds(s.at - 0.1 - now);
      now = s.at - 0.1;
      EXPECT_FALSE(shown(s.name)) << s.name;
    }
    seconds(s.at + 0.1 - now);
    now = s.at + 0.1;
    // The last step ends in a scene change that may already have happened 0.1 s later, taking the
    // object with it, so the new scene counts as well.
    EXPECT_TRUE(shown(s.name) || engine.sceneName() == scenes::TDMCutScene_Building_v2) << s.name;
    if (s.at == 18) {
      EXPECT_FALSE(shown("Waiting"));
    }
  }
  EXPECT_EQ(engine.sceneName(), scenes::TDMCutScene_Building_v2);

  // Each of the player's team's slots stored the name it showed; the enemies' names are not kept.
  for (int n = 1; n <= 4; ++n) EXPECT_FALSE(stored(n).empty()) << n;
  EXPECT_TRUE(logs.contains(stored(1)));
}

TEST_F(LobbyTest, TheDrawIsSeededAndCoversTheWholePool) {
  std::set<std::string> seen;
  std::string first;
  for (int run = 0; run < 40; ++run) {
    engine.random().setSeed(100 + run);
    eng::GameObject& o = engine.createObject("Slot");
    o.addComponent<eng::Text>();
    auto& draw = o.addComponent<Showrandomnames>();
    draw.RandomNames = {"A", "B", "C", "D", "E", "F", "G"};
    draw.IsPlayer = true;
    // With both flags set the name goes to slot 2, and slot 3 stays unset.
    draw.isplayer3 = draw.isplayer2 = true;  // the first flag set wins
    frames(1);
    seen.insert(o.getComponent<eng::Text>()->text);
    EXPECT_EQ(stored(2), o.getComponent<eng::Text>()->text);
    EXPECT_TRUE(stored(3).empty());
    if (run == 0) first = stored(2);
    // Each run leaves one slot behind; removing it keeps the next run's draw to a single
    // component.
    engine.destroyNow(&o);
  }
  // Six different names out of seven must include at least one of F and G.
  EXPECT_GT(seen.size(), 5u);  // names past the fifth are drawn too
  // Seed 100 is the one run 0 used, so the same pool must give the same name, though no player
  // flag is set this time.
  engine.random().setSeed(100);
  eng::GameObject& again = engine.createObject("Again");
  again.addComponent<eng::Text>();
  auto& draw = again.addComponent<Showrandomnames>();
  draw.RandomNames = {"A", "B", "C", "D", "E", "F", "G"};
  frames(1);
  EXPECT_EQ(again.getComponent<eng::Text>()->text, first);

  // A short pool is drawn from as it is; an empty one leaves the label.
  eng::GameObject& two = engine.createObject("Two");
  two.addComponent<eng::Text>().text = "keep";
  two.addComponent<Showrandomnames>().RandomNames = {"X", "Y"};
  eng::GameObject& none = engine.createObject("None");
  none.addComponent<eng::Text>().text = "keep";
  none.addComponent<Showrandomnames>();
  frames(1);
  EXPECT_TRUE(two.getComponent<eng::Text>()->text == "X" || two.getComponent<eng::Text>()->text == "Y");
  EXPECT_EQ(none.getComponent<eng::Text>()->text, "keep");
}

TEST_F(LobbyTest, BackLeavesForTheLevelListAndClearsTheMatch) {
  engine.loadSceneNow(scenes::EnviromentSelection);
  seconds(8);
  engine.find("TDM_EnvSelection")->getComponent<TDM_EnvSelection>()->BackToModes();
  // The default of 1 keeps a missing key from passing as a cleared one. The key is cleared within
  // the call, whereas the scene changes in the next frame.
  EXPECT_EQ(engine.settings().getInt(keys::TDM, 1), 0);
  frames(1);
  EXPECT_EQ(engine.sceneName(), scenes::LevelSelection);
}

TEST_F(LobbyTest, TheCutsceneLoadsTheArenaAtSixteenSecondsOrOnATap) {
  engine.loadSceneNow(scenes::TDMCutScene_Building_v2);
  frames(1);
  EXPECT_FALSE(shown("tapToStart"));
  // The waits add up to 4.8, 5.1, 15.8 and 16.1 s, either side of the prompt at 5 s and the
  // automatic load at 16 s.
  seconds(4.8);
  EXPECT_FALSE(shown("tapToStart"));
  seconds(0.3);
  EXPECT_TRUE(shown("tapToStart"));
  seconds(10.7);
  EXPECT_EQ(engine.sceneName(), scenes::TDMCutScene_Building_v2);
  seconds(0.3);
  EXPECT_EQ(engine.sceneName(), scenes::TDM_Building_v2);

  engine.loadSceneNow(scenes::TDMCutScene_Building_v2);
  // Past 5 s, when the prompt is up, and well before the automatic load, so the change of scene
  // below comes from the tap.
  seconds(6);
  auto* tap = engine.find("tapToStart")->getComponent<eng::Button>();
  ASSERT_NE(tap, nullptr);
  tap->click();
  tap->click();  // a second tap in the same frame loads once
  EXPECT_TRUE(shown("Loaading"));
  frames(1);
  EXPECT_EQ(engine.sceneName(), scenes::TDM_Building_v2);
}

TEST_F(LobbyTest, NameTagsShowTheStoredNameByTag) {
  for (int n = 1; n <= 4; ++n) engine.settings().setString(keys::Playername(n), "N" + std::to_string(n));
  struct Case {
    const char* tag;
    int tdm;
    const char* text;
  };
  // Tag and slot number differ by one: "Player" reads slot 1 and "Player3" slot 4. Enemies, and
  // any bot outside a team match, keep the text they had.
  const Case cases[] = {{"Player", 1, "N1"},  {"Player1", 1, "N2"}, {"Player2", 1, "N3"},
                        {"Player3", 1, "N4"}, {"Enemy1", 1, "old"}, {"Player1", 0, "old"}};
  for (const Case& c : cases) {
    engine.settings().setInt(keys::TDM, c.tdm);
    // Each case starts paused, because the component sets time going again even where it leaves
    // the text alone.
    engine.setTimeScale(0);
    eng::GameObject& bot = engine.createObject("Bot");
    bot.setTag(c.tag);
    eng::GameObject& tag = engine.createObject("Tag", &bot);
    tag.addComponent<eng::TextMesh>().text = "old";
    bot.addComponent<AssignPlayerNames>().PlayerName = &tag;
    frames(1);
    EXPECT_EQ(tag.getComponent<eng::TextMesh>()->text, c.text) << c.tag << c.tdm;
    EXPECT_EQ(engine.timeScale(), 1);
    engine.destroyNow(&bot);
  }
}

}  // namespace
