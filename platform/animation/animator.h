#pragma once
// Animators: a small state machine per object, driven by named parameters.
//
// The machine itself is plain shared data, an AnimatorController, authored in content/ with
// the builder below and shared by every animator that uses it:
//
//   auto soldier = eng::AnimatorControllerBuilder("Soldier")
//       .floatParameter("Speed").boolParameter("Crouch").trigger("Fire")
//       .layer("Base")
//       .state("Idle", 2.0f).loop()
//       .state("Run", 0.8f).loop().speedParameter("Speed")
//       .state("Shoot", 0.3f).event(0.5f, "MuzzleFlash")
//       .transition("Idle", "Run").when("Speed", eng::AnimatorCondition::Greater, 0.1f).duration(0.2f)
//       .transition("Run", "Idle").when("Speed", eng::AnimatorCondition::Less, 0.1f).duration(0.2f)
//       .transition("Shoot", "Idle").exitTime(1)
//       .fromAnyState("Shoot").onTrigger("Fire")
//       .build();
//   animator.controller = soldier;
//
// Evaluation (AnimationSystem, ModulePhase::Animation: after tweens, before the late per-frame
// hooks) does, for every active and enabled animator, layer by layer:
//  - Time. Each state advances by frame time × Animator::speed × state speed × the state's
//    speed parameter (when it has one) ÷ clip length, on the scaled frame time (unscaled with
//    useUnscaledTime). Normalised time is not wrapped: its whole part counts completed loops,
//    and a state that does not loop holds its last pose while the count runs on past 1.
//  - Events. An event fires when the normalised time passes it (from its time up to, not
//    including, the new time), once per loop for looping states: when one frame covers several
//    loops, each crossing fires, up to kMaxLoopsPerFrame loops per frame. They are calls by
//    name to every component of the animator's object (GameObject::sendMessage), made after the
//    whole animator has been evaluated, in time order. Layers of weight 0 fire none. During a
//    cross-fade both the outgoing and the incoming state fire theirs. A state that a transition
//    leaves exactly at an event's time fires that event too.
//  - Transitions, unless the layer is cross-fading: first the any-state transitions, then the
//    current state's, each in authored order; the first whose conditions all hold fires, and a
//    layer takes at most one transition per frame. Exit time: for a looping state with an exit
//    time below 1, the transition may fire in each frame in which the time passes exitTime in
//    some loop; otherwise from the moment the normalised time reaches exitTime on. Any-state
//    transitions skip the state they lead to unless canTransitionToSelf.
//  - Triggers stay set until a transition uses them or resetTrigger(). One that fired a
//    transition is cleared when the animator's evaluation ends: within a layer it can fire one
//    transition only (a chain of states waiting on the same trigger advances one step per
//    setTrigger), while every layer may react to it in that same frame.
//  - Cross-fades. A transition of duration 0 switches at once; otherwise the destination
//    starts at the transition's offset, both states advance, and after `duration` seconds of
//    animator time the destination becomes current. Meanwhile isInTransition() is true,
//    currentState() is still the source and nextState() the destination.
// A disabled animator, or one on an inactive object, does not advance: its pose, times and
// pending triggers freeze, and it carries on from there when enabled again. Parameters can be
// set at any time. Copies of an animator (instantiate) keep its parameters and states.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/member_list.h"
#include "platform/core/value.h"

namespace eng {

class AnimationSystem;
class Transform;

enum class AnimatorParameterType : uint8_t { Float, Int, Bool, Trigger };

// A transition condition on one parameter.
struct AnimatorCondition {
  enum Mode : uint8_t {
    Greater,    // Float or Int above the threshold
    Less,       // Float or Int below the threshold
    Equals,     // Int equal to the threshold
    NotEquals,  // Int not equal to the threshold
    IfTrue,     // Bool set
    IfFalse,    // Bool clear
    Trigger,    // Trigger pending; the transition consumes it
  };
  int parameter = 0;  // index into AnimatorController::parameters
  Mode mode = IfTrue;
  float threshold = 0;
};

struct AnimatorParameter {
  std::string name;
  int nameHash = 0;
  AnimatorParameterType type = AnimatorParameterType::Float;
  float defaultFloat = 0;
  int defaultInt = 0;
  bool defaultBool = false;
};

// A by-name call made when a state's normalised time passes `normalizedTime` (0..1).
struct AnimationEvent {
  float normalizedTime = 0;
  std::string operation;
  Value argument;
};

struct AnimatorTransition {
  static constexpr int kAnyState = -1;
  int from = kAnyState;  // state index in the layer
  int to = 0;
  std::vector<AnimatorCondition> conditions;  // all must hold
  bool hasExitTime = false;
  float exitTime = 1;         // normalised
  float duration = 0;         // cross-fade, seconds of animator time
  float offset = 0;           // normalised time the destination starts at
  bool canTransitionToSelf = false;  // any-state transitions only
};

struct AnimatorState {
  std::string name;
  int nameHash = 0;
  float length = 1;  // clip length, seconds (at least kMinLength)
  float speed = 1;
  bool loop = false;
  int speedParameter = -1;  // a Float parameter multiplying the speed, or -1
  std::vector<AnimationEvent> events;            // sorted by time
  std::vector<AnimatorTransition> transitions;   // leaving this state, in order
};

struct AnimatorLayer {
  std::string name;
  float defaultWeight = 1;
  int defaultState = 0;
  std::vector<AnimatorState> states;
  std::vector<AnimatorTransition> anyStateTransitions;
};

// The state machine shared by animators. Built with AnimatorControllerBuilder; immutable once
// shared.
struct AnimatorController {
  static constexpr float kMinLength = 1e-3f;

