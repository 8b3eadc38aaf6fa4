// The engine's side of the side-by-side physics benchmark (scripts/bench-peer.sh runs it next to
// Godot 3 with bench/peer/godot/peer.gd, on the same scene file).
//
//   bench_peer scene FILE                       writes the seeded scene
//   bench_peer run SYSTEM FILE MODE [HITS] [SETTING=VALUE...]
//                                               SYSTEM: engine | bullet; MODE: rays | awake | sleep
//
// The scene is the physics benchmark's level: the floor, four walls and 295 crates (static
// boxes), 50 props (boxes and spheres) dropped from 3 to 8 m, and 1,000 rays of 50 m from head
// height, each of which hits a crate, a wall or the floor within 45 m. A run builds it, then
// steps 600 frames of 1/60 s:
//   rays    before each step, casts every ray (bodies may sleep); reports microseconds per ray
//   awake   no rays, every body kept awake; reports microseconds per physics step
//   sleep   no rays, bodies fall asleep as they come to rest; microseconds per physics step
// and prints one line, RESULT system=... mode=... us=... late_us=... allocs=... state=... awake=...:
// the mean over the run and over its second half (when the props have come to rest), heap
// allocations per ray or per step over the second half (Bullet's included), a sum of the
// props' positions (equal sums: the two systems simulated alike) and the props awake at the
// end. A rays run also writes each ray's first-frame answer to HITS ("1 distance" or "0").
//
// Settings, to match another engine's (each system's own default otherwise):
//   iterations=N     solver passes per step
//   sleep_time=S     seconds a body stays slow before it sleeps
//   sleep_linear=V   the speed below which it counts as slow (m/s)
//   sleep_angular=W  the turning rate below which it counts as slow (rad/s)
//
// "bullet" is the same scene on a bare Bullet world set up the usual Bullet way and like the
// engine's own (direct shapes, friction, damping, sleeping thresholds; static boxes as bodies
// of mass 0): what the engine's wrapper costs on top.
#include <LinearMath/btAlignedAllocator.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "bench/alloc_counter.h"
#include "platform/base/log.h"
#include "platform/core/engine.h"
#include "platform/physics/physics.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kFrames = 600;
constexpr float kStep = 1.0f / 60.0f;
constexpr float kRayLength = 50;

struct Box {
  eng::Vec3 position, size;
  eng::Quat rotation;
};
struct Prop {
  bool sphere = false;
  eng::Vec3 position, size;  // size: a box's size; x holds a sphere's radius
};
struct Ray {
  eng::Vec3 origin, direction;
};
// The solver and sleeping settings a run uses: the engine's defaults unless given.
struct Settings {
  int iterations = 10;
  float sleepTime = 2, sleepLinear = 0.1f, sleepAngular = 0.1f;
};

// NAME=VALUE; false for anything else.
bool parseSetting(const char* arg, Settings& s) {
  const char* eq = std::strchr(arg, '=');
  if (!eq) return false;
  const std::string name(arg, eq);
  char* end = nullptr;
  const double v = std::strtod(eq + 1, &end);
  if (end == eq + 1 || *end != 0 || !std::isfinite(v) || v < 0) return false;
  if (name == "iterations" && v >= 1) s.iterations = int(v);
  else if (name == "sleep_time") s.sleepTime = float(v);
  else if (name == "sleep_linear") s.sleepLinear = float(v);
  else if (name == "sleep_angular") s.sleepAngular = float(v);
  else return false;
  return true;
}

struct Scene {
  std::vector<Box> boxes;
  std::vector<Prop> props;
  std::vector<Ray> rays;
};

// Where a ray enters a box (in double precision); false when it starts inside the box grown by
// a centimetre. t is infinite when the ray misses.
bool enters(const Box& b, eng::Vec3 origin, eng::Vec3 dir, double& t) {
  const eng::Quat inv = b.rotation.inverse();
  const eng::Vec3 lo = inv * (origin - b.position), ld = inv * dir;
  const double o[3] = {lo.x, lo.y, lo.z}, d[3] = {ld.x, ld.y, ld.z};
  const double h[3] = {b.size.x * 0.5, b.size.y * 0.5, b.size.z * 0.5};
  if (std::fabs(o[0]) < h[0] + 0.01 && std::fabs(o[1]) < h[1] + 0.01 && std::fabs(o[2]) < h[2] + 0.01) return false;
  double near = -1e30, far = 1e30;
  for (int i = 0; i < 3; ++i) {
    if (std::fabs(d[i]) < 1e-12) {
      if (std::fabs(o[i]) > h[i]) near = 1e30;
      continue;
    }
    const double t1 = (-h[i] - o[i]) / d[i], t2 = (h[i] - o[i]) / d[i];
    near = std::max(near, std::min(t1, t2));
    far = std::min(far, std::max(t1, t2));
  }
  t = near <= far && near >= 0 ? near : 1e30;
  return true;
}

