// Random-input missions: seeded runs of the mission scene with random stored progress and random
// presses, holds, axes and clicks, driven through the console as a script would drive them. A run
// fails on a crash or a sanitizer report (the test dies), on a position or rotation that is not
// finite, or when it does not end within its time. BREACHLINE_SOAK_MISSIONS sets the number of
// runs; a failing run prints the script that replays it.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "app/console.h"
#include "app/text.h"
#include "content/building_v2.h"
#include "content/scenes.h"
#include "core/game_manager.h"
#include "platform/base/log.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/input/input.h"
#include "platform/ui/ui.h"
#include "tests/reliability/game_process.h"

namespace reliability {
namespace {

// Aborts the process, printing the script so far, when a run does not end in time.
class Watchdog {
 public:
  // The watching thread starts here and sleeps until a run is armed; one watchdog serves all the
  // runs of a test.
  Watchdog() : thread_([this] { watch(); }) {}
  ~Watchdog() {
    {
      // Setting the flag under the lock keeps the thread from missing it between its test of stop_
      // and its wait, which would leave join() waiting.
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
  }
  // Starts the time limit for one run. Only the pointer to the script is kept, so the message
  // shows the text as it has grown by then; the string must outlive the run up to disarm().
  void arm(double seconds, const std::string* script, std::string what) {
    std::lock_guard lock(mutex_);
    deadline_ = std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                       std::chrono::duration<double>(seconds));
    script_ = script;
    what_ = std::move(what);
    armed_ = true;
    wake_.notify_all();
  }
  // No wake-up is needed: if the thread is still in its timed wait, it wakes at the old deadline,
  // finds armed_ false and goes back to the untimed wait.
  void disarm() {
    std::lock_guard lock(mutex_);
    armed_ = false;
  }

