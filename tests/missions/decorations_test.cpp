// The small timed and decorative components: self-removal, deactivation, the flicker and the
// pulse.
#include <gtest/gtest.h>

#include "missions/decorations.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/ui/ui.h"
#include "tests/support/fixture.h"

namespace {

// Each test builds a small scene in a callback, lets game time run and checks what the components
// did to their objects. The waits add up, so each check depends on the ones before it.
class Decorations : public eng::testing::EngineTest {
 protected:
  template <class F>
  void scene(F build) {
    engine.registerScene("Deco", build);
    engine.loadSceneNow("Deco");
  }
};

TEST_F(Decorations, TimedComponentsRemoveOrHideTheirObjectOnTime) {
  scene([](eng::Engine& e) {
    e.createObject("Smoke").addComponent<DestroyGameObj>();
    e.createObject("Sparks").addComponent<destroyDeathParticles>();
    e.createObject("Banner").addComponent<DeactiveGameObject>().Timer = 1;
    e.createObject("Flash").addComponent<particleScript>();
  });
  // The checks fall at 0.6 s, 1.1 s and 3.6 s after loading; Banner, with its Timer of 1, must
  // outlast the first and be gone by the second.
  seconds(0.6);
  // A null result does not prove destruction: the flash only deactivates itself, and the lookup
  // misses it all the same.
  EXPECT_EQ(engine.find("Flash"), nullptr);
  EXPECT_NE(engine.find("Banner"), nullptr);
  seconds(0.5);
  EXPECT_EQ(engine.find("Banner"), nullptr);
  EXPECT_NE(engine.find("Smoke"), nullptr);
  seconds(2.5);
  EXPECT_EQ(engine.find("Smoke"), nullptr);
  EXPECT_EQ(engine.find("Sparks"), nullptr);
}

TEST_F(Decorations, AParticleFlashHidesItselfHalfASecondAfterEveryEnable) {
  eng::GameObject* flash = nullptr;
  scene([&](eng::Engine& e) {
    flash = &e.createObject("Flash");
    flash->addComponent<particleScript>();
  });
  seconds(0.6);
  EXPECT_FALSE(flash->activeSelf());
  // Enabling again must restart the wait: still shown 0.3 s later, hidden by 0.6 s.
  flash->setActive(true);
  seconds(0.3);
  EXPECT_TRUE(flash->activeSelf());
  seconds(0.3);
  EXPECT_FALSE(flash->activeSelf());
}

TEST_F(Decorations, LightningShowsItsImageForFourTenthsAtATime) {
  eng::Image* image = nullptr;
  scene([&](eng::Engine& e) {
    auto& o = e.createObject("Lightning");
    image = &o.addComponent<eng::Image>();
    // Starts hidden, so the check at 0.2 s proves that the component turned the image on.
    image->setEnabled(false);
    o.addComponent<lightnigObj>();
  });
  seconds(0.2);
  EXPECT_TRUE(image->enabled());
  seconds(0.3);
  EXPECT_FALSE(image->enabled());
}

TEST_F(Decorations, APulseShrinksToItsFloorGrowsToItsCeilingAndFlattensZ) {
  ScaleTo* pulse = nullptr;
  scene([&](eng::Engine& e) {
    pulse = &e.createObject("Pulse").addComponent<ScaleTo>();
    pulse->Speed = 0.1f;
    pulse->ScaleUp = 1.2f;
    pulse->ScaleDown = 0.6f;
  });
  // Starting values lie outside the pulse's range, so the first frame replaces both.
  float lo = 10, hi = 0;
  for (int i = 0; i < 40; ++i) {
    frames(1);
    const eng::Vec3 s = pulse->transform().localScale();
    lo = std::min(lo, s.y);
    hi = std::max(hi, s.x);
    EXPECT_EQ(s.z, 0);
  }
  // The tolerance is just above the Speed of 0.1, accepting a low of 0.49 to 0.71.
  EXPECT_NEAR(lo, 0.6f, 0.11f);
  EXPECT_NEAR(hi, 1.2f, 0.11f);
}

}  // namespace
