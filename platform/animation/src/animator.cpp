// The animator at run time: binding a controller, parameters, layers and states, bones, and
// the evaluation that advances states, fires events and takes transitions.
#include "platform/animation/animator.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/animation/animation.h"
#include "platform/animation/src/parameter_kind.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/base/log.h"
#include "platform/base/math.h"

namespace eng {

using anim::kindName;

// --- the animator: binding and parameters ---------------------------------------------------

void Animator::awake() {
  AnimationSystem& sys = engine().ensureModule<AnimationSystem>();
  sys.add(*this);
}

void Animator::onDestroy() {
  // Without an owner there is no registration to undo.
  if (registration_.owner) registration_.owner->remove(*this);
}

// Rebinds lazily when the controller pointer has changed since the last call. The methods here
// that read bound_, params_ or layers_ go through this first, directly or by way of param(),
// layerCount() or resolveLayer(), or are called after it. False means there is no controller.
bool Animator::sync() const {
  if (controller != bound_) bind();
  return bound_ != nullptr;
}

// Starts afresh from the controller's defaults, so parameter values, layer weights and playback
// positions held under the previous controller are lost. params_ and layers_ end up parallel to
// the controller's own lists, which is why one index serves both.
void Animator::bind() const {
  bound_ = controller;
  params_.clear();
  layers_.clear();
  if (!bound_) return;
  params_.resize(bound_->parameters.size());
  for (std::size_t i = 0; i < params_.size(); ++i) {
    const AnimatorParameter& p = bound_->parameters[i];
    params_[i].f = p.defaultFloat;
    params_[i].i = p.defaultInt;
    params_[i].b = p.defaultBool;
  }
  layers_.resize(bound_->layers.size());
  for (std::size_t i = 0; i < layers_.size(); ++i) {
    const AnimatorLayer& l = bound_->layers[i];
    // A state of -1 marks a layer without states; evaluateLayer() skips it and info() returns an
    // empty result for it.
    layers_[i].state = l.states.empty() ? -1 : l.defaultState;
    layers_[i].weight = l.defaultWeight;
  }
}

void Animator::warnOnce(int hash, char domain, const std::string& text) const {
  // The domain letter sits above the 32 hash bits, so one hash can warn once for each kind of
  // problem. The cast to uint32_t stops a negative hash from sign-extending over the letter.
  const uint64_t key = (uint64_t(uint8_t(domain)) << 32) | uint32_t(hash);
  if (std::find(warned_.begin(), warned_.end(), key) != warned_.end()) return;
  warned_.push_back(key);
  log::warning("animator on '" + gameObject().name() + "': " + text);
}

namespace {
std::string label(int hash, std::string_view name) {
  return name.empty() ? "with hash " + std::to_string(hash) : "'" + std::string(name) + "'";
}
}  // namespace

// Looks the parameter up by hash; the name only makes the warning readable. Null means the caller
// must do nothing or return its zero value. The pointer goes into params_, so it must not be kept
// across a rebind.
Animator::Param* Animator::param(int hash, AnimatorParameterType type, std::string_view name, bool forRead) const {
  if (!sync()) {
    warnOnce(hash, 'p', "no controller; parameter " + label(hash, name) + " ignored");
    return nullptr;
  }
  const int i = bound_->parameterIndex(hash);
  if (i < 0) {
    warnOnce(hash, 'p', "no parameter " + label(hash, name));
    return nullptr;
  }
  const AnimatorParameterType actual = bound_->parameters[i].type;
  // A trigger may be read as a bool but not written as one, so setBool() on a trigger warns and
  // leaves it alone.
  const bool fits = actual == type || (forRead && type == AnimatorParameterType::Bool && actual == AnimatorParameterType::Trigger);
  if (!fits) {
    warnOnce(hash, 'k', "parameter " + label(hash, name) + " is of kind " + kindName(actual) + ", not " + kindName(type));
    return nullptr;
  }
  return &params_[i];
}

bool Animator::hasParameter(int nameHash) const { return sync() && bound_->parameterIndex(nameHash) >= 0; }

bool Animator::hasParameter(std::string_view name, AnimatorParameterType type) const {
  if (!sync()) return false;
  const int i = bound_->parameterIndex(name);
  return i >= 0 && bound_->parameters[i].type == type;
}

void Animator::setFloat(int hash, float v, std::string_view name) {
  if (!std::isfinite(v)) {
    warnOnce(hash, 'n', "refused a non-finite value for " + label(hash, name));
    return;
  }
  if (Param* p = param(hash, AnimatorParameterType::Float, name, false)) {
    p->f = v;
    // Drops the speed left over from earlier damping, so that a later damped call starts from rest
    // at the new value.
    p->velocity = 0;
  }
}

void Animator::setFloatDamped(int hash, float v, float dampTime, float dt, std::string_view name) {
  if (!std::isfinite(v) || std::isnan(dampTime) || std::isnan(dt)) {
    warnOnce(hash, 'n', "refused a non-finite value for " + label(hash, name));
    return;
  }
  Param* p = param(hash, AnimatorParameterType::Float, name, false);
  if (!p) return;
  // Written as a negation so that zero and negative damping times both jump straight to the
  // target.
  if (!(dampTime > 0)) {
    p->f = v;
    p->velocity = 0;
    return;
  }
  // The velocity is kept in the parameter between calls, so damping is smooth only if the caller
  // repeats the call each frame with that frame's dt.
  p->f = smoothDamp(p->f, v, p->velocity, dampTime, kInfinity, dt);
}

float Animator::getFloat(int hash, std::string_view name) const {
  const Param* p = param(hash, AnimatorParameterType::Float, name, true);
  return p ? p->f : 0.0f;
}

void Animator::setInteger(int hash, int v, std::string_view name) {
  if (Param* p = param(hash, AnimatorParameterType::Int, name, false)) p->i = v;
}

int Animator::getInteger(int hash, std::string_view name) const {
  const Param* p = param(hash, AnimatorParameterType::Int, name, true);
  return p ? p->i : 0;
}

void Animator::setBool(int hash, bool v, std::string_view name) {
  if (Param* p = param(hash, AnimatorParameterType::Bool, name, false)) p->b = v;
}

bool Animator::getBool(int hash, std::string_view name) const {
  const Param* p = param(hash, AnimatorParameterType::Bool, name, true);
  return p && p->b;
}

void Animator::setTrigger(int hash, bool v, std::string_view name) {
  if (Param* p = param(hash, AnimatorParameterType::Trigger, name, false)) {
    p->b = v;
    p->consumed = false;
  }
}

// --- layers and states -----------------------------------------------------------------------

int Animator::layerCount() const { return sync() ? static_cast<int>(layers_.size()) : 0; }

int Animator::layerIndex(std::string_view name) const { return sync() ? bound_->layerIndex(name) : -1; }

std::string_view Animator::layerName(int layer) const {
  // layerCount() also binds the controller and is 0 without one, so an index that passes this
  // check guarantees that bound_ is set. The other layer accessors rely on the same check.
  if (layer < 0 || layer >= layerCount()) return {};
  return bound_->layers[layer].name;
}

void Animator::setLayerWeight(int layer, float weight) {
  // NaN is refused here because clamping does not reliably remove it. A weight of 0 silences the
  // layer's events, but its states go on advancing.
  if (layer < 0 || layer >= layerCount() || std::isnan(weight)) return;
  layers_[layer].weight = clamp01(weight);
}

float Animator::getLayerWeight(int layer) const {
  if (layer < 0 || layer >= layerCount()) return 0;
  return layers_[layer].weight;
}

Animator::StateInfo Animator::info(int layer, int state, float time) const {
  StateInfo out;
  if (state < 0) return out;
  const AnimatorState& s = bound_->layers[layer].states[state];
  out.name = s.name;
  out.layerName = bound_->layers[layer].name;
  out.nameHash = s.nameHash;
  out.normalizedTime = time;
  out.length = s.length;
  out.speed = s.speed;
  // Reports the parameter's current value, the same factor that stateDelta() applies, or 1 when
  // the state names no speed parameter.
  out.speedMultiplier = s.speedParameter >= 0 ? params_[s.speedParameter].f : 1.0f;
  out.loop = s.loop;
  return out;
}

Animator::StateInfo Animator::currentState(int layer) const {
  if (layer < 0 || layer >= layerCount()) return {};
  return info(layer, layers_[layer].state, layers_[layer].time);
}

Animator::StateInfo Animator::nextState(int layer) const {
  if (layer < 0 || layer >= layerCount()) return {};
  return info(layer, layers_[layer].next, layers_[layer].nextTime);
}

bool Animator::isInTransition(int layer) const {
  if (layer < 0 || layer >= layerCount()) return false;
  return layers_[layer].next >= 0;
}

bool Animator::hasState(int layer, std::string_view name) const {
  return sync() && bound_->stateIndex(layer, stringToHash(name)) >= 0;
}

// Finds the layer to act on and puts the state's index in `state`. Layer -1 searches the layers in
// order and the first one holding the state wins. On failure it warns and returns -1, with `state`
// also -1.
int Animator::resolveLayer(int stateHash, int layer, std::string_view name, int& state, const char* what) const {
  state = -1;
  if (!sync()) {
    warnOnce(stateHash, 's', std::string(what) + " " + label(stateHash, name) + ": no controller");
    return -1;
  }
  if (layer == -1) {
    for (int l = 0; l < static_cast<int>(layers_.size()); ++l) {
      state = bound_->stateIndex(l, stateHash);
      if (state >= 0) return l;
    }
  } else if (layer >= 0 && layer < static_cast<int>(layers_.size())) {
    state = bound_->stateIndex(layer, stateHash);
    if (state >= 0) return layer;
  } else {
    warnOnce(stateHash, 'l', std::string(what) + " " + label(stateHash, name) + ": no layer " + std::to_string(layer));
    return -1;
  }
  warnOnce(stateHash, 's', std::string(what) + ": no state " + label(stateHash, name));
  return -1;
}

// Switches at once and abandons any fade in progress. Playing the state that is already current
// moves it to the given time instead of letting it carry on.
void Animator::play(int hash, int layer, float normalizedTime, std::string_view name) {
  int state = -1;
  const int l = resolveLayer(hash, layer, name, state, "play");
  if (l < 0) return;
  LayerRun& run = layers_[l];
  run.state = state;
  run.time = std::isfinite(normalizedTime) ? normalizedTime : 0.0f;
  run.next = -1;
  run.fadeElapsed = run.fadeDuration = 0;
}

void Animator::crossFade(int hash, float duration, int layer, float normalizedTime, std::string_view name) {
  // The negated test also catches NaN, so a duration that cannot be faded over becomes an
  // immediate play().
  if (!(duration > 0) || !std::isfinite(duration)) {
    play(hash, layer, normalizedTime, name);
    return;
  }
  int state = -1;
  const int l = resolveLayer(hash, layer, name, state, "crossFade");
  if (l < 0) return;
  LayerRun& run = layers_[l];
  // Only two states can blend at a time. If a fade from A to B is interrupted by one to C, B
  // becomes the outgoing state at the time it had reached, and A is dropped.
  if (run.next >= 0) {
    run.state = run.next;
    run.time = run.nextTime;
  }
  run.next = state;
  run.nextTime = std::isfinite(normalizedTime) ? normalizedTime : 0.0f;
  run.fadeElapsed = 0;
  run.fadeDuration = duration;
}

// --- bones ---------------------------------------------------------------------------------

namespace {
// Searches depth first: a child is tested before its own descendants, and those before the next
// sibling. With duplicate names the first in that order is returned. The starting transform itself
// is not tested.
Transform* findDescendant(Transform& t, std::string_view name) {
  for (Transform* c : t.children()) {
    if (c->gameObject().name() == name) return c;
    if (Transform* d = findDescendant(*c, name)) return d;
  }
  return nullptr;
}
}  // namespace

// A name containing a slash is looked up as a path from this object, any other name among all
// descendants. Results are cached by the requested name.
Transform* Animator::boneTransform(std::string_view name) {
  Transform& self = transform();
  const bool isPath = name.find('/') != std::string_view::npos;
  auto search = [&]() { return isPath ? self.find(name) : findDescendant(self, name); };
  for (auto& e : bones_.entries) {
    if (e.name != name) continue;
    // A failed lookup is cached too, so asking again for a missing bone costs no tree search, and
    // a bone added later under that name is not picked up here.
    if (!e.found) return nullptr;
    GameObject* o = e.bone.get();
    // A cached bone counts only while it is alive and still below this object. The name is
    // compared for plain names only, because a path entry stores the whole path and not the
    // object's own name.
    if (o && o != &gameObject() && o->transform().isChildOf(self) && (isPath || o->name() == name))
      return &o->transform();
    // Destroyed, renamed or moved away since: look again.
    Transform* t = search();
    e.bone = t ? ObjectRef(&t->gameObject()) : ObjectRef();
    e.found = t != nullptr;
    return t;
  }
  Transform* t = search();
  bones_.entries.push_back({std::string(name), t ? ObjectRef(&t->gameObject()) : ObjectRef(), t != nullptr});
  return t;
}

// --- evaluation ----------------------------------------------------------------------------

float Animator::stateDelta(const AnimatorState& s, float dt) const {
  // The result is in normalised time, where 1 is the full length. With dt 0.1, speed 1.5, a speed
  // parameter of 2 and length 2, the state moves by 0.1 × 3 / 2 = 0.15.
  float k = s.speed;
  if (s.speedParameter >= 0) k *= params_[s.speedParameter].f;
  return dt * k / s.length;
}

// Moves a state's normalised time and collects the events it passes. Time is not wrapped: 2.25 in
// a looping state is a quarter into the third pass. A state that does not loop may also run beyond
// 1, which lets exit times above 1 be reached.
void Animator::advanceState(const AnimatorState& s, float& time, float delta, bool fire,
                            std::vector<const AnimationEvent*>& events) const {
  const float prev = time;
  float now = prev + delta;
  if (!s.loop && now < 0) now = 0;  // played backwards, a clip stops at its start
  time = now;
  if (!fire || s.events.empty() || now == prev) return;
  const bool forward = now > prev;
  // An event at e fires at e + k for every whole k (looping) or at e alone, when passed in the
  // direction of play: [prev, now) forwards, (now, prev] backwards.
  auto passed = [&](float t) { return forward ? (prev <= t && t < now) : (now < t && t <= prev); };
  if (!s.loop) {
    for (const AnimationEvent& e : s.events)
      if (passed(e.normalizedTime)) events.push_back(&e);
    return;
  }
  const float lo = std::min(prev, now), hi = std::max(prev, now);
  // Starts one loop early because an event at normalised time 1 belongs to the loop before: with
  // lo at 2.0 it is passed at k = 1. Going from 0.9 to 1.2, k runs from -1 to 1 and an event at
  // 0.1 fires once, at 1.1.
  double k0 = std::floor(double(lo)) - 1, k1 = std::floor(double(hi));
  // Bounds the work after a very large step. The loops kept are those passed first in the
  // direction of play; events in the remaining ones are dropped.
  if (k1 - k0 > kMaxLoopsPerFrame) {
    if (forward) k1 = k0 + kMaxLoopsPerFrame;
    else k0 = k1 - kMaxLoopsPerFrame;
  }
  if (forward) {
    for (double k = k0; k <= k1; ++k)
      for (const AnimationEvent& e : s.events)
        if (passed(float(e.normalizedTime + k))) events.push_back(&e);
  } else {
    // Loops and events are both walked in reverse, so events listed in time order come out in the
    // order that backward play meets them.
    for (double k = k1; k >= k0; --k)
      for (auto it = s.events.rbegin(); it != s.events.rend(); ++it)
        if (passed(float(it->normalizedTime + k))) events.push_back(&*it);
  }
}

void Animator::fireAtEnd(const AnimatorState& s, float time, bool fire, std::vector<const AnimationEvent*>& events) const {
  // Passing is measured up to, not including, the new time; a state left exactly on an event's
  // time would otherwise never fire it.
  if (!fire) return;
  for (const AnimationEvent& e : s.events) {
    // For a looping state any whole number of loops after the event matches: an event at 0.25
    // fires for a state left at 2.25, since d is 2. Without looping only an exact match counts.
    const double d = double(time) - e.normalizedTime;
    if (s.loop ? d >= 0 && d == std::floor(d) : d == 0) events.push_back(&e);
  }
}

// All conditions must hold, so a transition without conditions always passes. Nothing is changed
// here; triggers are used up in startTransition().
bool Animator::conditionsHold(const AnimatorTransition& t) const {
  using M = AnimatorCondition::Mode;
  for (const AnimatorCondition& c : t.conditions) {
    const Param& p = params_[c.parameter];
    const bool isInt = bound_->parameters[c.parameter].type == AnimatorParameterType::Int;
    bool ok = false;
    switch (c.mode) {
      case M::Greater: ok = isInt ? float(p.i) > c.threshold : p.f > c.threshold; break;
      case M::Less: ok = isInt ? float(p.i) < c.threshold : p.f < c.threshold; break;
      // The threshold is a float, so it is rounded to the nearest integer before comparing, with
      // halves going away from zero: 2.5 compares as 3.
      case M::Equals: ok = p.i == static_cast<int>(std::lround(c.threshold)); break;
      case M::NotEquals: ok = p.i != static_cast<int>(std::lround(c.threshold)); break;
      case M::IfTrue: ok = p.b; break;
      case M::IfFalse: ok = !p.b; break;
      case M::Trigger: ok = p.b; break;
    }
    if (!ok) return false;
  }
  return true;
}

void Animator::startTransition(LayerRun& run, const AnimatorTransition& t) {
  // Triggers are only marked here. Their values stay set until evaluate() has run every layer, so
  // one trigger can start transitions in several layers in the same frame.
  for (const AnimatorCondition& c : t.conditions)
    if (c.mode == AnimatorCondition::Trigger) params_[c.parameter].consumed = true;
  if (t.duration > 0) {
    run.next = t.to;
    run.nextTime = t.offset;
    run.fadeElapsed = 0;
    run.fadeDuration = t.duration;
  } else {
    // Without a duration the target becomes current at once, but it does not advance until the
    // next evaluation.
    run.state = t.to;
    run.time = t.offset;
    run.next = -1;
  }
}

void Animator::evaluateLayer(int li, float dt, std::vector<const AnimationEvent*>& events) {
  const AnimatorLayer& layer = bound_->layers[li];
  LayerRun& run = layers_[li];
  if (run.state < 0) return;
  // A layer of weight 0 still advances and takes transitions, so it is in the right state when its
  // weight is raised.
  const bool fire = run.weight > 0;
  const AnimatorState& cur = layer.states[run.state];

  // Both states keep playing during a fade, and the outgoing one's events are collected first. No
  // transition is tested until the fade is over; only play() or crossFade() can cut it short.
  if (run.next >= 0) {
    const AnimatorState& next = layer.states[run.next];
    advanceState(cur, run.time, stateDelta(cur, dt), fire, events);
    advanceState(next, run.nextTime, stateDelta(next, dt), fire, events);
    // The absolute value lets a fade finish when the animator plays backwards and dt is negative.
    run.fadeElapsed += std::fabs(dt);
    if (run.fadeElapsed >= run.fadeDuration) {
      fireAtEnd(cur, run.time, fire, events);
      run.state = run.next;
      run.time = run.nextTime;
      run.next = -1;
    }
    return;
  }

  const float prev = run.time;
  advanceState(cur, run.time, stateDelta(cur, dt), fire, events);
  const float now = run.time;

  auto exitReached = [&](const AnimatorTransition& t) {
    if (!t.hasExitTime) return true;
    // A looping state reaches an exit time below 1 once per loop. With exit time 0.75, going from
    // 1.7 to 1.8 takes the floors from 0 to 1 and passes; from 1.8 to 1.9 both are 1 and it does
    // not. A state that starts exactly on its exit point waits for the next loop.
    if (cur.loop && t.exitTime < 1) {
      // Whole numbers of loops between the two times, measured from the exit point.
      const double a = std::floor(double(prev) - t.exitTime), b = std::floor(double(now) - t.exitTime);
      return now >= prev ? b > a : false;
    }
    // Here the exit time is a plain threshold: once passed, it stays reached, and the transition
    // can fire in any later frame in which its conditions hold.
    return now >= t.exitTime;
  };
  auto tryFire = [&](const AnimatorTransition& t) {
    if (!exitReached(t) || !conditionsHold(t)) return false;
    // An instant switch stops the old state now, so events lying exactly on its time must be
    // collected here. With a fade the state plays on and passes them in the next step.
    if (!(t.duration > 0)) fireAtEnd(cur, now, fire, events);
    startTransition(run, t);
    return true;
  };
  // Transitions from any state come before the current state's own, each in listed order. The
  // first that fires ends the search, so a layer starts at most one per evaluation.
  for (const AnimatorTransition& t : layer.anyStateTransitions) {
    // Otherwise a condition that stays true would restart the target state every frame.
    if (t.to == run.state && !t.canTransitionToSelf) continue;
    if (tryFire(t)) return;
  }
  for (const AnimatorTransition& t : cur.transitions)
    if (tryFire(t)) return;
}

// Appends to `events` without clearing it. The pointers lead into the bound controller, so the
// caller must keep that alive while using them.
void Animator::evaluate(float dt, std::vector<const AnimationEvent*>& events) {
  if (!sync() || !std::isfinite(dt)) return;
  for (int l = 0; l < static_cast<int>(layers_.size()); ++l) evaluateLayer(l, dt, events);
  // Clears used triggers once all layers have seen them. A trigger that no transition used stays
  // set for later frames.
  for (Param& p : params_) {
    if (p.consumed) {
      p.b = false;
      p.consumed = false;
    }
  }
}

}  // namespace eng
