// A new player's first session in a real window, played with input events only: taps or clicks
// at the drawn centres of the buttons (from the layout the window draws), keys for movement.
// The console only shortens the fights (god, kill) and grants the coins a purchase needs.
#include <gtest/gtest.h>

#include <string>

#include "app/console.h"
#include "app/key_bindings.h"
#include "content/scenes.h"
#include "missions/briefings.h"
#include "missions/game_controller.h"
#include "deathmatch/tdm_controller.h"
#include "platform/core/game_object.h"
#include "platform/store/settings_store.h"
#include "platform/window/ui_layout.h"
#include "tests/platform/window/window_fixture.h"
#include "tests/support/game_state.h"

namespace eng::testing {
namespace {

enum class Pointer { Mouse, Touch };

class NewPlayer : public WindowTest, public ::testing::WithParamInterface<Pointer> {
 protected:
  static constexpr int kW = 640, kH = 360;  // a phone held in landscape, small

  NewPlayer() : console(engine) {
    resetGameState();
    registerAllScenes(engine);
    bindings = app::keyBindingTable();
    runCommand = [this](std::string_view line) { return console.execute(line); };
  }
  void open() { openWindow(kW, kH); }
  void show(int n = 2) {
    for (int i = 0; i < n; ++i) {
      window->processEvents();
      window->frame(kFrame);
    }
  }
  // Game time passes in big steps, then a few drawn frames.
  void pass(double s) {
    seconds(s, 0.05f);
    show(3);
  }
  void cheat(const std::string& line) {
    const std::string r = console.execute(line);
    EXPECT_EQ(r.find("error"), std::string::npos) << r;
  }
  bool active(const char* name) {
    const GameObject* o = engine.find(name);
    return o && o->activeInHierarchy();
  }
  // The drawn centre of a widget.
  Vec2 centreOf(const char* name) {
    layout.build(engine, Vec2(static_cast<float>(window->width()), static_cast<float>(window->height())));
    const UiItem* item = layout.find(engine.find(name));
    if (!item) {
      ADD_FAILURE() << name << " is not drawn in " << engine.sceneName();
      return {-1, -1};
    }
    return item->rect.center();
  }
  // A press at the drawn centre of a button, which must be the top-most control there.
  void press(const char* name) {
    const Vec2 p = centreOf(name);
    const UiItem* top = layout.hitTest(p);
    ASSERT_TRUE(top && top->object == engine.find(name))
        << name << " is covered by " << (top ? top->object->name() : std::string("nothing"));
    EXPECT_FALSE(window->cursorLocked()) << "the cursor is free to point at " << name;
    tapAt(p);
  }
  void tapAt(Vec2 p) {
    if (GetParam() == Pointer::Touch) {
      window->injectTouch(0, p.x, p.y, true);
      show(1);
      window->injectTouch(0, p.x, p.y, false);
    } else {
      window->injectPointer(p.x, p.y, true);
      show(1);
      window->injectPointer(p.x, p.y, false);
    }
    show(2);
  }
  void key(const char* name, int held = 1) {
    window->injectKey(name, true);
    show(held);
    window->injectKey(name, false);
    show(1);
  }
  // W held for a third of a second moves the player.
  void walks() {
    const GameObject* player = engine.find("FpsPlyer");
    ASSERT_TRUE(player);
    const Vec3 from = player->transform().position();
    key("W", 20);
    EXPECT_GT(distance(from, player->transform().position()), 0.5f) << "W walks";
  }
  void expectScene(const char* scene) { ASSERT_EQ(engine.sceneName(), scene); }
  // The briefing of mission 0 skipped by its SKIP, then the mission lost.
  void loseMission0() {
    pass(cutSceneCameraHandler::kSkipAfter + 0.5);
    ASSERT_TRUE(active("onOff")) << "SKIP shows";
    press("onOff");
    ASSERT_TRUE(active("ControllerPanel")) << "the play has begun";
    walks();
    cheat("kill FpsPlyer");
    pass(GameController::kBannerSeconds + 0.5);
    ASSERT_TRUE(active("LevelFail"));
  }

