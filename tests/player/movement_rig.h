#pragma once
// The player rig on the movement test level, with handles to the parts movement tests look at.
// Scripted input drives it through the input kit.
#include <gtest/gtest.h>

#include <string>

#include "content/movement_test_level.h"
#include "content/player_rig.h"
#include "platform/animation/animator.h"
#include "platform/audio/audio.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/input/input.h"
#include "platform/physics/physics.h"
#include "player/camera_control.h"
#include "player/footsteps.h"
#include "player/fps_player.h"
#include "player/fps_rigid_body_walker.h"
#include "player/input_control.h"
#include "player/smooth_mouse_look.h"
#include "tests/support/game_state.h"

namespace movement_test {

inline constexpr float kCapsuleRadius = player_rig::kCapsuleRadius;  // the rig's body

struct Rig {
  eng::GameObject* player = nullptr;
  eng::GameObject* cameraObj = nullptr;
  FPSRigidBodyWalker* walker = nullptr;
  FPSPlayer* vitals = nullptr;
  InputControl* input = nullptr;
  SmoothMouseLook* look = nullptr;
  CameraControl* camera = nullptr;
  Footsteps* steps = nullptr;
  eng::Rigidbody* body = nullptr;
  eng::Animator* camAnim = nullptr;

  eng::CapsuleCollider* capsule() const { return walker->capsule.get(); }
};

// The game's player rig standing (its body centre) at `at`, facing +z.
inline Rig buildRig(eng::Engine& e, eng::Vec3 at) {
  Rig rig;
  rig.player = spawnPlayerRig(e, at, eng::Quat::identity());
  if (!rig.player) {
    ADD_FAILURE() << "no player rig";
    return rig;
  }
  rig.walker = rig.player->getComponent<FPSRigidBodyWalker>();
  rig.vitals = rig.player->getComponent<FPSPlayer>();
  rig.input = rig.player->getComponent<InputControl>();
  rig.body = rig.player->getComponent<eng::Rigidbody>();
  rig.cameraObj = rig.walker->CameraObj.get();
  rig.look = rig.cameraObj->getComponent<SmoothMouseLook>();
  rig.steps = rig.cameraObj->getComponent<Footsteps>();
  eng::GameObject* mainCam = &rig.cameraObj->transform().find("Main Camera")->gameObject();
  rig.camera = mainCam->getComponent<CameraControl>();
  rig.camAnim = mainCam->getComponent<eng::Animator>();
  return rig;
}

inline constexpr const char* kScene = "Movement Test";

// A test on the movement level with one player rig.
class MovementTest : public eng::testing::GameTest {
 protected:
  // Loads the level with the rig standing at `at` and lets it settle for a moment.
  void load(eng::Vec3 at, float settleSeconds = 0.6f) {
    engine.registerScene(kScene, [this, at](eng::Engine& e) {
      buildMovementTestLevel(e);
      rig = buildRig(e, at);
    });
    engine.loadSceneNow(kScene);
    settle(settleSeconds);
  }
  void settle(float s) { seconds(s); }

  // Steps frames until `done` holds (true) or `limit` game seconds pass (false).
  template <class Pred>
  bool runUntil(Pred done, double limit) {
    const double end = engine.time().time + limit;
    while (engine.time().time < end) {
      frames(1);
      if (done()) return true;
    }
    return false;
  }
  // Holds a button for a while, then lets it go (a touch lasts a few frames).
  void tap(const char* button, float holdSeconds = 0.1f) {
    script.hold(button);
    seconds(holdSeconds);
    script.release(button);
    frames(1);
  }
  int playsOf(const std::string& clip) const {
    const auto* audio = engine.module<eng::AudioSystem>();
    if (!audio) return 0;
    int n = 0;
    for (const auto& p : audio->plays()) n += p.clip == clip;
    return n;
  }
  double now() const { return engine.time().time; }

  eng::Vec3 pos() const { return rig.player->transform().position(); }
  eng::ScriptedInput script{engine.input()};
  Rig rig;
};

}  // namespace movement_test
