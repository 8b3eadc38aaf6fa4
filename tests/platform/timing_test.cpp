// Delayed calls and stepped routines.
#include <gtest/gtest.h>

#include "tests/support/fixture.h"

namespace eng::testing {
namespace {

using Journal = std::vector<std::string>;

// Component under test: its operations and routines leave a trace in the journal or in ticks, so a
// test checks what ran, and in which order, by comparing those. Only the names registered in
// describe can be reached by string; the other routines are started by passing the Routine object
// itself.
class Timed : public Behaviour<Timed> {
 public:
  // Points at the fixture's journal and is set by make(). It must be set before anything that logs
  // runs, since the members use it without a check.
  Journal* journal = nullptr;
  int ticks = 0;
  bool flag = false;
  static void describe(ClassBuilder<Timed>& c) {
    c.op("A", &Timed::A);
    c.op("B", &Timed::B);
    c.op("Tick", &Timed::Tick);
    c.op("StopSelf", &Timed::StopSelf);
    c.op("Waiter", &Timed::Waiter);
    c.op("Counter", &Timed::Counter);
  }
  void A() { journal->push_back("A"); }
  void B() { journal->push_back("B"); }
  void Tick() { ++ticks; }
  // Cancels its own repeating call from inside that call, so the scheduler has to cope with an
  // entry removed while it is being run.
  void StopSelf() { cancelInvoke("StopSelf"); }

