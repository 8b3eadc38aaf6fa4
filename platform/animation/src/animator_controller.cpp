// The animator controller: its name lookups, and the builder that authors it from a small
// script and checks what it is given.
#include "platform/animation/animator.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/animation/src/parameter_kind.h"
#include "platform/base/log.h"
#include "platform/base/math.h"

namespace eng {

using anim::kindName;

namespace {

// Pairs each comparison with the parameter types it can test. Equals on a Float is refused, for
// example, since floats take Greater or Less alone. A mode outside the enum falls past the switch
// and fits nothing.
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
  // Matching goes by hash alone. In a controller from the builder this cannot be ambiguous,
  // because addParameter() refuses a second name with the same hash. -1 means not found, so check
  // before indexing.
  for (std::size_t i = 0; i < parameters.size(); ++i)
    if (parameters[i].nameHash == nameHash) return static_cast<int>(i);
  return -1;
}

int AnimatorController::parameterIndex(std::string_view n) const { return parameterIndex(Animator::stringToHash(n)); }

// Layers, unlike parameters and states, are matched by their exact text. build() also calls this
// on the half-filled controller to spot a repeated layer.
int AnimatorController::layerIndex(std::string_view n) const {
  for (std::size_t i = 0; i < layers.size(); ++i)
    if (layers[i].name == n) return static_cast<int>(i);
  return -1;
}

// The range check lets a caller pass the -1 of a failed layerIndex() straight in and get -1 back.
int AnimatorController::stateIndex(int layer, int nameHash) const {
  if (layer < 0 || layer >= static_cast<int>(layers.size())) return -1;
  const auto& states = layers[layer].states;
  for (std::size_t i = 0; i < states.size(); ++i)
    if (states[i].nameHash == nameHash) return static_cast<int>(i);
  return -1;
}

// --- the builder ---------------------------------------------------------------------------

AnimatorControllerBuilder::AnimatorControllerBuilder(std::string name) : name_(std::move(name)) {}

// Reports a mistake without stopping: the caller then drops or replaces the bad input and carries
// on, so the log is the sole sign that the script was changed.
void AnimatorControllerBuilder::problem(const std::string& text) {
  log::warning("animator controller '" + name_ + "': " + text);
}

// Checks a parameter as soon as it is declared, whereas names that refer to parameters are
// resolved in build(). A condition may therefore mention a parameter that the script declares
// further down.
void AnimatorControllerBuilder::addParameter(std::string name, AnimatorParameterType type, float f, int i, bool b) {
  const int hash = Animator::stringToHash(name);
  for (const auto& p : parameters_) {
    if (p.nameHash == hash) {
      // Two different names with one hash cannot both stay, since parameterIndex() could then
      // reach just the first of them.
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
  // The move has to follow the warnings above, which still read the name.
  p.name = std::move(name);
  p.nameHash = hash;
  p.type = type;
  p.defaultFloat = f;
  p.defaultInt = i;
  p.defaultBool = b;
  // The position in this list is the index that conditions and speed parameters store, so entries
  // must keep their declaration order.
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

// Lets a script start with state() or transition() and no layer(): the first such call creates a
// base layer of weight 1. Use the reference at once, as a later layer() may move the elements of
// layers_.
AnimatorControllerBuilder::PendingLayer& AnimatorControllerBuilder::currentLayer() {
  if (layers_.empty()) layers_.push_back(PendingLayer{"Base Layer", 1, {}, {}, {}});
  return layers_.back();
}

// Finds the state that a modifier such as speed() or loop() applies to. lastWasState_ records
// whether a state or a transition came last, so speed() after transition() is refused even though
// the layer has states. Null tells the caller to do nothing, as the warning is already logged.
AnimatorControllerBuilder::PendingState* AnimatorControllerBuilder::currentState(const char* what) {
  if (layers_.empty() || layers_.back().states.empty() || !lastWasState_) {
    problem(std::string(what) + " outside a state; ignored");
    return nullptr;
  }
  return &layers_.back().states.back();
}

// The mirror of currentState(): it needs lastWasState_ to be false, so when() directly after
// state() is refused instead of changing an earlier transition.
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
  // The weight is limited to 0..1, so 1.5 is stored as 1. The new layer has no states or
  // transitions yet, so modifiers are refused until one is added.
  layers_.push_back(PendingLayer{std::move(name), clamp01(defaultWeight), {}, {}, {}});
  lastWasState_ = true;
  return *this;
}

// Stores just the name, so the state may be declared later; build() looks it up. A second call
// replaces the first, and later modifiers still go to the same state or transition as before.
AnimatorControllerBuilder& AnimatorControllerBuilder::defaultState(std::string name) {
  currentLayer().defaultState = std::move(name);
  return *this;
}

AnimatorControllerBuilder& AnimatorControllerBuilder::state(std::string name, float lengthSeconds) {
  // The finite test is needed as well as the comparison, because NaN < kMinLength is false. The
  // floor is applied before storing since build() divides event times by this length.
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
    // Zero and negative speeds are accepted; only NaN and infinities are turned away, leaving the
    // earlier value in place.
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

// The time is a fraction of the clip, marked by the false flag. It is stored unchecked; build()
// handles non-finite and out-of-range values.
AnimatorControllerBuilder& AnimatorControllerBuilder::event(float normalizedTime, std::string operation, Value argument) {
  if (PendingState* st = currentState("event"))
    st->events.push_back(PendingEvent{normalizedTime, false, std::move(operation), std::move(argument)});
  return *this;
}

// The true flag makes build() divide the time by the state's length to get a fraction.
AnimatorControllerBuilder& AnimatorControllerBuilder::eventAtSeconds(float seconds, std::string operation, Value argument) {
  if (PendingState* st = currentState("eventAtSeconds"))
    st->events.push_back(PendingEvent{seconds, true, std::move(operation), std::move(argument)});
  return *this;
}

// Both names are resolved in build(), after the layer's states are in, so a transition may come
// before the states it joins. They must belong to the same layer.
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
  // This flag makes build() use kAnyState and skip the lookup of the source name, which is left
  // unset here.
  t.anyState = true;
  t.to = std::move(to);
  currentLayer().transitions.push_back(std::move(t));
  lastWasState_ = false;
  return *this;
}

// Adds to the conditions already given. Parameter, mode and threshold are checked in build(),
// where one bad condition removes the whole transition.
AnimatorControllerBuilder& AnimatorControllerBuilder::when(std::string parameter, Mode mode, float threshold) {
  if (PendingTransition* t = currentTransition("condition"))
    t->conditions.push_back(PendingCondition{std::move(parameter), mode, threshold});
  return *this;
}

AnimatorControllerBuilder& AnimatorControllerBuilder::exitTime(float normalized) {
  if (PendingTransition* t = currentTransition("exitTime")) {
    // Values above 1 are allowed. A refused value leaves hasExitTime as it was, so a transition
    // with no conditions either will be dropped by build().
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
    // A negative offset becomes 0, so -0.25 is stored as 0; there is no upper limit here.
    if (std::isfinite(normalized)) t->offset = std::max(0.0f, normalized);
    else problem("transition to '" + t->to + "': offset is not a number; ignored");
  }
  return *this;
}

AnimatorControllerBuilder& AnimatorControllerBuilder::canTransitionToSelf(bool allowed) {
  if (PendingTransition* t = currentTransition("canTransitionToSelf")) t->canTransitionToSelf = allowed;
  return *this;
}

// Works in an order that lets each step look up the one before: parameters, then for each layer
// its states, default state and transitions. The pending script is only read, so a second call
// yields a separate controller and repeats the warnings of this stage. The result is never null,
// though it may have no layers.
std::shared_ptr<const AnimatorController> AnimatorControllerBuilder::build() {
  auto c = std::make_shared<AnimatorController>();
  c->name = name_;
  c->parameters = parameters_;

  for (const PendingLayer& pl : layers_) {
    // The comparison is with layers already accepted. A repeated layer goes with all its states
    // and transitions; they are not merged into the first.
    if (c->layerIndex(pl.name) >= 0) {
      problem("layer '" + pl.name + "' declared twice; the second is left out");
      continue;
    }
    AnimatorLayer layer;
    layer.name = pl.name;
    layer.defaultWeight = pl.weight;

    for (const PendingState& ps : pl.states) {
      const int hash = Animator::stringToHash(ps.name);
      // Compares hashes because stateOf() and stateIndex() find states by hash, and would never
      // reach a second one.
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
        // A missing or wrongly typed parameter costs the state just this link; the state itself is
        // kept.
        if (p >= 0 && c->parameters[p].type == AnimatorParameterType::Float) s.speedParameter = p;
        else problem("state '" + ps.name + "': speed parameter '" + ps.speedParameter + "' is not a float parameter; ignored");
      }
      for (const PendingEvent& pe : ps.events) {
        // An event at 0.5 seconds in a 2 second state gets 0.5 / 2 = 0.25. ps.length already has
        // the minimum applied.
        float t = pe.seconds ? pe.time / ps.length : pe.time;
        if (!std::isfinite(t)) {
          problem("state '" + ps.name + "': event '" + pe.operation + "' has a non-finite time; left out");
          continue;
        }
        // Both ends count as inside. A time of 1.2 is moved to 1 and -0.1 to 0, so the event is
        // kept.
        if (t < 0 || t > 1) {
          problem("state '" + ps.name + "': event '" + pe.operation + "' lies outside the clip; clamped");
          t = clamp01(t);
        }
        s.events.push_back(AnimationEvent{t, pe.operation, pe.argument});
      }
      // The stable sort keeps events at the same time in script order.
      std::stable_sort(s.events.begin(), s.events.end(),
                       [](const AnimationEvent& a, const AnimationEvent& b) { return a.normalizedTime < b.normalizedTime; });
      layer.states.push_back(std::move(s));
    }

    // Searches accepted states only, so it must not be used before the loop above has finished.
    // Its results stay valid because no state is added afterwards.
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
      // kAnyState is a marker and not an index, so the test of the source is skipped for it.
      if ((!pt.anyState && t.from < 0) || t.to < 0) {
        problem(label + " names a state that does not exist; left out");
        continue;
      }
      bool ok = true;
      // One bad condition drops the transition as a whole. Leaving out just that condition would
      // keep a transition that asks for less than the script did.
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
        // Applies to every mode, even those for bools and triggers.
        if (!std::isfinite(pc.threshold)) {
          problem(label + ": threshold for '" + pc.parameter + "' is not a number; transition left out");
          ok = false;
          break;
        }
        t.conditions.push_back(AnimatorCondition{p, pc.mode, pc.threshold});
      }
      if (!ok) continue;
      // With neither, nothing in the transition would say when it may start.
      if (t.conditions.empty() && !pt.hasExitTime) {
        problem(label + " has neither conditions nor an exit time; left out");
        continue;
      }
      t.hasExitTime = pt.hasExitTime;
      t.exitTime = pt.exitTime;
      t.duration = pt.duration;
      t.offset = pt.offset;
      t.canTransitionToSelf = pt.canTransitionToSelf;
      // An ordinary transition is stored on its source state, where t.from was checked above; the
      // any-state ones are kept on the layer. Both lists keep script order.
      if (pt.anyState) layer.anyStateTransitions.push_back(std::move(t));
      else layer.states[t.from].transitions.push_back(std::move(t));
    }
    c->layers.push_back(std::move(layer));
  }
  return c;
}

}  // namespace eng
