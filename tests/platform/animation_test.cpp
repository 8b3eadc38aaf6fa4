// Animators (parameters, state machine, events, layers, bones), legacy clip players and
// keyframed curves.
#include "platform/animation/animation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/base/math.h"
#include "tests/support/fixture.h"

namespace eng::testing {
namespace {

using Mode = AnimatorCondition::Mode;

// Receives animation events.
class EventProbe : public Behaviour<EventProbe> {
 public:
  int steps = 0;
  std::vector<float> hits;
  static inline int total = 0;  // outlives the probes
  // Registers the handlers under the strings that the controllers' event() calls name; Hit takes
  // the float an event can carry.
  static void describe(ClassBuilder<EventProbe>& c) {
    c.op("Step", &EventProbe::Step);
    c.op("Hit", &EventProbe::Hit);
    c.op("DestroySelf", &EventProbe::DestroySelf);
  }
  void Step() {
    ++steps;
    ++total;
  }
  void Hit(float v) { hits.push_back(v); }
  // Counts first, because destroyNow removes the object that owns this probe. No member may be
  // touched after that call.
  void DestroySelf() {
    ++total;
    engine().destroyNow(&gameObject());
  }
};

class AnimTest : public EngineTest {
 protected:
  // Puts the probe and the animator on one object, so events find their receiver there. The probe
  // member is overwritten on each call and refers to the last object made; it dangles once that
  // object is destroyed.
  Animator& make(std::shared_ptr<const AnimatorController> c, const std::string& name = "Body") {
    GameObject& o = engine.createObject(name);
    probe = &o.addComponent<EventProbe>();
    Animator& a = o.addComponent<Animator>();
    a.controller = std::move(c);
    return a;
  }
  EventProbe* probe = nullptr;
};

// Idle <-> Run on a speed threshold, Shoot from any state on a trigger and back at its end.
std::shared_ptr<const AnimatorController> soldier() {
  // Speed defaults to 0.5, below the threshold of 1, so a fresh soldier stays in Idle until a test
  // raises it. The states last 2, 1 and 0.5 seconds, which the normalised times in the tests build
  // on.
  return AnimatorControllerBuilder("Soldier")
      .floatParameter("Speed", 0.5f)
      .intParameter("MoveState", 2)
      .boolParameter("Crouch", true)
      .trigger("Fire")
      .layer("Base")
      .state("Idle", 2).loop()
      .state("Run", 1).loop()
      .state("Shoot", 0.5f)
      .transition("Idle", "Run").when("Speed", Mode::Greater, 1)
      .transition("Shoot", "Idle").exitTime(1)
      .fromAnyState("Shoot").onTrigger("Fire")
      .build();
}

// --- parameters ----------------------------------------------------------------------------

TEST_F(AnimTest, AnimParametersStartAtDefaultsAndReadBackByNameAndHash) {
  Animator& a = make(soldier());
  // No frame has run yet: parameters and the start state must be usable as soon as the controller
  // is assigned.
  EXPECT_TRUE(a.isInitialized());
  EXPECT_FLOAT_EQ(a.getFloat("Speed"), 0.5f);
  EXPECT_EQ(a.getInteger("MoveState"), 2);
  EXPECT_TRUE(a.getBool("Crouch"));
  EXPECT_FALSE(a.getBool("Fire"));

  // Writes by hash and reads by name, then the reverse below, so both overloads must reach the
  // same stored value.
  a.setFloat(Animator::stringToHash("Speed"), 0.75f);
  a.setInteger("MoveState", -3);
  a.setBool(Animator::stringToHash("Crouch"), false);
  EXPECT_FLOAT_EQ(a.getFloat(Animator::stringToHash("Speed")), 0.75f);
  EXPECT_EQ(a.getInteger(Animator::stringToHash("MoveState")), -3);
  EXPECT_FALSE(a.getBool("Crouch"));

  a.setTrigger("Fire");
  // For a trigger, getBool tells whether it is still pending.
  EXPECT_TRUE(a.getBool("Fire"));
  a.resetTrigger("Fire");
  EXPECT_FALSE(a.getBool("Fire"));

  EXPECT_TRUE(a.hasParameter("MoveState"));
  EXPECT_TRUE(a.hasParameter(Animator::stringToHash("Fire")));
  EXPECT_TRUE(a.hasParameter("Fire", AnimatorParameterType::Trigger));
  EXPECT_FALSE(a.hasParameter("Fire", AnimatorParameterType::Bool));
  EXPECT_FALSE(a.hasParameter("fire"));  // names are case-sensitive
  EXPECT_TRUE(logs.lines().empty());

  // The hash is stable across runs and builds (content may store it).
  static_assert(Animator::stringToHash("") == static_cast<int>(2166136261u));
  // The expected value is written out rather than computed, so a changed hash function fails here
  // before it breaks stored hashes.
  EXPECT_EQ(Animator::stringToHash("a"), static_cast<int>(0xE40C292Cu));
}

TEST_F(AnimTest, AnimParametersMissingOrOfAnotherKindDoNothingAndWarnOncePerName) {
  Animator& a = make(soldier());
  a.setFloat("Nope", 1);
  a.setFloat("Nope", 2);
  a.setTrigger("Nope");
  // Three calls through two different setters still give one warning, since repeats are held back
  // by name and not by setter.
  EXPECT_EQ(logs.count(LogLevel::Warning), 1u);
  EXPECT_TRUE(logs.containsWarning("Nope"));
  EXPECT_FALSE(a.getBool("Nope"));

  // A setter of the wrong kind must leave the value alone, without converting it. That holds for
  // setBool on a trigger too, although getBool may read one. NaN is refused even by the right
  // setter, so Speed keeps its 0.5.
  a.setInteger("Speed", 7);  // a float
  a.setFloat("MoveState", 9);  // an int
  a.setBool("Fire", true);  // a trigger
  a.setFloat("Speed", std::nanf(""));
  EXPECT_FLOAT_EQ(a.getFloat("Speed"), 0.5f);
  EXPECT_EQ(a.getInteger("MoveState"), 2);
  EXPECT_FALSE(a.getBool("Fire"));
  EXPECT_TRUE(logs.containsWarning("'Speed' is of kind float, not integer"));
  EXPECT_TRUE(logs.containsWarning("'Fire' is of kind trigger, not bool"));

  // Without a controller everything is a quiet no-op after one warning per name.
  GameObject& bare = engine.createObject("Bare");
  Animator& none = bare.addComponent<Animator>();
  logs.clear();
  none.setTrigger("Fire");
  none.setTrigger("Fire");
  none.play("Idle");
  none.setLayerWeight(0, 1);
  EXPECT_FALSE(none.isInitialized());
  EXPECT_FALSE(none.hasParameter("Fire"));
  EXPECT_EQ(none.layerCount(), 0);
  EXPECT_FALSE(none.currentState().valid());
  EXPECT_EQ(logs.count(LogLevel::Warning), 2u);
  // Updating an animator that has no controller must also pass without harm.
  frames(2);
}

TEST_F(AnimTest, AnimDampedFloatApproachesTheTargetWithoutOvershoot) {
  Animator& a = make(soldier());
  // The undamped overload sets the value at once, replacing the default of 0.5 with a known start.
  a.setFloat("Speed", 0.0f);
  const float dt = 1.0f / 60;
  float previous = 0;
  float at300ms = 0;
  for (int i = 1; i <= 120; ++i) {
    // Time comes only from the dt argument here; no engine frame runs in the loop, so each call is
    // one smoothing step.
    a.setFloat("Speed", 1.0f, 0.3f, dt);
    const float v = a.getFloat("Speed");
    EXPECT_GE(v, previous) << "frame " << i;
    EXPECT_LE(v, 1.0f);
    previous = v;
    // Step 18 is 18/60 = 0.3 s, exactly one smoothing time. The full 120 steps make 2 s, long
    // enough to settle within 0.01 of the target.
    if (i == 18) at300ms = v;
  }
  EXPECT_GT(at300ms, 0.4f);  // a 0.3 s smoothing time covers most of the way in 0.3 s
  EXPECT_LT(at300ms, 0.9f);
  EXPECT_NEAR(previous, 1.0f, 0.01f);

  // A damped call with no time passing changes nothing; dampTime 0 sets at once.
  a.setFloat("Speed", 5.0f, 0.3f, 0.0f);
  EXPECT_FLOAT_EQ(a.getFloat("Speed"), previous);
  a.setFloat("Speed", 5.0f, 0.0f, dt);
  EXPECT_FLOAT_EQ(a.getFloat("Speed"), 5.0f);
}

// --- the state machine ---------------------------------------------------------------------

TEST_F(AnimTest, AnimTriggerFiresOneTransitionPerSet) {
  // One trigger gates transitions in two layers. Arms also needs Armed, which starts false, so it
  // stays in Down until the last part of the test.
  auto chain = AnimatorControllerBuilder("Chain")
                   .trigger("Next")
                   .boolParameter("Armed")
                   .layer("Base")
                   .state("A", 1).loop()
                   .state("B", 1).loop()
                   .state("C", 1).loop()
                   .transition("A", "B").onTrigger("Next")
                   .transition("B", "C").onTrigger("Next")
                   .layer("Arms", 0)
                   .state("Down", 1).loop()
                   .state("Up", 1).loop()
                   .transition("Down", "Up").onTrigger("Next").whenTrue("Armed")
                   .build();
  Animator& a = make(chain);
  a.setTrigger("Next");
  frames(1);
  EXPECT_TRUE(a.currentState(0).isName("B"));
  // The trigger was used up by A -> B, so B -> C waits for the next one.
  frames(3);
  EXPECT_TRUE(a.currentState(0).isName("B"));
  EXPECT_FALSE(a.getBool("Next"));

  // A trigger that no transition can take stays pending; resetTrigger withdraws it.
  a.play("C", 0);
  // C has no way out and Arms is not armed, so nothing can consume the trigger.
  a.setTrigger("Next");
  frames(2);
  EXPECT_TRUE(a.getBool("Next"));
  // Without this reset the pending trigger would take A to B in the next frame.
  a.resetTrigger("Next");
  a.play("A", 0);
  frames(1);
  EXPECT_TRUE(a.currentState(0).isName("A"));

  // Every layer may react to the same trigger in the frame it fires.
  a.setBool("Armed", true);
  a.setTrigger("Next");
  frames(1);
  EXPECT_TRUE(a.currentState(0).isName("B"));
  // Arms has weight 0, yet its state machine still follows the trigger. The trigger may therefore
  // be cleared only after all layers have looked at it; clearing it on the first use would leave
  // this layer in Down.
  EXPECT_TRUE(a.currentState(1).isName("Up"));
  EXPECT_FALSE(a.getBool("Next"));
}

TEST_F(AnimTest, AnimExitTimeTransitions) {
  // No layer() call comes before the states, so the builder puts them in a layer of its own
  // making.
  auto c = AnimatorControllerBuilder("Exit")
               .boolParameter("Go")
               .state("Shoot", 0.5f)
               .state("Idle", 1).loop()
               .state("Walk", 1).loop()
               .transition("Shoot", "Idle").exitTime(1)
               .transition("Idle", "Walk").exitTime(0.5f).whenTrue("Go")
               .build();
  Animator& a = make(c);
  frames(9, 0.05f);  // 0.45 s of a 0.5 s clip
  EXPECT_TRUE(a.currentState().isName("Shoot"));
  EXPECT_NEAR(a.currentState().normalizedTime, 0.9f, 1e-4);
  // The tenth frame brings the clip to 0.5 s, its exit time of 1. The extra frame covers a float
  // sum that lands just short of it.
  frames(2, 0.05f);
  EXPECT_TRUE(a.currentState().isName("Idle"));

  // On a looping state an exit time below 1 is checked as each loop passes it: "Go" set after
  // the crossing waits for the next loop's.
  a.play("Idle", -1, 0.0f);
  frames(12, 0.05f);  // 0.6: past this loop's exit point
  a.setBool("Go", true);
  // 12 + 17 frames of 0.05 s give 1.45, just before the second loop's exit point at 1.5; two more
  // frames pass it.
  frames(17, 0.05f);  // 1.45
  EXPECT_TRUE(a.currentState().isName("Idle"));
  frames(2, 0.05f);  // 1.55
  EXPECT_TRUE(a.currentState().isName("Walk"));
}

TEST_F(AnimTest, AnimAnyStateTransitionLeavesItsOwnDestinationAloneUnlessAllowed) {
  for (bool toSelf : {false, true}) {
    SCOPED_TRACE(toSelf);
    auto c = AnimatorControllerBuilder("Death")
                 .boolParameter("Dead")
                 .state("Alive", 1).loop()
                 .state("Die", 1)
                 .fromAnyState("Die").whenTrue("Dead").canTransitionToSelf(toSelf)
                 .build();
    Animator& a = make(c);
    a.setBool("Dead", true);
    // The first frame takes the transition and leaves Die at time 0; the other five advance it to
    // 0.5. With self-transitions allowed, each of those frames enters Die afresh, so the time
    // stays at 0.
    frames(6, 0.1f);
    ASSERT_TRUE(a.currentState().isName("Die"));
    // Held in "Dead", a self-transition restarts the state every frame.
    EXPECT_NEAR(a.currentState().normalizedTime, toSelf ? 0.0f : 0.5f, 1e-4);
    engine.destroyNow(&a.gameObject());
  }
}

// The expected value is 0.5 s times all four factors, divided by the 2 s clip. For "speed
// parameter" that is 0.5 * 0.5 * 2 * 3 * 1 / 2 = 0.75.
struct SpeedCase {
  const char* label;
  float animatorSpeed, stateSpeed, multiplier, timeScale;
  float expected;  // normalised time after 0.5 s of frames, clip of 2 s
};

TEST_F(AnimTest, AnimNormalizedTimeAdvancesWithAnimatorAndStateSpeed) {
  const SpeedCase cases[] = {
      {"plain", 1, 1, 1, 1, 0.25f},
      {"animator x2", 2, 1, 1, 1, 0.5f},
      {"state x3", 1, 3, 1, 1, 0.75f},
      {"speed parameter", 0.5f, 2, 3, 1, 0.75f},
      {"counts past one loop", 4, 2, 1, 1, 2.0f},
      {"half time scale", 1, 1, 1, 0.5f, 0.125f},
      {"paused", 1, 1, 1, 0, 0},
      {"stopped by speed", 0, 1, 1, 1, 0},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.label);
    auto c = AnimatorControllerBuilder("Speed")
                 .floatParameter("Mult", k.multiplier)
                 .state("Clip", 2).speed(k.stateSpeed).speedParameter("Mult")
                 .build();
    Animator& a = make(c);
    a.speed = k.animatorSpeed;
    // The time scale belongs to the engine and not to the animator, so it outlives each case and
    // has to be set again for every one.
    engine.setTimeScale(k.timeScale);
    frames(10, 0.05f);
    const Animator::StateInfo s = a.currentState(0);
    // Normalised time is not wrapped or capped: the clip does not loop, yet the fifth case reads
    // 2.0.
    EXPECT_NEAR(s.normalizedTime, k.expected, 1e-4);
    EXPECT_FLOAT_EQ(s.length, 2);
    // The state info reports the state's own speed and its parameter's multiplier; the animator's
    // speed is not mixed in.
    EXPECT_FLOAT_EQ(s.speed, k.stateSpeed);
    EXPECT_FLOAT_EQ(s.speedMultiplier, k.multiplier);
    EXPECT_FALSE(s.loop);
    engine.destroyNow(&a.gameObject());
  }
}

TEST_F(AnimTest, AnimPlayAndCrossFadeByName) {
  Animator& a = make(soldier());
  EXPECT_TRUE(a.currentState().isName("Idle"));
  EXPECT_TRUE(a.currentState().isName("Base.Idle"));
  EXPECT_FALSE(a.currentState().isName("Arms.Idle"));
  // The hash covers the bare state name, while isName also accepts the name qualified by its
  // layer.
  EXPECT_EQ(a.currentState().nameHash, Animator::stringToHash("Idle"));

  a.play("Run", -1, 0.25f);  // takes effect at once
  EXPECT_TRUE(a.currentState().isName("Run"));
  EXPECT_FLOAT_EQ(a.currentState().normalizedTime, 0.25f);

  a.crossFade("Idle", 0.25f);
  frames(2, 0.1f);
  // 0.2 s into a 0.25 s fade the old state is still the current one, and the destination already
  // runs its own clock as the next state.
  EXPECT_TRUE(a.isInTransition(0));
  EXPECT_TRUE(a.currentState().isName("Run"));
  EXPECT_TRUE(a.nextState().isName("Idle"));
  EXPECT_NEAR(a.nextState().normalizedTime, 0.1f, 1e-4);  // 0.2 s of a 2 s clip
  // This frame reaches 0.3 s and ends the fade: the next state becomes the current one and the
  // next slot is empty again.
  frames(1, 0.1f);
  EXPECT_FALSE(a.isInTransition(0));
  EXPECT_TRUE(a.currentState().isName("Idle"));
  EXPECT_FALSE(a.nextState().valid());

  // A transition with a duration cross-fades too; the trigger is used when it starts.
  auto faded = AnimatorControllerBuilder("Faded")
                   .trigger("Fire")
                   .state("Idle", 1).loop()
                   .state("Shoot", 1)
                   .fromAnyState("Shoot").onTrigger("Fire").duration(0.3f).offset(0.1f)
                   .build();
  Animator& b = make(faded, "Other");
  b.setTrigger("Fire");
  frames(1, 0.1f);
  EXPECT_TRUE(b.isInTransition(0));
  EXPECT_TRUE(b.nextState().isName("Shoot"));
  // The frame that starts the transition does not advance the destination, so its time is still
  // the offset of 0.1.
  EXPECT_NEAR(b.nextState().normalizedTime, 0.1f, 1e-4);
  EXPECT_FALSE(b.getBool("Fire"));
  frames(4, 0.1f);
  EXPECT_TRUE(b.currentState().isName("Shoot"));

  logs.clear();
  a.play("Dance");
  a.crossFade("Dance", 0.2f);
  a.play("Idle", 5);
  // Neither an unknown state nor a bad layer index disturbs the state already playing.
  EXPECT_TRUE(a.currentState().isName("Idle"));
  EXPECT_TRUE(logs.containsWarning("Dance"));
  EXPECT_TRUE(logs.containsWarning("no layer 5"));
}

// --- events --------------------------------------------------------------------------------

TEST_F(AnimTest, AnimEventFiresOncePerLoop) {
  // event() takes a normalised time and eventAtSeconds() takes seconds, so in Walk the step comes
  // at 0.25 s of each loop and the hit at its start.
  auto c = AnimatorControllerBuilder("Walk")
               .state("Walk", 0.5f).loop().event(0.5f, "Step").eventAtSeconds(0.0f, "Hit", 2.5f)
               .state("Jab", 0.1f).loop().event(0.5f, "Step")
               .state("Die", 0.5f).event(0.8f, "Step")
               .state("Reload", 0.5f).event(1, "Step")
               .state("Rest", 1).loop()
               .transition("Reload", "Rest").exitTime(1)
               .build();
  Animator& a = make(c);
  frames(110);  // 1.83 s at 60 fps: into the fourth loop
  // Steps fall at 0.25, 0.75, 1.25 and 1.75 s. Hits fall at 0, 0.5, 1.0 and 1.5 s, so an event at
  // time 0 fires on first entry as well as on every wrap.
  EXPECT_EQ(probe->steps, 4);
  ASSERT_EQ(probe->hits.size(), 4u);  // at the start of each loop
  EXPECT_FLOAT_EQ(probe->hits[0], 2.5f);

  // One long frame over several loops fires each crossing.
  a.play("Jab");
  probe->steps = 0;
  frames(1, 1.0f / 3);  // 3.3 loops of 0.1 s: crossings at 0.05, 0.15, 0.25 s
  EXPECT_EQ(probe->steps, 3);

  // A clip that does not loop fires once however long it is held.
  a.play("Die");
  probe->steps = 0;
  frames(60, 0.05f);
  EXPECT_EQ(probe->steps, 1);
  // 60 frames of 0.05 s are 3 s, six lengths of the clip. The time keeps growing past the end, but
  // the event at 0.8 is crossed just once.
  EXPECT_GT(a.currentState().normalizedTime, 5.0f);

  // An event at the very end fires even when the frame lands on it and the state is left.
  a.play("Reload");
  probe->steps = 0;
  // 0.125 is exact in binary, so four frames land precisely on the clip's end at 0.5 s. The exit
  // to Rest happens in that same frame, and the event must be delivered all the same.
  frames(4, 0.125f);
  EXPECT_TRUE(a.currentState().isName("Rest"));
  // Further frames show that the event is not delivered a second time after the state has been
  // left.
  frames(4, 0.125f);
  EXPECT_EQ(probe->steps, 1);
}

TEST_F(AnimTest, AnimEventReceiverMayDestroyTheAnimator) {
  // Both events sit at the same point, so they fall due in the same frame. The first handler
  // destroys the object, and delivery must stop there instead of calling Step on a dead probe.
  auto c = AnimatorControllerBuilder("Fatal")
               .state("Go", 0.1f).event(0.5f, "DestroySelf").event(0.5f, "Step")
               .build();
  make(c);
  // A second animator checks that the update loop survives losing an entry midway and still
  // reaches the next one.
  make(c, "Other");
  // The probes die during the test, so the count lives in the static, which keeps its value
  // between tests and needs this reset.
  EventProbe::total = 0;
  frames(2, 0.05f);
  // Each animator delivered its first event; the second had no receiver left.
  EXPECT_EQ(EventProbe::total, 2);
  EXPECT_EQ(engine.find("Body"), nullptr);
  EXPECT_EQ(engine.find("Other"), nullptr);
  frames(2);
}

TEST_F(AnimTest, AnimDisabledAnimatorFreezes) {
  auto c = AnimatorControllerBuilder("Freeze")
               .trigger("Fire")
               .state("Idle", 1).loop().event(0.9f, "Step")
               .state("Shoot", 1)
               .transition("Idle", "Shoot").onTrigger("Fire")
               .build();
  Animator& a = make(c);
  frames(4, 0.1f);
  a.setEnabled(false);
  // Parameters can still be set while the animator is disabled; the trigger waits, since no
  // transition is evaluated.
  a.setTrigger("Fire");
  frames(10, 0.1f);
  EXPECT_TRUE(a.currentState().isName("Idle"));
  EXPECT_NEAR(a.currentState().normalizedTime, 0.4f, 1e-4);
  EXPECT_EQ(probe->steps, 0);
  EXPECT_TRUE(a.getBool("Fire"));

  // An inactive object freezes the same way; both carry on from where they stopped.
  a.setEnabled(true);
  a.gameObject().setActive(false);
  frames(5, 0.1f);
  EXPECT_NEAR(a.currentState().normalizedTime, 0.4f, 1e-4);
  a.gameObject().setActive(true);
  // The first frame after waking takes the waiting trigger. Idle stood at 0.4, so its event at 0.9
  // was never reached and the step count stays 0.
  frames(1, 0.1f);
  EXPECT_TRUE(a.currentState().isName("Shoot"));
  EXPECT_EQ(probe->steps, 0);
}

// --- layers --------------------------------------------------------------------------------

TEST_F(AnimTest, AnimLayerWeights) {
  auto c = AnimatorControllerBuilder("Layers")
               .layer("Base")
               .state("Idle", 1).loop()
               .layer("Arms", 0)
               .state("Aim", 0.5f).loop().event(0.5f, "Step")
               .layer("Head", 0.25f)
               .state("Look", 1).loop()
               .build();
  Animator& a = make(c);
  EXPECT_EQ(a.layerCount(), 3);
  EXPECT_EQ(a.layerIndex("Head"), 2);
  EXPECT_EQ(a.layerIndex("Legs"), -1);
  EXPECT_EQ(a.layerName(1), "Arms");
  EXPECT_FLOAT_EQ(a.getLayerWeight(0), 1);
  EXPECT_FLOAT_EQ(a.getLayerWeight(2), 0.25f);

  // Out-of-range indices are no-ops reading 0; weights are clamped.
  a.setLayerWeight(7, 1);
  a.setLayerWeight(-1, 1);
  // Neither call on a missing layer may have created one or written past the end.
  EXPECT_FLOAT_EQ(a.getLayerWeight(7), 0);
  EXPECT_FALSE(a.currentState(7).valid());
  EXPECT_FALSE(a.isInTransition(-2));
  a.setLayerWeight(2, 4);
  EXPECT_FLOAT_EQ(a.getLayerWeight(2), 1);

  // A layer of weight 0 runs its clock but fires no events.
  frames(12, 0.05f);
  EXPECT_TRUE(a.currentState(1).isName("Aim"));
  // 12 frames of 0.05 s are 0.6 s, or 1.2 loops of the 0.5 s clip, so the event at 0.25 s was
  // passed once in silence.
  EXPECT_NEAR(a.currentState(1).normalizedTime, 1.2f, 1e-4);
  EXPECT_EQ(probe->steps, 0);
  a.setLayerWeight(1, 1);
  // Ten more frames run from 0.6 to 1.1 s and cross only the event at 0.75 s. The one passed at
  // weight 0 is not made up for.
  frames(10, 0.05f);
  EXPECT_EQ(probe->steps, 1);
}

// --- bones, copies and content errors ------------------------------------------------------

TEST_F(AnimTest, AnimBoneTransformsByName) {
  Animator& a = make(soldier());
  GameObject& hips = engine.createObject("Hips", &a.gameObject());
  GameObject& spine = engine.createObject("Spine", &hips);
  GameObject& head = engine.createObject("Head", &spine);
  EXPECT_EQ(a.boneTransform("Head"), &head.transform());
  // The repeated lookup has to give the same answer when the bone is already remembered.
  EXPECT_EQ(a.boneTransform("Head"), &head.transform());
  // A name with slashes is a path that starts below the animator's object.
  EXPECT_EQ(a.boneTransform("Hips/Spine"), &spine.transform());
  EXPECT_EQ(a.boneTransform("Body"), nullptr);  // the animator's own object is not a bone
  EXPECT_EQ(a.boneTransform("Tail"), nullptr);

  // A remembered bone that is gone or moved out of the rig is looked up again.
  engine.destroyNow(&head);
  GameObject& head2 = engine.createObject("Head", &hips);
  EXPECT_EQ(a.boneTransform("Head"), &head2.transform());
  // This bone is still alive but no longer under the animator, so checking only that a remembered
  // bone exists would not be enough.
  head2.transform().setParent(nullptr);
  EXPECT_EQ(a.boneTransform("Head"), nullptr);
}

TEST_F(AnimTest, AnimCopiesKeepTheirStateAndRunOnTheirOwn) {
  Animator& a = make(soldier());
  GameObject& bone = engine.createObject("Head", &a.gameObject());
  // 3 is above the threshold of 1, so one frame takes the original to Run and the copy has a state
  // other than the default to carry over.
  a.setFloat("Speed", 3);
  frames(1, 0.1f);
  ASSERT_TRUE(a.currentState().isName("Run"));
  ASSERT_EQ(a.boneTransform("Head"), &bone.transform());

  GameObject* copy = engine.instantiate(a.gameObject());
  Animator& b = *copy->getComponent<Animator>();
  EXPECT_TRUE(b.currentState().isName("Run"));
  EXPECT_FLOAT_EQ(b.getFloat("Speed"), 3);
  // The original had already remembered its own Head. The copy must find the bone in its own
  // hierarchy, not return the original's.
  EXPECT_EQ(b.boneTransform("Head"), copy->transform().child(0));

  // With the original gone, the copy has to run on its own parameters and state; the animator
  // count below shows that the destroyed one was dropped from the system.
  engine.destroyNow(&a.gameObject());
  b.setTrigger("Fire");
  frames(1, 0.1f);
  EXPECT_TRUE(b.currentState().isName("Shoot"));
  EXPECT_EQ(engine.ensureModule<AnimationSystem>().animatorCount(), 1u);
}

TEST_F(AnimTest, AnimControllerBuilderLeavesOutWhatDoesNotFit) {
  auto c = AnimatorControllerBuilder("Broken")
               .floatParameter("Speed")
               .floatParameter("Speed")
               .boolParameter("On")
               .state("Idle", 1).loop()
               .state("Idle", 2)
               .state("Run", -1)
               .transition("Idle", "Nowhere").whenTrue("On")
               .transition("Idle", "Run").onTrigger("On")         // a bool, not a trigger
               .transition("Idle", "Run").when("Speed", Mode::Equals, 1)  // floats have no equality
               .transition("Idle", "Run")                          // nothing to wait for
               .transition("Idle", "Run").when("Speed", Mode::Greater, 2)
               .build();
  // One warning each for the second Speed, the second Idle, the negative length, the unknown
  // destination, the bool used as a trigger, Equals on a float, and the transition with nothing to
  // wait for.
  EXPECT_EQ(logs.count(LogLevel::Warning), 7u);
  ASSERT_EQ(c->parameters.size(), 2u);
  ASSERT_EQ(c->layers.size(), 1u);
  ASSERT_EQ(c->layers[0].states.size(), 2u);
  // The second Idle is dropped, so index 1 is Run. A negative length does not remove a state; it
  // is raised to the minimum.
  EXPECT_FLOAT_EQ(c->layers[0].states[1].length, AnimatorController::kMinLength);
  ASSERT_EQ(c->layers[0].states[0].transitions.size(), 1u);

  Animator& a = make(c);
  // The one surviving transition must still work: 3 is above its threshold of 2.
  a.setFloat("Speed", 3);
  frames(1);
  EXPECT_TRUE(a.currentState().isName("Run"));
}

// --- legacy clip players -------------------------------------------------------------------

class AnimClipTest : public EngineTest {
 protected:
  // Automatic play is off by default here, so that a test decides itself when a clip starts. Both
  // clips use the default wrap mode, which stops at the end.
  AnimationClipPlayer& make(bool autoPlay = false) {
    GameObject& o = engine.createObject("Gun");
    AnimationClipPlayer& p = o.addComponent<AnimationClipPlayer>();
    p.playAutomatically = autoPlay;
    p.addClip("Reload", 2);
    p.addClip("Fire", 0.5f);
    return p;
  }
};

TEST_F(AnimClipTest, AnimClipPlayPlaysOneClipForItsLength) {
  AnimationClipPlayer& p = make();
  EXPECT_FLOAT_EQ(p.clipLength("Reload"), 2);
  EXPECT_FALSE(p.isPlaying());
  EXPECT_TRUE(p.play("Reload"));
  EXPECT_TRUE(p.isPlaying("Reload"));
  frames(19, 0.1f);
  EXPECT_TRUE(p.isPlaying());
  // 19 frames of 0.1 s are 1.9 s of a 2 s clip, hence 0.95.
  EXPECT_NEAR(p.state("Reload")->normalizedTime(), 0.95f, 1e-4);
  frames(2, 0.1f);
  EXPECT_FALSE(p.isPlaying());
  // Reaching the end also rewinds the clip, so the next play() starts from 0.
  EXPECT_FLOAT_EQ(p.state("Reload")->time, 0);

  // Playing another clip stops the first; playing the same one does not rewind it.
  p.play("Reload");
  frames(5, 0.1f);
  p.play("Reload");
  EXPECT_NEAR(p.state("Reload")->time, 0.5f, 1e-4);
  p.play("Fire");
  EXPECT_FALSE(p.isPlaying("Reload"));
  EXPECT_TRUE(p.isPlaying("Fire"));

  // Per-clip speed.
  p.state("Fire")->speed = 2;
  frames(2, 0.1f);
  // At double speed 0.2 s counts as 0.4 s of the 0.5 s clip, hence 0.8.
  EXPECT_NEAR(p.state("Fire")->normalizedTime(), 0.8f, 1e-4);
  p.stop();
  EXPECT_FALSE(p.isPlaying());

  EXPECT_FALSE(p.play("Sprint"));
  EXPECT_FLOAT_EQ(p.clipLength("Sprint"), 0);
  EXPECT_FALSE(p.isPlaying("Sprint"));
  EXPECT_TRUE(logs.containsWarning("Sprint"));
}

TEST_F(AnimClipTest, AnimClipWrapModes) {
  // At 1.25 s Loop wraps to 0.25, PingPong is on its way back at 1 - 0.25 = 0.75, and ClampForever
  // holds the end while still counting as playing. Once has stopped and rewound to 0.
  struct Case {
    WrapMode mode;
    bool playing;
    float sample;  // after 1.25 s of a 1 s clip
  } cases[] = {
      {WrapMode::Once, false, 0},
      {WrapMode::Loop, true, 0.25f},
      {WrapMode::PingPong, true, 0.75f},
      {WrapMode::ClampForever, true, 1},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(static_cast<int>(k.mode));
    AnimationClipPlayer& p = make();
    p.addClip("Spin", 1, k.mode);
    p.play("Spin");
    frames(5, 0.25f);
    EXPECT_EQ(p.isPlaying("Spin"), k.playing);
    EXPECT_NEAR(p.state("Spin")->sampleTime(), k.sample, 1e-4);
    engine.destroyNow(&p.gameObject());
  }
}

TEST_F(AnimClipTest, AnimClipCrossFadeBlendsAndThenStopsTheOldClip) {
  AnimationClipPlayer& p = make();
  p.addClip("Idle", 1, WrapMode::Loop);
  p.play("Idle");
  p.crossFade("Reload", 0.5f);
  EXPECT_TRUE(p.isPlaying("Idle"));
  EXPECT_TRUE(p.isPlaying("Reload"));
  frames(1, 0.25f);
  // Half of the 0.5 s fade has passed, so the two weights meet at 0.5.
  EXPECT_NEAR(p.state("Idle")->weight, 0.5f, 1e-4);
  EXPECT_NEAR(p.state("Reload")->weight, 0.5f, 1e-4);
  frames(1, 0.25f);
  EXPECT_FALSE(p.isPlaying("Idle"));
  EXPECT_TRUE(p.isPlaying("Reload"));
  EXPECT_FLOAT_EQ(p.state("Reload")->weight, 1);
  // The new clip advances during the fade, so it is already 0.5 s in when the old one stops.
  EXPECT_NEAR(p.state("Reload")->time, 0.5f, 1e-4);
}

TEST_F(AnimClipTest, AnimClipPlaysItsDefaultClipOnActivation) {
  GameObject& o = engine.createObject("Door");
  // Deactivated before the player is added, so the clip and its name can be set up before
  // activation looks for something to play.
  o.setActive(false);
  AnimationClipPlayer& p = o.addComponent<AnimationClipPlayer>();
  p.addClip("Open", 1);
  p.clip = "Open";
  EXPECT_FALSE(p.isPlaying());
  o.setActive(true);
  EXPECT_TRUE(p.isPlaying("Open"));
  frames(3, 0.1f);
  EXPECT_NEAR(p.state("Open")->time, 0.3f, 1e-4);
  // Disabling holds the clip at its current time instead of rewinding it.
  p.setEnabled(false);
  frames(3, 0.1f);
  EXPECT_NEAR(p.state("Open")->time, 0.3f, 1e-4);
}

// --- curves --------------------------------------------------------------------------------

TEST(CurveTest, CurveEvaluatesAtKeysBetweenThemAndClampsOutside) {
  // The line rises 5 per unit, so 2.5 gives 10 + 1.5 * 5 = 17.5. The smooth curve follows 3t² -
  // 2t³, which is 0.15625 at 0.25. A key lists time, value, incoming and outgoing tangent: the
  // bump leaves with slope 1 and arrives with -1, which lifts its middle to 0.125 + 0.125 = 0.25.
  const AnimationCurve line = AnimationCurve::linear(1, 10, 3, 20);
  const AnimationCurve smooth{{0, 0}, {1, 1}};  // flat tangents: a smooth step
  const AnimationCurve bump{{0, 0, 0, 1}, {1, 0, -1, 0}};
  const struct {
    const AnimationCurve* curve;
    float t, expected;
  } cases[] = {
      {&line, 1, 10},   {&line, 3, 20},     {&line, 2, 15},     {&line, 2.5f, 17.5f},
      {&line, -5, 10},  {&line, 9, 20},     {&smooth, 0.5f, 0.5f}, {&smooth, 0.25f, 0.15625f},
      {&bump, 0.5f, 0.25f}, {&bump, 0, 0},  {&bump, 1, 0},
  };
  for (const auto& k : cases) EXPECT_NEAR(k.curve->evaluate(k.t), k.expected, 1e-5) << "t = " << k.t;

  EXPECT_EQ(AnimationCurve().evaluate(3), 0);
  EXPECT_EQ(AnimationCurve::constant(4).evaluate(-100), 4);
  // When both ends share one time, the second value holds, even for earlier times.
  EXPECT_EQ(AnimationCurve::linear(2, 1, 2, 7).evaluate(0), 7);
}

TEST(CurveTest, CurveStepsWrapsAndKeepsKeysInOrder) {
  // An infinite outgoing tangent holds the key's value until the next key, where the curve jumps.
  AnimationCurve step{{0, 1, 0, kInfinity}, {1, 5}};
  EXPECT_EQ(step.evaluate(0.99f), 1);
  EXPECT_EQ(step.evaluate(1), 5);

  AnimationCurve saw = AnimationCurve::linear(0, 0, 2, 2);
  saw.postWrap = CurveWrap::Loop;
  saw.preWrap = CurveWrap::PingPong;
  // The keys span 0 to 2. After the end, 2.5 loops to 0.5; before the start, -0.5 is mirrored to
  // 0.5, where looping would have given 1.5.
  EXPECT_NEAR(saw.evaluate(2.5f), 0.5f, 1e-5);
  EXPECT_NEAR(saw.evaluate(-0.5f), 0.5f, 1e-5);

  AnimationCurve c;
  // addKey returns the index at which the key was sorted in. The key at 0 goes before the one at 2
  // and the key at 1 lands between them; a NaN time has no place in the order and gives -1.
  EXPECT_EQ(c.addKey(2, 20), 0);
  EXPECT_EQ(c.addKey(0, 0), 0);
  EXPECT_EQ(c.addKey(1, 10), 1);
  EXPECT_EQ(c.addKey(std::nanf(""), 1), -1);
  ASSERT_EQ(c.length(), 3);
  EXPECT_FLOAT_EQ(c.firstTime(), 0);
  EXPECT_FLOAT_EQ(c.lastTime(), 2);
  // An index out of range is ignored, so only the next call removes a key.
  c.removeKey(9);
  c.removeKey(1);
  EXPECT_EQ(c.length(), 2);
}

}  // namespace
}  // namespace eng::testing
