// Surfaces and light in the window: every surface kind shows a pattern where a plain material
// shows one flat colour, a spot light lights inside its cone and not outside it, and no
// particle covers more than a tenth of the view, neither one held in front of the eye nor any
// of a whole arena fight.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "content/scenes.h"
#include "platform/core/game_object.h"
#include "platform/render/particles.h"
#include "platform/render/render.h"
#include "tests/platform/window/window_fixture.h"
#include "tests/support/game_state.h"

namespace eng::testing {
namespace {

constexpr Color kBlack{0, 0, 0, 1};

class SurfacesTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    openWindow();
    if (!window) return;
    camera = &mainCamera(kBlack);
  }
  Renderer& wall(Vec3 at, Vec3 size, Color color, SurfaceLook look) {
    GameObject& o = engine.createObject("Wall");
    o.transform().setPosition(at);
    auto& r = o.addComponent<Renderer>();
    r.size = size;
    r.setSharedMaterial(Material::create("Wall", color, look));
    return r;
  }
  // Spread of the brightness over a rectangle of the picture (its standard deviation).
  double spread(int x0, int y0, int x1, int y1) const {
    double sum = 0, sq = 0;
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        const Pixel p = at(x, y);
        const double v = (p.r + p.g + p.b) / 3.0;
        sum += v;
        sq += v * v;
        ++n;
      }
    const double mean = sum / n;
    return std::sqrt(std::max(0.0, sq / n - mean * mean));
  }
  double brightness(int x, int y) const {
    const Pixel p = at(x, y);
    return (p.r + p.g + p.b) / 3.0;
  }
  Camera* camera = nullptr;
};

TEST_F(SurfacesTest, EverySurfaceKindShowsItsPatternWhereAPlainWallIsOneColour) {
  if (!window) return;
  Light& sun = engine.createObject("Sun").addComponent<Light>();
  sun.type = LightType::Directional;
  sun.transform().setRotation(Quat::euler(20, 10, 0));
  // A wall 6 m wide filling the view 4 m ahead, one kind at a time.
  Renderer& r = wall({0, 0, 4}, {8, 6, 0.2f}, Color(0.7f, 0.7f, 0.7f), SurfaceLook::Plain);
  drawFrames();
  const double plain = spread(60, 60, kWidth - 60, kHeight - 60);
  const Pixel flat = at(kWidth / 2, kHeight / 2);
  EXPECT_LT(plain, 1.5) << "a plain wall is one colour";
  EXPECT_GT(flat.r, 60) << "the wall is lit";

  const struct {
    SurfaceLook look;
    const char* name;
  } kinds[] = {{SurfaceLook::Concrete, "concrete"}, {SurfaceLook::Brick, "brick"}, {SurfaceLook::Wood, "wood"},
               {SurfaceLook::Metal, "metal"},       {SurfaceLook::Glass, "glass"}, {SurfaceLook::Water, "water"},
               {SurfaceLook::Dirt, "dirt"}};
  for (const auto& k : kinds) {
    r.sharedMaterial()->surface = k.look;
    drawFrames(1);
    const double s = spread(60, 60, kWidth - 60, kHeight - 60);
    EXPECT_GT(s, 3.0) << k.name << " shows a pattern (spread " << s << ", plain " << plain << ")";
    // Tinted by the material's colour, not replacing it: about as bright as the plain wall.
    const double mean = (brightness(kWidth / 2, kHeight / 2) + brightness(kWidth / 3, kHeight / 3) +
                         brightness(2 * kWidth / 3, 2 * kHeight / 3)) / 3;
    EXPECT_GT(mean, (flat.r + flat.g + flat.b) / 3.0 * 0.3) << k.name;
  }
  // The textures share the boxes' batch.
  EXPECT_EQ(window->stats().sceneDrawCalls, 1);
}

