// Navigation on a level-sized scene: a 100 m x 100 m floor with 300 box obstacles.
// Reports the mesh build (fresh, on all cores and on one, and again for the same level), a path
// query between random points, and one frame of 32 agents walking (each reads its remaining
// distance and gets a new destination on arrival, planning included), with heap allocations
// per frame. Targets: build 100 ms, path query 20 us, 32 agents 0.1 ms per frame.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "bench/alloc_counter.h"
#include "platform/core/engine.h"
#include "platform/base/log.h"
#include "platform/navigation/navigation.h"
#include "platform/base/random.h"
#include "tests/support/box_geometry.h"

using bench::gAllocations;

namespace {

using eng::Vec3;

using Level = eng::testing::BoxGeometry;

// `variant` shifts one obstacle a little, so that two variants never share a cached mesh.
Level makeLevel(int variant = 0) {
  Level l;
  l.box({0, -0.25f, 0}, {100, 0.5f, 100});
  eng::Random rng(7);
  for (int i = 0; i < 300; ++i) {
    const Vec3 c{rng.range(-48.0f, 48.0f), 0, rng.range(-48.0f, 48.0f)};
    const Vec3 s{rng.range(0.5f, 3.0f), rng.range(0.5f, 3.0f), rng.range(0.5f, 3.0f)};
    l.box({c.x + (i == 0 ? 0.01f * static_cast<float>(variant) : 0.0f), s.y / 2, c.z}, s);
  }
  return l;
}

// Random points on the floor (not on box tops), the same every run.
std::vector<Vec3> meshPoints(const eng::NavMeshSystem& nav, int count) {
  eng::Random rng(11);
  std::vector<Vec3> pts;
  while (static_cast<int>(pts.size()) < count) {
    eng::NavMeshHit hit;
    if (nav.samplePosition({rng.range(-49.0f, 49.0f), 0, rng.range(-49.0f, 49.0f)}, hit, 1.0f) &&
        hit.position.y < 0.3f)
      pts.push_back(hit.position);
  }
  return pts;
}

// Argument: build threads (0: as many as the machine has, up to 8). Wall-clock time.
void BM_NavMeshBuild(benchmark::State& state) {
  eng::log::setEcho(false);
  eng::Engine engine;
  auto& nav = engine.ensureModule<eng::NavMeshSystem>();
  const Level a = makeLevel(0), b = makeLevel(1);
  eng::NavMeshBuildSettings settings;
  settings.buildThreads = static_cast<int>(state.range(0));
  bool flip = false;
  for (auto _ : state) {
    const Level& l = flip ? b : a;
    flip = !flip;
    if (!nav.build(l.vertices, l.indices, settings)) state.SkipWithError("build failed");
  }
  state.counters["triangles"] = double(nav.calculateTriangulation().indices.size() / 3);
}
BENCHMARK(BM_NavMeshBuild)->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond);

// A reload of the same level reuses the last mesh.
void BM_NavMeshRebuildSameLevel(benchmark::State& state) {
  eng::log::setEcho(false);
  eng::Engine engine;
  auto& nav = engine.ensureModule<eng::NavMeshSystem>();
  const Level l = makeLevel();
  nav.build(l.vertices, l.indices);
  for (auto _ : state)
    if (!nav.build(l.vertices, l.indices)) state.SkipWithError("build failed");
}
BENCHMARK(BM_NavMeshRebuildSameLevel)->Unit(benchmark::kMillisecond);

void BM_NavPathQuery(benchmark::State& state) {
  eng::log::setEcho(false);
  eng::Engine engine;
  auto& nav = engine.ensureModule<eng::NavMeshSystem>();
  const Level l = makeLevel();
  nav.build(l.vertices, l.indices);
  const std::vector<Vec3> pts = meshPoints(nav, 256);
  eng::NavMeshPath path;
  path.corners.reserve(256);
  std::size_t i = 0, corners = 0, queries = 0;
  for (auto _ : state) {
    nav.calculatePath(pts[i], pts[(i + 1) % pts.size()], path);
    benchmark::DoNotOptimize(path.corners.data());
    corners += path.corners.size();
    ++queries;
    i = (i + 2) % pts.size();
  }
  state.counters["corners"] = double(corners) / double(queries ? queries : 1);
}
BENCHMARK(BM_NavPathQuery)->Unit(benchmark::kMicrosecond);

void BM_Nav32AgentsFrame(benchmark::State& state) {
  eng::log::setEcho(false);
  eng::Engine engine;
  auto& nav = engine.ensureModule<eng::NavMeshSystem>();
  const Level l = makeLevel();
  nav.build(l.vertices, l.indices);
  const std::vector<Vec3> pts = meshPoints(nav, 512);
  std::vector<eng::NavMeshAgent*> agents;
  std::size_t next = 0;
  for (int i = 0; i < 32; ++i) {
    auto& o = engine.createObject("Agent");
    o.transform().setPosition(pts[next++]);
    agents.push_back(&o.addComponent<eng::NavMeshAgent>());
    agents.back()->setDestination(pts[next++ % pts.size()]);
  }
  const float dt = 1.0f / 60.0f;
  auto frame = [&] {
    for (auto* a : agents)
      if (!a->pathPending() && a->remainingDistance() <= 0.0f) a->setDestination(pts[next++ % pts.size()]);
    nav.runPhase(eng::ModulePhase::Movement, dt);
  };
  for (int i = 0; i < 120; ++i) frame();  // warm up: paths planned, buffers at size
  const long long before = gAllocations.load();
  const std::size_t plannedBefore = next;
  long long frames = 0;
  for (auto _ : state) {
    frame();
    ++frames;
  }
  state.counters["allocs_per_frame"] = frames ? double(gAllocations.load() - before) / double(frames) : 0.0;
  state.counters["new_paths_per_frame"] = frames ? double(next - plannedBefore) / double(frames) : 0.0;
}
BENCHMARK(BM_Nav32AgentsFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
