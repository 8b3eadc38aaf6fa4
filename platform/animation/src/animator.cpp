#include "platform/animation/animator.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/animation/animation.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/base/log.h"
#include "platform/base/math.h"

namespace eng {

namespace {

const char* kindName(AnimatorParameterType t) {
  switch (t) {
    case AnimatorParameterType::Float: return "float";
    case AnimatorParameterType::Int: return "integer";
    case AnimatorParameterType::Bool: return "bool";
    case AnimatorParameterType::Trigger: return "trigger";
  }
  return "?";
}

bool conditionFits(AnimatorCondition::Mode mode, AnimatorParameterType type) {
  using M = AnimatorCondition::Mode;
  using T = AnimatorParameterType;
  switch (mode) {
    case M::Greater:
    case M::Less: return type == T::Float || type == T::Int;
    case M::Equals:
    case M::NotEquals: return type == T::Int;
    case M::IfTrue:
    case M::IfFalse: return type == T::Bool;
    case M::Trigger: return type == T::Trigger;
  }
  return false;
}

}  // namespace

// --- the controller ------------------------------------------------------------------------

int AnimatorController::parameterIndex(int nameHash) const {
  for (std::size_t i = 0; i < parameters.size(); ++i)
    if (parameters[i].nameHash == nameHash) return static_cast<int>(i);
  return -1;
}

int AnimatorController::parameterIndex(std::string_view n) const { return parameterIndex(Animator::stringToHash(n)); }

int AnimatorController::layerIndex(std::string_view n) const {
  for (std::size_t i = 0; i < layers.size(); ++i)
    if (layers[i].name == n) return static_cast<int>(i);
  return -1;
}

int AnimatorController::stateIndex(int layer, int nameHash) const {
  if (layer < 0 || layer >= static_cast<int>(layers.size())) return -1;
  const auto& states = layers[layer].states;
  for (std::size_t i = 0; i < states.size(); ++i)
    if (states[i].nameHash == nameHash) return static_cast<int>(i);
  return -1;
}

// --- the builder ---------------------------------------------------------------------------

AnimatorControllerBuilder::AnimatorControllerBuilder(std::string name) : name_(std::move(name)) {}

void AnimatorControllerBuilder::problem(const std::string& text) {
  log::warning("animator controller '" + name_ + "': " + text);
}

void AnimatorControllerBuilder::addParameter(std::string name, AnimatorParameterType type, float f, int i, bool b) {
  const int hash = Animator::stringToHash(name);
  for (const auto& p : parameters_) {
    if (p.nameHash == hash) {
      problem(p.name == name ? "parameter '" + name + "' declared twice; the first is kept"
                             : "parameter '" + name + "' has the same hash as '" + p.name + "'; left out");
      return;
    }
  }
  if (!std::isfinite(f)) {
    problem("parameter '" + name + "' has a non-finite default; using 0");
    f = 0;
  }
  AnimatorParameter p;
  p.name = std::move(name);
  p.nameHash = hash;
  p.type = type;
  p.defaultFloat = f;
  p.defaultInt = i;
  p.defaultBool = b;
  parameters_.push_back(std::move(p));
}

AnimatorControllerBuilder& AnimatorControllerBuilder::floatParameter(std::string name, float defaultValue) {
  addParameter(std::move(name), AnimatorParameterType::Float, defaultValue, 0, false);
  return *this;
}
AnimatorControllerBuilder& AnimatorControllerBuilder::intParameter(std::string name, int defaultValue) {
  addParameter(std::move(name), AnimatorParameterType::Int, 0, defaultValue, false);
  return *this;
}
AnimatorControllerBuilder& AnimatorControllerBuilder::boolParameter(std::string name, bool defaultValue) {
  addParameter(std::move(name), AnimatorParameterType::Bool, 0, 0, defaultValue);
  return *this;
}
AnimatorControllerBuilder& AnimatorControllerBuilder::trigger(std::string name) {
  addParameter(std::move(name), AnimatorParameterType::Trigger, 0, 0, false);
  return *this;
}

AnimatorControllerBuilder::PendingLayer& AnimatorControllerBuilder::currentLayer() {
  if (layers_.empty()) layers_.push_back(PendingLayer{"Base Layer", 1, {}, {}, {}});
  return layers_.back();
}

AnimatorControllerBuilder::PendingState* AnimatorControllerBuilder::currentState(const char* what) {
  if (layers_.empty() || layers_.back().states.empty() || !lastWasState_) {
    problem(std::string(what) + " outside a state; ignored");
    return nullptr;
  }
  return &layers_.back().states.back();
}

AnimatorControllerBuilder::PendingTransition* AnimatorControllerBuilder::currentTransition(const char* what) {
  if (layers_.empty() || layers_.back().transitions.empty() || lastWasState_) {
    problem(std::string(what) + " outside a transition; ignored");
    return nullptr;
  }
  return &layers_.back().transitions.back();
}

AnimatorControllerBuilder& AnimatorControllerBuilder::layer(std::string name, float defaultWeight) {
  if (!std::isfinite(defaultWeight)) {
    problem("layer '" + name + "' has a non-finite weight; using 1");
    defaultWeight = 1;
  }
  layers_.push_back(PendingLayer{std::move(name), clamp01(defaultWeight), {}, {}, {}});
  lastWasState_ = true;
  return *this;
}

AnimatorControllerBuilder& AnimatorControllerBuilder::defaultState(std::string name) {
  currentLayer().defaultState = std::move(name);
  return *this;
}

AnimatorControllerBuilder& AnimatorControllerBuilder::state(std::string name, float lengthSeconds) {
  if (!std::isfinite(lengthSeconds) || lengthSeconds < AnimatorController::kMinLength) {
    problem("state '" + name + "' has length " + std::to_string(lengthSeconds) + "; using the minimum");
    lengthSeconds = AnimatorController::kMinLength;
  }
  PendingState s;
  s.name = std::move(name);
  s.length = lengthSeconds;
  currentLayer().states.push_back(std::move(s));
  lastWasState_ = true;
  return *this;
}

AnimatorControllerBuilder& AnimatorControllerBuilder::speed(float s) {
  if (PendingState* st = currentState("speed")) {
    if (std::isfinite(s)) st->speed = s;
    else problem("state '" + st->name + "' has a non-finite speed; kept at " + std::to_string(st->speed));
  }
  return *this;
}

AnimatorControllerBuilder& AnimatorControllerBuilder::loop(bool looping) {
  if (PendingState* st = currentState("loop")) st->loop = looping;
  return *this;
}

AnimatorControllerBuilder& AnimatorControllerBuilder::speedParameter(std::string floatParameter) {
  if (PendingState* st = currentState("speedParameter")) st->speedParameter = std::move(floatParameter);
  return *this;
}

AnimatorControllerBuilder& AnimatorControllerBuilder::event(float normalizedTime, std::string operation, Value argument) {
  if (PendingState* st = currentState("event"))
    st->events.push_back(PendingEvent{normalizedTime, false, std::move(operation), std::move(argument)});
  return *this;
}

AnimatorControllerBuilder& AnimatorControllerBuilder::eventAtSeconds(float seconds, std::string operation, Value argument) {
  if (PendingState* st = currentState("eventAtSeconds"))
    st->events.push_back(PendingEvent{seconds, true, std::move(operation), std::move(argument)});
  return *this;
}

AnimatorControllerBuilder& AnimatorControllerBuilder::transition(std::string from, std::string to) {
  PendingTransition t;
  t.from = std::move(from);
  t.to = std::move(to);
  currentLayer().transitions.push_back(std::move(t));
  lastWasState_ = false;
  return *this;
}

AnimatorControllerBuilder& AnimatorControllerBuilder::fromAnyState(std::string to) {
  PendingTransition t;
  t.anyState = true;
  t.to = std::move(to);
  currentLayer().transitions.push_back(std::move(t));
  lastWasState_ = false;
  return *this;
}

AnimatorControllerBuilder& AnimatorControllerBuilder::when(std::string parameter, Mode mode, float threshold) {
  if (PendingTransition* t = currentTransition("condition"))
    t->conditions.push_back(PendingCondition{std::move(parameter), mode, threshold});
  return *this;
}

AnimatorControllerBuilder& AnimatorControllerBuilder::exitTime(float normalized) {
  if (PendingTransition* t = currentTransition("exitTime")) {
    if (std::isfinite(normalized) && normalized >= 0) {
      t->hasExitTime = true;
      t->exitTime = normalized;
    } else {
      problem("transition to '" + t->to + "': exit time must be a number >= 0; ignored");
    }
  }
  return *this;
}

AnimatorControllerBuilder& AnimatorControllerBuilder::duration(float seconds) {
  if (PendingTransition* t = currentTransition("duration")) {
    if (std::isfinite(seconds) && seconds >= 0) t->duration = seconds;
    else problem("transition to '" + t->to + "': duration must be a number >= 0; ignored");
  }
  return *this;
}

AnimatorControllerBuilder& AnimatorControllerBuilder::offset(float normalized) {
  if (PendingTransition* t = currentTransition("offset")) {
    if (std::isfinite(normalized)) t->offset = std::max(0.0f, normalized);
    else problem("transition to '" + t->to + "': offset is not a number; ignored");
  }
  return *this;
}

AnimatorControllerBuilder& AnimatorControllerBuilder::canTransitionToSelf(bool allowed) {
  if (PendingTransition* t = currentTransition("canTransitionToSelf")) t->canTransitionToSelf = allowed;
  return *this;
}

std::shared_ptr<const AnimatorController> AnimatorControllerBuilder::build() {
  auto c = std::make_shared<AnimatorController>();
  c->name = name_;
  c->parameters = parameters_;

  for (const PendingLayer& pl : layers_) {
    if (c->layerIndex(pl.name) >= 0) {
      problem("layer '" + pl.name + "' declared twice; the second is left out");
      continue;
    }
    AnimatorLayer layer;
    layer.name = pl.name;
    layer.defaultWeight = pl.weight;

    for (const PendingState& ps : pl.states) {
      const int hash = Animator::stringToHash(ps.name);
      const bool clash = std::any_of(layer.states.begin(), layer.states.end(),
                                     [hash](const AnimatorState& s) { return s.nameHash == hash; });
      if (clash) {
        problem("layer '" + pl.name + "': state '" + ps.name + "' declared twice (or a hash clash); left out");
        continue;
      }
      AnimatorState s;
      s.name = ps.name;
      s.nameHash = hash;
      s.length = ps.length;
      s.speed = ps.speed;
      s.loop = ps.loop;
      if (!ps.speedParameter.empty()) {
        const int p = c->parameterIndex(ps.speedParameter);
        if (p >= 0 && c->parameters[p].type == AnimatorParameterType::Float) s.speedParameter = p;
        else problem("state '" + ps.name + "': speed parameter '" + ps.speedParameter + "' is not a float parameter; ignored");
      }
      for (const PendingEvent& pe : ps.events) {
        float t = pe.seconds ? pe.time / ps.length : pe.time;
        if (!std::isfinite(t)) {
          problem("state '" + ps.name + "': event '" + pe.operation + "' has a non-finite time; left out");
          continue;
        }
        if (t < 0 || t > 1) {
          problem("state '" + ps.name + "': event '" + pe.operation + "' lies outside the clip; clamped");
          t = clamp01(t);
        }
        s.events.push_back(AnimationEvent{t, pe.operation, pe.argument});
      }
      std::stable_sort(s.events.begin(), s.events.end(),
                       [](const AnimationEvent& a, const AnimationEvent& b) { return a.normalizedTime < b.normalizedTime; });
      layer.states.push_back(std::move(s));
    }

    auto stateOf = [&layer](const std::string& n) {
      const int hash = Animator::stringToHash(n);
      for (std::size_t i = 0; i < layer.states.size(); ++i)
        if (layer.states[i].nameHash == hash) return static_cast<int>(i);
      return -1;
    };

    if (!pl.defaultState.empty()) {
      const int d = stateOf(pl.defaultState);
      if (d >= 0) layer.defaultState = d;
      else problem("layer '" + pl.name + "': default state '" + pl.defaultState + "' does not exist; using the first");
    }

    for (const PendingTransition& pt : pl.transitions) {
      const std::string label = "layer '" + pl.name + "': transition " + (pt.anyState ? std::string("any state") : "'" + pt.from + "'") +
                                " -> '" + pt.to + "'";
      AnimatorTransition t;
      t.from = pt.anyState ? AnimatorTransition::kAnyState : stateOf(pt.from);
      t.to = stateOf(pt.to);
      if ((!pt.anyState && t.from < 0) || t.to < 0) {
        problem(label + " names a state that does not exist; left out");
        continue;
      }
      bool ok = true;
      for (const PendingCondition& pc : pt.conditions) {
        const int p = c->parameterIndex(pc.parameter);
        if (p < 0) {
          problem(label + ": no parameter '" + pc.parameter + "'; transition left out");
          ok = false;
          break;
        }
        if (!conditionFits(pc.mode, c->parameters[p].type)) {
          problem(label + ": that condition does not apply to " + std::string(kindName(c->parameters[p].type)) +
                  " parameter '" + pc.parameter + "'; transition left out");
          ok = false;
          break;
        }
        if (!std::isfinite(pc.threshold)) {
          problem(label + ": threshold for '" + pc.parameter + "' is not a number; transition left out");
          ok = false;
          break;
        }
        t.conditions.push_back(AnimatorCondition{p, pc.mode, pc.threshold});
      }
      if (!ok) continue;
      if (t.conditions.empty() && !pt.hasExitTime) {
        problem(label + " has neither conditions nor an exit time; left out");
        continue;
      }
      t.hasExitTime = pt.hasExitTime;
      t.exitTime = pt.exitTime;
      t.duration = pt.duration;
      t.offset = pt.offset;
      t.canTransitionToSelf = pt.canTransitionToSelf;
      if (pt.anyState) layer.anyStateTransitions.push_back(std::move(t));
      else layer.states[t.from].transitions.push_back(std::move(t));
    }
    c->layers.push_back(std::move(layer));
  }
  return c;
}

// --- the animator: binding and parameters ---------------------------------------------------

void Animator::awake() {
  AnimationSystem& sys = engine().ensureModule<AnimationSystem>();
  sys.add(*this);
}

void Animator::onDestroy() {
  if (registration_.system) registration_.system->remove(*this);
}

bool Animator::sync() const {
  if (controller != bound_) bind();
  return bound_ != nullptr;
}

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
    layers_[i].state = l.states.empty() ? -1 : l.defaultState;
    layers_[i].weight = l.defaultWeight;
  }
}

