#pragma once
// Tweens: animate a scene object's position, rotation or scale towards a target over a time,
// along an easing curve, optionally calling an operation by name when done.
//
//   auto& tweens = engine.ensureModule<eng::TweenSystem>();
//   tweens.moveTo(door, {0, 2, 0}, 1.5f, {.ease = eng::Ease::OutQuad});
//   tweens.rotateTo(cam, {-1, -142, 0}, 5, {.axes = eng::Axis::X | eng::Axis::Y,
//                                            .onComplete = {cam.ref(), "onComplete"}});
//
// Tweens run in ModulePhase::Tweens on the scaled frame time (they hold still at time scale 0
// unless ignoreTimeScale), oldest first, so when two drive the same value the newest wins. A
// tween started during a frame first moves in that frame's tween phase; one started from a
// completion call waits for the next frame. Tweens keep running while their object is
// inactive. A tween whose object is destroyed, or left behind by a scene load, disappears
// silently.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/handle.h"
#include "platform/base/math.h"
#include "platform/core/value.h"

namespace eng {

// Easing curves: map progress 0..1 to a blend factor that starts at 0 and ends at 1 (Back,
// Elastic and Spring overshoot in between).
enum class Ease : uint8_t {
  Linear,
  InQuad, OutQuad, InOutQuad,
  InCubic, OutCubic, InOutCubic,
  InQuart, OutQuart, InOutQuart,
  InQuint, OutQuint, InOutQuint,
  InSine, OutSine, InOutSine,
  InExpo, OutExpo, InOutExpo,
  InBack, OutBack, InOutBack,
  InElastic, OutElastic, InOutElastic,
  InBounce, OutBounce, InOutBounce,
  Spring,
};
inline constexpr int kEaseCount = static_cast<int>(Ease::Spring) + 1;

// Which components of a vector a tween drives; the others keep whatever value they have each
// frame (so a script or another tween may own them).
enum class Axis : uint8_t { None = 0, X = 1, Y = 2, Z = 4, All = 7 };
constexpr Axis operator|(Axis a, Axis b) { return Axis(uint8_t(a) | uint8_t(b)); }
constexpr bool hasAxis(Axis mask, Axis a) { return (uint8_t(mask) & uint8_t(a)) != 0; }

// The operation called by name when a tween completes.
struct TweenCall {
  ObjectRef target{};  // empty: the tweened object itself
  std::string op{};    // empty: no call
  Value arg{};
};

struct TweenOptions {
  Ease ease = Ease::Linear;
  // When not empty, overrides `ease`; resolved once when the tween is created. An unknown name
  // logs a warning and runs linear.
  std::string easeName{};
  // Self: the target is in the parent's space (local values). World: world values. Scale
  // tweens always work on the local scale.
  Space space = Space::Self;
  Axis axes = Axis::All;
  float delay = 0;               // before the start values are captured
  bool ignoreTimeScale = false;  // run on real time
  // Number of plays; 0 or less repeats forever (and never completes). With pingPong every
  // second play runs backwards, so an even count ends where it began.
  int loops = 1;
  bool pingPong = false;
  // Delivered like GameObject::sendMessage: every component of the target that has the
  // operation, disabled ones too; an inactive or destroyed target receives nothing. Fires
  // exactly once, after the final value is set; never for a stopped or dropped tween.
  TweenCall onComplete{};
};

// Identifies one tween; stays unique after the tween ends (slots carry a generation).
struct TweenId {
  uint32_t slot = 0;
  uint32_t generation = 0;  // 0: no tween
  bool valid() const { return generation != 0; }
  explicit operator bool() const { return valid(); }
  bool operator==(const TweenId&) const = default;
};

class TweenSystem : public EngineModule {
 public:
  explicit TweenSystem(Engine& engine);
  TweenSystem(const TweenSystem&) = delete;
  TweenSystem& operator=(const TweenSystem&) = delete;

  // Each returns the new tween's id, or an invalid id (with a warning) when the object is
  // destroyed or a template, or the time, delay or target is negative or not finite.
  // A tween of 0 seconds sets its target at its first update and completes (loops ignored).
  // Targets are absolute; the *By variants add the offset to the values found at the start.
  TweenId moveTo(GameObject& obj, Vec3 target, float seconds, const TweenOptions& opts = {});
  TweenId moveBy(GameObject& obj, Vec3 offset, float seconds, const TweenOptions& opts = {});
  // Euler angles in degrees, blended per axis from the start angles (as read back, each in
  // [0, 360)) to the target: 0 -> 360 on y spins one full turn.
  TweenId rotateTo(GameObject& obj, Vec3 eulerDegrees, float seconds, const TweenOptions& opts = {});
  TweenId rotateBy(GameObject& obj, Vec3 eulerDegrees, float seconds, const TweenOptions& opts = {});
  TweenId scaleTo(GameObject& obj, Vec3 target, float seconds, const TweenOptions& opts = {});

  // Stopping leaves values where they are and skips the completion call. Safe at any time,
  // completion calls included.
  void stopAll();
  void stop(GameObject& obj);  // every tween on that object
  void stop(TweenId id);       // an ended or unknown id does nothing

  bool isTweening(const GameObject& obj) const;
  bool isRunning(TweenId id) const;
  // Tweens alive, waiting ones included.
  std::size_t count() const { return live_; }

  static float evaluate(Ease ease, float t);  // t is clamped to [0, 1]
  // Names as "linear", "easeInQuad", "easeOutBounce", "spring"; matched ignoring case.
  static std::optional<Ease> easeFromName(std::string_view name);
  static std::string_view easeName(Ease ease);

  // EngineModule
  void runPhase(ModulePhase phase, float dt) override;
  void sceneUnloading() override;
  void objectDestroyed(GameObject& obj) override;

 private:
  enum class Kind : uint8_t { Move, Rotate, Scale };
  struct Record {
    ObjectRef object;
    TweenCall onComplete{};
    Vec3 from, to;    // `to` holds the offset of a relative tween until it starts
    Vec3 euler;       // rotation: the angles last written, so untouched axes keep their value
    Quat written;     // rotation as read back after the last write, to notice changes by hand
    double elapsed = 0;  // since creation, the delay included until the start
    float seconds = 0, delay = 0;
    int loops = 1;
    uint64_t bornPass = 0;
    uint32_t generation = 0;
    Kind kind = Kind::Move;
    Ease ease = Ease::Linear;
    Space space = Space::Self;
    Axis axes = Axis::All;
    bool live = false, started = false, relative = false, ignoreTimeScale = false, pingPong = false;
  };

  TweenId add(Kind kind, bool relative, GameObject& obj, Vec3 target, float seconds, const TweenOptions& opts);
  void release(uint32_t slot);
  void begin(Record& r, Transform& t);
  void apply(Record& r, Transform& t, Vec3 value);
  void advance(uint32_t slot, float scaledDt, float realDt);

  Engine& engine_;
  std::vector<Record> records_;  // slots are reused; never shrinks
  std::vector<uint32_t> free_;
  std::vector<TweenId> order_;   // creation order, so the newest tween of a value wins
  std::size_t live_ = 0;
  uint64_t pass_ = 0;  // counts update passes; a tween born during one waits for the next
  bool updating_ = false;
};

}  // namespace eng
