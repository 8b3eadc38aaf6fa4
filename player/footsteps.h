#pragma once
// Footstep sounds, on the camera object. The walker tells it what the player stands on; a step
// timer driven by the body's speed and posture plays one step per stride, so walking, running,
// crouching and crawling each keep their own pace.
#include <array>
#include <span>
#include <string>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/base/random.h"
#include "platform/core/component.h"
#include "platform/core/handle.h"

class FPSRigidBodyWalker;
class FPSPlayer;
class InputControl;

class Footsteps : public eng::Behaviour<Footsteps> {
 public:
  // After the walker has moved the body this frame.
  static constexpr int kExecutionOrder = -120;

  // --- links, found at start
  eng::Ref<FPSRigidBodyWalker> FPSWalkerComponent;
  eng::Ref<FPSPlayer> FPSPlayerComponent;
  eng::Ref<InputControl> InputComponent;
  eng::Ref<eng::AudioSource> aSource;  // added at start: 2D, never starts by itself

  // --- step lists and volumes, set in the scene
  std::vector<eng::ClipRef> defaultSteps, dirtSteps, stoneSteps, grassSteps, gravelSteps, sandSteps, woodSteps,
      metalSteps, waterSounds, climbSounds, proneSteps;
  float defaultStepVol = 1, dirtStepVol = 1, stoneStepVol = 1, grassStepVol = 1, gravelStepVol = 1, sandStepVol = 1,
        woodStepVol = 1, metalStepVol = 1, waterSoundVol = 1, climbSoundVol = 1, proneStepVol = 1;

  // --- landing clips the walker picks by surface
  eng::ClipRef dirtLand, woodLand, metalLand, stoneLand, waterLand;

  // --- terrain texture indexes per surface kind; -1 never matches
  std::array<int, 3> dirtIndexes{0, -1, -1};
  std::array<int, 3> stoneIndexes{0, -1, -1};
  std::array<int, 3> grassIndexes{0, -1, -1};
  std::array<int, 3> gravelIndexes{0, -1, -1};
  std::array<int, 3> sandIndexes{0, -1, -1};

  // --- what is underfoot, written by the walker
  std::string materialType;
  bool onTerrain = false;

  // --- the step timer: one step per stride of horizontal travel (total travel on ladders and
  // in water), the stride chosen by posture
  float walkStride = 1.8f;
  float runStride = 2.7f;
  float crouchStride = 1.3f;
  float proneStride = 1.0f;
  float climbStride = 1.0f;
  float swimStride = 2.4f;
  float minStepSpeed = 0.5f;    // slower than this is standing still
  float firstStepPhase = 0.5f;  // a walk from rest takes its first step after this fraction of a stride
  float stepPhase = 0.5f;       // progress through the current stride, 0..1

  static void describe(eng::ClassBuilder<Footsteps>& c) {
    c.order(kExecutionOrder);
    c.op("FootstepSfx", &Footsteps::FootstepSfx);
  }

  void start() override;
  void update() override;

  // Plays one step for the current state and surface.
  void FootstepSfx();

  // The stride for the walker's current posture, or 0 when the player is not on foot.
  float strideFor(const FPSRigidBodyWalker& walker) const;

  // The texture with the largest weight in a terrain's weight grid (gridWidth × gridHeight cells
  // of `layers` weights each, row-major by depth) at a point given as fractions of the terrain's
  // width and depth; the first on ties. Points off the terrain use its nearest edge cell; an
  // empty or malformed grid gives -1.
  static int dominantTexture(std::span<const float> weights, int gridWidth, int gridHeight, int layers, float u,
                             float v);
  // The step list and volume for a terrain texture index.
  void listForTexture(int texture, const std::vector<eng::ClipRef>*& list, float& volume) const;
  // The step list and volume for a surface tag.
  void listForMaterial(const std::string& tag, const std::vector<eng::ClipRef>*& list, float& volume) const;

 private:
  void playFrom(const std::vector<eng::ClipRef>& list, float volume);

  // Which clip of a list plays is drawn from a stream of its own, seeded from the engine's
  // seed: a step sound never moves the game's random sequence.
  eng::Random picks_;
};
