// Physics on a level-sized scene: 300 static boxes, 50 dynamic bodies and one capsule character
// walking about. Measures one physics step (simulation and contact hooks) and a single ray cast
// through the engine, next to the same ray cast made with Bullet's own rayTest on the same
// world. Also counts heap allocations (ours and Bullet's) per step and per ray in the steady
// state. (bench/peer/ compares the engine with Godot 3 and with a bare Bullet world.)
//
// Targets: a step at most 0.2 ms; a ray cast well under Bullet's own query (the engine walks
// the broadphase trees nearest first and stops at the first hit); no allocation per step or ray.
#include <benchmark/benchmark.h>

#include <LinearMath/btAlignedAllocator.h>
#include <btBulletDynamicsCommon.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

#include "bench/alloc_counter.h"
#include "platform/core/engine.h"
#include "platform/base/log.h"
#include "platform/physics/physics.h"

using bench::gAllocations;

namespace {

// Bullet's own allocations go through these while a step is measured.
void* countedBulletAlloc(size_t size) {
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(size);
}
void bulletFree(void* p) { std::free(p); }

// Walks in a slow circle, accelerating like a player would.
class Walker : public eng::Behaviour<Walker> {
 public:
  float angle = 0;
  void fixedUpdate() override {
    const float dt = engine().time().fixedDeltaTime;
    angle += 0.5f * dt;
    eng::Rigidbody* rb = getComponent<eng::Rigidbody>();
    const eng::Vec3 target(std::cos(angle) * 4, 0, std::sin(angle) * 4);
    const eng::Vec3 v = rb->velocity();
    const eng::Vec3 dv = eng::clampMagnitude(eng::Vec3(target.x - v.x, 0, target.z - v.z), 20 * dt);
    rb->addForce(dv, eng::ForceMode::VelocityChange);
  }
};

struct Level {
  eng::Engine engine;
  eng::PhysicsWorld* physics = nullptr;
  std::vector<eng::Rigidbody*> bodies;
  std::vector<eng::Vec3> rayOrigins, rayDirections;

