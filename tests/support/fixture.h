#pragma once
// Shared test fixtures: an engine with in-memory services, and a component that records the
// hooks it receives.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/base/log.h"

namespace eng::testing {

inline constexpr float kFrame = 1.0f / 60.0f;

class EngineTest : public ::testing::Test {
 protected:
  EngineTest() { log::setEcho(false); }
  ~EngineTest() override { log::setEcho(true); }

  void frames(int n, float dt = kFrame) {
    for (int i = 0; i < n; ++i) engine.step(dt);
  }
  // Runs frames until `seconds` of game time have passed.
  void seconds(double s, float dt = kFrame) { engine.runFor(s, dt); }

  Engine engine;
  LogCapture logs;
};

// Every hook appends "<label>.<hook>" to a shared journal.
class Probe : public Behaviour<Probe> {
 public:
  std::string label;
  std::vector<std::string>* journal = nullptr;
  int updates = 0, fixedUpdates = 0, lateUpdates = 0;

  static void describe(ClassBuilder<Probe>& c) {
    c.op("Ping", &Probe::Ping);
    c.op("Damage", &Probe::Damage);
    c.op("Named", &Probe::Named);
  }
  void note(const char* hook) {
    if (journal) journal->push_back(label + "." + hook);
  }
  void awake() override { note("awake"); }
  void onEnable() override { note("enable"); }
  void start() override { note("start"); }
  void update() override {
    ++updates;
    note("update");
  }
  void fixedUpdate() override { ++fixedUpdates; }  // not journaled: steps depend on frame times
  void lateUpdate() override {
    ++lateUpdates;
    note("late");
  }
  void onDisable() override { note("disable"); }
  void onDestroy() override { note("destroy"); }

  void Ping() { note("Ping"); }
  float damageTaken = 0;
  void Damage(float amount) {
    damageTaken += amount;
    note("Damage");
  }
  Routine Named(float seconds) {
    note("Named.begin");
    co_await wait(seconds);
    note("Named.end");
  }
};

}  // namespace eng::testing
