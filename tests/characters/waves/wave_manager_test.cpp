/*
 * Runs a wave manager with three spawners through whole waves and checks what appears in the
 * scene, on the labels and in the counters. A table row gives each spawner its count, live limit,
 * delay and template; after the warm-up the spawners place copies under one parent object, which
 * the tests count. Deaths feed the manager's kill count, and the last one of a wave starts the
 * next. A start requested while a run is going is queued, so several tests let the run end first.
 * Time advances only when a test steps frames.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "characters/waves/npc_spawner.h"
#include "characters/waves/wave_manager.h"
#include "characters/waves/wave_text.h"
#include "core/scene_names.h"
#include "platform/audio/audio.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/ui/ui.h"
#include "tests/support/game_state.h"

namespace {

using eng::GameObject;

TEST(WaveLabels, TextsOfTheWaveAndWarmupLabels) {
  EXPECT_EQ(WaveText::label(3, 4), "Wave 3 - Remaining : 4");
  EXPECT_EQ(WaveText::label(0, 0), "Wave 0 - Remaining : 0");
  struct Case {
    float seconds;
    bool begins, complete;
    const char* text;
  };
  // Halves round to the even number: 2.5 shows 2, 3.5 shows 4 and -1.5 shows -2. Small negatives
  // show "0" and not "-0". The complete notice wins over the begin notice when both flags are set,
  // and either one hides the seconds.
  const Case cases[] = {
      {30, false, false, "Warmup Time : 30"}, {29.6f, false, false, "Warmup Time : 30"},
      {2.5f, false, false, "Warmup Time : 2"},  {3.5f, false, false, "Warmup Time : 4"},
      {0.5f, false, false, "Warmup Time : 0"},  {-0.4f, false, false, "Warmup Time : 0"},
      {-0.5f, false, false, "Warmup Time : 0"}, {-1.5f, false, false, "Warmup Time : -2"},
      {-1, true, false, "INCOMING WAVE"},       {5, true, true, "WAVE COMPLETE"},
      {5, false, true, "WAVE COMPLETE"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(WarmupText::label(c.seconds, c.begins, c.complete), c.text) << c.seconds;
}

class WaveTest : public eng::testing::GameTest {
 protected:
  static constexpr int kSpawners = 3;

  WaveTest() {
    player = &engine.createObject(names::FPSPlayer);
    // A turned player makes the facing checks mean something: copies must take his rotation, and
    // an unrotated copy would be 90 degrees off.
    player->transform().setRotation(eng::Quat::euler({0, 90, 0}));
    parent = &engine.createObject(names::Instaniateobjects);
    grunt = &engine.createTemplate("Grunt");
    GameObject& obj = engine.createObject(names::WaveManager);
    mgr = &obj.addComponent<WaveManager>();
    mgr->waveStartFx = eng::AudioClip::make("WaveStart", 1);
    mgr->warmupTime = 2;
    mgr->waveUiObj = &label<WaveText>("WaveUi");
    mgr->waveUiObjShadow = &label<WaveText>("WaveUiShadow");
    mgr->warmupUiObj = &label<WarmupText>("WarmupUi");
    mgr->warmupUiObjShadow = &label<WarmupText>("WarmupUiShadow");
    for (int i = 0; i < kSpawners; ++i) {
      GameObject& s = engine.createObject("Spawner " + std::to_string(i), &obj);
      // The spawners stand at x = 0, 10 and 20, all at z = 3, so a copy's position tells which of
      // them placed it.
      s.transform().setPosition(eng::Vec3(10.0f * i, 0, 3));
      auto& sp = s.addComponent<NPCSpawner>();
      sp.WaveManager = mgr;
      spawners.push_back(&sp);
      mgr->NpcSpawners.emplace_back(&sp);
    }
  }

  template <class T>
  GameObject& label(const char* name) {
    GameObject& o = engine.createObject(name);
    o.addComponent<eng::RectTransform>().anchoredPosition = {0, 40};
    o.addComponent<eng::Text>();
    o.addComponent<T>();
    return o;
  }

  // A row: `counts` copies of the grunt, live limit `loads`, no delay.
  MultiDimensionalInt row(std::vector<int> counts, std::vector<int> loads, float delay = 0) {
    MultiDimensionalInt r;
    // `counts` is copied and not moved because its size is still needed for the two assign calls
    // below; `loads` is not read again and can be moved.
    r.NpcCounts = counts;
    r.NpcLoads = std::move(loads);
    r.NpcDelay.assign(counts.size(), delay);
    r.NpcTypes.assign(counts.size(), eng::ObjectRef(grunt));
    return r;
  }

  // Bodies count too: a copy whose death is only reported stays under the parent, so this number
  // does not fall with the kills.
  int copies() const { return static_cast<int>(parent->transform().childCount()); }
  std::string warmupText() { return engine.find("WarmupUi")->getComponent<eng::Text>()->text; }
  std::string waveText() { return engine.find("WaveUi")->getComponent<eng::Text>()->text; }
  // Runs frames until the manager's run has ended.
  void runToEnd() {
    // The bound keeps a run that never ends from hanging the test; the checks after the call then
    // fail instead.
    for (int i = 0; i < 100000 && mgr->running(); ++i) engine.step(eng::testing::kFrame);
  }

  GameObject* player = nullptr;
  GameObject* parent = nullptr;
  GameObject* grunt = nullptr;
  WaveManager* mgr = nullptr;
  std::vector<NPCSpawner*> spawners;
};

// Counts the creation hooks of the copies: a copy made ahead must not begin before it is spawned.
struct BeginProbe : eng::Behaviour<BeginProbe> {
  // Shared by all copies and kept between tests, so a test must reset it before counting. `starts`
  // belongs to one copy and shows that it began exactly once.
  static inline int awakes = 0;
  int starts = 0;
  void awake() override { ++awakes; }
  void start() override { ++starts; }
};

// Four copies are due and two are stocked. The stock is still full after the first spawn, the
// second and third copies come out of it, and the fourth is copied afresh: 1 + 2 + 1 = 4.
TEST_F(WaveTest, AStockedSpawnerSpawnsItsCopiesMadeAheadAsFreshCopiesThenCopiesAgain) {
  grunt->addComponent<BeginProbe>();
  BeginProbe::awakes = 0;
  spawners[0]->stockedCopies = 2;
  mgr->waves = {row({4, 0, 0}, {9, 0, 0})};
  for (int f = 0; f < 200 && copies() == 0; ++f) frames(1);
  ASSERT_EQ(copies(), 1);
  eng::Transform* stock = spawners[0]->transform().find("Spawner 0 Stock");
  ASSERT_NE(stock, nullptr);
  ASSERT_EQ(stock->childCount(), 2u);
  EXPECT_FALSE(stock->gameObject().activeSelf());
  EXPECT_EQ(BeginProbe::awakes, 1);  // the two made ahead have not begun
  // The stock is used from its end, so child 1 becomes the second copy and child 0 the third. The
  // references are taken now because both leave the stock within the next two frames.
  const eng::ObjectRef second(&stock->child(1)->gameObject());
  const eng::ObjectRef third(&stock->child(0)->gameObject());
  const std::size_t objects = engine.objectCount();
  frames(2);
  EXPECT_EQ(copies(), 3);
  EXPECT_EQ(engine.objectCount(), objects);  // nothing copied: the stock was used
  EXPECT_EQ(stock->childCount(), 0u);
  EXPECT_EQ(spawners[0]->NPCInstance.get(), third.get());
  EXPECT_EQ(&parent->transform().child(1)->gameObject(), second.get());
  frames(2);
  EXPECT_EQ(copies(), 4);  // the stock is empty: a plain copy
  // Taking from the stock only moved existing objects, so the total grows by one only now, with
  // the first copy made after the stock ran out.
  EXPECT_EQ(engine.objectCount(), objects + 1);
  EXPECT_EQ(BeginProbe::awakes, 4);
  for (std::size_t i = 0; i < 4; ++i) {
    GameObject& c = parent->transform().child(i)->gameObject();
    EXPECT_TRUE(c.activeInHierarchy());
    EXPECT_EQ(c.getComponent<BeginProbe>()->starts, 1);
    EXPECT_EQ(c.transform().position(), eng::Vec3(0, 0, 3));
    EXPECT_LT(eng::angle(c.transform().rotation(), player->transform().rotation()), 0.01f);
  }
}

TEST_F(WaveTest, SpawnersCopyOnePerFrameUpToTheCountOnceTheWarmupEnds) {
  // The first spawner may place all 4 of its copies, the second is held at 0 by its live limit,
  // and the third loses its template below.
  MultiDimensionalInt r = row({4, 2, 3}, {9, 0, 9});
  r.NpcTypes[2] = eng::ObjectRef();  // an empty entry: idle
  mgr->waves = {r};
  frames(1);
  EXPECT_EQ(mgr->waveNumber, 1);
  EXPECT_EQ(warmupText(), "Warmup Time : 2");
  EXPECT_EQ(copies(), 0);
  // The second spawner's 2 are included although its live limit keeps them from appearing; the
  // third's 3 are left out because it has no template.
  EXPECT_EQ(mgr->NpcsToSpawn, 4 + 2);  // the idle spawner brings nobody
  int firstFrame = -1;
  std::vector<int> seen;
  for (int f = 0; f < 200 && copies() < 4; ++f) {
    frames(1);
    if (copies() > 0 && firstFrame < 0) firstFrame = f;
    // Recording starts with the first frame that shows a copy, so 1, 2, 3, 4 means one new copy on
    // each frame, with no gap and no pair.
    if (firstFrame >= 0) seen.push_back(copies());
  }
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 4}));
  EXPECT_NEAR(engine.time().time, 2.0, 0.1);
  EXPECT_EQ(warmupText(), "INCOMING WAVE");
  frames(20);
  EXPECT_EQ(copies(), 4);
  EXPECT_EQ(spawners[0]->spawnedNpcAmt, 4);
  EXPECT_EQ(spawners[1]->spawnedNpcAmt, 0);  // live limit 0
  for (int i = 0; i < 4; ++i) {
    GameObject* c = &parent->transform().child(static_cast<std::size_t>(i))->gameObject();
    EXPECT_EQ(c->transform().position(), eng::Vec3(0, 0, 3));
    EXPECT_LT(eng::angle(c->transform().rotation(), player->transform().rotation()), 0.01f);
  }
}

TEST_F(WaveTest, TheLiveLimitAndTheDelayHoldAndTheLabelCountsWhatIsLeft) {
  mgr->waves = {row({5, 0, 0}, {2, 0, 0}, 1.0f)};
  // The warm-up ends at 2 s, so the first copy is there at 2.1 and the second, one delay later, at
  // 3.1. At 6.1 there are still two, because both are alive and fill the limit.
  seconds(2.1);
  EXPECT_EQ(copies(), 1);  // one, then the delay
  seconds(1.0);
  EXPECT_EQ(copies(), 2);
  seconds(3.0);
  EXPECT_EQ(copies(), 2);  // the live limit
  // The label subtracts kills, not spawns: two copies are out, yet all 5 remain to be beaten. One
  // kill then makes it 4.
  EXPECT_EQ(waveText(), "Wave 1 - Remaining : 5");
  // Destroying a copy without reporting it also counts as a kill and frees its place, so a third
  // copy follows.
  engine.destroy(spawners[0]->NPCInstance.get());
  seconds(0.5);
  EXPECT_EQ(mgr->killedNpcs, 1);
  EXPECT_EQ(waveText(), "Wave 1 - Remaining : 4");
  seconds(1.0);
  EXPECT_EQ(spawners[0]->spawnedNpcAmt, 3);
}

TEST_F(WaveTest, ReportedDeathsFreeTheirPlaceAndTheLastOneBringsTheNextWave) {
  mgr->waves = {row({2, 0, 0}, {1, 0, 0}), row({1, 0, 0}, {1, 0, 0})};
  seconds(2.2);
  ASSERT_EQ(copies(), 1);
  GameObject* first = spawners[0]->NPCInstance.get();
  spawners[0]->UnregisterSpawnedNPC(engine.createObject("Stranger"));  // not one of its copies: nothing
  EXPECT_EQ(mgr->killedNpcs, 0);
  spawners[0]->UnregisterSpawnedNPC(*first);  // the body stays, the place is free
  spawners[0]->UnregisterSpawnedNPC(*first);  // reported twice: counted once
  EXPECT_EQ(mgr->killedNpcs, 1);
  frames(2);
  EXPECT_EQ(copies(), 2);
  // The first run must be over before the last death is reported. Otherwise the next wave would
  // only be queued, and the checks right after the report would still see wave 1.
  runToEnd();
  EXPECT_FALSE(mgr->running());
  spawners[0]->UnregisterSpawnedNPC(*spawners[0]->NPCInstance.get());  // the wave's last
  EXPECT_TRUE(mgr->running());
  EXPECT_EQ(mgr->waveNumber, 2);
  EXPECT_EQ(mgr->killedNpcs, 0);
  frames(1);
  EXPECT_EQ(waveText(), "Wave 2 - Remaining : 1");
}

TEST_F(WaveTest, WavesRunInOrderAndWrapWithTheCompleteNoticeFirst) {
  mgr->waves = {row({1, 0, 0}, {1, 0, 0}), row({1, 0, 0}, {1, 0, 0}), row({1, 0, 0}, {1, 0, 0})};
  frames(1);
  std::vector<int> order{mgr->waveNumber};
  // Each run is played out before the next StartNewWave(), so every call starts its wave at once.
  // After the third wave the number returns to 1.
  runToEnd();
  for (int i = 0; i < 3; ++i) {
    mgr->StartNewWave();
    frames(1);
    order.push_back(mgr->waveNumber);
    EXPECT_EQ(warmupText(), "WAVE COMPLETE") << i;
    const float before = mgr->countDown;
    seconds(2.9);
    EXPECT_EQ(mgr->countDown, before);  // the notice holds the countdown for 3 s
    EXPECT_EQ(warmupText(), "WAVE COMPLETE");
    seconds(0.3);
    // About 3.2 s have passed, 0.2 s of them warm-up, so roughly 1.8 s are left and round to 2.
    EXPECT_EQ(warmupText(), "Warmup Time : 2");
    runToEnd();
  }
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 1}));
}

TEST_F(WaveTest, ASecondCallDuringARunWaitsForItInsteadOfSkippingAWave) {
  mgr->waves = {row({1, 0, 0}, {1, 0, 0}), row({2, 0, 0}, {2, 0, 0})};
  frames(1);
  seconds(1.0);
  mgr->StartNewWave();
  EXPECT_EQ(mgr->waveNumber, 1);
  const float before = mgr->countDown;
  frames(6);
  // Two runs counting down side by side would take off twelve frames' worth of time instead of
  // six.
  EXPECT_NEAR(before - mgr->countDown, 6 * eng::testing::kFrame, 1e-4);  // not twice as fast
  seconds(1.2);
  EXPECT_EQ(copies(), 1);  // wave 1 did spawn
  // The queued wave starts as soon as the first run has faded its notice.
  for (int i = 0; i < 1000 && mgr->waveNumber == 1; ++i) frames(1);
  EXPECT_EQ(mgr->waveNumber, 2);
  EXPECT_EQ(mgr->pendingWaves(), 0);
  // The queued wave begins about 2.75 s after the 2 s warm-up, once the first run has shown and
  // faded its notice.
  EXPECT_NEAR(engine.time().time, 2 + 2.75, 0.1);
  // The 3 s complete notice, the 2 s warm-up and a small margin pass, after which the 2 new copies
  // join the 1 from the first wave.
  seconds(3 + 2 + 0.2);
  EXPECT_EQ(copies(), 3);
}

TEST_F(WaveTest, ShortRowsLeaveTheirSpawnersIdleAndNoStartClipNoWave) {
  // The row has one entry for three spawners; the two without an entry must get a count of 0 and
  // no template rather than read past its end.
  MultiDimensionalInt shortRow = row({2}, {2});
  mgr->waves = {shortRow};
  frames(1);
  EXPECT_EQ(spawners[1]->NpcsToSpawn, 0);
  EXPECT_FALSE(spawners[2]->NPCPrefab);
  seconds(2.5);
  EXPECT_EQ(copies(), 2);
  EXPECT_EQ(spawners[1]->spawnedNpcAmt + spawners[2]->spawnedNpcAmt, 0);
}

TEST_F(WaveTest, WithoutTheStartClipTheSpawnersStayPaused) {
  mgr->waveStartFx = nullptr;
  mgr->waves = {row({2, 0, 0}, {2, 0, 0})};
  // Six seconds go well past the 2 s warm-up, so the missing copies are not merely late.
  seconds(6);
  EXPECT_EQ(copies(), 0);
  EXPECT_TRUE(spawners[0]->pauseSpawning);
}

TEST_F(WaveTest, AnEmptyTableStartsNothing) {
  // The table is left empty, so the number stays at 0, no run begins, and the log says why.
  frames(5);
  EXPECT_EQ(mgr->waveNumber, 0);
  EXPECT_FALSE(mgr->running());
  EXPECT_TRUE(logs.contains("no waves to start"));
}

}  // namespace
