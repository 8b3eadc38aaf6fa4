#pragma once
// The smoothed frame time the look, camera and aim code scale their rates by: a running average
// of the scaled frame time, so one long frame does not jolt the view. Every reader within a
// frame sees the same value.
#include <algorithm>
#include <cstdint>

#include "platform/core/engine.h"

class SmoothDeltaTime : public eng::EngineModule {
 public:
  // Weight of the newest frame in the running average.
  static constexpr float kWeight = 0.2f;

  explicit SmoothDeltaTime(eng::Engine& engine) : engine_(engine) {}

  // The value for the current frame, worked out on its first read.
  float value() {
    const eng::Time& t = engine_.time();
    if (t.frameCount != frame_) {
      frame_ = t.frameCount;
      // Inside a physics step deltaTime reads as the fixed step; the frame's own is wanted.
      const float dt = t.inFixedStep ? std::min(t.unscaledDeltaTime, t.maximumDeltaTime) * t.timeScale : t.deltaTime;
      // The first frame seeds the average, so steady frame times read back exactly.
      value_ = seeded_ ? value_ + (dt - value_) * kWeight : dt;
      seeded_ = true;
    }
    return value_;
  }

  void runPhase(eng::ModulePhase, float) override {}

 private:
  eng::Engine& engine_;
  uint64_t frame_ = UINT64_MAX;
  float value_ = 0;
  bool seeded_ = false;
};

inline float smoothDeltaTime(eng::Engine& engine) { return engine.ensureModule<SmoothDeltaTime>().value(); }