// The physics benchmark's level, from the same generator and seed.
Scene generate() {
  Scene s;
  uint32_t seed = 12345;
  auto rnd = [&seed](float lo, float hi) {
    seed = seed * 1664525u + 1013904223u;
    return lo + (hi - lo) * float(seed >> 8) / float(1u << 24);
  };
  auto box = [&](eng::Vec3 pos, eng::Vec3 size, float yaw) { s.boxes.push_back({pos, size, eng::Quat::euler(0, yaw, 0)}); };
  box({0, -0.5f, 0}, {80, 1, 80}, 0);
  box({0, 2, 40}, {80, 5, 1}, 0);
  box({0, 2, -40}, {80, 5, 1}, 0);
  box({40, 2, 0}, {1, 5, 80}, 0);
  box({-40, 2, 0}, {1, 5, 80}, 0);
  for (int i = 0; i < 295; ++i) {
    const float x = rnd(-36, 36), z = rnd(-36, 36);
    if (std::fabs(x) < 6 && std::fabs(z) < 6) {
      --i;
      continue;
    }
    const eng::Vec3 size(rnd(0.5f, 3), rnd(0.5f, 4), rnd(0.5f, 3));
    box({x, size.y * 0.5f, z}, size, rnd(0, 90));
  }
  for (int i = 0; i < 50; ++i) {
    Prop p;
    p.position = {rnd(-30, 30), rnd(3, 8), rnd(-30, 30)};
    p.sphere = i % 2 != 0;
    if (p.sphere) p.size = {rnd(0.2f, 0.5f), 0, 0};
    else p.size = {rnd(0.3f, 1), rnd(0.3f, 1), rnd(0.3f, 1)};
    s.props.push_back(p);
  }
  // Shots from head height in every direction. None starts inside a crate (or within a
  // centimetre of one), where engines differ by design; each one's nearest crate, wall or
  // floor lies within 45 m, so that every engine must report a hit for every ray.
  while (s.rays.size() < 1000) {
    const eng::Vec3 o{rnd(-20, 20), 1.6f, rnd(-20, 20)};
    const float a = rnd(0, 6.2831853f);
    const eng::Vec3 d = eng::Vec3(std::cos(a), rnd(-0.1f, 0.05f), std::sin(a)).normalized();
    double nearest = 1e30;
    bool inside = false;
    for (const Box& b : s.boxes) {
      double t;
      if (!enters(b, o, d, t)) inside = true;
      else if (t < nearest) nearest = t;
    }
    if (!inside && nearest < 45) s.rays.push_back({o, d});
  }
  return s;
}

// One record per line, numbers separated by spaces, so that a GDScript reads it as easily:
//   box px py pz sx sy sz qx qy qz qw
//   prop box|sphere px py pz sx sy sz     (a sphere's radius in sx)
//   ray ox oy oz dx dy dz
bool writeScene(const Scene& s, const char* path) {
  std::FILE* f = std::fopen(path, "w");
  if (!f) return false;
  for (const Box& b : s.boxes)
    std::fprintf(f, "box %.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g\n", b.position.x, b.position.y, b.position.z,
                 b.size.x, b.size.y, b.size.z, b.rotation.x, b.rotation.y, b.rotation.z, b.rotation.w);
  for (const Prop& p : s.props)
    std::fprintf(f, "prop %s %.9g %.9g %.9g %.9g %.9g %.9g\n", p.sphere ? "sphere" : "box", p.position.x, p.position.y,
                 p.position.z, p.size.x, p.size.y, p.size.z);
  for (const Ray& r : s.rays)
    std::fprintf(f, "ray %.9g %.9g %.9g %.9g %.9g %.9g\n", r.origin.x, r.origin.y, r.origin.z, r.direction.x,
                 r.direction.y, r.direction.z);
  return std::fclose(f) == 0;
}

