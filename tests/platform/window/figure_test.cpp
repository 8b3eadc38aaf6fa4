// Characters drawn as figures: told apart from a barrel beside them near and far, their limbs
// moving through a walk, their pose following the animator (crouch, death), batched with the
// other shapes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "content/agent_templates.h"
#include "platform/animation/animator.h"
#include "platform/core/game_object.h"
#include "platform/render/figure.h"
#include "platform/render/render.h"
#include "tests/platform/window/window_fixture.h"

namespace eng::testing {
namespace {

constexpr Color kSky{0.55f, 0.7f, 0.9f, 1};
constexpr Color kBarrel{0.85f, 0.45f, 0.05f, 1};  // the explosive barrels' colour

// The pixels of a picture that differ from a reference one, and their extent.
struct Blob {
  int count = 0, x0 = 1 << 20, y0 = 1 << 20, x1 = -1, y1 = -1;
  int orange = 0, crimson = 0, blue = 0;
  int width() const { return x1 - x0 + 1; }
  int height() const { return y1 - y0 + 1; }
};

class FigureTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    openWindow();
    if (!window) return;
    camera = &mainCamera(kSky);
    camera->transform().setPosition({0, 1, 0});
    Light& sun = engine.createObject("Sun").addComponent<Light>();
    sun.type = LightType::Directional;
    sun.transform().setRotation(Quat::euler(40, 30, 0));
    solid("Floor", MeshKind::Box, {0, -0.05f, 40}, {80, 0.1f, 100}, {0.6f, 0.6f, 0.6f, 1});
  }
  Renderer& solid(const char* name, MeshKind mesh, Vec3 at, Vec3 size, Color color) {
    GameObject& o = engine.createObject(name);
    o.transform().setPosition(at);
    auto& r = o.addComponent<Renderer>();
    r.mesh = mesh;
    r.size = size;
    r.setSharedMaterial(Material::create(name, color));
    return r;
  }
  Figure& figure(Vec3 feet, bool playerSide, float yaw = 180) {
    GameObject& o = engine.createObject("Soldier");
    o.transform().setPositionAndRotation(feet, Quat::euler(0, yaw, 0));
    auto& f = o.addComponent<Figure>();
    f.colors = agent_templates::figureColors(playerSide);
    return f;
  }
  std::vector<std::uint8_t> picture(int frames = 2) {
    drawFrames(frames);
    return pixels;
  }
  // What differs from `reference` inside columns [x0, x1).
  Blob blob(const std::vector<std::uint8_t>& reference, int x0, int x1) const {
    Blob b;
    for (int y = 0; y < kHeight; ++y)
      for (int x = x0; x < x1; ++x) {
        const std::size_t i = (static_cast<std::size_t>(y) * kWidth + static_cast<std::size_t>(x)) * 4;
        const int d = std::abs(pixels[i] - reference[i]) + std::abs(pixels[i + 1] - reference[i + 1]) +
                      std::abs(pixels[i + 2] - reference[i + 2]);
        if (d < 40) continue;
        const Pixel p = at(x, y);
        ++b.count;
        b.x0 = std::min(b.x0, x), b.x1 = std::max(b.x1, x);
        b.y0 = std::min(b.y0, y), b.y1 = std::max(b.y1, y);
        b.orange += p.r > 90 && p.g > p.r * 0.35 && p.g < p.r * 0.75 && p.b < p.r * 0.3;
        b.crimson += p.r > 70 && p.g < p.r * 0.3 && p.b < p.r * 0.4;
        b.blue += p.b > p.r + 40 && p.b > p.g;
      }
    return b;
  }
  Camera* camera = nullptr;
};

TEST_F(FigureTest, ASoldierIsToldApartFromABarrelBesideItNearAndFar) {
  if (!window) return;
  const struct {
    float distance;
    bool playerSide;
  } rows[] = {{10, false}, {30, false}, {10, true}, {30, true}};
  for (const auto& row : rows) {
    SCOPED_TRACE(::testing::Message() << row.distance << " m, " << (row.playerSide ? "the player's side" : "an enemy"));
    const float d = row.distance;
    const std::vector<std::uint8_t> empty = picture();
    Figure& soldier = figure({-1.2f, 0, d}, row.playerSide);
    Renderer& barrel = solid("Barrel", MeshKind::Cylinder, {1.2f, 0.6f, d}, {0.8f, 1.2f, 0.8f}, kBarrel);
    picture();
    const Blob man = blob(empty, 0, kWidth / 2), drum = blob(empty, kWidth / 2, kWidth);
    ASSERT_GT(man.count, 0);
    ASSERT_GT(drum.count, 0);
    // Silhouette: a person stands much taller than wide, a barrel does not.
    EXPECT_GE(man.height(), drum.height() * 1.3) << "taller than the barrel";
    EXPECT_GE(man.height(), man.width() * 2) << man.width() << " x " << man.height();
    EXPECT_LE(drum.height(), drum.width() * 2);
    // Colours: the barrel is orange, the soldier is not, and shows his side's colour.
    EXPECT_GT(drum.orange, drum.count / 2);
    EXPECT_LT(man.orange, man.count / 5);
    if (row.playerSide) EXPECT_GT(man.blue, man.count / 4);
    else EXPECT_GT(man.crimson, 0);
    if (row.playerSide) EXPECT_EQ(man.crimson, 0);
    else EXPECT_EQ(man.blue, 0);
    engine.destroyNow(&soldier.gameObject());
    engine.destroyNow(&barrel.gameObject());
  }
}

