#pragma once
// Smooth motion at any display rate: rigid bodies that ask for interpolation move only at the
// physics steps, so the view draws them (and everything under them, the player's cameras
// included) at the pose between their last two steps that the frame's leftover time reaches.
// Records the poses after every step; the offset is dropped for a body moved by hand since.
#include <vector>

#include "platform/base/math.h"
#include "platform/core/engine.h"
#include "platform/core/handle.h"

namespace eng {

class Rigidbody;
class Transform;

class PoseInterpolation : public EngineModule {
 public:
  explicit PoseInterpolation(Engine& engine) : engine_(engine) { bodies_.reserve(16); }
  void runPhase(ModulePhase phase, float dt) override;
  void sceneUnloading() override { bodies_.clear(); }

  // Computes this frame's offsets; call once before drawing.
  void prepare();
  // How far to shift something drawn under `t` (zero outside interpolated bodies).
  Vec3 offsetFor(const Transform& t) const;
  bool any() const { return anyOffset_; }

 private:
  struct Body {
    Ref<Rigidbody> body;
    const Transform* transform = nullptr;
    Vec3 previous, current;
    uint64_t version = 0;  // the transform's version right after the last step
    Vec3 offset;
    bool seen = false;     // still present at the last step
  };
  Engine& engine_;
  std::vector<Body> bodies_;
  bool anyOffset_ = false;
};

}  // namespace eng