bool readScene(const char* path, Scene& s) {
  std::ifstream in(path);
  if (!in) return false;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream l(line);
    std::string kind;
    l >> kind;
    if (kind == "box") {
      Box b;
      l >> b.position.x >> b.position.y >> b.position.z >> b.size.x >> b.size.y >> b.size.z >> b.rotation.x >>
          b.rotation.y >> b.rotation.z >> b.rotation.w;
      if (!l) return false;
      s.boxes.push_back(b);
    } else if (kind == "prop") {
      Prop p;
      std::string shape;
      l >> shape >> p.position.x >> p.position.y >> p.position.z >> p.size.x >> p.size.y >> p.size.z;
      if (!l || (shape != "box" && shape != "sphere")) return false;
      p.sphere = shape == "sphere";
      s.props.push_back(p);
    } else if (kind == "ray") {
      Ray r;
      l >> r.origin.x >> r.origin.y >> r.origin.z >> r.direction.x >> r.direction.y >> r.direction.z;
      if (!l) return false;
      s.rays.push_back(r);
    } else if (!kind.empty()) {
      return false;
    }
  }
  return !s.boxes.empty() && !s.rays.empty();
}

// Bullet's own allocations count too.
void* countedBulletAlloc(size_t size) {
  bench::gAllocations.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(size);
}
void bulletFree(void* p) { std::free(p); }

class System {
 public:
  virtual ~System() = default;
  virtual void keepAwake() = 0;
  virtual void step() = 0;
  virtual bool ray(const Ray& r, float& distance) = 0;
  // The props' positions summed: the same figure from two systems means they simulated alike.
  virtual double state() = 0;
  virtual int awakeBodies() = 0;
};

class EngineSystem : public System {
 public:
  EngineSystem(const Scene& s, bool canSleep, const Settings& set) : canSleep_(canSleep) {
    eng::log::setEcho(false);
    engine_.setFixedDeltaTime(kStep);
    physics_ = &engine_.ensureModule<eng::PhysicsWorld>();
    physics_->solverIterations = set.iterations;
    physics_->sleepDelay = set.sleepTime;
    physics_->sleepLinearSpeed = set.sleepLinear;
    physics_->sleepAngularSpeed = set.sleepAngular;
    for (const Box& b : s.boxes) {
      eng::GameObject& o = engine_.createObject("Static");
      o.transform().setPosition(b.position);
      o.transform().setRotation(b.rotation);
      o.addComponent<eng::BoxCollider>().size = b.size;
    }
    for (const Prop& p : s.props) {
      eng::GameObject& o = engine_.createObject("Prop");
      o.transform().setPosition(p.position);
      if (p.sphere) o.addComponent<eng::SphereCollider>().radius = p.size.x;
      else o.addComponent<eng::BoxCollider>().size = p.size;
      bodies_.push_back(&o.addComponent<eng::Rigidbody>());
    }
    physics_->syncTransforms();
  }
  void keepAwake() override {
    if (!canSleep_)
      for (eng::Rigidbody* b : bodies_) b->wakeUp();
  }
  void step() override {
    physics_->runPhase(eng::ModulePhase::PhysicsSimulate, kStep);
    physics_->runPhase(eng::ModulePhase::PhysicsContacts, kStep);
  }
  double state() override {
    double sum = 0;
    for (eng::Rigidbody* b : bodies_) sum += double(b->position().x) + b->position().y + b->position().z;
    return sum;
  }
  int awakeBodies() override {
    int n = 0;
    for (eng::Rigidbody* b : bodies_) n += !b->isSleeping();
    return n;
  }
  bool ray(const Ray& r, float& distance) override {
    if (!physics_->raycast(r.origin, r.direction, hit_, kRayLength)) return false;
    distance = hit_.distance;
    return true;
  }

 private:
  eng::Engine engine_;
  eng::PhysicsWorld* physics_ = nullptr;
  std::vector<eng::Rigidbody*> bodies_;
  eng::RaycastHit hit_;
  bool canSleep_;
};