TEST_F(FigureTest, FiguresJoinTheBatchesOfTheirShapes) {
  if (!window) return;
  for (int i = 0; i < 8; ++i) figure({-3.5f + i, 0, 8}, i % 2 == 0);
  picture();
  // The floor's boxes with the figures' boxes, the guns' barrels (cylinders), the figures'
  // capsules, their spheres, and one batch of the shadows under them all.
  EXPECT_EQ(window->stats().sceneDrawCalls, 5);
}

TEST_F(FigureTest, AWalkingFiguresLimbsMoveBetweenTwoFramesAndAStandingOnesDoNot) {
  if (!window) return;
  // Seen from the side, the camera keeping pace with the figure.
  camera->transform().setPositionAndRotation({4, 1, 0}, Quat::euler(0, -90, 0));
  Figure& walker = figure({0, 0, 0}, false, 0);
  auto step = [&](float speed, int frames) {
    for (int i = 0; i < frames; ++i) {
      for (Transform* t : {&walker.transform(), &camera->transform()}) t->setPosition(t->position() + Vec3(0, 0, speed * kFrame));
      window->processEvents();
      window->frame(kFrame);
    }
    int w = 0, h = 0;
    EXPECT_TRUE(window->readPixels(pixels, w, h));
    return pixels;
  };
  auto differing = [&](const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b, int y0, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = 0; x < kWidth; ++x) {
        const std::size_t i = (static_cast<std::size_t>(y) * kWidth + static_cast<std::size_t>(x)) * 4;
        n += std::abs(a[i] - b[i]) + std::abs(a[i + 1] - b[i + 1]) + std::abs(a[i + 2] - b[i + 2]) > 40;
      }
    return n;
  };
  // The feet are at the bottom of the view, the legs below the eye line.
  const int legsTop = kHeight / 2;
  step(0, 10);
  const std::vector<std::uint8_t> still = step(0, 1);
  EXPECT_EQ(differing(still, step(0, 5), 0, kHeight), 0) << "standing still, nothing moves";
  step(1.5f, 20);
  const std::vector<std::uint8_t> a = step(1.5f, 1);
  const std::vector<std::uint8_t> b = step(1.5f, 12);  // about a quarter of a stride cycle on
  EXPECT_GT(differing(a, b, legsTop, kHeight), 60) << "the legs swing";
}

// A figure with a skin (the player's body mesh) shows while the mesh is visible, in its place:
// the mesh's own box is never drawn, and a shadows-only mesh hides the figure too.
TEST_F(FigureTest, AFigureShowsInPlaceOfItsSkinAndOnlyWhileItIsVisible) {
  if (!window) return;
  const std::vector<std::uint8_t> empty = picture();
  Figure& f = figure({0, 0, 5}, true);
  Renderer& skin = solid("Body Mesh", MeshKind::Box, {0, 1.1f, 5}, {0.6f, 0.8f, 0.4f}, {1, 0, 1, 1});
  f.skin = &skin;
  picture();
  const Blob shown = blob(empty, 0, kWidth);
  int magenta = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const Pixel p = at(x, y);
      magenta += p.r > 150 && p.b > 150 && p.g < 80;
    }
  EXPECT_GT(shown.blue, 30) << "the figure in its team's colours";
  EXPECT_EQ(magenta, 0) << "the skin drawn as itself";
  skin.shadowCasting = ShadowCasting::ShadowsOnly;
  picture();
  EXPECT_EQ(blob(empty, 0, kWidth).count, 0) << "drawn while its skin only casts shadows";
}

TEST_F(FigureTest, TheAnimatorsStateShapesTheFigure) {
  if (!window) return;
  const std::vector<std::uint8_t> empty = picture();
  Figure& f = figure({0, 0, 5}, false);
  auto& animator = f.gameObject().addComponent<Animator>();
  animator.controller = agent_templates::agentAnimator();
  f.animator = &animator;
  picture(10);
  const Blob standing = blob(empty, 0, kWidth);
  animator.setBool("Crouching", true);
  picture(40);
  const Blob crouched = blob(empty, 0, kWidth);
  EXPECT_LT(crouched.height(), standing.height() * 0.85) << "crouched " << crouched.height() << ", standing " << standing.height();
  animator.setBool("Crouching", false);
  picture(40);
  EXPECT_NEAR(blob(empty, 0, kWidth).height(), standing.height(), 2) << "up again";
  // Dead: the animator stops and the figure falls (seen from the side).
  camera->transform().setPositionAndRotation({4, 1, 5}, Quat::euler(0, -90, 0));
  const std::vector<std::uint8_t> sideEmpty = [&] {
    f.gameObject().setActive(false);
    auto p = picture();
    f.gameObject().setActive(true);
    return p;
  }();
  picture(2);
  const Blob upright = blob(sideEmpty, 0, kWidth);
  animator.setEnabled(false);
  picture(90);
  const Blob fallen = blob(sideEmpty, 0, kWidth);
  EXPECT_LT(fallen.height() * 2, upright.height()) << "fallen " << fallen.width() << " x " << fallen.height();
  EXPECT_GT(fallen.width(), fallen.height()) << "lying along the floor";
}

}  // namespace
}  // namespace eng::testing
