// Lifecycle hooks, frame order and execution order.
#include <gtest/gtest.h>

#include <iterator>
#include <limits>

#include "tests/support/fixture.h"
#include "tests/support/watchdog.h"

namespace eng::testing {
namespace {

using Journal = std::vector<std::string>;

// Writes one journal line from each phase of the frame.
class PhaseRecorder : public Behaviour<PhaseRecorder> {
 public:
  // Every hook here dereferences this pointer unchecked, so it must be set before the first frame
  // runs.
  Journal* journal = nullptr;
  // Registers the method under the string that invokeRepeating looks up in start().
  static void describe(ClassBuilder<PhaseRecorder>& c) { c.op("Delayed", &PhaseRecorder::Delayed); }
  void start() override {
    startRoutine(Loop());
    // The period is shorter than the test's 0.02 s frame, so a frame can owe more than one call.
    // In the third frame, 0.04 s after start, the calls at 0 and 1/60 s are already past and just
    // the one at 2/60 s is new, which gives a single "delayed" entry.
    invokeRepeating("Delayed", 0.0f, 1.0f / 60.0f);
  }
  void fixedUpdate() override { journal->push_back("fixed"); }
  void update() override { journal->push_back("update"); }
  void lateUpdate() override { journal->push_back("late"); }
  void Delayed() { journal->push_back("delayed"); }
  Routine Loop() {
    for (;;) {
      // Waiting before writing means the frame that starts the routine leaves no "routine" line.
      // The wait is also what hands control back from the endless loop.
      co_await nextFrame();
      journal->push_back("routine");
    }
  }
};

// Counterpart of Late: the same three hooks with a lower order value, so that the journal shows
// which class goes first in each phase.
class Early : public Behaviour<Early> {
 public:
  // awake() writes through this pointer, so it has to be set before the creation hook runs. A
  // scene builder allows that, because creation hooks wait until the builder has returned.
  Journal* journal = nullptr;
  static void describe(ClassBuilder<Early>& c) { c.order(-100); }
  void awake() override { journal->push_back("Early.awake"); }
  void start() override { journal->push_back("Early.start"); }
  void update() override { journal->push_back("Early.update"); }
};

class Late : public Behaviour<Late> {
 public:
  Journal* journal = nullptr;
  static void describe(ClassBuilder<Late>& c) { c.order(100); }
  void awake() override { journal->push_back("Late.awake"); }
  void start() override { journal->push_back("Late.start"); }
  void update() override { journal->push_back("Late.update"); }
};

class LifecycleTest : public EngineTest {};

// The two warm-up frames get start() and the first routine wait out of the way. After the clear,
// the exact comparison checks the number of entries per phase as well as their order.
TEST_F(LifecycleTest, FrameRunsPhysicsThenUpdateRoutinesDelayedCallsLateUpdate) {
  Journal j;
  auto& o = engine.createObject("o");
  o.addComponent<PhaseRecorder>().journal = &j;
  frames(2, 0.02f);  // one physics step per frame at the default 0.02 s step
  j.clear();
  frames(1, 0.02f);
  EXPECT_EQ(j, (Journal{"fixed", "update", "routine", "delayed", "late"}));
}

// Late is created first on purpose: creation order would put its lines ahead of Early's. The
// expected journal also shows that each phase finishes for both classes before the next begins.
TEST_F(LifecycleTest, ClassOrderGovernsCreationSetUpAndUpdateRegardlessOfCreationOrder) {
  Journal j;
  engine.registerScene("s", [&j](Engine& e) {
    e.createObject("b").addComponent<Late>().journal = &j;
    e.createObject("a").addComponent<Early>().journal = &j;
  });
  engine.loadSceneNow("s");
  frames(1);
  EXPECT_EQ(j, (Journal{"Early.awake", "Late.awake", "Early.start", "Late.start", "Early.update", "Late.update"}));
}

TEST_F(LifecycleTest, SceneComponentsAllExistBeforeAnyCreationHook) {
  // A creation hook may look up a component added later in the same scene.
  struct Seeker : Behaviour<Seeker> {
    bool found = false;
    // The null check keeps a missing object a plain test failure instead of a crash. If awake()
    // ran inside addComponent, "later" would not exist yet and found would stay false.
    void awake() override { found = engine().find("later") && engine().find("later")->getComponent<Probe>(); }
  };
  Seeker* seeker = nullptr;
  engine.registerScene("s", [&](Engine& e) {
    seeker = &e.createObject("first").addComponent<Seeker>();
    e.createObject("later").addComponent<Probe>();
  });
  engine.loadSceneNow("s");
  EXPECT_TRUE(seeker->found);
}

TEST_F(LifecycleTest, SetUpWaitsForActivationAndRunsBeforeTheFirstUpdate) {
  Journal j;
  auto& o = engine.createObject("o");
  // Deactivated before the component is added, so the creation hook is held back until label and
  // journal are set and "p.awake" can be recorded.
  o.setActive(false);
  auto& p = o.addComponent<Probe>();
  p.label = "p";
  p.journal = &j;
  frames(3);
  EXPECT_TRUE(j.empty());  // nothing at all while inactive
  o.setActive(true);       // creation and enable hooks at once, set-up on the next frame
  EXPECT_EQ(j, (Journal{"p.awake", "p.enable"}));
  frames(1);
  EXPECT_EQ(j, (Journal{"p.awake", "p.enable", "p.start", "p.update", "p.late"}));
}

TEST_F(LifecycleTest, SetUpIsDeferredWhileTheComponentIsDisabled) {
  Journal j;
  auto& o = engine.createObject("o");
  auto& p = o.addComponent<Probe>();
  p.label = "p";
  p.journal = &j;
  p.setEnabled(false);
  // Drops the line written by disabling. The creation hook ran inside addComponent, before the
  // journal was attached, so no awake line is expected later either.
  j.clear();
  frames(2);
  EXPECT_TRUE(j.empty());
  p.setEnabled(true);
  frames(1);
  EXPECT_EQ(j, (Journal{"p.enable", "p.start", "p.update", "p.late"}));
}

TEST_F(LifecycleTest, DisabledComponentGetsNoFrameHooksButStillDirectCallsMessagesAndRoutines) {
  Journal j;
  auto& o = engine.createObject("o");
  auto& p = o.addComponent<Probe>();
  p.label = "p";
  p.journal = &j;
  frames(1);
  // Started while the component is still enabled. It lasts 0.1 s, so the 0.2 s run below gives it
  // time to end while the component is disabled.
  p.startRoutine("Named", 0.1f);
  j.clear();
  p.setEnabled(false);
  const int updates = p.updates;
  o.sendMessage("Damage", 5.0f);
  p.call("Ping");
  seconds(0.2);
  EXPECT_EQ(p.updates, updates);
  EXPECT_FLOAT_EQ(p.damageTaken, 5.0f);
  EXPECT_EQ(j, (Journal{"p.disable", "p.Damage", "p.Ping", "p.Named.end"}));
}

// The first frame uses up creation and set-up, so reactivating the root yields an enable line but
// no second start. The child's own active flag stays true throughout; just its state in the
// hierarchy changes.
TEST_F(LifecycleTest, ActivationAndDeactivationRunEnableAndDisableHooksDownTheTree) {
  Journal j;
  auto& root = engine.createObject("root");
  auto& child = engine.createObject("child", &root);
  auto& p = child.addComponent<Probe>();
  p.label = "c";
  p.journal = &j;
  frames(1);
  j.clear();
  root.setActive(false);
  EXPECT_FALSE(child.activeInHierarchy());
  EXPECT_TRUE(child.activeSelf());
  frames(1);
  root.setActive(true);
  frames(1);
  EXPECT_EQ(j, (Journal{"c.disable", "c.enable", "c.update", "c.late"}));
}

TEST_F(LifecycleTest, ObjectCreatedDuringUpdateIsCreatedAtOnceAndStartsNextFrame) {
  struct Spawner : Behaviour<Spawner> {
    ObjectRef prefab;
    bool spawned = false;
    void update() override {
      if (spawned) return;
      // Set before instantiating, so later updates do not spawn further copies.
      spawned = true;
      engine().instantiate(*prefab);
    }
  };
  Journal j;
  auto& tpl = engine.createTemplate("spawned");
  auto& p = tpl.addComponent<Probe>();
  p.label = "s";
  // The copy made from the template carries this label and journal pointer with it, which is how
  // its hooks come to write into j.
  p.journal = &j;
  engine.createObject("spawner").addComponent<Spawner>().prefab = &tpl;
  frames(1);
  EXPECT_EQ(j, (Journal{"s.awake", "s.enable"}));
  frames(1);
  EXPECT_EQ(j, (Journal{"s.awake", "s.enable", "s.start", "s.update", "s.late"}));
}

TEST_F(LifecycleTest, PhysicsStepsFollowGameTimeAndStopAtTimeScaleZero) {
  auto& p = engine.createObject("o").addComponent<Probe>();
  // A zero-length frame gets set-up done without advancing game time, so the step count starts
  // from nothing.
  frames(1, 0.0f);
  seconds(1.0, 0.01f);
  EXPECT_EQ(p.fixedUpdates, 50);
  engine.setTimeScale(0);
  frames(30);
  EXPECT_EQ(p.fixedUpdates, 50);
  engine.setTimeScale(1);
  engine.setFixedDeltaTime(0.01f);
  seconds(0.5, 0.01f);
  // The 50 steps from before plus 0.5 s / 0.01 s = 50 more; the frames at time scale zero left no
  // backlog to catch up on.
  EXPECT_EQ(p.fixedUpdates, 100);
}

TEST_F(LifecycleTest, FrameTimeReadsAsTheFixedStepInsideAPhysicsStep) {
  struct Reader : Behaviour<Reader> {
    float inFixed = 0, inUpdate = 0;
    void fixedUpdate() override { inFixed = engine().time().deltaTime; }
    void update() override { inUpdate = engine().time().deltaTime; }
  };
  auto& r = engine.createObject("o").addComponent<Reader>();
  // Frames of 0.05 s differ from the 0.02 s step, so the two readings cannot agree by accident.
  // Three frames hold 0.15 s, enough for seven steps.
  frames(3, 0.05f);
  EXPECT_FLOAT_EQ(r.inFixed, 0.02f);
  EXPECT_FLOAT_EQ(r.inUpdate, 0.05f);
}

TEST_F(LifecycleTest, TimeClampsLongFramesAndScalesGameTimeOnly) {
  engine.setTimeScale(0.5f);
  frames(1, 1.0f);
  // The 1 s frame is first cut to 1/3 s and then halved by the time scale, giving 1/6 s. The
  // unscaled delta keeps the full second.
  EXPECT_FLOAT_EQ(engine.time().deltaTime, 0.5f / 3.0f);
  EXPECT_FLOAT_EQ(engine.time().unscaledDeltaTime, 1.0f);
  EXPECT_NEAR(engine.time().time, 0.5 / 3.0, 1e-6);
  EXPECT_NEAR(engine.time().unscaledTime, 1.0, 1e-9);
  EXPECT_EQ(engine.time().frameCount, 1u);
  engine.setTimeScale(-1);  // refused
  EXPECT_FLOAT_EQ(engine.timeScale(), 0.5f);
  // A frame length that is not a number must add nothing, otherwise the running clocks would stay
  // NaN from then on.
  frames(1, std::numeric_limits<float>::quiet_NaN());
  EXPECT_NEAR(engine.time().unscaledTime, 1.0, 1e-9);
}

TEST_F(LifecycleTest, TheTimeScaleRunsFromZeroToAHundredAndRefusesTheRest) {
  const float inf = std::numeric_limits<float>::infinity();
  const float refused[] = {-1.0f, -0.0001f, 100.001f, 1e9f, 1e30f, inf, -inf, std::numeric_limits<float>::quiet_NaN()};
  // A starting value other than 1 shows that a refusal keeps the previous scale rather than
  // resetting it.
  ASSERT_TRUE(engine.setTimeScale(0.5f));
  for (float s : refused) {
    EXPECT_FALSE(engine.setTimeScale(s)) << s;
    EXPECT_FLOAT_EQ(engine.timeScale(), 0.5f) << s;
  }
  // One warning per refused value, eight in all; the accepted call before the loop logs none.
  EXPECT_EQ(logs.count(LogLevel::Warning), std::size(refused));
  for (float s : {0.0f, 1e-30f, 1.0f, 100.0f}) {
    EXPECT_TRUE(engine.setTimeScale(s)) << s;
    EXPECT_FLOAT_EQ(engine.timeScale(), s);
  }
}

TEST_F(LifecycleTest, AFrameRunsAtMostTheCappedPhysicsStepsAndDropsTheRest) {
  auto& p = engine.createObject("o").addComponent<Probe>();
  frames(1, 0.0f);
  struct Case {
    const char* what;
    float timeScale, fixedStep, frame;
    int steps;  // per frame
  };
  // The first case really yields 83.3 steps a frame, and the carried remainder makes some frames
  // run 84, hence the tolerance of 1 below. The 1 s frame is clamped to 1/3 s, which at scale 100
  // would still ask for about 1667 steps.
  const Case cases[] = {
      // Within the cap the physics keeps up with game time: 100 x 1/60 s = 83 steps of 0.02 s.
      {"time scale 100", 100, 0.02f, kFrame, 83},
      {"a long frame at time scale 100", 100, 0.02f, 1.0f, Engine::kMaxPhysicsStepsPerFrame},
      {"a tiny fixed step", 1, 1e-7f, kFrame, Engine::kMaxPhysicsStepsPerFrame},
      // Written straight into the clock, past the setter's check: still a bounded frame.
      {"time scale 1e30", 1e30f, 0.02f, kFrame, Engine::kMaxPhysicsStepsPerFrame},
      {"an infinite time scale", std::numeric_limits<float>::infinity(), 0.02f, kFrame, Engine::kMaxPhysicsStepsPerFrame},
  };
  testing::Watchdog watchdog(60, "a frame with a huge time scale or a tiny fixed step");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    engine.time().timeScale = c.timeScale;
    engine.time().fixedDeltaTime = c.fixedStep;
    for (int frame = 0; frame < 3; ++frame) {
      const int before = p.fixedUpdates;
      engine.step(c.frame);
      EXPECT_NEAR(p.fixedUpdates - before, c.steps, 1);
      // What is left over is less than a step, so the next frame starts afresh.
      EXPECT_GE(engine.fixedStepRemainder(), 0.0);
      // Together the two bounds also reject NaN, which fails both comparisons and could arise from
      // subtracting steps from an infinite backlog.
      EXPECT_LT(engine.fixedStepRemainder(), c.fixedStep);
    }
  }
}

// Sixty frames of 1/60 s bring the audio clock to 1 s although game time stands still. Once
// stalled, it holds that value through another sixty.
TEST_F(LifecycleTest, AudioClockRunsOnRealTimeUnlessStalled) {
  engine.setTimeScale(0);
  frames(60);
  EXPECT_NEAR(engine.time().audioTime, 1.0, 1e-4);
  engine.time().audioClockStalled = true;
  frames(60);
  EXPECT_NEAR(engine.time().audioTime, 1.0, 1e-4);
}

TEST_F(LifecycleTest, ApplicationQuitReachesEveryCreatedComponent) {
  struct Quitter : Behaviour<Quitter> {
    bool quit = false;
    void onApplicationQuit() override { quit = true; }
  };
  auto& q = engine.createObject("o").addComponent<Quitter>();
  // No frame has run yet, so the quit hook must reach a component that was created but never set
  // up.
  engine.quit();
  EXPECT_TRUE(q.quit);
}

TEST_F(LifecycleTest, ApplicationPauseReachesComponentsOncePerChange) {
  struct Sleeper : Behaviour<Sleeper> {
    std::vector<bool> calls;
    void onApplicationPause(bool paused) override { calls.push_back(paused); }
  };
  auto& s = engine.createObject("o").addComponent<Sleeper>();
  engine.step(kFrame);
  // Repeated values are swallowed: true, true, false, false, true arrives as true, false, true.
  for (bool p : {true, true, false, false, true}) engine.applicationPause(p);
  EXPECT_EQ(s.calls, (std::vector<bool>{true, false, true}));
  EXPECT_TRUE(engine.applicationPaused());
  // Leaves the engine unpaused for teardown; the recorded calls have already been compared.
  engine.applicationPause(false);
}

}  // namespace
}  // namespace eng::testing
