// The cutscene parts: the typed briefings and their timing, the flag-and-bomb hand-over, the
// result counters, the blinking highlight, the fly-by loops and the enemy-group chooser.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/game_manager.h"
#include "core/settings_keys.h"
#include "missions/briefings.h"
#include "missions/enemy_group_chooser.h"
#include "missions/fly_bys.h"
#include "missions/game_controller.h"
#include "missions/highlight_effect.h"
#include "missions/intro_cutscene.h"
#include "missions/result_counter.h"
#include "missions/typewriter.h"
#include "platform/audio/audio.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/render/render.h"
#include "platform/store/settings_store.h"
#include "platform/ui/ui.h"
#include "tests/support/game_state.h"

namespace {

using eng::GameObject;

class Cutscenes : public eng::testing::GameTest {
 protected:
  // Runs until `t` game seconds after the start of the test.
  void until(double t) { seconds(t - engine.time().time); }
  std::string textOf(const eng::Ref<eng::Text>& t) { return t ? t->text : "(none)"; }
};

// --- the mission briefing ----------------------------------------------------------------------

class Briefing : public Cutscenes {
 protected:
  // A briefing over three missions; mission 2 carries a bomb.
  cutSceneCameraHandler& build(int level, const std::string& text = "Hello") {
    engine.settings().setInt(keys::Level, level);
    gamePlay = &engine.createObject("gamePlay");
    gamePlay->setActive(false);
    GameObject& obj = engine.createObject("Briefing");
    obj.setActive(false);  // its creation hook runs once every field is set
    auto& h = obj.addComponent<cutSceneCameraHandler>();
    for (int i = 0; i < 3; ++i) {
      GameObject& cam = engine.createObject("cam " + std::to_string(i));
      cam.setActive(false);
      h.cutScenecamera.emplace_back(&cam);
      GameObject& label = engine.createObject("text " + std::to_string(i));
      h.MissionText.emplace_back(&label.addComponent<eng::Text>());
      auto& sound = label.addComponent<eng::AudioSource>();
      sound.clip = eng::AudioClip::make("Typing", 0.5f);
      sound.loop = true;
      sound.playOnAwake = false;
      h.LevelsDetail.push_back(i == level ? text : "other");
    }
    h.gamePlay = gamePlay;
    h.timecanVas = &engine.createObject("timecanVas");
    h.SkipButton = &engine.createObject("SkipButton");
    h.SkipButton->setActive(false);
    h.skipCanvas = &engine.createObject("skipCanvas");
    obj.setActive(true);
    return h;
  }
  bool typing(cutSceneCameraHandler& h, int mission) {
    return h.MissionText[static_cast<std::size_t>(mission)]->gameObject().getComponent<eng::AudioSource>()->isPlaying();
  }
  GameObject* gamePlay = nullptr;
};

// n characters take n x 0.1 s, with the typing sound until the last one.
TEST_F(Briefing, TypesOneCharacterATenthOfASecond) {
  cutSceneCameraHandler& h = build(1, "Go, go");
  EXPECT_TRUE(h.cutScenecamera[1]->activeSelf());
  EXPECT_FALSE(h.cutScenecamera[0]->activeSelf());
  const char* expected[] = {"G", "Go", "Go,", "Go, ", "Go, g", "Go, go"};
  for (int k = 0; k < 6; ++k) {
    until(0.1 * k + 0.05);
    EXPECT_EQ(textOf(h.MissionText[1]), expected[k]) << k;
    EXPECT_TRUE(typing(h, 1)) << k;
  }
  until(0.65);
  EXPECT_EQ(h.str, "Go, go");
  EXPECT_FALSE(typing(h, 1));
  EXPECT_EQ(textOf(h.MissionText[0]), "");
  EXPECT_EQ(typewriter::characterCount("Opération"), 9u);
}

// A character of several bytes shows whole.
TEST_F(Briefing, TypesWholeCharacters) {
  cutSceneCameraHandler& h = build(0, "é!");
  EXPECT_EQ(textOf(h.MissionText[0]), "é");
  until(0.15);
  EXPECT_EQ(textOf(h.MissionText[0]), "é!");
}

TEST_F(Briefing, SkipShowsAfterSevenSecondsAndTheGameAfterTwenty) {
  cutSceneCameraHandler& h = build(0);
  until(6.9);
  EXPECT_FALSE(h.SkipButton->activeSelf());
  EXPECT_FALSE(gamePlay->activeSelf());
  until(7.05);
  EXPECT_TRUE(h.SkipButton->activeSelf());
  until(19.9);
  EXPECT_FALSE(gamePlay->activeSelf());
  until(20.05);
  EXPECT_TRUE(gamePlay->activeSelf());
  EXPECT_FALSE(h.cutScenecamera[0]->activeSelf());
  EXPECT_FALSE(h.skipCanvas->activeSelf());
}

// Skipping shows the game at once; the text and its sound go on to the end.
TEST_F(Briefing, SkippingEarlyShowsTheGameWhileTheTextGoesOn) {
  cutSceneCameraHandler& h = build(1, "Long enough");
  until(0.25);
  h.onOff();
  EXPECT_TRUE(gamePlay->activeSelf());
  EXPECT_FALSE(h.cutScenecamera[1]->activeSelf());
  EXPECT_TRUE(typing(h, 1));
  until(1.25);
  EXPECT_EQ(textOf(h.MissionText[1]), "Long enough");
  EXPECT_FALSE(typing(h, 1));
}

TEST_F(Briefing, OnlyBombMissionsShowTheBombTimer) {
  for (int m = 0; m < 20; ++m) EXPECT_EQ(cutSceneCameraHandler::isBombMission(m), m == 2 || m == 7 || m == 10 || m == 13 || m == 16) << m;
  cutSceneCameraHandler& plain = build(0);
  EXPECT_FALSE(plain.timecanVas->activeSelf());
  engine.destroyNow(&plain.gameObject());
  cutSceneCameraHandler& bomb = build(2);
  EXPECT_TRUE(bomb.timecanVas->activeSelf());
}

TEST_F(Briefing, AMissionTheListsDoNotHaveShowsNothing) {
  cutSceneCameraHandler& h = build(20);
  for (const auto& cam : h.cutScenecamera) EXPECT_FALSE(cam->activeSelf());
  for (const auto& t : h.MissionText) EXPECT_EQ(t->text, "");
  until(20.05);
  EXPECT_TRUE(gamePlay->activeSelf());
}

// A mission already over when the briefing ends keeps its controls hidden under the result.
TEST_F(Briefing, AnEndedMissionKeepsItsControlsHidden) {
  GameObject& controllerObj = engine.createObject("GameController");
  auto& controller = controllerObj.addComponent<GameController>();
  cutSceneCameraHandler& h = build(0);
  controller.isFinishedLevel = true;
  h.onOff();
  EXPECT_FALSE(gamePlay->activeSelf());
}

// --- the flag-and-bomb briefing ----------------------------------------------------------------

TEST_F(Cutscenes, TheFlagAndBombBriefingHandsOverToTheMission) {
  GameObject& gameplay = engine.createObject("Gameplay");
  GameObject& controllerObj = engine.createObject("GameController", &gameplay);
  auto& controller = controllerObj.addComponent<GameController>();
  GameObject& blank = engine.createObject("BlankSscreen", &gameplay);
  controller.BlankSscreen = &blank;
  GameObject& cam = engine.createObject("GameplayCam");
  GameObject& obj = engine.createObject("Briefing");
  obj.setActive(false);
  auto& b = obj.addComponent<flangandbombcutsceneScript>();
  b.Gameplay = &gameplay;
  b.GameplayCam = &cam;
  b.message = "Go";
  b.textComp = &engine.createObject("Text").addComponent<eng::Text>();
  b.textComp->text = "stale";
  obj.setActive(true);
  EXPECT_FALSE(gameplay.activeSelf());
  EXPECT_EQ(b.textComp->text, "G");
  until(0.5);
  EXPECT_EQ(b.textComp->text, "Go");
  until(5.9);
  EXPECT_FALSE(gameplay.activeSelf());
  until(6.05);
  EXPECT_TRUE(gameplay.activeSelf());
  EXPECT_FALSE(obj.activeSelf());
  EXPECT_FALSE(cam.activeSelf());
  // The mission's weapon routine was started on its controller: 2 s on, the blank screen goes.
  until(7.9);
  EXPECT_TRUE(blank.activeSelf());
  until(8.1);
  EXPECT_FALSE(blank.activeSelf());
}

// --- the typed panel ---------------------------------------------------------------------------

TEST_F(Cutscenes, TheTypedPanelLetsItsButtonBePressedOnceTyped) {
  engine.settings().setInt(keys::Level, 1);
  GameObject& obj = engine.createObject("Panel");
  obj.setActive(false);
  auto& t = obj.addComponent<textTyper>();
  t.message = {"first", "abc"};
  t.textComp = &obj.addComponent<eng::Text>();
  auto& button = engine.createObject("Next").addComponent<eng::Button>();
  button.interactable = false;
  t.NextButton = &button;
  obj.setActive(true);
  EXPECT_EQ(t.textComp->text, "a");
  // Each character: one frame, then 0.2 s.
  frames(1);
  until(0.25);
  EXPECT_EQ(t.textComp->text, "ab");
  EXPECT_FALSE(button.interactable);
  until(0.8);
  EXPECT_EQ(t.textComp->text, "abc");
  EXPECT_TRUE(button.interactable);
}

// --- the result counters -----------------------------------------------------------------------

class Counter : public Cutscenes {
 protected:
  AnimateCount& build(bool kills, bool headShots, bool bonus, int items = 0) {
    GameObject& o = engine.createObject("Counter");
    o.setActive(false);
    auto& c = o.addComponent<AnimateCount>();
    c.CoinCounter = &o.addComponent<eng::Text>();
    c.IsKillCount = kills;
    c.IsHeadShot = headShots;
    c.isBonus = bonus;
    c.ItemssToCount = items;
    auto& sound = o.addComponent<eng::AudioSource>();
    sound.clip = eng::AudioClip::make("Count", 0.05f);
    sound.playOnAwake = false;
    next = &engine.createObject("Next");
    next->setActive(false);
    c.NextObj = next;
    return c;
  }
  // The labels shown, one per counting step, until the counter stands still.
  std::string shown(AnimateCount& c, float frameTime = 0.02f) {
    std::string out, last;
    c.gameObject().setActive(true);
    for (int i = 0; i < 200; ++i) {
      if (c.CoinCounter->text != last) out += (out.empty() ? "" : " ") + (last = c.CoinCounter->text);
      engine.step(frameTime);
    }
    return out;
  }
  GameObject* next = nullptr;
};

TEST_F(Counter, CountsKillsHeadShotsAndBonusesUp) {
  GameManager::Instance().KilledEnemiesCount = 0;
  EXPECT_EQ(shown(build(true, false, false)), "+0");
  engine.destroyNow(engine.find("Counter"));
  GameManager::Instance().HeadShotCount = 3;
  EXPECT_EQ(shown(build(false, true, false)), "+0 +1 +2 +3");
  engine.destroyNow(engine.find("Counter"));
  // The bonus goes in tens and ends on its full amount.
  EXPECT_EQ(shown(build(false, false, true, 25)), "+0 +10 +20 +25");
  engine.destroyNow(engine.find("Counter"));
  EXPECT_EQ(shown(build(false, false, true, 30)), "+0 +10 +20 +30");
  engine.destroyNow(engine.find("Counter"));
  EXPECT_EQ(shown(build(false, false, false, 30)), "") << "counts nothing it is not told to";
}

// The story result screens stand at time scale 0: the counter still counts and then shows its
// next object a second later.
TEST_F(Counter, CountsOnAPausedResultScreen) {
  GameManager::Instance().KilledEnemiesCount = 2;
  AnimateCount& c = build(true, false, false);
  engine.setTimeScale(0);
  c.gameObject().setActive(true);
  EXPECT_EQ(c.CoinCounter->text, "+0");
  for (int i = 0; i < 15; ++i) engine.step(0.02f);
  EXPECT_EQ(c.CoinCounter->text, "+2");
  EXPECT_FALSE(next->activeSelf());
  for (int i = 0; i < 60; ++i) engine.step(0.02f);
  EXPECT_TRUE(next->activeSelf());
  EXPECT_FALSE(c.getComponent<eng::AudioSource>()->isPlaying());
  // Shown again, it counts again from zero.
  GameManager::Instance().KilledEnemiesCount = 1;
  c.gameObject().setActive(false);
  c.gameObject().setActive(true);
  EXPECT_EQ(c.CoinCounter->text, "+0");
}

// --- the blinking highlight --------------------------------------------------------------------

TEST_F(Cutscenes, TheHighlightBlinksInHalfSecondPhasesWhileOn) {
  GameObject& o = engine.createObject("Player Body");
  auto& renderer = o.addComponent<eng::Renderer>();
  auto& blink = o.addComponent<CustomHighLighteffect>();
  blink.ShowEffect = true;
  const eng::Color red = eng::Color::red(), white = eng::Color::white();
  const struct {
    double t;
    eng::Color colour;
  } phases[] = {{0.1, red}, {0.45, red}, {0.6, white}, {0.95, white}, {1.1, red}, {1.6, white}, {2.1, red}};
  for (const auto& p : phases) {
    until(p.t);
    EXPECT_TRUE(renderer.material().color == p.colour) << p.t;
  }
  blink.ShowEffect = false;
  until(2.3);
  EXPECT_TRUE(renderer.material().color == white);
  until(3);
  EXPECT_TRUE(renderer.material().color == white);
}

// --- fly-bys -----------------------------------------------------------------------------------

// Each leg sets its rotation at once and moves to its target; the next leg starts on arrival,
// and the last leads back to the first.
TEST_F(Cutscenes, FlyBysLoopTheirLegsForever) {
  struct Leg {
    float x, z;
    eng::Vec3 rotation;
  };
  struct Route {
    const char* name;
    std::vector<Leg> legs;  // in order, the first again at the end
    double seconds;
  };
  const Route routes[] = {
      {"helicopter",
       {{-113, -162, {-90, 0, -45}}, {210.6f, 190, {-90, 0, 145}}, {-113, -162, {-90, 0, -45}}},
       185},
      {"jet", {{223, -189, {-90, 0, -132}}, {-93, 162, {-90, 0, 45}}, {223, -189, {-90, 0, -132}}}, 185},
      {"car",
       {{-6.9f, 168.7f, {0, 145, 0}},
        {-104.6f, 167, {0, -90, 0}},
        {-85.49139f, 254.56076f, {0, 20, 0}},
        {-6.9f, 168.7f, {0, 145, 0}}},
       21},
  };
  for (const Route& r : routes) {
    SCOPED_TRACE(r.name);
    GameObject& o = engine.createObject(r.name);
    o.transform().setLocalPosition({0, 40, 0});
    if (r.name == std::string("helicopter")) o.addComponent<HeliCopterMove>();
    else if (r.name == std::string("jet")) o.addComponent<MoveForCutScene>();
    else o.addComponent<TriAngularMove>();
    engine.step(1.0f / 60);
    EXPECT_NEAR(eng::angle(o.transform().localRotation(), eng::Quat::euler(r.legs[0].rotation)), 0, 0.05f);
    std::size_t reached = 0;
    const std::size_t distinct = r.legs.size() - 1;
    const double end = engine.time().time + r.seconds;
    while (engine.time().time < end && reached < r.legs.size()) {
      engine.step(1.0f / 60);
      const Leg& leg = r.legs[reached];
      const eng::Vec3 p = o.transform().localPosition();
      if (std::fabs(p.x - leg.x) < 1e-3f && std::fabs(p.z - leg.z) < 1e-3f) {
        const eng::Vec3 next = r.legs[(reached + 1) % distinct].rotation;
        EXPECT_NEAR(eng::angle(o.transform().localRotation(), eng::Quat::euler(next)), 0, 0.05f) << reached;
        EXPECT_NEAR(p.y, 40, 1e-4f) << "only x and z move";
        ++reached;
      }
    }
    EXPECT_EQ(reached, r.legs.size());
  }
}

// A full turn in 0.7 s, then the turn back to 0, which starts where the full turn left it (at
// 0) and so holds still, then the full turn again.
TEST_F(Cutscenes, TheRadarSpinsAFullTurnAndStartsAgain) {
  GameObject& dish = engine.createObject("Radar");
  dish.addComponent<RovelEffect>();
  frames(1);
  // Sampled every frame: the angle climbs through a whole turn, rests, and climbs again.
  float top = 0;
  while (engine.time().time < 0.7) {
    frames(1);
    top = std::max(top, dish.transform().eulerAngles().y);
  }
  EXPECT_GT(top, 340);
  until(1.1);
  EXPECT_NEAR(std::fmod(dish.transform().eulerAngles().y + 1, 360.0f) - 1, 0, 1);
  until(1.8);
  EXPECT_GT(dish.transform().eulerAngles().y, 90);
  EXPECT_LT(dish.transform().eulerAngles().y, 300);
}

// --- the enemy-group chooser and the intro's manager -------------------------------------------

TEST_F(Cutscenes, TheChooserShowsTheGroupForTheMission) {
  for (const int level : {0, 3}) {
    SCOPED_TRACE(level);
    engine.settings().setInt(keys::Level, level);
    GameObject& a = engine.createObject("Group A");
    GameObject& b = engine.createObject("Group B");
    GameObject& gameplay = engine.createObject("Gameplay");
    gameplay.setActive(false);
    GameObject& o = engine.createObject("Chooser");
    o.setActive(false);
    auto& d = o.addComponent<dummyscript>();
    d.EnemyAi = {&a, &b};
    d.Gameplay = &gameplay;
    o.setActive(true);
    seconds(0.05);
    EXPECT_FALSE(gameplay.activeSelf());
    seconds(0.1);
    EXPECT_EQ(a.activeSelf(), level == 0);
    EXPECT_EQ(b.activeSelf(), level != 0);
    EXPECT_TRUE(gameplay.activeSelf());
  }
  GameObject& lone = engine.createObject("Lone");
  lone.addComponent<dummyscript>().EnemyAi = {eng::ObjectRef(&lone)};
  seconds(0.2);  // one group: nothing to swap with, nothing breaks
}

TEST_F(Cutscenes, CutsceneScenesRunAtNormalSpeed) {
  engine.setTimeScale(0);
  engine.createObject("Manager").addComponent<cutscenemanger>();
  frames(1);
  EXPECT_EQ(engine.timeScale(), 1.0f);
}

}  // namespace
