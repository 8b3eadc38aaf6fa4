/*
 * Runs particle systems on the CPU: each system spawns particles from a shape, ages and moves
 * them, and lets callers read or overwrite them. On awake a system joins the engine's module,
 * which steps the active ones in the animation phase. Spawning goes through one routine, whether
 * asked for directly or by the rate over time. Three flags steer it: emitting (new particles
 * come), playing (emitting, or old ones still dying out) and paused (nothing advances). The
 * particle list stays ordered oldest first, which the trimming to the maximum count relies on.
 */
#include "platform/render/particles.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/core/game_object.h"
#include "platform/base/log.h"

namespace eng {

namespace {

// The SplitMix64 step: nearby inputs such as creation indices 7 and 8 give unrelated outputs.
uint64_t mix(uint64_t x) {
  x += 0x9E3779B97F4A7C15ull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

bool finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

// --- the component -------------------------------------------------------------------------

void ParticleSystem::awake() { engine().ensureModule<ParticleSystemModule>().add(*this); }

void ParticleSystem::onEnable() {
  if (playOnAwake) play();
}

// Clears the live particles too, so a system enabled again starts empty.
void ParticleSystem::onDisable() { stop(true); }

void ParticleSystem::onDestroy() {
  if (slot_.owner) slot_.owner->remove(*this);
}

// Seeds on first use and then keeps the sequence, so a later change to randomSeed does nothing
// while the seeded flag is set. With randomSeed 0 the seed combines the engine's seed with the
// creation index: systems differ from each other, yet repeat when both values repeat.
Random& ParticleSystem::rng() {
  if (!state_.seeded) {
    const uint64_t seed = randomSeed != 0 ? randomSeed : mix(engine().random().seed() ^ mix(creationIndex()));
    state_.rng.setSeed(seed);
    state_.seeded = true;
  }
  return state_.rng;
}

// Resuming a paused system that was still emitting keeps its time and carry. Otherwise a system
// that is not emitting begins a new cycle at time 0, and particles still alive stay.
void ParticleSystem::play() {
  if (state_.paused) {
    state_.paused = false;
    if (state_.emitting) return;
  }
  if (state_.playing && state_.emitting) return;
  state_.playing = true;
  state_.emitting = true;
  state_.time = 0;
  state_.emitCarry = 0;
}

// Without clearing, live particles carry on and playing stays true until simulate() sees the last
// one die.
void ParticleSystem::stop(bool clearParticles) {
  state_.emitting = false;
  state_.paused = false;
  state_.emitCarry = 0;
  if (clearParticles) state_.particles.clear();
  if (state_.particles.empty()) state_.playing = false;
}

void ParticleSystem::pause() {
  if (state_.playing || !state_.particles.empty()) state_.paused = true;
}

// While emitting, playing must stay true, or simulate() would stop spawning.
void ParticleSystem::clear() {
  state_.particles.clear();
  if (!state_.emitting) state_.playing = false;
}

// Works on a stopped system as well: simulate() ages and moves particles whether or not playing is
// set.
void ParticleSystem::emit(int n) {
  if (n <= 0) return;
  emitNow(n);
}

void ParticleSystem::emitNow(int n) {
  auto& ps = state_.particles;
  const int cap = std::max(0, maxParticles);
  // Only the free room is filled: with a maximum of 100 and 95 alive, a request for 10 spawns 5. A
  // list already over the maximum gives a negative n, refused below.
  n = std::min(n, cap - static_cast<int>(ps.size()));
  if (n <= 0 || !(startLifetime > 0)) return;
  // Room for the maximum is taken once, so the push_back calls below never reallocate.
  if (ps.capacity() < static_cast<std::size_t>(cap)) ps.reserve(static_cast<std::size_t>(cap));

  Random& r = rng();
  const Transform& t = transform();
  const bool world = simulationSpace == ParticleSimulationSpace::World;
  // World-space particles take the transform's pose at birth and then move independently of it;
  // local ones are stored relative to the system.
  const Vec3 origin = world ? t.position() : Vec3::zero();
  const Quat rot = world ? t.rotation() : Quat::identity();
  // Cone directions draw the cosine evenly between this and 1. Angle 0 gives 1, so all go straight
  // forward; 90 gives about 0, a half sphere.
  const float cosMax = std::cos(clamp(shape.angle, 0.0f, 90.0f) * kDeg2Rad);

  for (int i = 0; i < n; ++i) {
    Vec3 pos = Vec3::zero(), dir = Vec3::forward();
    if (shape.enabled) {
      switch (shape.type) {
        case ParticleShapeType::Cone: {
          // The square root spreads positions evenly over the disc; a plain random radius would
          // crowd the centre.
          const float a = r.value() * 2 * kPi, d = std::max(0.0f, shape.radius) * std::sqrt(r.value());
          pos = {d * std::cos(a), d * std::sin(a), 0};
          // Even over the spherical cap within the cone.
          const float cosT = 1 - r.value() * (1 - cosMax), sinT = std::sqrt(std::max(0.0f, 1 - cosT * cosT));
          const float b = r.value() * 2 * kPi;
          dir = {sinT * std::cos(b), sinT * std::sin(b), cosT};
          break;
        }
        case ParticleShapeType::Sphere: {
          // An even z with an even angle covers the sphere's surface evenly. The cube root below
          // does the same for the volume, and each particle flies outward from the centre.
          const float z = r.value() * 2 - 1, a = r.value() * 2 * kPi, s = std::sqrt(std::max(0.0f, 1 - z * z));
          dir = {s * std::cos(a), s * std::sin(a), z};
          pos = dir * (std::max(0.0f, shape.radius) * std::cbrt(r.value()));
          break;
        }
        case ParticleShapeType::Box:
          // Only the position varies; the direction stays forward.
          pos = {(r.value() - 0.5f) * shape.boxSize.x, (r.value() - 0.5f) * shape.boxSize.y,
                 (r.value() - 0.5f) * shape.boxSize.z};
          break;
      }
    }
    Particle p;
    p.position = origin + rot * pos;
    p.velocity = rot * dir * startSpeed;
    p.remainingLifetime = p.startLifetime = startLifetime;
    p.size = startSize;
    p.color = startColor;
    ps.push_back(p);
  }
}

void ParticleSystem::simulate(float dt, Vec3 gravity) {
  // Written as a negation so that a NaN step is refused along with zero and negative ones.
  if (state_.paused || !(dt > 0)) return;
  auto& ps = state_.particles;

  if (!ps.empty()) {
    // Oldest first, so an order-keeping sweep.
    for (Particle& p : ps) p.remainingLifetime -= dt;
    std::erase_if(ps, [](const Particle& p) { return !(p.remainingLifetime > 0); });
    // Reached when maxParticles was lowered during play: the oldest, at the front, go first.
    if (static_cast<int>(ps.size()) > std::max(0, maxParticles))
      ps.erase(ps.begin(), ps.end() - std::max(0, maxParticles));
    Vec3 g = gravity * gravityModifier;
    // Local velocities are in the system's axes, so world gravity must be turned into them.
    if (simulationSpace == ParticleSimulationSpace::Local && gravityModifier != 0)
      g = transform().inverseTransformDirection(g);
    const Vec3 dv = g * dt;
    for (Particle& p : ps) {
      // Velocity changes before position, so the move already uses the new speed. Particles
      // spawned further down are not aged or moved until the next step.
      p.velocity += dv;
      p.position += p.velocity * dt;
    }
  }

  if (state_.playing && state_.emitting) {
    float emitDt = dt;
    const float cycle = std::max(duration, kMinDuration);
    state_.time += dt;
    if (state_.time >= cycle) {
      if (loop) {
        state_.time = std::fmod(state_.time, cycle);
      } else {
        // Only the part of the step inside the cycle emits: duration 5, time 4.9 and dt 0.3 reach
        // 5.2, leaving 0.1. Emitting is already off by then, but this last share is still spawned
        // below.
        emitDt = std::max(0.0f, dt - (state_.time - cycle));
        state_.time = cycle;
        state_.emitting = false;
      }
    }
    if (emission.enabled && emission.rateOverTime > 0 && std::isfinite(emission.rateOverTime)) {
      // The fraction carries over: 10 per second at dt 0.25 gives 2.5, so 2 spawn and 0.5 waits;
      // the next step reaches 3.0 and spawns 3. Whole particles refused for lack of room are
      // dropped, not saved up.
      state_.emitCarry += emission.rateOverTime * emitDt;
      const float whole = std::floor(state_.emitCarry);
      state_.emitCarry -= whole;
      // The bound comes before the cast because converting a float too large for int is undefined.
      if (whole >= 1) emitNow(static_cast<int>(std::min(whole, 1e6f)));
    }
  }
  if (state_.playing && !state_.emitting && ps.empty()) state_.playing = false;
}

int ParticleSystem::getParticles(Particle* out, int capacity, int offset) const {
  const auto& ps = state_.particles;
  if (!out || capacity <= 0 || offset < 0 || offset >= static_cast<int>(ps.size())) return 0;
  const int n = std::min(capacity, static_cast<int>(ps.size()) - offset);
  std::copy_n(ps.begin() + offset, n, out);
  return n;
}

int ParticleSystem::getParticles(std::vector<Particle>& out) const {
  out.assign(state_.particles.begin(), state_.particles.end());
  return static_cast<int>(out.size());
}

// Replaces the whole list: entries beyond maxParticles are dropped, then those with no lifetime
// left. A count of 0 empties it.
void ParticleSystem::setParticles(const Particle* in, int count) {
  if (count < 0 || (!in && count > 0)) {
    log::warning("particle system on '" + gameObject().name() + "': setParticles given no buffer or a negative count");
    return;
  }
  auto& ps = state_.particles;
  const int cap = std::max(0, maxParticles);
  if (ps.capacity() < static_cast<std::size_t>(cap)) ps.reserve(static_cast<std::size_t>(cap));
  ps.assign(in, in + std::min(count, cap));
  std::erase_if(ps, [](const Particle& p) { return !(p.remainingLifetime > 0); });
  if (ps.empty() && !state_.emitting) state_.playing = false;
}

// Overwrites existing particles from offset on and never grows the list: with 10 alive, offset 8
// and count 5, only 2 are written. Removing expired entries moves later ones to lower indices.
void ParticleSystem::setParticles(const Particle* in, int count, int offset) {
  auto& ps = state_.particles;
  if (count < 0 || offset < 0 || (!in && count > 0)) {
    log::warning("particle system on '" + gameObject().name() + "': setParticles given no buffer or a negative count");
    return;
  }
  if (offset >= static_cast<int>(ps.size())) return;
  const int n = std::min(count, static_cast<int>(ps.size()) - offset);
  std::copy_n(in, n, ps.begin() + offset);
  std::erase_if(ps, [](const Particle& p) { return !(p.remainingLifetime > 0); });
  if (ps.empty() && !state_.emitting) state_.playing = false;
}

// Local particles are skipped because their positions are relative to the system.
void ParticleSystem::shift(Vec3 offset) {
  if (simulationSpace != ParticleSimulationSpace::World || !finite(offset)) return;
  for (Particle& p : state_.particles) p.position += offset;
}

void ParticleSystem::shiftAll(Engine& engine, Vec3 offset) {
  if (ParticleSystemModule* m = engine.module<ParticleSystemModule>()) m->shiftAll(offset);
}

// --- the module ----------------------------------------------------------------------------

ParticleSystemModule::ParticleSystemModule(Engine&) : systems_(*this, 64) {}

void ParticleSystemModule::shiftAll(Vec3 offset) {
  // Checked here as well so that a bad offset gives one warning; shift() ignores it silently.
  if (!finite(offset)) {
    log::warning("particle shift refused: the offset is not a number");
    return;
  }
  systems_.forEach([&](ParticleSystem& s) { s.shift(offset); });
}

void ParticleSystemModule::runPhase(ModulePhase phase, float dt) {
  if (phase != ModulePhase::Animation) return;
  systems_.compact();
  systems_.forEach([&](ParticleSystem& s) {
    // A simulationSpeed of 0 or below freezes the system, since simulate() refuses such a step.
    if (s.isActiveAndEnabled()) s.simulate(dt * s.simulationSpeed, gravity);
  });
}

}  // namespace eng
