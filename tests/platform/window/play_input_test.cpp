// The mission in a real window, played with the game's own key table and clicks at the drawn
// centres of its buttons: the cursor is free whenever a screen with buttons is up and locked in
// play, where a click on an on-screen button presses it instead of firing.
#include <gtest/gtest.h>

#include <string>

#include "app/key_bindings.h"
#include "content/building_v2.h"
#include "content/scenes.h"
#include "missions/briefings.h"
#include "missions/game_controller.h"
#include "platform/core/game_object.h"
#include "platform/input/input.h"
#include "platform/window/ui_layout.h"
#include "player/fps_player.h"
#include "player/smooth_mouse_look.h"
#include "tests/platform/window/window_fixture.h"
#include "tests/support/game_state.h"
#include "tests/support/soldiers.h"

namespace eng::testing {
namespace {

class PlayInput : public WindowTest {
 protected:
  PlayInput() {
    resetGameState();
    registerAllScenes(engine);
    bindings = app::keyBindingTable();
  }

  // The mission open on its briefing, soldiers holding fire.
  void openMission() {
    openWindow();
    if (!window) return;
    engine.loadSceneNow(kBuildingV2Scene);
    holdSoldiersFire(engine);
    show(2);
  }
  // Window frames: events, step, cursor, draw. The fire button is watched after each step.
  void show(int n) {
    for (int i = 0; i < n; ++i) {
      window->processEvents();
      window->frame(kFrame);
      fired = fired || engine.input().getButton("Fire");
    }
  }
  Vec2 centreOf(const char* name) {
    UiLayout layout;
    layout.build(engine, Vec2(static_cast<float>(window->width()), static_cast<float>(window->height())));
    const UiItem* item = layout.find(engine.find(name));
    if (!item) {
      ADD_FAILURE() << name << " is not drawn";
      return {};
    }
    return item->rect.center();
  }
  void click(const char* name) {
    const Vec2 p = centreOf(name);
    window->injectPointer(p.x, p.y, true);
    show(1);
    window->injectPointer(p.x, p.y, false);
    show(2);
  }
  void key(const char* name) {
    window->injectKey(name, true);
    show(1);
    window->injectKey(name, false);
    show(1);
  }
  bool active(const char* name) {
    const GameObject* o = engine.find(name);
    return o && o->activeInHierarchy();
  }
  cutSceneCameraHandler& briefing() { return *engine.findComponent<cutSceneCameraHandler>(); }
  // Past the briefing's first seconds, until its SKIP shows.
  void waitForSkip() {
    seconds(cutSceneCameraHandler::kSkipAfter + 0.5);
    show(2);
    ASSERT_TRUE(active("onOff"));
  }
  // Skipped by its key, and the play begun.
  void play() {
    waitForSkip();
    key("Return");
    show(3);
  }

  bool fired = false;
};

TEST_F(PlayInput, TheBriefingFreesTheCursorAndEnterOrAClickOnSkipEndsIt) {
  openMission();
  if (!window) return;
  waitForSkip();
  EXPECT_FALSE(window->cursorLocked()) << "the briefing's skip can be pointed at";
  EXPECT_TRUE(briefing().holdsControls());
  key("Space");
  EXPECT_TRUE(briefing().holdsControls()) << "Space would jump as the mission begins";
  key("Return");
  EXPECT_FALSE(briefing().holdsControls()) << "Enter pressed SKIP";
  show(3);
  EXPECT_TRUE(window->cursorLocked()) << "the play has begun: the mouse looks";

  engine.loadSceneNow(kBuildingV2Scene);
  holdSoldiersFire(engine);
  waitForSkip();
  click("onOff");
  EXPECT_FALSE(briefing().holdsControls()) << "a click at SKIP's drawn centre pressed it";
  EXPECT_FALSE(fired);
}

TEST_F(PlayInput, InPlayAClickOnThePauseButtonPausesWithoutFiringAndEscapeResumes) {
  openMission();
  if (!window) return;
  play();
  ASSERT_TRUE(window->cursorLocked());
  ASSERT_FALSE(fired);
  // The hidden cursor held on the crosshair turns nothing by itself.
  const float yaw = engine.findComponent<SmoothMouseLook>()->rotationX;
  show(10);
  EXPECT_EQ(engine.findComponent<SmoothMouseLook>()->rotationX, yaw);
  click("PauseGame");
  EXPECT_TRUE(active("PauseScreen"));
  EXPECT_EQ(engine.timeScale(), 0.0f);
  EXPECT_FALSE(fired) << "the click pressed the button and fired nothing";
  EXPECT_FALSE(window->cursorLocked()) << "the pause screen's buttons can be pointed at";

  key("Escape");
  EXPECT_FALSE(active("PauseScreen"));
  EXPECT_EQ(engine.timeScale(), 1.0f);
  show(2);
  EXPECT_TRUE(window->cursorLocked());
  key("Escape");
  EXPECT_TRUE(active("PauseScreen")) << "Escape pauses as well";
  key("Escape");
  EXPECT_FALSE(active("PauseScreen"));

  // Away from the buttons, a click in play fires.
  const Vec2 middle(static_cast<float>(window->width()) / 2, static_cast<float>(window->height()) / 2);
  window->injectPointer(middle.x, middle.y, true);
  show(2);
  EXPECT_TRUE(fired);
  window->injectPointer(middle.x, middle.y, false);
  show(1);
}

TEST_F(PlayInput, ALostMissionFreesTheCursorAndAClickOnRetryOrEnterReplaysWithoutAShot) {
  openMission();
  if (!window) return;
  const auto lose = [&] {
    play();
    ASSERT_TRUE(window->cursorLocked());
    engine.findComponent<FPSPlayer>()->ApplyDamage(1000, nullptr, false);
    seconds(GameController::kBannerSeconds + 0.5);
    show(2);
    ASSERT_TRUE(active("LevelFail"));
    EXPECT_FALSE(window->cursorLocked()) << "the failure screen does not trap the cursor";
  };
  const auto replayed = [&](const Ref<GameController>& before) {
    show(2);
    EXPECT_FALSE(before) << "the mission was loaded again";
    EXPECT_FALSE(active("LevelFail"));
    EXPECT_EQ(engine.timeScale(), 1.0f);
    holdSoldiersFire(engine);
  };

  lose();
  key("Escape");
  EXPECT_TRUE(active("LevelFail")) << "Escape over a result screen changes nothing";
  EXPECT_FALSE(active("PauseScreen"));
  Ref<GameController> before(engine.findComponent<GameController>());
  click("replay (fail)");
  replayed(before);

  lose();
  before = Ref<GameController>(engine.findComponent<GameController>());
  key("Return");
  replayed(before);
  EXPECT_FALSE(fired);
}

}  // namespace
}  // namespace eng::testing
