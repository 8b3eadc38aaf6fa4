// The HUD's minimap and damage direction mark as the window draws them.
#include <gtest/gtest.h>

#include "platform/core/game_object.h"
#include "platform/render/render.h"
#include "platform/ui/hud_marks.h"
#include "platform/ui/ui.h"
#include "tests/platform/window/window_fixture.h"

namespace eng::testing {
namespace {

class HudMarksTest : public WindowTest {
 protected:
  void SetUp() override {
    openWindow();
    if (!window) return;
    mainCamera({0.2f, 0.4f, 0.8f, 1});
    canvas = &makeCanvas();
  }
  GameObject& widget(const char* name, Vec2 corner, Vec2 size) { return WindowTest::widget(*canvas, name, corner, size); }
  // Strongly red pixels in a window rectangle (y down).
  int redIn(int x0, int y0, int x1, int y1) const {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        const Pixel p = at(x, y);
        n += p.r > 150 && p.g < 90 && p.b < 90;
      }
    return n;
  }
  GameObject* canvas = nullptr;
};

TEST_F(HudMarksTest, AHitFromTheLeftMarksTheLeftEdgeAndOneFromBehindTheBottom) {
  if (!window) return;
  auto& mark = widget("DamageMark", {0, 0}, {kWidth, kHeight}).addComponent<DamageMark>();
  mark.show(DamageMark::angleTo({0, 0, 1}, {1, 0, 0}, {-5, 0, 0}));
  drawFrames(1);
  EXPECT_GT(redIn(0, 0, kWidth / 3, kHeight), 20) << "the mark on the left";
  EXPECT_EQ(redIn(kWidth / 3, 0, kWidth, kHeight), 0) << "nothing elsewhere";

  mark.show(DamageMark::angleTo({0, 0, 1}, {1, 0, 0}, {0, 0, -5}));
  drawFrames(1);
  EXPECT_GT(redIn(0, kHeight * 2 / 3, kWidth, kHeight), 20) << "the mark at the bottom";
  EXPECT_EQ(redIn(0, 0, kWidth, kHeight * 2 / 3), 0);

  for (int i = 0; i < 80; ++i) drawFrames(1);  // well over its second
  EXPECT_EQ(redIn(0, 0, kWidth, kHeight), 0) << "faded out";
}

TEST_F(HudMarksTest, TheMinimapDrawsAnEnemyToThePlayersRightAndAWallAhead) {
  if (!window) return;
  // A 120-unit map at the top-left: its centre at window (70, 70), 2 px per metre.
  auto& map = widget("MiniMap", {10, kHeight - 130}, {120, 120}).addComponent<MiniMapView>();
  map.range = 30;
  map.addDot({20, 0}, MapDotKind::Enemy);
  const Vec2 wall[4] = {{-10, 18}, {10, 18}, {10, 22}, {-10, 22}};
  map.addWall(wall);
  drawFrames(1);
  EXPECT_GT(redIn(105, 62, 118, 78), 5) << "the enemy 20 m right: 40 px right of the centre";
  EXPECT_EQ(redIn(10, 10, 100, 130), 0) << "no enemy anywhere else";
  const Pixel w = at(70, 30);  // the wall 20 m ahead: 40 px above the centre
  EXPECT_GT(w.g, 140);
  EXPECT_GT(w.r, 140);
}

}  // namespace
}  // namespace eng::testing
