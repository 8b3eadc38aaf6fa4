// Widgets in the world: a world-space canvas's health bar over a character's head, shortened by
// its scale and gone beyond the range; 3D labels that never pile up on each other.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/core/game_object.h"
#include "platform/render/figure.h"
#include "platform/render/render.h"
#include "platform/ui/ui.h"
#include "tests/platform/window/window_fixture.h"

namespace eng::testing {
namespace {

constexpr Color kBackdrop{0.5f, 0.6f, 0.75f, 1};

// The extent of the bright green pixels (nothing else in the picture is that green).
struct Band {
  int count = 0, x0 = 1 << 20, x1 = -1, y0 = 1 << 20, y1 = -1;
  int width() const { return x1 - x0 + 1; }
};

class WorldUiTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    openWindow();
    if (!window) return;
    mainCamera(kBackdrop).transform().setPosition({0, 1.6f, 0});
    Light& sun = engine.createObject("Sun").addComponent<Light>();
    sun.type = LightType::Directional;
    sun.transform().setRotation(Quat::euler(40, 30, 0));
  }
  // A soldier `ahead` metres away with a health bar on a world canvas over its head, as the
  // arena's bots carry them.
  GameObject& soldierWithBar(float ahead) {
    GameObject& o = engine.createObject("Bot");
    o.transform().setPositionAndRotation({0, 0, ahead}, Quat::euler(0, 180, 0));
    o.addComponent<Figure>();
    GameObject& canvas = engine.createObject("HealthCanvas", &o);
    canvas.transform().setLocalPosition({0, 2.3f, 0});
    canvas.addComponent<Canvas>().renderMode = CanvasRenderMode::World;
    canvas.addComponent<RectTransform>().sizeDelta = {100, 12};
    GameObject& bar = engine.createObject("HealthBar", &canvas);
    auto& rt = bar.addComponent<RectTransform>();
    rt.pivot = {0, 0.5f};
    rt.anchoredPosition = {-48, 0};
    rt.sizeDelta = {96, 8};
    bar.addComponent<Image>().color = {0, 1, 0, 1};
    return bar;
  }
  Band bar() {
    drawFrames();
    Band b;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        const Pixel p = at(x, y);
        if (p.g < 200 || p.r > 60 || p.b > 60) continue;
        ++b.count;
        b.x0 = std::min(b.x0, x), b.x1 = std::max(b.x1, x);
        b.y0 = std::min(b.y0, y), b.y1 = std::max(b.y1, y);
      }
    return b;
  }
  // Pixels that differ from the backdrop.
  int drawn() {
    drawFrames();
    const Pixel sky{static_cast<int>(kBackdrop.r * 255), static_cast<int>(kBackdrop.g * 255),
                    static_cast<int>(kBackdrop.b * 255)};
    int n = 0;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        const Pixel p = at(x, y);
        n += std::abs(p.r - sky.r) + std::abs(p.g - sky.g) + std::abs(p.b - sky.b) > 40;
      }
    return n;
  }
};

TEST_F(WorldUiTest, AHealthBarIsDrawnOverTheBotsHeadShortenedByItsScaleAndGoneFarAway) {
  if (!window) return;
  GameObject& health = soldierWithBar(10);
  const Band full = bar();
  ASSERT_GT(full.count, 20) << "no health bar drawn";
  // Over the head: the bar's band lies above the middle of the picture (the camera at eye
  // height looks level, the head is at 1.8 m, the bar at 2.3 m) and is wider than it is tall.
  EXPECT_LT(full.y1, kHeight / 2);
  EXPECT_GT(full.width(), (full.y1 - full.y0 + 1) * 4);
  // Centred over the figure.
  EXPECT_NEAR((full.x0 + full.x1) / 2.0, kWidth / 2.0, 4);

  health.transform().setLocalScale({0.5f, 1, 1});
  const Band half = bar();
  SCOPED_TRACE(::testing::Message() << "full " << full.width() << " px, half " << half.width() << " px");
  EXPECT_NEAR(half.width(), full.width() / 2.0, 3);
  EXPECT_EQ(half.x0, full.x0);  // it loses health from the right

  health.transform().setLocalScale({1, 1, 1});
  engine.find("Bot")->transform().setPosition({0, 0, 60});
  EXPECT_EQ(bar().count, 0) << "a bar 60 m away still drawn";
}

TEST_F(WorldUiTest, AFarNameTagNeverCoversANearerOne) {
  if (!window) return;
  auto tag = [&](const char* name, float ahead) -> GameObject& {
    GameObject& o = engine.createObject(name);
    o.transform().setPosition({0, 1.6f, ahead});
    auto& t = o.addComponent<TextMesh>();
    t.text = "PLAYER";
    t.anchor = TextAnchor::MiddleCenter;
    t.fontSize = 20;
    return o;
  };
  tag("Near", 8);
  const int nearOnly = drawn();
  ASSERT_GT(nearOnly, 20);
  GameObject& far = tag("Far", 14);
  const int both = drawn();
  EXPECT_EQ(both, nearOnly) << "the far tag was drawn over the near one";
  // Apart on the screen both show, the farther one smaller.
  far.transform().setPosition({6, 1.6f, 14});
  const int apart = drawn();
  EXPECT_GT(apart, nearOnly + nearOnly / 4);
  EXPECT_LT(apart, nearOnly * 2);
}

}  // namespace
}  // namespace eng::testing
