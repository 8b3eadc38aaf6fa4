// The weapons' models as drawn: two kinds show different silhouettes, on their own and in a
// figure's hands, and a model joins the batches of its shapes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "content/weapon_models.h"
#include "platform/core/game_object.h"
#include "platform/render/figure.h"
#include "platform/render/render.h"
#include "tests/platform/window/window_fixture.h"

namespace eng::testing {
namespace {

constexpr Color kGunBackdrop{0.7f, 0.75f, 0.8f, 1};

// The extent of the pixels that are not the backdrop.
struct Silhouette {
  int count = 0, x0 = 1 << 20, y0 = 1 << 20, x1 = -1, y1 = -1;
  int width() const { return x1 - x0 + 1; }
  int height() const { return y1 - y0 + 1; }
};

class WeaponModelTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    openWindow();
    if (!window) return;
    mainCamera(kGunBackdrop);
    Light& sun = engine.createObject("Sun").addComponent<Light>();
    sun.type = LightType::Directional;
    sun.transform().setRotation(Quat::euler(40, 30, 0));
  }
  // The model of `slot` 1.6 m ahead, seen from its side (its muzzle to the right).
  GameObject& gun(int slot) {
    GameObject& o = engine.createObject("Model");
    o.transform().setPositionAndRotation({0, 0, 1.6f}, Quat::euler(0, 90, 0));
    weapon_models::buildModel(engine, o, weapon_models::shapeOf(*weapon_catalogue::find(slot)));
    return o;
  }
  Silhouette silhouette() {
    drawFrames();
    Silhouette s;
    const Pixel sky{static_cast<int>(kGunBackdrop.r * 255), static_cast<int>(kGunBackdrop.g * 255),
                    static_cast<int>(kGunBackdrop.b * 255)};
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        const Pixel p = at(x, y);
        if (std::abs(p.r - sky.r) + std::abs(p.g - sky.g) + std::abs(p.b - sky.b) < 30) continue;
        ++s.count;
        s.x0 = std::min(s.x0, x), s.x1 = std::max(s.x1, x);
        s.y0 = std::min(s.y0, y), s.y1 = std::max(s.y1, y);
      }
    return s;
  }
};

TEST_F(WeaponModelTest, APistolAndAScopedRifleShowDifferentSilhouettes) {
  if (!window) return;
  GameObject& pistol = gun(weapon_catalogue::kPistolSlot);
  const Silhouette p = silhouette();
  engine.destroyNow(&pistol);
  gun(weapon_catalogue::slotNamed("Ghost Sniper"));
  const Silhouette s = silhouette();
  ASSERT_GT(p.count, 0);
  ASSERT_GT(s.count, 0);
  SCOPED_TRACE(::testing::Message() << "pistol " << p.width() << " x " << p.height() << ", sniper " << s.width()
                                    << " x " << s.height());
  // The pistol is short and stands on its grip; the rifle is long, with stock and scope.
  EXPECT_LE(p.width(), p.height() * 2);
  EXPECT_GE(s.width(), s.height() * 4);
  EXPECT_GE(s.width(), p.width() * 4);
  EXPECT_GE(s.count, p.count * 2);
}

TEST_F(WeaponModelTest, AModelJoinsTheBatchesOfItsShapes) {
  if (!window) return;
  for (int slot : {weapon_catalogue::kPistolSlot, 2, 20, 21}) gun(slot);
  drawFrames();
  // Every part is a box or a cylinder: two instanced draws for four guns.
  EXPECT_EQ(window->stats().sceneDrawCalls, 2);
}

TEST_F(WeaponModelTest, AFigureHoldsItsKindOfGun) {
  if (!window) return;
  engine.find("Main Camera")->transform().setPosition({0, 1, 0});
  GameObject& o = engine.createObject("Soldier");
  o.transform().setPositionAndRotation({-0.4f, 0, 4}, Quat::euler(0, 90, 0));  // side-on, aiming right
  auto& f = o.addComponent<Figure>();
  weapon_models::holdIn(f, weapon_models::Shape::Pistol);
  const Silhouette pistol = silhouette();
  weapon_models::holdIn(f, weapon_models::Shape::Sniper);
  const Silhouette sniper = silhouette();
  SCOPED_TRACE(::testing::Message() << "pistol " << pistol.width() << ", sniper " << sniper.width());
  // The long rifle reaches well past the pistol held at arm's length.
  EXPECT_GE(sniper.x1, pistol.x1 + 12);
  EXPECT_GT(sniper.count, pistol.count);
}

}  // namespace
}  // namespace eng::testing