  std::string name;
  std::vector<AnimatorParameter> parameters;
  std::vector<AnimatorLayer> layers;

  // -1 when there is none.
  int parameterIndex(int nameHash) const;
  int parameterIndex(std::string_view name) const;
  int layerIndex(std::string_view name) const;
  int stateIndex(int layer, int nameHash) const;
};

// Reads as a small script: settings after state() apply to that state, settings after
// transition() or fromAnyState() to that transition. Names are resolved by build(), so states
// may be named before they are declared. Anything that does not fit (an unknown state or
// parameter, a condition on a parameter of the wrong kind, a duplicate name, a transition with
// neither conditions nor exit time, a non-finite number) is left out with a warning.
class AnimatorControllerBuilder {
 public:
  using Mode = AnimatorCondition::Mode;
  explicit AnimatorControllerBuilder(std::string name = {});

  AnimatorControllerBuilder& floatParameter(std::string name, float defaultValue = 0);
  AnimatorControllerBuilder& intParameter(std::string name, int defaultValue = 0);
  AnimatorControllerBuilder& boolParameter(std::string name, bool defaultValue = false);
  AnimatorControllerBuilder& trigger(std::string name);

  // Starts a layer; the states and transitions that follow belong to it. States declared
  // before any layer go to a layer named "Base Layer".
  AnimatorControllerBuilder& layer(std::string name, float defaultWeight = 1);
  // The state a layer starts in; the layer's first state unless named here.
  AnimatorControllerBuilder& defaultState(std::string name);

  AnimatorControllerBuilder& state(std::string name, float lengthSeconds);
  AnimatorControllerBuilder& speed(float s);
  AnimatorControllerBuilder& loop(bool looping = true);
  AnimatorControllerBuilder& speedParameter(std::string floatParameter);
  // At a normalised time in [0, 1] (clamped), or at a time in seconds into the clip.
  AnimatorControllerBuilder& event(float normalizedTime, std::string operation, Value argument = {});
  AnimatorControllerBuilder& eventAtSeconds(float seconds, std::string operation, Value argument = {});

  AnimatorControllerBuilder& transition(std::string from, std::string to);
  AnimatorControllerBuilder& fromAnyState(std::string to);
  AnimatorControllerBuilder& when(std::string parameter, Mode mode, float threshold = 0);
  AnimatorControllerBuilder& whenTrue(std::string boolParameter) { return when(std::move(boolParameter), Mode::IfTrue); }
  AnimatorControllerBuilder& whenFalse(std::string boolParameter) { return when(std::move(boolParameter), Mode::IfFalse); }
  AnimatorControllerBuilder& onTrigger(std::string triggerParameter) { return when(std::move(triggerParameter), Mode::Trigger); }
  AnimatorControllerBuilder& exitTime(float normalized);
  AnimatorControllerBuilder& duration(float seconds);
  AnimatorControllerBuilder& offset(float normalized);
  AnimatorControllerBuilder& canTransitionToSelf(bool allowed = true);

  std::shared_ptr<const AnimatorController> build();

 private:
  struct PendingCondition {
    std::string parameter;
    Mode mode;
    float threshold;
  };
  struct PendingEvent {
    float time;
    bool seconds;
    std::string operation;
    Value argument;
  };
  struct PendingState {
    std::string name;
    float length = 1, speed = 1;
    bool loop = false;
    std::string speedParameter;
    std::vector<PendingEvent> events;
  };
  struct PendingTransition {
    std::string from;  // empty: any state
    bool anyState = false;
    std::string to;
    std::vector<PendingCondition> conditions;
    bool hasExitTime = false;
    float exitTime = 1, duration = 0, offset = 0;
    bool canTransitionToSelf = false;
  };
  struct PendingLayer {
    std::string name;
    float weight = 1;
    std::string defaultState;
    std::vector<PendingState> states;
    std::vector<PendingTransition> transitions;
  };