void Animator::warnOnce(int hash, char domain, const std::string& text) const {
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
  if (!(dampTime > 0)) {
    p->f = v;
    p->velocity = 0;
    return;
  }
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
  if (layer < 0 || layer >= layerCount()) return {};
  return bound_->layers[layer].name;
}

void Animator::setLayerWeight(int layer, float weight) {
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
  if (!(duration > 0) || !std::isfinite(duration)) {
    play(hash, layer, normalizedTime, name);
    return;
  }
  int state = -1;
  const int l = resolveLayer(hash, layer, name, state, "crossFade");
  if (l < 0) return;
  LayerRun& run = layers_[l];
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
Transform* findDescendant(Transform& t, std::string_view name) {
  for (Transform* c : t.children()) {
    if (c->gameObject().name() == name) return c;
    if (Transform* d = findDescendant(*c, name)) return d;
  }
  return nullptr;
}
}  // namespace

Transform* Animator::boneTransform(std::string_view name) {
  Transform& self = transform();
  const bool isPath = name.find('/') != std::string_view::npos;
  auto search = [&]() { return isPath ? self.find(name) : findDescendant(self, name); };
  for (auto& e : bones_.entries) {
    if (e.name != name) continue;
    if (!e.found) return nullptr;
    GameObject* o = e.bone.get();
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
  float k = s.speed;
  if (s.speedParameter >= 0) k *= params_[s.speedParameter].f;
  return dt * k / s.length;
}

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
  double k0 = std::floor(double(lo)) - 1, k1 = std::floor(double(hi));
  if (k1 - k0 > kMaxLoopsPerFrame) {
    if (forward) k1 = k0 + kMaxLoopsPerFrame;
    else k0 = k1 - kMaxLoopsPerFrame;
  }
  if (forward) {
    for (double k = k0; k <= k1; ++k)
      for (const AnimationEvent& e : s.events)
        if (passed(float(e.normalizedTime + k))) events.push_back(&e);
  } else {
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
    const double d = double(time) - e.normalizedTime;
    if (s.loop ? d >= 0 && d == std::floor(d) : d == 0) events.push_back(&e);
  }
}

