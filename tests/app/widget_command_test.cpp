// `widget`: where a widget is drawn, as the window lays it out, and whether a press at its
// centre would reach it. A browser test takes its touch points from it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>

#include "app/console.h"
#include "app/widget_command.h"
#include "content/scenes.h"
#include "platform/core/engine.h"
#include "platform/window/ui_layout.h"
#include "tests/support/fixture.h"
#include "tests/support/game_process.h"
#include "tests/support/game_state.h"

namespace app {
namespace {

class WidgetCommand : public eng::testing::EngineTest {
 protected:
  WidgetCommand() {
    eng::testing::resetGameState();
    registerAllScenes(engine);
    registerWidgetCommand(console, [this] { return size; });
    engine.loadSceneNow("MainMenu");
    frames(2);
  }
  std::string result(std::string_view line) {
    const std::string out = console.execute(line);
    const auto arrow = out.find(" -> ");
    return arrow == std::string::npos ? out : out.substr(arrow + 4);
  }
  // The centre the window itself would hit, as the command prints it.
  std::string drawnCentre(const char* name) {
    eng::UiLayout layout;
    layout.build(engine, eng::Vec2(static_cast<float>(size.first), static_cast<float>(size.second)));
    const eng::UiItem* item = layout.find(console.findObject(name));
    if (!item) return "not drawn";
    const eng::Vec2 c = item->rect.center();
    return "centre (" + fixed(c.x, 1) + ", " + fixed(c.y, 1) + ")";
  }

  std::pair<int, int> size{640, 360};
  Console console{engine};
};

TEST_F(WidgetCommand, GivesTheDrawnRectangleAtTheViewSizeAndWhetherAPressReachesIt) {
  const std::string small = result("widget PlayGame");
  EXPECT_NE(small.find(drawnCentre("PlayGame") + ", in 640x360, pressable"), std::string::npos) << small;
  EXPECT_EQ(small.find('('), 0u) << small;

  // The layout follows the size: a bigger screen draws the button elsewhere and bigger.
  size = {1280, 720};
  const std::string big = result("widget PlayGame");
  EXPECT_NE(big.find(drawnCentre("PlayGame") + ", in 1280x720, pressable"), std::string::npos) << big;
  EXPECT_NE(big.substr(0, big.find(", in")), small.substr(0, small.find(", in")));

  // Under a pop-up's backdrop a menu button is drawn but cannot be pressed.
  size = {640, 360};
  ASSERT_EQ(result("click OnExit"), "ok");
  frames(1);
  const std::pair<const char*, const char*> cases[] = {
      {"widget PlayGame", ", in 640x360, covered by a backdrop"},
      {"widget exitNo", ", in 640x360, pressable"},
      {"widget ExitopopUp", ", in 640x360, not pressable"},
  };
  for (const auto& [line, tail] : cases) {
    const std::string r = result(line);
    EXPECT_TRUE(r.size() > std::string(tail).size() && r.ends_with(tail)) << line << ": " << r;
  }
}

TEST_F(WidgetCommand, RefusesWhatIsNotDrawnAndBadArguments) {
  const std::pair<const char*, const char*> cases[] = {
      {"widget", "error: usage: widget OBJECT"},
      {"widget PlayGame OnExit", "error: usage: widget OBJECT"},
      {"widget NoSuchButton", "error: widget: no object NoSuchButton"},
      {"widget exitNo", "error: exitNo is not drawn (inactive, or on no screen canvas)"},
  };
  for (const auto& [line, want] : cases) EXPECT_EQ(result(line), want) << line;
  size = {0, 0};  // a window minimised to nothing
  EXPECT_EQ(result("widget PlayGame"), "error: widget: nothing is drawn at 0x0");
}

// The game's runs lay out at the window's size, and headless at --size.
TEST(WidgetCommandRun, AHeadlessRunLaysOutAtItsSize) {
  if (!std::filesystem::exists(eng::testing::gameExecutable()))
    GTEST_SKIP() << "no executable at " << eng::testing::gameExecutable();
  eng::testing::ScratchDir dir;
  for (const char* size : {"640x360", "1280x720"}) {
    const auto r = eng::testing::runGame({"--headless", "--quiet", "--script", "-", "--seed", "1", "--size", size,
                                          "--data-dir", (dir.path() / size).string()},
                                         "wait 5.1\nwidget PlayGame\n", dir);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find(std::string(", in ") + size + ", pressable"), std::string::npos) << r.out;
  }
}

}  // namespace
}  // namespace app