  PendingLayer& currentLayer();
  PendingState* currentState(const char* what);
  PendingTransition* currentTransition(const char* what);
  void addParameter(std::string name, AnimatorParameterType type, float f, int i, bool b);
  void problem(const std::string& text);

  std::string name_;
  std::vector<AnimatorParameter> parameters_;
  std::vector<PendingLayer> layers_;
  bool lastWasState_ = false;  // whether the latest declaration was a state or a transition
};

// What a layer is playing. The names view the controller's strings: read them before the
// animator's controller is replaced.
struct AnimatorStateInfo {
  std::string_view name;  // empty when there is no state (no controller, or no transition)
  std::string_view layerName;
  int nameHash = 0;
  float normalizedTime = 0;
  float length = 0;           // seconds
  float speed = 1;            // the state's own speed
  float speedMultiplier = 1;  // its speed parameter's value (1 without one)
  bool loop = false;
  // The state's name, or "<layer>.<state>".
  bool isName(std::string_view n) const {
    if (name.empty()) return false;
    if (n == name) return true;
    const std::size_t l = layerName.size();
    return l > 0 && n.size() == l + 1 + name.size() && n.substr(0, l) == layerName && n[l] == '.' &&
           n.substr(l + 1) == name;
  }
  bool valid() const { return !name.empty(); }
};

class Animator : public Behaviour<Animator> {
 public:
  using StateInfo = AnimatorStateInfo;
  static constexpr int kMaxLoopsPerFrame = 16;

  std::shared_ptr<const AnimatorController> controller;  // may be replaced at any time
  float speed = 1;
  bool applyRootMotion = false;  // recorded for the drawing backend; headless there is no root motion
  bool useUnscaledTime = false;  // advance on real time (menus shown at time scale 0)

  // A stable 32-bit FNV-1a hash of a name, for the hash forms of the calls below.
  static constexpr int stringToHash(std::string_view name) {
    uint32_t h = 2166136261u;
    for (char c : name) {
      h ^= static_cast<uint8_t>(c);
      h *= 16777619u;
    }
    return static_cast<int>(h);
  }

  // A controller is assigned. A new controller resets parameters, weights and states to its
  // defaults at the next call or evaluation.
  bool isInitialized() const { return sync(); }

  // --- parameters. Setting or reading a parameter that does not exist or is of another kind
  // does nothing (reads give 0 / false) and warns once per name. NaN values are refused.
  bool hasParameter(std::string_view name) const { return hasParameter(stringToHash(name)); }
  bool hasParameter(int nameHash) const;
  bool hasParameter(std::string_view name, AnimatorParameterType type) const;

  void setFloat(std::string_view name, float value) { setFloat(stringToHash(name), value, name); }
  void setFloat(int nameHash, float value) { setFloat(nameHash, value, {}); }
  // Moves towards value along a critically damped spring (math.h smoothDamp) with the given
  // smoothing time; the parameter keeps its own spring velocity. dampTime <= 0 sets at once.
  void setFloat(std::string_view name, float value, float dampTime, float deltaTime) {
    setFloatDamped(stringToHash(name), value, dampTime, deltaTime, name);
  }
  void setFloat(int nameHash, float value, float dampTime, float deltaTime) {
    setFloatDamped(nameHash, value, dampTime, deltaTime, {});
  }
  float getFloat(std::string_view name) const { return getFloat(stringToHash(name), name); }
  float getFloat(int nameHash) const { return getFloat(nameHash, {}); }

  void setInteger(std::string_view name, int value) { setInteger(stringToHash(name), value, name); }
  void setInteger(int nameHash, int value) { setInteger(nameHash, value, {}); }
  int getInteger(std::string_view name) const { return getInteger(stringToHash(name), name); }
  int getInteger(int nameHash) const { return getInteger(nameHash, {}); }

  void setBool(std::string_view name, bool value) { setBool(stringToHash(name), value, name); }
  void setBool(int nameHash, bool value) { setBool(nameHash, value, {}); }
  // Also reads whether a trigger is pending.
  bool getBool(std::string_view name) const { return getBool(stringToHash(name), name); }
  bool getBool(int nameHash) const { return getBool(nameHash, {}); }

  void setTrigger(std::string_view name) { setTrigger(stringToHash(name), true, name); }
  void setTrigger(int nameHash) { setTrigger(nameHash, true, {}); }
  void resetTrigger(std::string_view name) { setTrigger(stringToHash(name), false, name); }
  void resetTrigger(int nameHash) { setTrigger(nameHash, false, {}); }

  // --- layers. Out-of-range indices do nothing and read as 0; weights are clamped to [0, 1].
  int layerCount() const;
  int layerIndex(std::string_view name) const;  // -1 when there is none
  std::string_view layerName(int layer) const;
  void setLayerWeight(int layer, float weight);
  float getLayerWeight(int layer) const;

