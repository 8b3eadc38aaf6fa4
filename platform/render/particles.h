#pragma once
// Particle systems: simple emitters whose live particles (position, velocity, lifetime, size,
// colour) are plain state that scripts read and rewrite; the windowed backend draws them.
//
//   auto& sparks = obj.addComponent<eng::ParticleSystem>();
//   sparks.playOnAwake = false;
//   sparks.emit(20);
//   std::array<eng::ParticleSystem::Particle, 256> buf;
//   int n = sparks.getParticles(buf.data(), buf.size());
//   for (int i = 0; i < n; ++i) buf[i].velocity *= 2;
//   sparks.setParticles(buf.data(), n);
//
// Simulation: ParticleSystemModule, in ModulePhase::Animation, on the scaled frame time ×
// simulationSpeed, for every system on an active object with the component enabled. Each frame
// particles age (those out of lifetime are removed), then move (velocity += gravity ×
// gravityModifier × dt, position += velocity × dt), then the emission over time adds its
// particles at the emitter. emit(n) adds particles at once, whether the system plays or not,
// and existing particles keep moving while the system is stopped (not while paused).
//
// Playing: play() starts emitting over time (or resumes a pause); after `duration` a looping
// system starts its next cycle, a one-shot one stops emitting. stop() stops emitting (and with
// clear = true removes the particles). isPlaying() is true from play() until emission has
// stopped and the last particle has died; isEmitting() only while emitting; a paused system is
// not playing. playOnAwake plays whenever the object becomes active with the component enabled
// (creation and every reactivation); deactivation or disabling stops and clears.
//
// Particles are kept oldest first, so the newest are at the end. Positions and velocities are
// in the simulation space: the emitter's local space (Local: particles follow the object; its
// scale is ignored) or world space (World). A world recentre moves world-space particles with
// shiftAll(); local-space ones move with their object. Storage for maxParticles is reserved at
// the first emission, so a system in its steady state does not allocate. Random numbers come
// from a generator per system seeded from randomSeed, or when that is 0 from the engine's seed
// and the component's creation order, so a run is the same for the same seed.
#include <cstdint>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/engine.h"
#include "platform/core/member_list.h"
#include "platform/base/math.h"
#include "platform/base/random.h"

namespace eng {

class ParticleSystemModule;

enum class ParticleSimulationSpace : uint8_t { Local, World };
enum class ParticleShapeType : uint8_t {
  Cone,    // from a disc of `radius` across the forward axis, within `angle` of forward
  Sphere,  // from inside a ball of `radius`, outwards
  Box,     // from inside a box of `boxSize` centred on the emitter, along forward
};

struct ParticleShape {
  bool enabled = true;  // off: every particle starts at the emitter, along forward
  ParticleShapeType type = ParticleShapeType::Cone;
  float angle = 25;   // cone: largest angle from forward, degrees (0..90)
  float radius = 1;   // cone base and sphere
  Vec3 boxSize = Vec3::one();
};

struct ParticleEmission {
  bool enabled = true;
  float rateOverTime = 10;  // particles per second while emitting
};

struct Particle {
  Vec3 position;
  Vec3 velocity;
  float remainingLifetime = 0;  // seconds; a particle set to 0 or less is removed
  float startLifetime = 0;
  float size = 1;
  Color color = Color::white();
};

class ParticleSystem : public Behaviour<ParticleSystem> {
 public:
  using Particle = eng::Particle;
  using SimulationSpace = ParticleSimulationSpace;

  static constexpr float kMinDuration = 0.05f;
  float duration = 5;  // seconds per emission cycle (at least kMinDuration)
  bool loop = true;
  bool playOnAwake = true;
  float startLifetime = 5;
  float startSpeed = 5;
  float startSize = 1;
  Color startColor = Color::white();
  float gravityModifier = 0;
  int maxParticles = 1000;
  float simulationSpeed = 1;
  ParticleEmission emission;
  ParticleShape shape;
  ParticleSimulationSpace simulationSpace = ParticleSimulationSpace::Local;
  uint32_t randomSeed = 0;  // 0: derived from the engine's seed

  void play();
  void stop(bool clear = false);
  void pause();
  void clear();
  // Adds up to n particles now (fewer when maxParticles is reached); n <= 0 does nothing.
  void emit(int n);

  bool isPlaying() const { return state_.playing && !state_.paused; }
  bool isEmitting() const { return state_.playing && state_.emitting && !state_.paused; }
  bool isPaused() const { return state_.paused; }
  // Playing, or has live particles.
  bool isAlive() const { return state_.playing || !state_.particles.empty(); }
  int particleCount() const { return static_cast<int>(state_.particles.size()); }
  // Seconds into the current emission cycle.
  float time() const { return state_.time; }

  // Copies up to `capacity` live particles from index `offset` (oldest first) into `out`;
  // returns how many were copied. Bad arguments copy nothing.
  int getParticles(Particle* out, int capacity, int offset = 0) const;
  // Resizes `out` to the live count and fills it; returns the count.
  int getParticles(std::vector<Particle>& out) const;
  // Replaces all live particles by `count` from `in` (at most maxParticles); particles with no
  // lifetime left are dropped.
  void setParticles(const Particle* in, int count);
  // Overwrites live particles from index `offset` on, keeping the others; particles past the
  // live count are ignored.
  void setParticles(const Particle* in, int count, int offset);
  void setParticles(const std::vector<Particle>& in) { setParticles(in.data(), static_cast<int>(in.size())); }

  // Moves this system's world-space particles.
  void shift(Vec3 offset);
  // Moves the world-space particles of every system of the engine (a world recentre).
  static void shiftAll(Engine& engine, Vec3 offset);

  void awake() override;
  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;

 private:
  friend class ParticleSystemModule;
  // Live state; copies of a system start empty and stopped.
  struct State {
    std::vector<Particle> particles;
    float time = 0;
    float emitCarry = 0;  // fraction of a particle owed to the emission rate
    bool playing = false, emitting = false, paused = false;
    bool seeded = false;
    Random rng;
    State() = default;
    State(const State&) {}
    State& operator=(const State&) { return *this; }
  };

  void simulate(float dt, Vec3 gravity);
  void emitNow(int n);
  Random& rng();

  State state_;
  MemberSlot<ParticleSystemModule> slot_;
};

class ParticleSystemModule : public EngineModule {
 public:
  explicit ParticleSystemModule(Engine& engine);
  ParticleSystemModule(const ParticleSystemModule&) = delete;
  ParticleSystemModule& operator=(const ParticleSystemModule&) = delete;

  Vec3 gravity{0, -9.81f, 0};  // scaled by each system's gravityModifier

  std::size_t systemCount() const { return systems_.size(); }
  void shiftAll(Vec3 offset);
  void runPhase(ModulePhase phase, float dt) override;

 private:
  friend class ParticleSystem;
  void add(ParticleSystem& s) { systems_.add(s); }
  void remove(ParticleSystem& s) { systems_.remove(s); }

  // In creation order; destroyed systems' holes are squeezed out before each walk.
  MemberList<ParticleSystem, ParticleSystemModule, &ParticleSystem::slot_> systems_;
};

}  // namespace eng