  Routine Waiter(float s) {
    journal->push_back("waiter.begin");
    co_await wait(s);
    journal->push_back("waiter.end");
  }
  // Counts before it waits, so starting it adds a tick at once. It has no exit of its own and runs
  // until it is stopped or its owner goes.
  Routine Counter() {
    for (;;) {
      ++ticks;
      co_await wait(0.1);
    }
  }
  Routine Inner() {
    journal->push_back("inner.begin");
    co_await wait(0.1);
    journal->push_back("inner.end");
  }
  Routine Outer() {
    journal->push_back("outer.begin");
    // The nested routine runs up to its own first wait within this call, so both begin entries are
    // in the journal as soon as startRoutine returns.
    co_await Inner();
    journal->push_back("outer.end");
  }
  Routine UntilFlag() {
    // The condition reads the member through this on every check, so the component has to outlive
    // the wait.
    co_await waitUntil([this] { return flag; });
    journal->push_back("flag");
  }
  Routine Realtime() {
    co_await waitRealtime(0.5);
    journal->push_back("real");
  }
  Routine PhysicsStep() {
    co_await nextPhysicsStep();
    journal->push_back("physics");
  }
  // Records where its frame lives (a local's address) and holds a big local for the large case.
  template <int N>
  Routine Located(const void** where) {
    char big[N] = {};
    *where = big;
    co_await nextFrame();
    // Writing after the wait means the array must survive the suspension, so it belongs to the
    // routine's frame and its address tells where that frame lies.
    big[N - 1] = 1;
  }
  Routine Frames(int n) {
    // With n frames to wait the entry is written on the n-th frame after the start; with n of 0 it
    // is written at once.
    for (int i = 0; i < n; ++i) co_await nextFrame();
    journal->push_back("frames");
  }
};

class TimingTest : public EngineTest {
 protected:
  Timed& make(const char* name = "t") {
    auto& t = engine.createObject(name).addComponent<Timed>();
    t.journal = &j;
    return t;
  }
  // Shared by every Timed that make() creates in a test, so entries from several components land
  // in one order.
  Journal j;
};

TEST_F(TimingTest, DelayedCallsFireInDueOrderAndEqualTimesInScheduleOrder) {
  auto& t = make();
  t.invoke("B", 0.5f);
  t.invoke("A", 0.5f);
  t.invoke("B", 0.2f);
  t.invoke("A", 0.5f);  // same name twice: both kept
  EXPECT_TRUE(t.isInvoking("A"));
  EXPECT_FALSE(t.isInvoking("Tick"));
  seconds(1.0);
  // The B due at 0.2 s comes first although it was scheduled third; the three due at 0.5 s keep
  // their schedule order B, A, A.
  EXPECT_EQ(j, (Journal{"B", "B", "A", "A"}));
  EXPECT_FALSE(t.isInvoking());
}

TEST_F(TimingTest, RepeatingCallsRecurAndCancelByNameOrAll) {
  auto& t = make();
  t.invokeRepeating("Tick", 0.1f, 0.25f);
  seconds(1.0);  // 0.1, 0.35, 0.6, 0.85
  EXPECT_EQ(t.ticks, 4);
  t.cancelInvoke("Tick");
  seconds(1.0);
  EXPECT_EQ(t.ticks, 4);
  t.invokeRepeating("Tick", 0, 0.5f);
  t.invoke("A", 0.1f);
  // Without a name this drops every pending call. No frame has run since the two were scheduled,
  // so neither the zero-delay Tick nor A gets to run.
  t.cancelInvoke();
  seconds(1.0);
  EXPECT_EQ(t.ticks, 4);
  EXPECT_TRUE(j.empty());
  t.invokeRepeating("StopSelf", 0.1f, 0.1f);  // a repeating call may cancel itself
  seconds(0.5);
  EXPECT_FALSE(t.isInvoking("StopSelf"));
}

TEST_F(TimingTest, BadDelayedCallsScheduleNothing) {
  auto& t = make();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  t.invoke("A", -1.0f);
  t.invoke("A", nan);
  t.invokeRepeating("Tick", 0.1f, 0.0f);
  t.invoke("NoSuchOperation", 0.1f);
  t.invoke("Waiter", 0.1f);  // routines and operations with an argument cannot be delayed
  EXPECT_FALSE(t.isInvoking());
  seconds(0.5);
  EXPECT_TRUE(j.empty());
  EXPECT_EQ(t.ticks, 0);
  // One warning for each of the five refused calls; the comparison leaves room for further ones.
  EXPECT_GE(logs.count(LogLevel::Warning), 5u);
}

TEST_F(TimingTest, TimeScaleZeroHoldsDelayedCallsAndGameWaitsButNotRealWaits) {
  auto& t = make();
  frames(1);
  t.invoke("A", 0.1f);
  t.startRoutine("Waiter", 0.1f);
  t.startRoutine(t.Realtime());
  engine.setTimeScale(0);
  frames(60);
  // Scaled time stood still for these frames, so the two 0.1 s waits made no progress while the
  // 0.5 s real-time wait ran out.
  EXPECT_EQ(j, (Journal{"waiter.begin", "real"}));
  engine.setTimeScale(1);
  seconds(0.2);
  // A was scheduled before the waiter and has the same 0.1 s delay, yet the routine's end is
  // expected ahead of the delayed call.
  EXPECT_EQ(j, (Journal{"waiter.begin", "real", "waiter.end", "A"}));
}

TEST_F(TimingTest, DelayedCallsRunWhileDisabledOrInactiveAndDieWithTheComponent) {
  auto& t = make();
  t.invoke("A", 0.1f);
  t.setEnabled(false);
  seconds(0.2);
  t.gameObject().setActive(false);
  t.invoke("B", 0.1f);
  seconds(0.2);
  EXPECT_EQ(j, (Journal{"A", "B"}));
  t.gameObject().setActive(true);
  t.invoke("A", 0.1f);
  // This A is still pending when its component goes, so the journal must keep just the two earlier
  // entries.
  engine.destroy(&t);
  seconds(0.2);
  EXPECT_EQ(j, (Journal{"A", "B"}));
}

TEST_F(TimingTest, RoutineRunsToItsFirstWaitAtOnce) {
  auto& t = make();
  t.startRoutine("Waiter", 0.25f);
  EXPECT_EQ(j, (Journal{"waiter.begin"}));
  // 0.2 s falls short of the 0.25 s wait; the further 0.1 s makes 0.3 s and passes it.
  seconds(0.2);
  EXPECT_EQ(j.size(), 1u);
  seconds(0.1);
  EXPECT_EQ(j, (Journal{"waiter.begin", "waiter.end"}));
}

TEST_F(TimingTest, AFinishedRoutinesFrameServesTheNextOneAndLargeFramesStillWork) {
  auto& t = make();
  const void* first = nullptr;
  const void* second = nullptr;
  t.startRoutine(t.Located<16>(&first));
  // Lets the first routine resume and finish, which frees its frame before the second one asks for
  // memory.
  frames(2);
  t.startRoutine(t.Located<16>(&second));
  if (kRecycledBlocks) {
    // Only the addresses are compared. The first frame has ended, so its pointer must not be read
    // through.
    EXPECT_EQ(first, second);  // recycled, not a fresh allocation
  }
  frames(2);
  // Frames beyond the recycled sizes come from the heap and run the same way.
  const void* big = nullptr;
  t.startRoutine(t.Located<8192>(&big));
  // The pointer is set before the first wait, so it shows that the body began; the frames that
  // follow let it resume and touch the end of the array.
  EXPECT_NE(big, nullptr);
  frames(2);
}

TEST_F(TimingTest, NestedRoutineFinishesBeforeItsCallerResumes) {
  auto& t = make();
  t.startRoutine(t.Outer());
  EXPECT_EQ(j, (Journal{"outer.begin", "inner.begin"}));
  seconds(0.2);
  EXPECT_EQ(j, (Journal{"outer.begin", "inner.begin", "inner.end", "outer.end"}));
}

TEST_F(TimingTest, StoppingTheOuterRoutineStopsTheNestedOne) {
  auto& t = make();
  auto h = t.startRoutine(t.Outer());
  EXPECT_TRUE(t.isRunning(h));
  t.stopRoutine(h);
  EXPECT_FALSE(t.isRunning(h));
  // Well past the nested 0.1 s wait: had the inner routine survived, inner.end would show up in
  // the journal.
  seconds(0.3);
  EXPECT_EQ(j, (Journal{"outer.begin", "inner.begin"}));
}

TEST_F(TimingTest, ConditionFrameAndPhysicsStepWaits) {
  auto& t = make();
  frames(1);
  t.startRoutine(t.UntilFlag());
  t.startRoutine(t.Frames(3));
  frames(2);
  EXPECT_TRUE(j.empty());
  t.flag = true;
  frames(1);
  // Frames(3) needs one frame more than the two already run, so both routines finish on this
  // frame, in the order they were started.
  EXPECT_EQ(j, (Journal{"flag", "frames"}));
  j.clear();
  t.startRoutine(t.PhysicsStep());
  frames(1, 0.01f);  // half a step: no physics step yet
  EXPECT_TRUE(j.empty());
  frames(1, 0.01f);
  EXPECT_EQ(j, (Journal{"physics"}));
}

TEST_F(TimingTest, StopByNameAllAndOnDeactivationButNotOnDisabling) {
  auto& t = make();
  t.startRoutine("Counter");
  t.startRoutine("Waiter", 0.3f);
  seconds(0.05);
  t.setEnabled(false);
  seconds(0.5);
  // Counter ticks at its start and then about every 0.1 s over 0.55 s; asking for 5 leaves room
  // for waits that end on a frame boundary.
  EXPECT_GE(t.ticks, 5) << "disabling does not stop routines";
  EXPECT_EQ(j.back(), "waiter.end");
  t.stopRoutine("Counter");
  const int ticks = t.ticks;
  seconds(0.3);
  EXPECT_EQ(t.ticks, ticks);

  t.setEnabled(true);
  t.startRoutine("Counter");
  t.gameObject().setActive(false);
  // Read after the deactivation, because starting Counter has already added a tick. Reactivating
  // the object must not bring the routine back.
  const int before = t.ticks;
  t.gameObject().setActive(true);
  seconds(0.5);
  EXPECT_EQ(t.ticks, before) << "deactivation ends routines";

  t.startRoutine("Counter");
  t.startRoutine("Waiter", 0.1f);
  t.stopAllRoutines();
  // Cleared after the stop to drop the waiter.begin written at the start; an entry found later
  // could only come from a routine that kept running.
  j.clear();
  seconds(0.3);
  EXPECT_TRUE(j.empty());
}

TEST_F(TimingTest, RoutinesAreRefusedOnInactiveObjectsAndWithBadNamesOrArguments) {
  auto& t = make();
  t.gameObject().setActive(false);
  EXPECT_FALSE(t.startRoutine("Counter"));
  t.gameObject().setActive(true);
  EXPECT_FALSE(t.startRoutine("Nope"));
  EXPECT_FALSE(t.startRoutine("Waiter", "soon"));
  EXPECT_FALSE(t.startRoutine("A"));  // not a routine
  // The refused Counter did not even run its first step, which would have counted a tick.
  EXPECT_EQ(t.ticks, 0);
}

TEST_F(TimingTest, RoutineStartedOnAnotherComponentBelongsToIt) {
  auto& caller = make("caller");
  auto& owner = make("owner");
  EXPECT_FALSE(caller.call("Ping")) << "not an operation of this class";
  owner.startRoutine("Counter");
  engine.destroy(&caller);  // the caller going away does not end the owner's routine
  seconds(0.25);
  // One tick at the start, then one near 0.1 s and one near 0.2 s.
  EXPECT_GE(owner.ticks, 3);
  engine.destroy(&owner.gameObject());
  frames(1);
  EXPECT_EQ(engine.scheduler().runningRoutineCount(), 0u) << "the owner going away does";
}

// A routine whose steps are a member of another component: started on one component, its body
// runs on the other, as a soldier's hit box runs its health's once-per-frame damage.
struct Body : Behaviour<Body> {
  int steps = 0;
  bool flag = false;
  Routine Steps(int n) {
    for (int i = 0; i < n; ++i) {
      ++steps;
      co_await nextFrame();
    }
  }
  // No test sets this flag, so the routine keeps waiting until it is ended from outside.
  Routine UntilFlag() { co_await waitUntil([this] { return flag; }); }
  // Waits a frame first, so Steps is entered from a resumed routine and not from within
  // startRoutine.
  Routine Nested(int n) {
    co_await nextFrame();
    co_await Steps(n);
  }
};

TEST_F(TimingTest, ARoutineRunningAnotherComponentsMemberEndsWhenThatComponentGoes) {
  // How the body's member is reached: started directly, waiting on a condition, nested in a
  // routine of the starter. Each would resume on the freed body after it is destroyed.
  struct Starter : Behaviour<Starter> {
    // Three routines deep: the starter's own, then Nested and Steps on the body. The outermost is
    // a member of the starter, yet it is expected to end too when the body goes.
    Routine Awaits(Body* b) { co_await b->Nested(100); }
  };
  for (int how = 0; how < 3; ++how) {
    SCOPED_TRACE(how);
    auto& starter = engine.createObject("starter").addComponent<Starter>();
    auto& body = engine.createObject("body").addComponent<Body>();
    // A hundred steps take far more frames than are run here, so the routine can only end early
    // because of the destruction.
    RoutineHandle h = how == 0 ? starter.startRoutine(body.Steps(100))
                    : how == 1 ? starter.startRoutine(body.UntilFlag())
                               : starter.startRoutine(starter.Awaits(&body));
    frames(3);
    EXPECT_TRUE(starter.isRunning(h));
    engine.destroy(&body.gameObject());
    frames(1);
    EXPECT_FALSE(starter.isRunning(h)) << "the body's steps end with it";
    frames(3);  // under the sanitizer build a resumed routine shows as a use after free here
    EXPECT_EQ(engine.scheduler().runningRoutineCount(), 0u);
    EXPECT_FALSE(starter.destroyed()) << "the starter stays";
    engine.destroy(&starter.gameObject());
    frames(1);
  }
}

TEST_F(TimingTest, AnotherComponentsRoutineStillBelongsToItsStarter) {
  auto& starter = make("starter");
  auto& body = engine.createObject("body").addComponent<Body>();
  RoutineHandle h = starter.startRoutine(body.Steps(100));
  body.stopAllRoutines();  // not the body's routine
  frames(2);
  EXPECT_TRUE(starter.isRunning(h));
  // One step at the start and one for each of the two frames; the body's stopAllRoutines left them
  // alone.
  EXPECT_EQ(body.steps, 3);
  starter.gameObject().setActive(false);  // the starter's deactivation ends it
  EXPECT_FALSE(starter.isRunning(h));
  starter.gameObject().setActive(true);
  h = starter.startRoutine(body.Steps(100));
  engine.destroy(&starter.gameObject());
  frames(1);
  // Asked of the scheduler, since the starter has been destroyed by now.
  EXPECT_FALSE(engine.scheduler().isRunning(h));
  const int steps = body.steps;
  frames(2);
  EXPECT_EQ(body.steps, steps) << "and so does the starter's destruction";
  // A member of a destroyed component does not start, nor run when awaited.
  auto& other = make("other");
  engine.destroyNow(&body);
  EXPECT_FALSE(other.startRoutine(body.Steps(1)));
  EXPECT_EQ(engine.scheduler().runningRoutineCount(), 0u);
}

TEST_F(TimingTest, RoutinesDueTogetherResumeInStartOrder) {
  auto& t = make();
  struct Order : Behaviour<Order> {
    Journal* journal = nullptr;
    // The name is taken by value so that the routine's frame holds its own copy; a reference to
    // the caller's temporary would dangle after the first wait.
    Routine Named(std::string n, double s) {
      co_await wait(s);
      journal->push_back(n);
    }
  };
  auto& o = engine.createObject("o").addComponent<Order>();
  o.journal = &j;
  o.startRoutine(o.Named("first", 0.1));
  t.startRoutine(t.Frames(1));
  o.startRoutine(o.Named("third", 0.05));
  seconds(0.2);
  // "frames" is due first (next frame), the other two come due in one frame with a long step.
  j.clear();
  o.startRoutine(o.Named("x", 0.1));
  o.startRoutine(o.Named("y", 0.05));
  frames(1, 0.2f);
  // y was due at 0.05 s and x at 0.1 s, but the single 0.2 s frame passes both, and then the start
  // order decides and not the due time.
  EXPECT_EQ(j, (Journal{"x", "y"}));
}

TEST_F(TimingTest, ARoutineMayStopItselfOrDestroyItsOwner) {
  struct SelfStopper : Behaviour<SelfStopper> {
    int steps = 0;
    Routine Run() {
      ++steps;
      stopAllRoutines();  // takes effect at the next wait
      ++steps;
      co_await wait(0.1);
      ++steps;
    }
    Routine Kill() {
      co_await nextFrame();
      engine().destroyNow(&gameObject());
      ++steps;
      co_await nextFrame();
      ++steps;
    }
  };
  auto& s = engine.createObject("s").addComponent<SelfStopper>();
  s.startRoutine(s.Run());
  seconds(0.3);
  // Only the two increments before the wait count: the routine runs on after stopping itself, then
  // does not resume from that wait.
  EXPECT_EQ(s.steps, 2);
  s.startRoutine(s.Kill());
  // Taken while the component is still alive, as Kill waits a frame before destroying anything.
  // The reference turns false once its target is gone, so the check needs no access to the
  // component.
  Ref<SelfStopper> ref(s);
  frames(3);
  EXPECT_FALSE(ref);
  EXPECT_EQ(engine.scheduler().runningRoutineCount(), 0u);
}

}  // namespace
}  // namespace eng::testing