  // --- states. Out-of-range layers read as an empty StateInfo and not in transition.
  StateInfo currentState(int layer = 0) const;
  StateInfo nextState(int layer = 0) const;  // the destination of a cross-fade
  bool isInTransition(int layer = 0) const;
  bool hasState(int layer, std::string_view name) const;
  // Jumps to a state at once (ending any cross-fade), at a normalised time. layer -1: the
  // first layer that has the state. An unknown state or layer warns and does nothing.
  void play(std::string_view stateName, int layer = -1, float normalizedTime = 0) {
    play(stringToHash(stateName), layer, normalizedTime, stateName);
  }
  void play(int stateHash, int layer = -1, float normalizedTime = 0) { play(stateHash, layer, normalizedTime, {}); }
  // Cross-fades over `duration` seconds to a state starting at a normalised time. A fade
  // already under way completes at once first. duration <= 0 is play().
  void crossFade(std::string_view stateName, float duration, int layer = -1, float normalizedTime = 0) {
    crossFade(stringToHash(stateName), duration, layer, normalizedTime, stateName);
  }
  void crossFade(int stateHash, float duration, int layer = -1, float normalizedTime = 0) {
    crossFade(stateHash, duration, layer, normalizedTime, {});
  }

  // --- bones. A descendant (not this object) with that name, depth-first in child order; a
  // name with '/' is a path below this object (Transform::find). Found and missing names are
  // remembered; a remembered bone that is destroyed, renamed or moved out of the tree is looked
  // up again. Null when there is none.
  Transform* boneTransform(std::string_view name);
  void clearBoneCache() { bones_.entries.clear(); }

  void awake() override;
  void onDestroy() override;

 private:
  friend class AnimationSystem;

  struct Param {
    float f = 0;
    float velocity = 0;  // damping spring
    int i = 0;
    bool b = false;       // bool value, or trigger pending
    bool consumed = false;  // trigger used by a transition this evaluation
  };
  struct LayerRun {
    int state = 0;
    float time = 0;  // normalised
    int next = -1;   // cross-fade destination
    float nextTime = 0;
    float fadeElapsed = 0, fadeDuration = 0;
    float weight = 1;
  };
  // Bookkeeping that a copy must not share.
  struct BoneCache {
    struct Entry {
      std::string name;
      ObjectRef bone;
      bool found = false;  // false: known to be missing
    };
    std::vector<Entry> entries;
    BoneCache() = default;
    BoneCache(const BoneCache&) {}
    BoneCache& operator=(const BoneCache&) { return *this; }
  };

  bool sync() const;
  void bind() const;
  // The parameter of that hash and kind, or null (after a once-per-name warning).
  Param* param(int hash, AnimatorParameterType type, std::string_view name, bool forRead) const;
  void warnOnce(int hash, char domain, const std::string& text) const;
  void setFloat(int hash, float v, std::string_view name);
  void setFloatDamped(int hash, float v, float dampTime, float dt, std::string_view name);
  float getFloat(int hash, std::string_view name) const;
  void setInteger(int hash, int v, std::string_view name);
  int getInteger(int hash, std::string_view name) const;
  void setBool(int hash, bool v, std::string_view name);
  bool getBool(int hash, std::string_view name) const;
  void setTrigger(int hash, bool v, std::string_view name);
  int resolveLayer(int stateHash, int layer, std::string_view name, int& state, const char* what) const;
  void play(int hash, int layer, float normalizedTime, std::string_view name);
  void crossFade(int hash, float duration, int layer, float normalizedTime, std::string_view name);
  StateInfo info(int layer, int state, float time) const;

  // The animation phase: advances by dt seconds (already × speed) and appends the events due.
  void evaluate(float dt, std::vector<const AnimationEvent*>& events);
  void evaluateLayer(int layer, float dt, std::vector<const AnimationEvent*>& events);
  float stateDelta(const AnimatorState& s, float dt) const;
  void advanceState(const AnimatorState& s, float& time, float delta, bool fire,
                    std::vector<const AnimationEvent*>& events) const;
  void fireAtEnd(const AnimatorState& s, float time, bool fire, std::vector<const AnimationEvent*>& events) const;
  bool conditionsHold(const AnimatorTransition& t) const;
  void startTransition(LayerRun& run, const AnimatorTransition& t);

  mutable std::shared_ptr<const AnimatorController> bound_;
  mutable std::vector<Param> params_;
  mutable std::vector<LayerRun> layers_;
  mutable std::vector<uint64_t> warned_;  // (domain, hash) pairs already warned about
  MemberSlot<AnimationSystem> registration_;
  BoneCache bones_;
};

}  // namespace eng