// The engine's Bullet set-up without the engine: direct shapes, friction combining to the
// engine's default 0.6, its angular drag as Bullet damping, its sleeping thresholds.
class BulletSystem : public System {
 public:
  BulletSystem(const Scene& s, bool canSleep, const Settings& set) {
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 1024;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 1024;
    config_ = std::make_unique<btDefaultCollisionConfiguration>(info);
    dispatcher_ = std::make_unique<btCollisionDispatcher>(config_.get());
    broadphase_ = std::make_unique<btDbvtBroadphase>();
    solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
    world_ = std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(), config_.get());
    world_->setGravity(btVector3(0, -9.81f, 0));
    world_->setForceUpdateAllAabbs(false);
    const float friction = std::sqrt(0.6f);  // Bullet multiplies the two
    auto pose = [](eng::Vec3 p, eng::Quat q) { return btTransform(btQuaternion(q.x, q.y, q.z, q.w), btVector3(p.x, p.y, p.z)); };
    // Static geometry the usual Bullet way: bodies of mass 0, which Bullet keeps asleep.
    for (const Box& b : s.boxes) {
      auto shape = std::make_unique<btBoxShape>(btVector3(b.size.x, b.size.y, b.size.z) * 0.5f);
      btRigidBody::btRigidBodyConstructionInfo ci(0, nullptr, shape.get());
      ci.m_startWorldTransform = pose(b.position, b.rotation);
      ci.m_friction = friction;
      auto body = std::make_unique<btRigidBody>(ci);
      world_->addRigidBody(body.get());
      shapes_.push_back(std::move(shape));
      statics_.push_back(std::move(body));
    }
    // The engine's angular drag 0.05 per step, as Bullet's fraction lost per second.
    const float angularDamping = float(1.0 - std::pow(1.0 / (1.0 + 0.05 * kStep), 1.0 / kStep));
    for (const Prop& p : s.props) {
      std::unique_ptr<btCollisionShape> shape;
      if (p.sphere) shape = std::make_unique<btSphereShape>(p.size.x);
      else shape = std::make_unique<btBoxShape>(btVector3(p.size.x, p.size.y, p.size.z) * 0.5f);
      btVector3 inertia;
      shape->calculateLocalInertia(1, inertia);
      btRigidBody::btRigidBodyConstructionInfo ci(1, nullptr, shape.get(), inertia);
      ci.m_startWorldTransform = pose(p.position, eng::Quat::identity());
      ci.m_friction = friction;
      ci.m_angularDamping = angularDamping;
      ci.m_linearSleepingThreshold = set.sleepLinear;
      ci.m_angularSleepingThreshold = set.sleepAngular;
      auto body = std::make_unique<btRigidBody>(ci);
      if (!canSleep) body->setActivationState(DISABLE_DEACTIVATION);
      world_->addRigidBody(body.get());
      shapes_.push_back(std::move(shape));
      bodies_.push_back(std::move(body));
    }
    world_->getSolverInfo().m_restitutionVelocityThreshold = 0.5f;
    world_->getSolverInfo().m_numIterations = set.iterations;
    gDeactivationTime = set.sleepTime;
    world_->updateAabbs();
  }
  ~BulletSystem() override {
    for (auto& b : bodies_) world_->removeRigidBody(b.get());
    for (auto& b : statics_) world_->removeRigidBody(b.get());
  }
  void keepAwake() override {}
  int awakeBodies() override {
    int n = 0;
    for (auto& b : bodies_) n += b->isActive();
    return n;
  }
  double state() override {
    double sum = 0;
    for (auto& b : bodies_) {
      const btVector3& p = b->getWorldTransform().getOrigin();
      sum += double(p.x()) + p.y() + p.z();
    }
    return sum;
  }
  void step() override { world_->stepSimulation(kStep, 0, kStep); }
  bool ray(const Ray& r, float& distance) override {
    const btVector3 from(r.origin.x, r.origin.y, r.origin.z);
    const eng::Vec3 e = r.origin + r.direction * kRayLength;
    const btVector3 to(e.x, e.y, e.z);
    btCollisionWorld::ClosestRayResultCallback cb(from, to);
    world_->rayTest(from, to, cb);
    if (!cb.hasHit()) return false;
    distance = float(cb.m_closestHitFraction) * kRayLength;
    return true;
  }

 private:
  std::unique_ptr<btDefaultCollisionConfiguration> config_;
  std::unique_ptr<btCollisionDispatcher> dispatcher_;
  std::unique_ptr<btDbvtBroadphase> broadphase_;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
  std::unique_ptr<btDiscreteDynamicsWorld> world_;
  std::vector<std::unique_ptr<btCollisionShape>> shapes_;
  std::vector<std::unique_ptr<btRigidBody>> statics_;
  std::vector<std::unique_ptr<btRigidBody>> bodies_;
};

