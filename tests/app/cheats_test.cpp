// The cheats acting on the game's own player rig.
#include "app/cheats.h"

#include <gtest/gtest.h>

#include <string>

#include "app/console.h"
#include "content/kit.h"
#include "content/player_rig.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/physics/physics.h"
#include "player/fps_player.h"
#include "tests/support/game_state.h"

namespace app {
namespace {

class GodCheat : public eng::testing::GameTest {
 protected:
  GodCheat() {
    engine.registerScene("Rig", [this](eng::Engine& e) {
      kit::solidBox(e, nullptr, "Floor", {0, -0.5f, 0}, {40, 1, 40});
      // Tagged like the player but without vitals: the cheat passes it by.
      e.createObject("Decoy").setTag("Player");
      root = spawnPlayerRig(e, {0, player_rig::kBodyCentreHeight, 0}, eng::Quat::identity());
    });
    engine.loadSceneNow("Rig");
    seconds(0.3);
  }
  // Cuts off the time and the echoed command. Output without an arrow comes back whole.
  std::string result(std::string_view line) {
    const std::string out = console.execute(line);
    const auto arrow = out.find(" -> ");
    return arrow == std::string::npos ? out : out.substr(arrow + 4);
  }
  FPSPlayer& player() { return *root->getComponent<FPSPlayer>(); }

  Console console{engine};
  // Set to null before the constructor body runs, so the value stored by the scene builder during
  // loadSceneNow is kept.
  eng::GameObject* root = nullptr;
};

TEST_F(GodCheat, TogglesThePlayersInvulnerabilityAndSaysWhichWay) {
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(result("god"), "god: on");
  EXPECT_TRUE(player().invulnerable);
  // The same 60 points are dealt in both states: ignored with god on, so 100 stays 100, and taken
  // with it off, which leaves 40.
  player().ApplyDamage(60, nullptr, false);
  EXPECT_EQ(player().hitPoints, 100.0f);

  EXPECT_EQ(result("god"), "god: off");
  EXPECT_FALSE(player().invulnerable);
  player().ApplyDamage(60, nullptr, false);
  EXPECT_EQ(player().hitPoints, 40.0f);

  // A surplus word has to be refused before the toggle, otherwise a mistyped command would switch
  // god back on.
  EXPECT_EQ(result("god now"), "error: usage: god");
  EXPECT_FALSE(player().invulnerable);
}

TEST_F(GodCheat, AnInactivePlayerIsNoPlayer) {
  ASSERT_NE(root, nullptr);
  // The decoy with the player's tag is still active, so this also shows that the tag alone does
  // not make an object count as the player.
  root->setActive(false);
  EXPECT_EQ(result("god"), "error: no player in this scene, nothing changed");
  EXPECT_FALSE(player().invulnerable);
}

}  // namespace
}  // namespace app