  Level() {
    eng::log::setEcho(false);
    engine.setFixedDeltaTime(0.02f);
    physics = &engine.ensureModule<eng::PhysicsWorld>();
    uint32_t seed = 12345;
    auto rnd = [&seed](float lo, float hi) {
      seed = seed * 1664525u + 1013904223u;
      return lo + (hi - lo) * float(seed >> 8) / float(1u << 24);
    };
    // The floor, four walls and 295 crates, pillars and ledges.
    auto box = [&](eng::Vec3 pos, eng::Vec3 size, float yaw) {
      eng::GameObject& o = engine.createObject("Static");
      o.transform().setPosition(pos);
      o.transform().setRotation(eng::Quat::euler(0, yaw, 0));
      o.addComponent<eng::BoxCollider>().size = size;
    };
    box({0, -0.5f, 0}, {80, 1, 80}, 0);
    box({0, 2, 40}, {80, 5, 1}, 0);
    box({0, 2, -40}, {80, 5, 1}, 0);
    box({40, 2, 0}, {1, 5, 80}, 0);
    box({-40, 2, 0}, {1, 5, 80}, 0);
    for (int i = 0; i < 295; ++i) {
      const float x = rnd(-36, 36), z = rnd(-36, 36);
      if (std::fabs(x) < 6 && std::fabs(z) < 6) {  // keep the middle clear for the character
        --i;
        continue;
      }
      const eng::Vec3 size(rnd(0.5f, 3), rnd(0.5f, 4), rnd(0.5f, 3));
      box({x, size.y * 0.5f, z}, size, rnd(0, 90));
    }
    // 50 bodies dropped in the open; they land on crates, the floor and each other.
    for (int i = 0; i < 50; ++i) {
      eng::GameObject& o = engine.createObject("Prop");
      o.transform().setPosition({rnd(-30, 30), rnd(3, 8), rnd(-30, 30)});
      if (i % 2) o.addComponent<eng::SphereCollider>().radius = rnd(0.2f, 0.5f);
      else o.addComponent<eng::BoxCollider>().size = {rnd(0.3f, 1), rnd(0.3f, 1), rnd(0.3f, 1)};
      bodies.push_back(&o.addComponent<eng::Rigidbody>());
    }
    eng::GameObject& player = engine.createObject("Player");
    player.transform().setPosition({0, 1, 0});
    auto& capsule = player.addComponent<eng::CapsuleCollider>();
    capsule.radius = 0.4f;
    capsule.height = 1.8f;
    auto& rb = player.addComponent<eng::Rigidbody>();
    rb.freezeRotation = true;
    player.addComponent<Walker>();
    bodies.push_back(&rb);
    // Shots from head height across the level, in every direction.
    for (int i = 0; i < 64; ++i) {
      rayOrigins.push_back({rnd(-20, 20), 1.6f, rnd(-20, 20)});
      const float a = rnd(0, 6.2831853f);
      rayDirections.push_back(eng::Vec3(std::cos(a), rnd(-0.1f, 0.05f), std::sin(a)).normalized());
    }
    engine.runFor(3, 0.02f);  // let the props land and settle
  }
  void step(bool keepAwake = true) {
    // Keep every body awake, so the step pays for all the resting contacts.
    if (keepAwake)
      for (eng::Rigidbody* b : bodies) b->wakeUp();
    physics->runPhase(eng::ModulePhase::PhysicsSimulate, 0.02f);
    physics->runPhase(eng::ModulePhase::PhysicsContacts, 0.02f);
  }
};

Level& level() {
  static Level* l = new Level();
  return *l;
}

Level& settledLevel() {
  static Level* l = new Level();
  return *l;
}

void BM_PhysicsStep(benchmark::State& state) {
  Level& l = level();
  for (int i = 0; i < 50; ++i) l.step();
  btAlignedAllocSetCustom(countedBulletAlloc, bulletFree);
  const long long before = gAllocations.load();
  long long steps = 0;
  for (auto _ : state) {
    l.step();
    ++steps;
  }
  const long long allocations = gAllocations.load() - before;
  btAlignedAllocSetCustom(nullptr, nullptr);
  state.counters["allocs_per_step"] = double(allocations) / double(steps);
  state.counters["bodies"] = double(l.physics->bodyCount());
  state.counters["colliders"] = double(l.physics->colliderCount());
}
BENCHMARK(BM_PhysicsStep)->Unit(benchmark::kMicrosecond);

// The same level left alone: props that came to rest sleep, the character keeps walking.
void BM_PhysicsStepSettled(benchmark::State& state) {
  Level& l = settledLevel();
  for (int i = 0; i < 200; ++i) l.step(false);
  for (auto _ : state) l.step(false);
}
BENCHMARK(BM_PhysicsStepSettled)->Unit(benchmark::kMicrosecond);

void BM_RaycastEngine(benchmark::State& state) {
  Level& l = level();
  std::size_t i = 0, hits = 0;
  eng::RaycastHit hit;
  for (std::size_t k = 0; k < l.rayOrigins.size(); ++k) l.physics->raycast(l.rayOrigins[k], l.rayDirections[k], hit, 100);
  btAlignedAllocSetCustom(countedBulletAlloc, bulletFree);
  const long long before = gAllocations.load();
  for (auto _ : state) {
    hits += l.physics->raycast(l.rayOrigins[i], l.rayDirections[i], hit, 100);
    benchmark::DoNotOptimize(hit);
    i = (i + 1) % l.rayOrigins.size();
  }
  const long long allocations = gAllocations.load() - before;
  btAlignedAllocSetCustom(nullptr, nullptr);
  state.counters["hit_rate"] = double(hits) / double(state.iterations());
  state.counters["allocs_per_ray"] = double(allocations) / double(state.iterations());
}
BENCHMARK(BM_RaycastEngine);

void BM_RaycastBullet(benchmark::State& state) {
  Level& l = level();
  btDiscreteDynamicsWorld& world = l.physics->bulletWorld();
  std::size_t i = 0, hits = 0;
  for (auto _ : state) {
    const eng::Vec3 o = l.rayOrigins[i], e = o + l.rayDirections[i] * 100;
    const btVector3 from(o.x, o.y, o.z), to(e.x, e.y, e.z);
    btCollisionWorld::ClosestRayResultCallback cb(from, to);
    world.rayTest(from, to, cb);
    hits += cb.hasHit();
    benchmark::DoNotOptimize(cb.m_hitPointWorld);
    i = (i + 1) % l.rayOrigins.size();
  }
  state.counters["hit_rate"] = double(hits) / double(state.iterations());
}
BENCHMARK(BM_RaycastBullet);

}  // namespace

BENCHMARK_MAIN();
