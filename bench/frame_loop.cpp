// Frame loop cost: 1,000 objects carrying 2,000 components with per-frame hooks; a quarter of
// the components run a routine that waits 0.1 s in a loop, a quarter have a repeating delayed
// call. Reports time per frame and heap allocations per frame in the steady state.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "bench/alloc_counter.h"
#include "platform/core/engine.h"
#include "platform/base/log.h"

using bench::gAllocations;

namespace {

class Spinner : public eng::Behaviour<Spinner> {
 public:
  float angle = 0;
  int calls = 0;
  static void describe(eng::ClassBuilder<Spinner>& c) { c.op("Tick", &Spinner::Tick); }
  void update() override { angle += 90.0f * engine().time().deltaTime; }
  void Tick() { ++calls; }
  eng::Routine Pulse() {
    for (;;) {
      ++calls;
      co_await eng::wait(0.1);
    }
  }
};

class Mover : public eng::Behaviour<Mover> {
 public:
  float speed = 1;
  void update() override {
    auto& t = transform();
    t.setLocalPosition(t.localPosition() + eng::Vec3(speed * engine().time().deltaTime, 0, 0));
  }
};

void BM_FrameLoop(benchmark::State& state) {
  eng::log::setEcho(false);
  eng::Engine engine;
  for (int i = 0; i < 1000; ++i) {
    auto& o = engine.createObject("Object");
    auto& s = o.addComponent<Spinner>();
    o.addComponent<Mover>();
    // Of the 2,000 components, the first 500 spinners loop a routine and the other 500
    // spinners repeat a delayed call.
    if (i < 500) s.startRoutine(s.Pulse());
    else s.invokeRepeating("Tick", 0.05f, 0.1f);
  }
  const float dt = 1.0f / 60.0f;
  for (int i = 0; i < 120; ++i) engine.step(dt);  // warm up: pools and heaps reach steady size

  const long long before = gAllocations.load();
  long long frames = 0;
  for (auto _ : state) {
    engine.step(dt);
    ++frames;
  }
  const long long allocations = gAllocations.load() - before;
  state.counters["allocs_per_frame"] = frames ? double(allocations) / double(frames) : 0.0;
  state.counters["objects"] = double(engine.objectCount());
  state.counters["routines"] = double(engine.scheduler().runningRoutineCount());
}
BENCHMARK(BM_FrameLoop)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