int usage() {
  std::fprintf(stderr,
               "usage: bench_peer scene FILE | bench_peer run engine|bullet FILE rays|awake|sleep [HITS] "
               "[iterations=N] [sleep_time=S] [sleep_linear=V] [sleep_angular=W]\n");
  return 2;
}

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

volatile int gSink;  // keeps the timed ray loop from being optimised away

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "scene") == 0) return writeScene(generate(), argv[2]) ? 0 : 1;
  if (argc < 5 || std::strcmp(argv[1], "run") != 0) return usage();
  const std::string system = argv[2], mode = argv[4];
  if ((system != "engine" && system != "bullet") || (mode != "rays" && mode != "awake" && mode != "sleep")) return usage();
  Scene scene;
  if (!readScene(argv[3], scene)) {
    std::fprintf(stderr, "bench_peer: cannot read the scene %s\n", argv[3]);
    return 1;
  }
  Settings settings;
  const char* hitsPath = nullptr;
  for (int i = 5; i < argc; ++i) {
    if (std::strchr(argv[i], '=')) {
      if (!parseSetting(argv[i], settings)) return usage();
    } else if (!hitsPath) {
      hitsPath = argv[i];
    } else {
      return usage();
    }
  }
  const bool canSleep = mode != "awake";
  std::unique_ptr<System> sys;
  if (system == "engine") sys = std::make_unique<EngineSystem>(scene, canSleep, settings);
  else sys = std::make_unique<BulletSystem>(scene, canSleep, settings);

  std::vector<std::string> firstHits;
  double timed = 0, lateTimed = 0;  // late: the second half, when the props have come to rest
  long long count = 0, allocations = 0;
  btAlignedAllocSetCustom(countedBulletAlloc, bulletFree);
  for (int frame = 0; frame < kFrames; ++frame) {
    const bool steady = frame >= kFrames / 2;
    const long long before = bench::allocations();
    if (mode == "rays") {
      float d = 0;
      if (frame == 0) {
        for (const Ray& r : scene.rays) {
          char buf[32] = "0";
          if (sys->ray(r, d)) std::snprintf(buf, sizeof buf, "1 %.6f", d);
          firstHits.emplace_back(buf);
        }
      } else {
        int hits = 0;
        const Clock::time_point t0 = Clock::now();
        for (const Ray& r : scene.rays) hits += sys->ray(r, d);
        const double t = seconds(Clock::now() - t0);
        timed += t;
        if (steady) lateTimed += t;
        count += long(scene.rays.size());
        gSink = hits;
      }
      if (steady) allocations += bench::allocations() - before;
      sys->step();
    } else {
      sys->keepAwake();
      const long long mark = bench::allocations();
      const Clock::time_point t0 = Clock::now();
      sys->step();
      const double t = seconds(Clock::now() - t0);
      timed += t;
      ++count;
      if (steady) {
        lateTimed += t;
        allocations += bench::allocations() - mark;
      }
    }
  }
  btAlignedAllocSetCustom(nullptr, nullptr);
  const long long steadyCount = mode == "rays" ? long(scene.rays.size()) * (kFrames / 2) : kFrames / 2;
  std::printf("RESULT system=%s mode=%s us=%.4f late_us=%.4f allocs=%.4f state=%.6f awake=%d\n", system.c_str(),
              mode.c_str(), timed / double(count) * 1e6, lateTimed / double(steadyCount) * 1e6,
              double(allocations) / double(steadyCount), sys->state(), sys->awakeBodies());
  if (mode == "rays" && hitsPath) {
    std::FILE* f = std::fopen(hitsPath, "w");
    if (!f) return 1;
    for (const std::string& h : firstHits) std::fprintf(f, "%s\n", h.c_str());
    std::fclose(f);
  }
  return 0;
}
