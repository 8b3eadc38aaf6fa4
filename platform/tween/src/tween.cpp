/*
 * Moves, turns and scales game objects over time by blending from captured start values to a
 * target along an easing curve. A request is checked and stored in a reusable slot, and its id
 * joins a list in creation order. The tween phase prunes and walks that list: a running entry
 * advances its clock, captures its start once the delay has passed and writes a blended value. A
 * finished tween frees its slot before its completion message goes out, so the receiver may start
 * or stop tweens.
 */
#include "platform/tween/tween.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/base/log.h"

namespace eng {

namespace {

// Frame times are floats summed into doubles; without slack a 1 s tween at 60 fps could take a
// 61st frame.
constexpr double kSlack = 1e-5;

struct EaseName {
  Ease ease;
  std::string_view name;
};
constexpr EaseName kEaseNames[] = {
    {Ease::Linear, "linear"},
    {Ease::InQuad, "easeInQuad"},       {Ease::OutQuad, "easeOutQuad"},       {Ease::InOutQuad, "easeInOutQuad"},
    {Ease::InCubic, "easeInCubic"},     {Ease::OutCubic, "easeOutCubic"},     {Ease::InOutCubic, "easeInOutCubic"},
    {Ease::InQuart, "easeInQuart"},     {Ease::OutQuart, "easeOutQuart"},     {Ease::InOutQuart, "easeInOutQuart"},
    {Ease::InQuint, "easeInQuint"},     {Ease::OutQuint, "easeOutQuint"},     {Ease::InOutQuint, "easeInOutQuint"},
    {Ease::InSine, "easeInSine"},       {Ease::OutSine, "easeOutSine"},       {Ease::InOutSine, "easeInOutSine"},
    {Ease::InExpo, "easeInExpo"},       {Ease::OutExpo, "easeOutExpo"},       {Ease::InOutExpo, "easeInOutExpo"},
    {Ease::InBack, "easeInBack"},       {Ease::OutBack, "easeOutBack"},       {Ease::InOutBack, "easeInOutBack"},
    {Ease::InElastic, "easeInElastic"}, {Ease::OutElastic, "easeOutElastic"}, {Ease::InOutElastic, "easeInOutElastic"},
    {Ease::InBounce, "easeInBounce"},   {Ease::OutBounce, "easeOutBounce"},   {Ease::InOutBounce, "easeInOutBounce"},
    {Ease::Spring, "spring"},
};
// Compares counts only. kEaseCount is derived from Spring, so a new ease has to go before Spring
// for a missing name to be caught.
static_assert(std::size(kEaseNames) == kEaseCount, "every ease needs a name");

bool equalsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

float pow2(float e) { return std::exp2(e); }

// Four parabolas of equal steepness. Since n is d squared, the first reaches 1 at t = 1/d; the
// others dip to 0.75, 0.9375 and 0.984375 and climb back to 1.
float outBounce(float t) {
  constexpr float n = 7.5625f, d = 2.75f;
  if (t < 1 / d) return n * t * t;
  if (t < 2 / d) { t -= 1.5f / d; return n * t * t + 0.75f; }
  if (t < 2.5f / d) { t -= 2.25f / d; return n * t * t + 0.9375f; }
  t -= 2.625f / d;
  return n * t * t + 0.984375f;
}

bool finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Replaces the driven axes of `base` with those of `v`.
Vec3 masked(Vec3 base, Vec3 v, Axis axes) {
  if (hasAxis(axes, Axis::X)) base.x = v.x;
  if (hasAxis(axes, Axis::Y)) base.y = v.y;
  if (hasAxis(axes, Axis::Z)) base.z = v.z;
  return base;
}

}  // namespace

// The negated test for the lower end also sends NaN to 0, so it can't reach the curves.
float TweenSystem::evaluate(Ease ease, float t) {
  // Exact ends: a curve's formula may miss 0 or 1 by a rounding error.
  if (!(t > 0)) return 0;
  if (t >= 1) return 1;
  constexpr float c1 = 1.70158f, c2 = c1 * 1.525f, c3 = c1 + 1;
  constexpr float c4 = 2 * kPi / 3, c5 = 2 * kPi / 4.5f;
  const float u = 1 - t;  // time left
  switch (ease) {
    case Ease::Linear: return t;
    case Ease::InQuad: return t * t;
    case Ease::OutQuad: return 1 - u * u;
    // The in-out powers are mirrored halves whose factor makes them meet in the middle: 2 * 0.5 *
    // 0.5 and 1 - 2 * 0.5 * 0.5 are both 0.5.
    case Ease::InOutQuad: return t < 0.5f ? 2 * t * t : 1 - 2 * u * u;
    case Ease::InCubic: return t * t * t;
    case Ease::OutCubic: return 1 - u * u * u;
    case Ease::InOutCubic: return t < 0.5f ? 4 * t * t * t : 1 - 4 * u * u * u;
    case Ease::InQuart: return t * t * t * t;
    case Ease::OutQuart: return 1 - u * u * u * u;
    case Ease::InOutQuart: return t < 0.5f ? 8 * t * t * t * t : 1 - 8 * u * u * u * u;
    case Ease::InQuint: return t * t * t * t * t;
    case Ease::OutQuint: return 1 - u * u * u * u * u;
    case Ease::InOutQuint: return t < 0.5f ? 16 * t * t * t * t * t : 1 - 16 * u * u * u * u * u;
    case Ease::InSine: return 1 - std::cos(t * kPi / 2);
    case Ease::OutSine: return std::sin(t * kPi / 2);
    case Ease::InOutSine: return (1 - std::cos(kPi * t)) / 2;
    case Ease::InExpo: return pow2(10 * t - 10);
    case Ease::OutExpo: return 1 - pow2(-10 * t);
    case Ease::InOutExpo: return t < 0.5f ? pow2(20 * t - 10) / 2 : (2 - pow2(10 - 20 * t)) / 2;
    case Ease::InBack: return c3 * t * t * t - c1 * t * t;
    // InBack's formula applied to the time left and taken from 1. At t = 0.5 that is 1 - (0.338 -
    // 0.425), about 1.088, past the target.
    case Ease::OutBack: return 1 - (c3 * u * u * u - c1 * u * u);
    case Ease::InOutBack: {
      const float a = 2 * t, b = 2 * t - 2;
      return t < 0.5f ? a * a * ((c2 + 1) * a - c2) / 2 : (b * b * ((c2 + 1) * b + c2) + 2) / 2;
    }
    case Ease::InElastic: return -pow2(10 * t - 10) * std::sin((10 * t - 10.75f) * c4);
    case Ease::OutElastic: return pow2(-10 * t) * std::sin((10 * t - 0.75f) * c4) + 1;
    case Ease::InOutElastic:
      return t < 0.5f ? -(pow2(20 * t - 10) * std::sin((20 * t - 11.125f) * c5)) / 2
                      : pow2(10 - 20 * t) * std::sin((20 * t - 11.125f) * c5) / 2 + 1;
    case Ease::InBounce: return 1 - outBounce(u);
    case Ease::OutBounce: return outBounce(t);
    case Ease::InOutBounce: return t < 0.5f ? (1 - outBounce(1 - 2 * t)) / 2 : (1 + outBounce(2 * t - 1)) / 2;
    case Ease::Spring:
      // A quick overshoot that settles with shrinking wobbles.
      return (std::sin(t * kPi * (0.2f + 2.5f * t * t * t)) * std::pow(u, 2.2f) + t) * (1 + 1.2f * u);
  }
  return t;
}

std::optional<Ease> TweenSystem::easeFromName(std::string_view name) {
  for (const auto& e : kEaseNames)
    if (equalsIgnoreCase(e.name, name)) return e.ease;
  return std::nullopt;
}

std::string_view TweenSystem::easeName(Ease ease) {
  for (const auto& e : kEaseNames)
    if (e.ease == ease) return e.name;
  return "linear";
}

TweenSystem::TweenSystem(Engine& engine) : engine_(engine) {
  records_.reserve(32);
  free_.reserve(32);
}

TweenId TweenSystem::moveTo(GameObject& obj, Vec3 target, float seconds, const TweenOptions& opts) {
  return add(Kind::Move, false, obj, target, seconds, opts);
}
TweenId TweenSystem::moveBy(GameObject& obj, Vec3 offset, float seconds, const TweenOptions& opts) {
  return add(Kind::Move, true, obj, offset, seconds, opts);
}
TweenId TweenSystem::rotateTo(GameObject& obj, Vec3 eulerDegrees, float seconds, const TweenOptions& opts) {
  return add(Kind::Rotate, false, obj, eulerDegrees, seconds, opts);
}
TweenId TweenSystem::rotateBy(GameObject& obj, Vec3 eulerDegrees, float seconds, const TweenOptions& opts) {
  return add(Kind::Rotate, true, obj, eulerDegrees, seconds, opts);
}
TweenId TweenSystem::scaleTo(GameObject& obj, Vec3 target, float seconds, const TweenOptions& opts) {
  return add(Kind::Scale, false, obj, target, seconds, opts);
}

TweenId TweenSystem::add(Kind kind, bool relative, GameObject& obj, Vec3 target, float seconds,
                         const TweenOptions& opts) {
  const char* problem = nullptr;
  if (obj.destroyed()) problem = "the object is destroyed";
  else if (obj.isTemplate()) problem = "the object is a template";
  else if (!std::isfinite(seconds) || seconds < 0) problem = "the time is negative or not a number";
  else if (!std::isfinite(opts.delay) || opts.delay < 0) problem = "the delay is negative or not a number";
  else if (!finite(target)) problem = "the target is not a number";
  if (problem) {
    log::warning("tween on '" + obj.name() + "' refused: " + problem);
    return {};
  }
  Ease ease = opts.ease;
  if (!opts.easeName.empty()) {
    if (auto e = easeFromName(opts.easeName)) {
      ease = *e;
    } else {
      log::warning("tween on '" + obj.name() + "': unknown ease '" + opts.easeName + "', using linear");
      ease = Ease::Linear;
    }
  }

  uint32_t slot;
  // A freed slot already had its generation raised by release, so ids of its former tween don't
  // match the new one. A brand-new slot starts at 1 because 0 marks an invalid id.
  if (!free_.empty()) {
    slot = free_.back();
    free_.pop_back();
  } else {
    slot = static_cast<uint32_t>(records_.size());
    records_.emplace_back();
    records_.back().generation = 1;
    // Releasing must never allocate, even from inside a completion call.
    free_.reserve(records_.capacity());
    order_.reserve(records_.capacity());
  }
  // With nothing alive, the ids still listed are stale, and runPhase returns early without pruning
  // them. Clearing here is also fine in the middle of a pass: the loop rereads the size, and new
  // entries are skipped through bornPass.
  if (live_ == 0) order_.clear();
  Record& r = records_[slot];
  r.object = ObjectRef(obj);
  r.onComplete.target = opts.onComplete.target ? opts.onComplete.target : ObjectRef(obj);
  r.onComplete.op = opts.onComplete.op;
  r.onComplete.arg = opts.onComplete.arg;
  r.from = Vec3::zero();
  r.to = target;
  r.elapsed = 0;
  r.seconds = seconds;
  r.delay = opts.delay;
  // A zero-length loop would never end; it plays once.
  r.loops = seconds > 0 ? opts.loops : 1;
  // pass_ is at least 1 during a pass, so 0 never matches: a tween added between passes moves in
  // the next one, while one added by a completion call sits out the current pass.
  r.bornPass = updating_ ? pass_ : 0;
  r.kind = kind;
  r.ease = ease;
  r.space = kind == Kind::Scale ? Space::Self : opts.space;
  r.axes = opts.axes;
  r.live = true;
  r.started = false;
  r.relative = relative;
  r.ignoreTimeScale = opts.ignoreTimeScale;
  r.pingPong = opts.pingPong;
  ++live_;
  const TweenId id{slot, r.generation};
  order_.push_back(id);
  return id;
}

// The live check makes a second release do nothing; without it the slot could enter free_ twice
// and be handed to two tweens. The id stays in order_, where isRunning rejects it until the next
// prune.
void TweenSystem::release(uint32_t slot) {
  Record& r = records_[slot];
  if (!r.live) return;
  r.live = false;
  if (++r.generation == 0) r.generation = 1;  // 0 means "no tween"
  r.object.reset();
  r.onComplete.target.reset();
  r.onComplete.arg = Value();
  --live_;
  free_.push_back(slot);
}

void TweenSystem::stopAll() {
  for (uint32_t i = 0; i < records_.size(); ++i) release(i);
}

void TweenSystem::stop(GameObject& obj) {
  if (live_ == 0) return;
  for (uint32_t i = 0; i < records_.size(); ++i)
    if (records_[i].live && records_[i].object.get() == &obj) release(i);
}

void TweenSystem::stop(TweenId id) {
  if (isRunning(id)) release(id.slot);
}

bool TweenSystem::isTweening(const GameObject& obj) const {
  if (live_ == 0) return false;
  for (const Record& r : records_)
    if (r.live && r.object.get() == &obj) return true;
  return false;
}

// Slots are reused, so the generation has to match too: when tween {3, 1} ends and slot 3 is given
// out again as {3, 2}, the old id fails.
bool TweenSystem::isRunning(TweenId id) const {
  return id.valid() && id.slot < records_.size() && records_[id.slot].live &&
         records_[id.slot].generation == id.generation;
}

void TweenSystem::objectDestroyed(GameObject& obj) { stop(obj); }

void TweenSystem::sceneUnloading() {
  // Only trees kept across the load survive it; their tweens go on.
  for (uint32_t i = 0; i < records_.size(); ++i) {
    Record& r = records_[i];
    if (!r.live) continue;
    GameObject* obj = r.object.get();
    if (!obj || !obj->transform().root().gameObject().keptAcrossLoads()) release(i);
  }
}

void TweenSystem::runPhase(ModulePhase phase, float dt) {
  if (phase != ModulePhase::Tweens || live_ == 0) return;
  ++pass_;
  updating_ = true;
  const float realDt = engine_.time().unscaledDeltaTime;
  // Pruned before the walk because erasing during it would shift the indices. The remaining ids
  // keep their order, which decides who writes last.
  std::erase_if(order_, [this](TweenId id) { return !isRunning(id); });
  // By index: completion calls may add tweens (growing the lists) or stop any of them.
  for (std::size_t i = 0; i < order_.size(); ++i) {
    // A copy, since a completion call may grow order_ and move its storage.
    const TweenId id = order_[i];
    // Tested again because an earlier completion call in this pass may have ended this tween or
    // given its slot to another.
    if (isRunning(id) && records_[id.slot].bornPass != pass_) advance(id.slot, dt, realDt);
  }
  updating_ = false;
}

// Captures the start values when the delay is over, not at creation. It must run once per tween,
// as a second run would add a relative offset again.
void TweenSystem::begin(Record& r, Transform& t) {
  switch (r.kind) {
    case Kind::Move: r.from = r.space == Space::World ? t.position() : t.localPosition(); break;
    case Kind::Rotate:
      r.written = r.space == Space::World ? t.rotation() : t.localRotation();
      r.from = r.written.eulerAngles();
      r.euler = r.from;
      break;
    case Kind::Scale: r.from = t.localScale(); break;
  }
  // Rotation ends aren't wrapped: from 350 degrees, an offset of 20 gives 370, so the blend turns
  // 20 degrees forward instead of running back to 10.
  if (r.relative) r.to = r.from + r.to;
}

void TweenSystem::apply(Record& r, Transform& t, Vec3 value) {
  const bool world = r.space == Space::World;
  switch (r.kind) {
    case Kind::Move:
      if (world) t.setPosition(masked(t.position(), value, r.axes));
      else t.setLocalPosition(masked(t.localPosition(), value, r.axes));
      break;
    case Kind::Rotate: {
      // Angles read back from a rotation may come out as another equivalent triple; keep our
      // own unless someone else turned the object since our last write.
      const Quat now = world ? t.rotation() : t.localRotation();
      if (!(now == r.written)) r.euler = now.eulerAngles();
      r.euler = masked(r.euler, value, r.axes);
      if (world) t.setRotation(Quat::euler(r.euler));
      else t.setLocalRotation(Quat::euler(r.euler));
      // Read back rather than storing what was sent: the transform may return a slightly different
      // rotation, and the comparison above would then take our own write for someone else's.
      r.written = world ? t.rotation() : t.localRotation();
      break;
    }
    case Kind::Scale: t.setLocalScale(masked(t.localScale(), value, r.axes)); break;
  }
}

void TweenSystem::advance(uint32_t slot, float scaledDt, float realDt) {
  Record& r = records_[slot];
  GameObject* obj = r.object.get();
  if (!obj) {
    release(slot);
    return;
  }
  r.elapsed += r.ignoreTimeScale ? realDt : scaledDt;
  if (!r.started) {
    if (r.elapsed + kSlack < r.delay) return;
    // Time past the delay counts towards the first play: with a delay of 0.5 and 0.6 elapsed, it
    // starts 0.1 in. The slack can start it a hair early, hence the floor at 0.
    r.elapsed = std::max(0.0, r.elapsed - r.delay);
    begin(r, obj->transform());
    r.started = true;
  }

  bool done = false, backward = false;
  float progress = 1;
  // Kept apart to avoid dividing by zero below; add has set loops to 1, so the target itself is
  // written.
  if (r.seconds <= 0) {
    done = true;
  } else {
    // Plays finished so far: 5 s into plays of 2 s gives 2, with 1 s left over and a progress of
    // 0.5. If the slack rounds this up, the leftover is slightly negative and the clamp makes it
    // 0.
    const double plays = std::floor((r.elapsed + kSlack) / r.seconds);
    if (r.loops > 0 && plays >= r.loops) {
      done = true;
      // The last play has index loops - 1 and runs backwards if that is odd: with pingPong, 2
      // loops end at from and 3 end at to.
      backward = r.pingPong && (r.loops - 1) % 2 == 1;
    } else {
      const double within = r.elapsed - plays * r.seconds;
      progress = static_cast<float>(std::clamp(within / r.seconds, 0.0, 1.0));
      // Odd plays run back, so the trimming below removes plays in pairs to keep the direction: at
      // 5.25 s of a 1 s loop it takes off 4 s, leaving 1.25 s, still a quarter into an odd play.
      backward = r.pingPong && std::fmod(plays, 2.0) == 1.0;
      // Endless loops: drop whole back-and-forth cycles so the clock keeps its precision.
      if (r.loops <= 0 && plays >= 2) r.elapsed -= 2.0 * r.seconds * std::floor(plays / 2);
    }
  }

  Vec3 value;
  if (done) {
    value = backward ? r.from : r.to;  // exactly, not through the curve
  } else {
    // The way back retraces the same curve in reverse: InQuad a quarter into a backward play gives
    // 0.75 * 0.75 = 0.5625.
    const float k = evaluate(r.ease, backward ? 1 - progress : progress);
    value = r.from + (r.to - r.from) * k;
  }
  apply(r, obj->transform(), value);
  if (!done) return;

  // The call may add tweens and so move the records; take what it needs first.
  TweenCall call = std::move(r.onComplete);
  // Released after the move, as release clears the target and argument, and before the message, so
  // the receiver sees this tween as ended and may reuse its slot. Don't use r after the message.
  release(slot);
  if (!call.op.empty())
    if (GameObject* target = call.target.get()) target->sendMessage(call.op, call.arg);
}

}  // namespace eng
