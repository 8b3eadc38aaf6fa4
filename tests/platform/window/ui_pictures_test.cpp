// Pictures made in code (the logo, the level list's marks, the reticles): an image naming one
// of them shows its shape, not the flat rectangle an image without a picture draws.
#include <gtest/gtest.h>

#include <string>

#include "platform/core/game_object.h"
#include "platform/ui/sprites.h"
#include "platform/ui/ui.h"
#include "tests/platform/window/window_fixture.h"

namespace eng::testing {
namespace {

constexpr Color kTint{0.9f, 0.7f, 0.1f, 1};

class UiPicturesTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    openWindow();
    if (!window) return;
    mainCamera({0, 0, 0, 1});
    GameObject& canvas = makeCanvas();
    canvasObj = &canvas;
    image = &widget(canvas, "Picture", {kLeft, kBottom}, {kSide, kSide}).addComponent<Image>();
    image->color = kTint;
  }
  bool tinted(int x, int y) const {
    const Pixel p = at(x, y);
    return std::abs(p.r - 230) + std::abs(p.g - 179) + std::abs(p.b - 26) < 40;
  }
  // The share of the picture's square in the tint, and whether its four corners are.
  struct Coverage {
    double share = 0;
    int cornersTinted = 0;
  };
  Coverage coverage() {
    drawFrames();
    const int top = kHeight - kBottom - kSide;  // window rows run down
    int n = 0;
    for (int y = top; y < top + kSide; ++y)
      for (int x = kLeft; x < kLeft + kSide; ++x) n += tinted(x, y);
    Coverage c;
    c.share = static_cast<double>(n) / (kSide * kSide);
    for (const int dx : {1, kSide - 2})
      for (const int dy : {1, kSide - 2}) c.cornersTinted += tinted(kLeft + dx, top + dy);
    return c;
  }
  static constexpr int kLeft = 100, kBottom = 60, kSide = 120;
  Image* image = nullptr;
  GameObject* canvasObj = nullptr;
};

TEST_F(UiPicturesTest, TheLogoStarLockAndReticlesShowTheirShapesNotARectangle) {
  if (!window) return;
  const Coverage plain = coverage();
  ASSERT_GT(plain.share, 0.95) << "the plain image is not a filled rectangle";
  ASSERT_EQ(plain.cornersTinted, 4);
  struct Row {
    const char* sprite;
    double least, most;  // of the square in the tint
    bool emptyCorners;
  };
  const Row rows[] = {
      {sprites::kLogo, 0.08, 0.6, true},  // rings, a cross and a chevron on a dark disc
      {sprites::kStar, 0.2, 0.5, true},
      {sprites::kLock, 0.3, 0.7, true},
      {sprites::kAimingReticle, 0.03, 0.3, true},
      {sprites::kHitmarkerReticle, 0.05, 0.4, false},
      {sprites::kPickupReticle, 0.1, 0.5, true},
      {sprites::kSwapReticle, 0.05, 0.4, true},
      {sprites::kNoPickupReticle, 0.1, 0.5, true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.sprite);
    image->sprite = r.sprite;
    const Coverage c = coverage();
    if (r.emptyCorners) {
      EXPECT_EQ(c.cornersTinted, 0);
    }
    EXPECT_GE(c.share, r.least);
    EXPECT_LE(c.share, r.most);
  }
  // A picture the game made of boxes (a weapon's icon): a bar across the middle, in its own colour.
  engine.ensureModule<SpriteBook>().add("Bar", {{.centre = {0.5f, 0.5f}, .size = {0.9f, 0.25f}, .color = kTint}});
  image->color = Color::white();
  image->sprite = "Bar";
  const Coverage bar = coverage();
  EXPECT_NEAR(bar.share, 0.9 * 0.25, 0.05);
  EXPECT_EQ(bar.cornersTinted, 0);
  image->color = kTint;
  image->sprite = "No Such Picture";
  EXPECT_GT(coverage().share, 0.95) << "an unknown name draws the plain rectangle";
}

// The pain flash's picture lines the whole rectangle's four edges (not a square in it) and
// leaves its middle clear.
TEST_F(UiPicturesTest, TheScreenEdgesLineTheWholeRectangleAndLeaveTheMiddleClear) {
  if (!window) return;
  image->gameObject().setActive(false);
  constexpr int kW = 200, kH = 120;  // inside the 320 x 240 window
  Image& edges = widget(*canvasObj, "Edges", {kLeft, kBottom}, {kW, kH}).addComponent<Image>();
  edges.color = kTint;
  edges.sprite = sprites::kScreenEdges;
  drawFrames();
  const int top = kHeight - kBottom - kH;
  EXPECT_TRUE(tinted(kLeft + 1, top + kH / 2)) << "left edge";
  EXPECT_TRUE(tinted(kLeft + kW - 2, top + kH / 2)) << "right edge";
  EXPECT_TRUE(tinted(kLeft + kW / 2, top + 1)) << "top edge";
  EXPECT_TRUE(tinted(kLeft + kW / 2, top + kH - 2)) << "bottom edge";
  const Pixel mid = at(kLeft + kW / 2, top + kH / 2);
  EXPECT_LT(mid.r + mid.g + mid.b, 30) << "the middle shows the scene";
  const Pixel inside = at(kLeft + kW / 4, top + kH / 2);  // past the side bands
  EXPECT_LT(inside.r + inside.g + inside.b, 30);
}

}  // namespace
}  // namespace eng::testing
