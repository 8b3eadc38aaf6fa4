// Scene registry and loading.
#include <gtest/gtest.h>

#include "platform/store/settings_store.h"
#include "tests/support/fixture.h"

namespace eng::testing {
namespace {

// Asks for a scene load and writes a setting after the call, in the same frame.
class Exit : public Behaviour<Exit> {
 public:
  // Registers the method under a string name, which is how the test's call by name reaches it.
  static void describe(ClassBuilder<Exit>& c) { c.op("Leave", &Exit::Leave); }
  void Leave() {
    engine().loadScene("B");
    engine().settings().setInt("Level", 7);  // written after the load call: must land first
  }
};

// Reads the setting when the next scene starts.
class Arrival : public Behaviour<Arrival> {
 public:
  // Starts at -1 so that a component that never woke differs from one that found no setting, which
  // would read 0.
  int levelSeen = -1;
  void awake() override { levelSeen = engine().settings().getInt("Level", 0); }
};

class SceneTest : public EngineTest {
 protected:
  SceneTest() {
    engine.registerScene("A", [](Engine& e) {
      auto& o = e.createObject("Exit");
      o.addComponent<Exit>();
      o.addComponent<Probe>();
    });
    // The pointer is refreshed each time B is built and is good only while that scene's objects
    // live.
    engine.registerScene("B", [this](Engine& e) { arrival = &e.createObject("Arrival").addComponent<Arrival>(); });
  }
  Arrival* arrival = nullptr;
};

TEST_F(SceneTest, LoadTakesPlaceAtTheFrameBoundaryAfterSameFrameWrites) {
  engine.loadSceneNow("A");
  GameObject* exit = engine.find("Exit");
  ASSERT_NE(exit, nullptr);
  exit->getComponent<Exit>()->call("Leave");
  EXPECT_EQ(engine.sceneName(), "A") << "nothing changes before the frame boundary";
  EXPECT_EQ(engine.find("Exit"), exit);
  frames(1);
  EXPECT_EQ(engine.sceneName(), "B");
  EXPECT_EQ(engine.find("Exit"), nullptr);
  ASSERT_NE(arrival, nullptr);
  EXPECT_EQ(arrival->levelSeen, 7);
}

TEST_F(SceneTest, UnknownSceneIsAWarningAndNoLoad) {
  engine.loadSceneNow("A");
  engine.loadScene("Nowhere");
  // The frame gives a wrongly queued load its chance to happen before the name is checked.
  frames(1);
  EXPECT_EQ(engine.sceneName(), "A");
  EXPECT_TRUE(logs.containsWarning("Nowhere"));
}

TEST_F(SceneTest, TwoLoadsInOneFrameLastWinsWithAWarning) {
  engine.loadSceneNow("A");
  engine.loadScene("B");
  engine.loadScene("A");
  frames(1);
  EXPECT_EQ(engine.sceneName(), "A");
  EXPECT_TRUE(logs.containsWarning("loads instead"));
}

TEST_F(SceneTest, UnloadEndsDelayedCallsRoutinesAndObjectsButNotKeptOnes) {
  engine.loadSceneNow("A");
  auto& keeper = engine.createObject("SoundManager");
  auto& kp = keeper.addComponent<Probe>();
  engine.keepAcrossLoads(&keeper);
  auto* p = engine.find("Exit")->getComponent<Probe>();
  p->invoke("Ping", 0.5f);
  p->startRoutine("Named", 0.5f);
  // The raw pointer must not be followed after the load, whereas this reference can be tested to
  // see whether its target is gone.
  Ref<Probe> ref(p);
  kp.startRoutine("Named", 0.2f);
  engine.loadScene("B");
  frames(1);
  EXPECT_FALSE(ref);
  EXPECT_EQ(engine.find("SoundManager"), &keeper);
  // Longer than the kept routine's 0.2 s but shorter than the 0.5 s of the call and routine
  // started in A, so leftovers from A would still be waiting and be counted below.
  seconds(0.3);
  EXPECT_EQ(engine.scheduler().pendingInvokeCount(), 0u);
  EXPECT_EQ(engine.scheduler().runningRoutineCount(), 0u) << "the kept object's routine finished";
}

TEST_F(SceneTest, ReloadRebuildsTheCurrentSceneAndResetsItsClock) {
  engine.loadSceneNow("A");
  seconds(1.0);
  // The rebuilt scene has an object of the same name, so only a reference taken beforehand can
  // show that the old one was destroyed.
  ObjectRef before(engine.find("Exit"));
  engine.reloadScene();
  frames(1);
  EXPECT_EQ(engine.sceneName(), "A");
  EXPECT_FALSE(before) << "the old scene's objects are gone";
  EXPECT_NE(engine.find("Exit"), nullptr);
  // Only about a frame has passed since the reload, while the engine's overall clock keeps the
  // second that ran before it.
  EXPECT_LT(engine.time().timeSinceLevelLoad, 0.05);
  EXPECT_GT(engine.time().time, 1.0);
}

TEST_F(SceneTest, AsyncLoadReportsProgress) {
  engine.loadSceneNow("A");
  auto progress = engine.loadSceneAsync("B");
  EXPECT_FALSE(progress->isDone);
  // The request alone moves nothing; the same handle is updated when the frame carries out the
  // load.
  EXPECT_FLOAT_EQ(progress->progress, 0.0f);
  frames(1);
  EXPECT_TRUE(progress->isDone);
  EXPECT_FLOAT_EQ(progress->progress, 1.0f);
  // An unknown scene still yields a handle that can be read, but it is not marked done, so code
  // waiting on that flag needs another way out.
  auto missing = engine.loadSceneAsync("Nowhere");
  frames(1);
  EXPECT_FALSE(missing->isDone);
}

}  // namespace
}  // namespace eng::testing