bool Animator::conditionsHold(const AnimatorTransition& t) const {
  using M = AnimatorCondition::Mode;
  for (const AnimatorCondition& c : t.conditions) {
    const Param& p = params_[c.parameter];
    const bool isInt = bound_->parameters[c.parameter].type == AnimatorParameterType::Int;
    bool ok = false;
    switch (c.mode) {
      case M::Greater: ok = isInt ? float(p.i) > c.threshold : p.f > c.threshold; break;
      case M::Less: ok = isInt ? float(p.i) < c.threshold : p.f < c.threshold; break;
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
  for (const AnimatorCondition& c : t.conditions)
    if (c.mode == AnimatorCondition::Trigger) params_[c.parameter].consumed = true;
  if (t.duration > 0) {
    run.next = t.to;
    run.nextTime = t.offset;
    run.fadeElapsed = 0;
    run.fadeDuration = t.duration;
  } else {
    run.state = t.to;
    run.time = t.offset;
    run.next = -1;
  }
}

void Animator::evaluateLayer(int li, float dt, std::vector<const AnimationEvent*>& events) {
  const AnimatorLayer& layer = bound_->layers[li];
  LayerRun& run = layers_[li];
  if (run.state < 0) return;
  const bool fire = run.weight > 0;
  const AnimatorState& cur = layer.states[run.state];

  if (run.next >= 0) {
    const AnimatorState& next = layer.states[run.next];
    advanceState(cur, run.time, stateDelta(cur, dt), fire, events);
    advanceState(next, run.nextTime, stateDelta(next, dt), fire, events);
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
    if (cur.loop && t.exitTime < 1) {
      // Whole numbers of loops between the two times, measured from the exit point.
      const double a = std::floor(double(prev) - t.exitTime), b = std::floor(double(now) - t.exitTime);
      return now >= prev ? b > a : false;
    }
    return now >= t.exitTime;
  };
  auto tryFire = [&](const AnimatorTransition& t) {
    if (!exitReached(t) || !conditionsHold(t)) return false;
    if (!(t.duration > 0)) fireAtEnd(cur, now, fire, events);
    startTransition(run, t);
    return true;
  };
  for (const AnimatorTransition& t : layer.anyStateTransitions) {
    if (t.to == run.state && !t.canTransitionToSelf) continue;
    if (tryFire(t)) return;
  }
  for (const AnimatorTransition& t : cur.transitions)
    if (tryFire(t)) return;
}

void Animator::evaluate(float dt, std::vector<const AnimationEvent*>& events) {
  if (!sync() || !std::isfinite(dt)) return;
  for (int l = 0; l < static_cast<int>(layers_.size()); ++l) evaluateLayer(l, dt, events);
  for (Param& p : params_) {
    if (p.consumed) {
      p.b = false;
      p.consumed = false;
    }
  }
}

}  // namespace eng
