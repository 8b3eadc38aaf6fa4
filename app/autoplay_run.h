#pragma once
// A story mission played by the autoplayer (autoplay/auto_player.h): the briefing skipped as a
// player taps it away, auto fire switched off on its on-screen toggle, then the fight until the
// mission's result or the time limit, ending in one machine-readable result line.
#include <cstdint>
#include <iosfwd>

#include "autoplay/auto_player.h"

namespace eng {
class Engine;
}

namespace app {

class Console;

// Play after the briefing's end before a run counts as timed out.
inline constexpr double kAutoplaySeconds = 300;

struct AutoplayRun {
  autoplay::Style style = autoplay::Style::Idle;
  int mission = 0;
  std::uint64_t seed = 0;
  double playSeconds = kAutoplaySeconds;
};

// Runs the mission already loaded in `engine` frame by frame through `console`; writes
// "result mission=M style=S seed=N outcome=won|lost|timeout time=T hp=H soldiers=... " to `out`.
void runAutoplay(const AutoplayRun& run, eng::Engine& engine, Console& console, std::ostream& out);

}  // namespace app
