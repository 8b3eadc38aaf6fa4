// Particle systems: emission, lifetime, the read/write buffer, caps, stopping, world shifts and
// determinism.
#include "platform/render/particles.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "platform/base/math.h"
#include "tests/support/fixture.h"

namespace eng::testing {
namespace {

// Exercises particle systems by working out by hand where particles must be and comparing that
// with what the system reports. The tests set public fields on a system, add particles by burst or
// by rate, step the engine with a chosen frame length, and copy the live particles into a buffer
// to inspect them. Such a buffer is a snapshot, so it has to be read again after each step. The
// determinism test does without the fixture and builds its own engines, because it needs to choose
// their seeds.
class ParticleTest : public EngineTest {
 protected:
  // A stopped system with no spread, so particles start at the emitter along its forward.
  ParticleSystem& make(const char* name = "Sparks") {
    GameObject& o = engine.createObject(name);
    ParticleSystem& ps = o.addComponent<ParticleSystem>();
    // Passing true also discards live particles, so counts start from zero whatever the system did
    // when it was added.
    ps.stop(true);
    ps.shape.enabled = false;
    return ps;
  }
};

TEST_F(ParticleTest, ParticleEmitAddsParticlesAtTheEmitterAlongItsForward) {
  ParticleSystem& ps = make();
  // In world space the particles read back in scene coordinates; in local space they would be
  // relative to the emitter.
  ps.simulationSpace = ParticleSimulationSpace::World;
  ps.transform().setPosition({1, 2, 3});
  ps.transform().setEulerAngles({0, 90, 0});  // forward is +x
  ps.startSpeed = 4;
  ps.startSize = 0.5f;
  ps.startColor = Color::red();
  ps.emit(5);
  // Zero and negative counts add nothing, so the total stays at 5.
  ps.emit(0);
  ps.emit(-3);
  ASSERT_EQ(ps.particleCount(), 5);
  EXPECT_FALSE(ps.isPlaying());  // a burst does not start the emission over time

  std::vector<Particle> live;
  EXPECT_EQ(ps.getParticles(live), 5);
  for (const Particle& p : live) {
    EXPECT_NEAR(distance(p.position, {1, 2, 3}), 0, 1e-5);
    EXPECT_NEAR(distance(p.velocity, {4, 0, 0}), 0, 1e-4);
    EXPECT_FLOAT_EQ(p.remainingLifetime, 5);
    EXPECT_FLOAT_EQ(p.size, 0.5f);
    EXPECT_EQ(p.color, Color::red());
  }
  // Bursts move even while the system is not playing.
  frames(1, 0.5f / 1.5f);
  ps.getParticles(live);
  // The step lasts 0.5 / 1.5, a third of a second; at speed 4 that carries a particle 4/3 along x
  // from its start at 1.
  EXPECT_NEAR(live[0].position.x, 1 + 4 / 3.0f, 1e-4);
}

TEST_F(ParticleTest, ParticleConeSpreadsWithinItsAngleAndSphereOutwards) {
  ParticleSystem& cone = make("Cone");
  cone.shape.enabled = true;
  cone.shape.angle = 20;
  cone.shape.radius = 0.5f;
  cone.emit(200);
  ParticleSystem& ball = make("Ball");
  ball.shape.enabled = true;
  ball.shape.type = ParticleShapeType::Sphere;
  ball.shape.radius = 2;
  ball.emit(200);

  std::vector<Particle> live;
  cone.getParticles(live);
  float widest = 0;
  for (const Particle& p : live) {
    widest = std::max(widest, angle(p.velocity, Vec3::forward()));
    // The cone changes the direction but not the speed, which stays at the default of 5.
    EXPECT_NEAR(p.velocity.magnitude(), 5, 1e-3);
    // Cone particles start on a flat disc of the shape's radius at the emitter, hence z of 0.
    EXPECT_LE(std::hypot(p.position.x, p.position.y), 0.5f + 1e-5f);
    EXPECT_FLOAT_EQ(p.position.z, 0);
  }
  EXPECT_LE(widest, 20.01f);
  EXPECT_GT(widest, 15.0f);  // the spread is actually used

  ball.getParticles(live);
  int backwards = 0;
  for (const Particle& p : live) {
    EXPECT_LE(p.position.magnitude(), 2 + 1e-4f);
    // Sphere particles fly straight out from the centre, so velocity and position point the same
    // way.
    EXPECT_LT(angle(p.velocity, p.position), 0.5f);
    backwards += p.velocity.z < 0;
  }
  // About half of 200 should head towards -z, so 50 is a loose bound that chance will hardly miss.
  // A cone of 20 degrees would give none.
  EXPECT_GT(backwards, 50);
}

TEST_F(ParticleTest, ParticleRateOverTimeAndDuration) {
  ParticleSystem& ps = make();
  ps.emission.rateOverTime = 8;
  ps.duration = 2;
  ps.loop = false;
  ps.play();
  EXPECT_TRUE(ps.isPlaying());
  EXPECT_TRUE(ps.isEmitting());
  // Eight frames of 0.125 s make one second at 8 per second. The step is exact in binary, so no
  // rounding builds up to shift the count.
  frames(8, 0.125f);
  EXPECT_EQ(ps.particleCount(), 8);
  // A one-shot system stops emitting at its duration and stays playing while particles live.
  frames(16, 0.125f);
  // Three seconds have passed, but emission ended at 2 s with 2 * 8 = 16 particles, and the
  // default lifetime of 5 s has let none expire.
  EXPECT_EQ(ps.particleCount(), 16);
  EXPECT_FALSE(ps.isEmitting());
  EXPECT_TRUE(ps.isPlaying());

  // A looping one carries on cycle after cycle.
  ParticleSystem& looping = make("Loop");
  looping.emission.rateOverTime = 4;
  looping.duration = 1;
  // Long enough that nothing dies during the run, so the live count equals the number emitted: 3 s
  // * 4 = 12.
  looping.startLifetime = 100;
  looping.play();
  frames(24, 0.125f);
  EXPECT_EQ(looping.particleCount(), 12);
  EXPECT_TRUE(looping.isEmitting());
  // The time is measured within the cycle, and 3 s is a whole number of 1 s cycles.
  EXPECT_NEAR(looping.time(), 0, 1e-3);
}

TEST_F(ParticleTest, ParticleLifetimeExpiry) {
  ParticleSystem& ps = make();
  ps.startLifetime = 0.5f;
  ps.emit(3);
  frames(4, 0.1f);
  ASSERT_EQ(ps.particleCount(), 3);
  std::array<Particle, 4> buf;
  ASSERT_EQ(ps.getParticles(buf.data(), 4), 3);
  EXPECT_NEAR(buf[0].remainingLifetime, 0.1f, 1e-4);
  EXPECT_FLOAT_EQ(buf[0].startLifetime, 0.5f);
  EXPECT_TRUE(ps.isAlive());
  // The first of these frames lands right at the 0.5 s lifetime, where rounding could go either
  // way; the second takes it clearly past.
  frames(2, 0.1f);
  EXPECT_EQ(ps.particleCount(), 0);
  EXPECT_FALSE(ps.isAlive());
}

TEST_F(ParticleTest, ParticleGetAndSetRoundTripThroughACallersBuffer) {
  ParticleSystem& ps = make();
  ps.simulationSpace = ParticleSimulationSpace::World;
  ps.emit(4);
  std::array<Particle, 8> buf;
  EXPECT_EQ(ps.getParticles(buf.data(), 2), 2);  // capacity bounds the copy
  EXPECT_EQ(ps.getParticles(buf.data(), 8, 3), 1);  // from an offset
  // An offset past the last live particle yields zero, as does a null buffer.
  EXPECT_EQ(ps.getParticles(buf.data(), 8, 9), 0);
  EXPECT_EQ(ps.getParticles(nullptr, 8), 0);

  // Rewrite the newest two: faster, and one of the others dies.
  ASSERT_EQ(ps.getParticles(buf.data(), 8), 4);
  buf[2].velocity = {0, 10, 0};
  buf[3].velocity = {0, 10, 0};
  // No lifetime left means dead: the write drops this particle, and the others move down one place
  // in the same order.
  buf[0].remainingLifetime = 0;
  ps.setParticles(buf.data(), 4);
  ASSERT_EQ(ps.particleCount(), 3);
  frames(1, 0.1f);
  ps.getParticles(buf.data(), 8);
  // This one was buf[1] before the write and kept its speed of 5 along z, so it is at 0.5 after
  // 0.1 s; the two rewritten ones are at 10 * 0.1 = 1 along y.
  EXPECT_NEAR(buf[0].position.z, 0.5f, 1e-4);
  EXPECT_NEAR(buf[1].position.y, 1, 1e-4);
  EXPECT_NEAR(buf[2].position.y, 1, 1e-4);

  // With an offset only that range is written; fewer than live truncates without one.
  Particle slow = buf[2];
  slow.velocity = Vec3::zero();
  // One particle is written at offset 2, so the first two stay and the count remains 3.
  ps.setParticles(&slow, 1, 2);
  ps.getParticles(buf.data(), 8);
  EXPECT_EQ(buf[2].velocity, Vec3::zero());
  EXPECT_EQ(ps.particleCount(), 3);
  ps.setParticles(buf.data(), 1);
  EXPECT_EQ(ps.particleCount(), 1);

  // Emptied first so that the exact count of two warnings belongs to the two refused calls.
  logs.clear();
  ps.setParticles(nullptr, 3);
  ps.setParticles(buf.data(), -1);
  EXPECT_EQ(ps.particleCount(), 1);
  EXPECT_EQ(logs.count(LogLevel::Warning), 2u);
}

TEST_F(ParticleTest, ParticleMaxParticlesCapsBurstsRatesAndWrites) {
  ParticleSystem& ps = make();
  ps.maxParticles = 5;
  ps.emit(10);
  EXPECT_EQ(ps.particleCount(), 5);
  ps.emission.rateOverTime = 100;
  ps.play();
  // The rate asks for 50 particles in this half second, but the first five are still alive and
  // fill the cap.
  frames(5, 0.1f);
  EXPECT_EQ(ps.particleCount(), 5);
  std::vector<Particle> many(9, Particle{{}, {}, 1, 1, 1, Color::white()});
  ps.setParticles(many);
  EXPECT_EQ(ps.particleCount(), 5);
}

TEST_F(ParticleTest, ParticleStopPauseAndDeactivation) {
  ParticleSystem& ps = make();
  ps.emission.rateOverTime = 10;
  ps.startLifetime = 1;
  ps.play();
  frames(5, 0.1f);
  ASSERT_EQ(ps.particleCount(), 5);

  // Stopping ends the emission; what is alive lives out its time.
  ps.stop();
  EXPECT_FALSE(ps.isEmitting());
  EXPECT_TRUE(ps.isPlaying());
  // The oldest particle is at most 0.8 s old after this, still under the lifetime of 1 s.
  frames(3, 0.1f);
  EXPECT_EQ(ps.particleCount(), 5);
  // By now 1.6 s have passed and the last emission was at 0.5 s, so even the youngest has outlived
  // its second.
  frames(8, 0.1f);
  EXPECT_EQ(ps.particleCount(), 0);
  EXPECT_FALSE(ps.isPlaying());

  // Pausing holds everything; play resumes.
  ps.play();
  frames(3, 0.1f);
  ps.pause();
  EXPECT_FALSE(ps.isPlaying());
  std::vector<Particle> before, after;
  ps.getParticles(before);
  frames(5, 0.1f);
  ps.getParticles(after);
  ASSERT_EQ(after.size(), before.size());
  EXPECT_EQ(after[0].position, before[0].position);
  ps.play();
  EXPECT_TRUE(ps.isEmitting());

  ps.stop(true);
  EXPECT_EQ(ps.particleCount(), 0);
  EXPECT_FALSE(ps.isAlive());

  // playOnAwake replays on every activation; deactivation stops and clears.
  ps.playOnAwake = true;
  // Gives the deactivation below something to clear.
  ps.emit(3);
  ps.gameObject().setActive(false);
  EXPECT_EQ(ps.particleCount(), 0);
  frames(2, 0.1f);
  ps.gameObject().setActive(true);
  EXPECT_TRUE(ps.isEmitting());
}

TEST_F(ParticleTest, ParticleGravityPullsByItsModifier) {
  ParticleSystem& ps = make();
  // With no starting speed, gravity is the only source of motion.
  ps.startSpeed = 0;
  ps.gravityModifier = 2;
  ps.emit(1);
  frames(10, 0.05f);
  std::array<Particle, 1> p;
  ps.getParticles(p.data(), 1);
  // Ten frames of 0.05 s make half a second, so the speed is 9.81 * 2 * 0.5 downwards.
  EXPECT_NEAR(p[0].velocity.y, -9.81f * 2 * 0.5f, 1e-3);
  EXPECT_NEAR(p[0].velocity.x, 0, 1e-6);
}

TEST_F(ParticleTest, ParticleWorldShiftMovesWorldSpaceParticlesOnly) {
  ParticleSystem& world = make("World");
  world.simulationSpace = ParticleSimulationSpace::World;
  world.transform().setPosition({500, 0, 0});
  world.emit(3);
  ParticleSystem& local = make("Local");
  local.emit(3);
  ParticleSystem::shiftAll(engine, {-500, 0, 10});

  std::vector<Particle> live;
  world.getParticles(live);
  for (const Particle& p : live) EXPECT_NEAR(distance(p.position, {0, 0, 10}), 0, 1e-3);
  local.getParticles(live);
  // Local particles are stored relative to their emitter, so a shift of the world must not touch
  // their positions.
  for (const Particle& p : live) EXPECT_EQ(p.position, Vec3::zero());
}

TEST(ParticleDeterminism, ParticleSameSeedSameParticles) {
  log::setEcho(false);
  auto run = [](uint64_t seed, uint32_t systemSeed) {
    Engine e(Engine::Options{seed, {}});
    GameObject& o = e.createObject("Smoke");
    ParticleSystem& ps = o.addComponent<ParticleSystem>();
    // Zero leaves the choice to the engine's seed, as the runs with seeds 7 and 8 show by
    // differing; another value fixes the sequence by itself.
    ps.randomSeed = systemSeed;
    ps.shape.type = ParticleShapeType::Sphere;
    for (int i = 0; i < 30; ++i) e.step(0.1f);
    std::vector<Particle> live;
    ps.getParticles(live);
    return live;
  };
  const auto a = run(7, 0), b = run(7, 0), c = run(8, 0), d = run(8, 99), f = run(9, 99);
  // Thirty steps of 0.1 s at the default rate give 30 particles, with none old enough to have
  // expired. No play() is needed, since the system starts by itself.
  ASSERT_EQ(a.size(), 30u);
  ASSERT_EQ(b.size(), a.size());
  bool sameAB = true, sameAC = true, sameDF = true;
  for (std::size_t i = 0; i < a.size(); ++i) {
    sameAB = sameAB && a[i].position == b[i].position && a[i].velocity == b[i].velocity;
    sameAC = sameAC && a[i].position == c[i].position;
    sameDF = sameDF && d[i].position == f[i].position;
  }
  EXPECT_TRUE(sameAB);
  EXPECT_FALSE(sameAC);
  EXPECT_TRUE(sameDF);  // a fixed system seed ignores the engine's
  // The echo setting outlives this test, so it is switched back on for those that follow.
  log::setEcho(true);
}

}  // namespace
}  // namespace eng::testing