TEST_F(SurfacesTest, ASpotLightLightsInsideItsConeAndNotOutside) {
  if (!window) return;
  // No light but the lamp: the ambient off and a black sun.
  RenderSettings::of(engine).ambientIntensity = 0;
  Light& sun = engine.createObject("Sun").addComponent<Light>();
  sun.type = LightType::Directional;
  sun.color = kBlack;
  wall({0, 0, 6}, {20, 16, 0.2f}, Color::white(), SurfaceLook::Plain);
  Light& lamp = engine.createObject("Lamp").addComponent<Light>();
  lamp.transform().setPosition({0, 0, 0.5f});
  lamp.range = 40;
  lamp.intensity = 1.5f;
  lamp.spotAngle = 20;  // a cone of 10° about its axis: about 1 m across on the wall

  // The view's centre is on the cone's axis; a point 3 m to the side is 26° off it.
  const int side = kWidth / 2 + static_cast<int>(3.0f / 6.0f / std::tan(30 * kDeg2Rad) / (4.0f / 3.0f) * kWidth / 2);
  const struct {
    LightType type;
    const char* name;
    bool lightsTheSide;
  } rows[] = {{LightType::Spot, "spot", false}, {LightType::Point, "point", true}};
  for (const auto& row : rows) {
    lamp.type = row.type;
    drawFrames(1);
    const double centre = brightness(kWidth / 2, kHeight / 2), off = brightness(side, kHeight / 2);
    EXPECT_GT(centre, 80) << row.name << " lights the wall ahead";
    if (row.lightsTheSide)
      EXPECT_GT(off, 40) << row.name << " lights all round";
    else
      EXPECT_LT(off, 3) << row.name << " leaves the wall outside its cone dark (centre " << centre << ")";
  }
  // Turned away, the spot lights nothing ahead.
  lamp.type = LightType::Spot;
  lamp.transform().setRotation(Quat::euler(0, 90, 0));
  drawFrames(1);
  EXPECT_LT(brightness(kWidth / 2, kHeight / 2), 3);
}

TEST_F(SurfacesTest, AParticleAtTheEyeCoversNoMoreThanATenthOfTheView) {
  if (!window) return;
  GameObject& o = engine.createObject("Smoke");
  o.transform().setPosition({0, 0, 0.6f});
  auto& ps = o.addComponent<ParticleSystem>();
  ps.playOnAwake = false;
  ps.startSpeed = 0;
  ps.startSize = 4;  // a puff of 4 m, 0.6 m from the eye
  ps.startLifetime = 10;
  ps.startColor = Color::white();
  ps.shape.enabled = false;
  ps.emit(1);
  drawFrames(1);
  int lit = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      if (brightness(x, y) > 2) ++lit;
  const double share = static_cast<double>(lit) / (kWidth * kHeight);
  EXPECT_GT(lit, 0) << "the particle is drawn";
  EXPECT_LE(share, 0.1) << "it covers " << share * 100 << "% of the view";
  // The renderer's own measure of it agrees with the pixels (the disc lies inside its quad).
  EXPECT_LE(window->stats().largestParticle, 0.1f);
  EXPECT_GE(window->stats().largestParticle, share);
}

class ArenaParticles : public WindowTest {
 protected:
  ArenaParticles() {
    resetGameState();
    registerAllScenes(engine);
  }
};

TEST_F(ArenaParticles, NoParticleOfAnArenaFightCoversATenthOfTheView) {
  openWindow();
  if (!window) return;
  engine.loadSceneNow("TDM_Building_v2");
  float largest = 0;
  int withParticles = 0;
  // Past the intro, then 15 s of the bots' fight: shots, tracers, impacts, deaths and blasts.
  for (int i = 0; i < 1200; ++i) {
    window->processEvents();
    window->frame(kFrame);
    largest = std::max(largest, window->stats().largestParticle);
    if (window->stats().particles > 0) ++withParticles;
  }
  EXPECT_GT(withParticles, 100) << "the fight made effects";
  EXPECT_LE(largest, 0.1f) << "the largest particle covered " << largest * 100 << "% of the view";
}

}  // namespace
}  // namespace eng::testing
