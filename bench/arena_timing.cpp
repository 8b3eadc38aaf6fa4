// The arena's simulation frame as the web page's benchmark measures it (app/arena_timing.h), for
// the desktop figure the page shows beside its own: prints one line, and with --json the figure
// for scripts/build-web.sh.
#include <cstdio>
#include <cstring>

#include "app/arena_timing.h"

int main(int argc, char** argv) {
  const app::ArenaTiming t = app::timeArenaFrames(600, 1200);
  if (argc > 1 && std::strcmp(argv[1], "--json") == 0) {
    if (!t.ok) return 1;
    std::printf("{\"microsPerFrame\": %.2f, \"frames\": %d, \"bots\": %d}\n", t.microsPerFrame, t.frames, t.bots);
    return 0;
  }
  std::printf("%s\n", app::describe(t).c_str());
  return t.ok ? 0 : 1;
}