  app::Console console;
  UiLayout layout;
};

TEST_P(NewPlayer, PlaysFromTheSplashThroughAMissionTheStoreAndAMatchBackHome) {
  engine.loadSceneNow("Splash");
  open();
  if (!window) return;
  show();
  expectScene("Splash");
  pass(5.1);
  expectScene("MainMenu");

  // The first run: PLAY goes to the intro, whose NEXT leads to mission 0.
  press("PlayGame");
  expectScene("CutScene");
  pass(10.1);
  press("Nextbutton");
  pass(5.1);
  expectScene("Building_v2");
  loseMission0();
  press("replay (fail)");
  expectScene("Building_v2");
  ASSERT_FALSE(active("LevelFail"));
  loseMission0();
  press("moveToHome (fail)");
  expectScene("MainMenu");

  // The store: a weapon bought with coins.
  cheat("setkey GameCurrency 3000");
  press("ShowStore");
  expectScene("GunSelection");
  if (!active("nextWeapon")) press("ShowWeaponStore");
  for (int i = 0; i < 4; ++i) press("nextWeapon");
  ASSERT_TRUE(active("buybutton"));
  press("buybutton");
  EXPECT_EQ(engine.settings().getInt("BuyGun4"), 1);
  EXPECT_EQ(engine.settings().getInt("GameCurrency"), 1200);
  press("Nextbutton");
  expectScene("LevelSelection");

  // A team deathmatch: its tab, its first arena, the lobby, the intro, the match.
  press("ShowTdmMission");
  press("Mission0");
  expectScene("EnviromentSelection");
  pass(20.1);
  expectScene("TDMCutScene_Building_v2");
  pass(5.1);
  press("tapToStart");
  expectScene("TDM_Building_v2");
  pass(2);
  cheat("god");
  walks();
  pass(TDM_Controller::kMatchSeconds + TDM_Controller::kBannerSeconds + 1);
  const char* home = active("SuccessPanel") ? "moveToHome" : active("Failpanel") ? "moveToHome (fail)"
                                                                                  : "moveToHome (draw)";
  ASSERT_TRUE(active("SuccessPanel") || active("Failpanel") || active("Drawpanel")) << "a result shows";
  press(home);
  expectScene("MainMenu");
}

// Off a pop-up's panel, its dimmed backdrop takes the press: the menu button drawn under it is
// hidden and does nothing.
TEST_P(NewPlayer, APopUpsBackdropTakesPressesOffItsPanel) {
  engine.loadSceneNow("MainMenu");
  open();
  if (!window) return;
  show();
  struct Case {
    const char* opener;
    const char* popup;
    const char* under;  // a menu button off the pop-up's panel
    const char* close;
  };
  for (const Case& c : {Case{"OnExit", "ExitopopUp", "PlayDeathmatch", "exitNo"},
                        Case{"showsettingpopup", "settingpopup", "PlayGame", "ClosePopUp"}}) {
    SCOPED_TRACE(c.popup);
    press(c.opener);
    ASSERT_TRUE(active(c.popup));
    const Vec2 under = centreOf(c.under);
    const UiItem* top = layout.hitTest(under);
    EXPECT_FALSE(top && top->object == engine.find(c.under)) << c.under << " shows through the backdrop";
    tapAt(under);
    EXPECT_EQ(engine.sceneName(), "MainMenu");
    EXPECT_TRUE(active(c.popup)) << "the pop-up stays up";
    press(c.close);
    EXPECT_FALSE(active(c.popup));
  }
}

INSTANTIATE_TEST_SUITE_P(Pointers, NewPlayer, ::testing::Values(Pointer::Mouse, Pointer::Touch),
                         [](const auto& info) { return info.param == Pointer::Mouse ? "Mouse" : "Touch"; });

}  // namespace
}  // namespace eng::testing
