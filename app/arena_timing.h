#pragma once
// The arena's simulation frame timed the same way on the desktop and in the browser: a match in
// "TDM_Building_v2" with the seven squad soldiers fighting and the player walking and firing,
// stepped at 60 frames a second without drawing. The page's benchmark (index.html?bench) runs it
// and shows the figure beside the desktop's (bench_arena_timing, run by scripts/build-web.sh).
// It builds its own engine; the game's own state (GameManager) is shared, so it is not run
// beside a game in progress.
#include <string>

namespace app {

struct ArenaTiming {
  bool ok = false;
  std::string error;        // why not, when !ok
  int frames = 0;           // timed frames
  double microsPerFrame = 0;
  int bots = 0;             // soldiers in the match while timed
};

// Steps the match's intro and `warmup` frames of fighting, then times `frames` frames.
ArenaTiming timeArenaFrames(int warmup, int frames);

// One line for the page and the terminal: "arena simulation frame: 52.1 us (600 frames, 7 bots)".
std::string describe(const ArenaTiming& t);

}  // namespace app