 private:
  void watch() {
    std::unique_lock lock(mutex_);
    while (!stop_) {
      if (!armed_) {
        wake_.wait(lock);
        continue;
      }
      // A timeout alone is not enough: the lock is taken again before the wait returns, and in
      // between the run may have been disarmed or a new one armed with a later deadline. So the
      // flags and the clock are checked once more.
      if (wake_.wait_until(lock, deadline_) == std::cv_status::timeout && armed_ && !stop_ &&
          std::chrono::steady_clock::now() >= deadline_) {
        std::fprintf(stderr, "%s did not end in time; its script so far:\n%s\n", what_.c_str(),
                     script_ ? script_->c_str() : "");
        // The main thread may be stuck inside a command and can't be made to return, so the whole
        // process ends.
        std::abort();
      }
    }
  }
  std::mutex mutex_;
  std::condition_variable wake_;
  std::chrono::steady_clock::time_point deadline_;
  const std::string* script_ = nullptr;
  std::string what_;
  bool armed_ = false;
  bool stop_ = false;
  // Declared last so that the mutex, the condition and the flags are initialized before the thread
  // starts using them.
  std::thread thread_;
};

bool finite(eng::Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool finite(eng::Quat q) { return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w); }

// The first object whose world position or rotation is not finite, or "".
std::string nonFinite(const eng::Engine& engine, std::vector<eng::GameObject*>& scratch) {
  // The caller's vector is reused, since this check runs after every command.
  scratch.clear();
  engine.allObjects(scratch);
  for (eng::GameObject* o : scratch) {
    const eng::Transform& t = o->transform();
    // The local scale is checked too. The message gives the position in each case, so finite
    // numbers in it mean that the rotation or the scale is at fault.
    if (!finite(t.position()) || !finite(t.rotation()) || !finite(t.localScale())) {
      return "'" + o->name() + "' at " + app::formatVec3(t.position());
    }
  }
  return {};
}

// The counters belong to the shared GameManager rather than to a run's engine, so they are cleared
// to keep one run's counts out of the next.
void resetCounters() {
  GameManager& gm = GameManager::Instance();
  gm.KilledEnemiesCount = gm.HeadShotCount = gm.BombDiffuseCount = gm.PlayerKillCount = gm.EnemyKillCount = 0;
}

// One random value for an axis: mostly ordinary stick and pointer motion, sometimes extreme.
std::string axisValue(std::mt19937_64& rng) {
  static const char* const kExtremes[] = {"0", "1", "-1", "1e6", "-1e6", "3.4e38", "-3.4e38", "1e300", "1e-30", "-1e-45"};
  // About one draw in four takes an extreme; the others lie between -2 and 2 with three decimals,
  // somewhat beyond a stick's usual -1 to 1.
  if (rng() % 4 == 0) return kExtremes[rng() % std::size(kExtremes)];
  return app::fixed(std::uniform_real_distribution<double>(-2, 2)(rng), 3);
}

// Totals over all runs, for the line printed at the end. A click is counted both as a command and
// as a click.
struct Figures {
  int runs = 0;
  std::uint64_t frames = 0, commands = 0, clicks = 0;
};

// Plays one mission. The seed drives both the choice of commands and the engine. There is no early
// return, so the watchdog is disarmed before `script` goes away, even after a failure.
void soak(std::uint64_t seed, double missionSeconds, Figures& figures, Watchdog& watchdog) {
  std::mt19937_64 rng(seed);
  resetCounters();
  eng::Engine::Options options;
  options.seed = seed;
  eng::Engine engine(options);
  registerAllScenes(engine);
  // 60 stands twice, so half of the runs use it and a quarter each use 30 and 120.
  const int fps = std::array{30, 60, 60, 120}[rng() % 4];
  app::Console::Options consoleOptions;
  consoleOptions.frameDt = 1.0f / static_cast<float>(fps);
  consoleOptions.maxSeconds = missionSeconds;
  app::Console console(engine, consoleOptions);
  engine.loadSceneNow(firstScene());

  // The first line is a comment holding the command-line options for a replay; run() adds each
  // command below it.
  std::string script = "# breachline --headless --fps " + std::to_string(fps) + " --seed " + std::to_string(seed) +
                       " --max-seconds " + app::fixed(missionSeconds) + " --script -\n";
  watchdog.arm(120, &script, "random mission with seed " + std::to_string(seed));
  std::vector<eng::GameObject*> objects, buttons;
  // The line is recorded before it is executed, so a command that hangs is already in the
  // watchdog's printout. ASSERT_TRUE returns from this lambda only, which is why the loop below
  // asks for a fatal failure itself.
  auto run = [&](const std::string& line) {
    script += line + "\n";
    console.execute(line);
    ++figures.commands;
    const std::string bad = nonFinite(engine, objects);
    ASSERT_TRUE(bad.empty()) << "seed " << seed << ": " << bad << " after\n" << script;
  };

  // Stored progress as an edited or damaged save might hold it.
  const int level = static_cast<int>(rng() % 23) - 1;  // -1 and 20, 21: no such mission
  run("setkey Level " + std::to_string(level));
  run(rng() % 2 ? "setkey AssaultMissions 1" : "setkey BattleroyaleMissions 1");
  run("setkey TDM " + std::to_string(rng() % 3 == 0 ? 1 : 0));
  // From -2 to 11. The cast comes before the subtraction, as the unsigned remainder would wrap
  // instead of going negative.
  run("setkey SelectedGunIndex " + std::to_string(static_cast<int>(rng() % 14) - 2));
  run("setkey GameCurrency " + std::to_string(static_cast<int>(rng() % 2001) - 1000));
  // The keys are stored before the scene is loaded, so the mission starts with them in place.
  run("load " + std::string(kBuildingV2Scene));
  run("frames 1");

  const auto& names = eng::TouchInput::standardButtons();
  const auto& axes = eng::TouchInput::standardAxes();
  while (!console.limitReached() && !::testing::Test::HasFatalFailure()) {
    switch (rng() % 8) {
      case 0: run("press " + app::quoteWord(names[rng() % names.size()])); break;
      case 1: run("hold " + app::quoteWord(names[rng() % names.size()])); break;
      case 2: run("release " + app::quoteWord(names[rng() % names.size()])); break;
      case 3: run("axis " + app::quoteWord(axes[rng() % axes.size()]) + " " + axisValue(rng)); break;
      case 4: {
        objects.clear();
        buttons.clear();
        engine.allObjects(objects);
        // Only buttons active at this moment are candidates. With none, the step issues no command
        // and the loop draws again.
        for (eng::GameObject* o : objects)
          if (o->getComponent<eng::Button>() && o->activeInHierarchy()) buttons.push_back(o);
        if (!buttons.empty()) {
          run("click " + app::quoteWord(buttons[rng() % buttons.size()]->name()));
          ++figures.clicks;
        }
        break;
      }
      case 5: run("wait " + app::fixed(std::uniform_real_distribution<double>(0.05, 0.6)(rng), 2)); break;
      // Draws 6 and 7 both land here, so about a quarter of the steps just advance the game by 1
      // to 8 frames.
      default: run("frames " + std::to_string(1 + rng() % 8)); break;
    }
  }
  watchdog.disarm();
  figures.frames += console.framesStepped();
  ++figures.runs;
}

TEST(RandomMissions, NoCrashNoNonFiniteTransformAndEveryRunEnds) {
  const int runs = countFromEnv("BREACHLINE_SOAK_MISSIONS", 24);
  const bool echo = eng::log::echo();
  eng::log::setEcho(false);
  Watchdog watchdog;
  Figures figures;
  std::mt19937_64 rng(baseSeed() + 2);
  for (int i = 0; i < runs && !::testing::Test::HasFatalFailure(); ++i) {
    const double seconds = std::uniform_real_distribution<double>(2, 6)(rng);
    // Each run gets a seed of its own from this generator, so its commands don't depend on how
    // many numbers earlier runs drew.
    soak(rng(), seconds, figures, watchdog);
  }
  eng::log::setEcho(echo);
  std::cout << "[ figures  ] random missions: " << figures.runs << " runs, " << figures.frames << " frames, "
            << figures.commands << " commands (" << figures.clicks << " clicks), 0 crashes, 0 non-finite transforms\n";
}

}  // namespace
}  // namespace reliability
