/*
 * Lets the automatic player play one mission and writes a single result line. The loop first taps
 * the briefing away, then binds the player and the tally and alternates between the player's
 * decision, one console frame and the tally. A finished level gives "won" or "lost"; running out
 * of play time, a console that stops or a missing controller leaves "timeout".
 */
#include "app/autoplay_run.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "app/console.h"
#include "autoplay/tally.h"
#include "missions/game_controller.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "player/fps_player.h"

namespace app {

namespace {

constexpr double kTapEvery = 0.25;  // seconds between taps on the briefing's skip

bool activeObject(const eng::ObjectRef& o) { return o.get() && o->activeInHierarchy(); }

// A tap on a button, as the console's `click` gives it, once it shows.
void tap(Console& console, const char* object) {
  // A missing or hidden button is passed over silently, so callers may tap before it shows.
  const eng::GameObject* o = console.findObject(object);
  if (!o || !o->activeInHierarchy()) return;
  const std::string words[] = {"click", object};
  console.run(words);
}

}  // namespace

void runAutoplay(const AutoplayRun& run, eng::Engine& engine, Console& console, std::ostream& out) {
  autoplay::AutoPlayer player(run.style, run.seed);
  autoplay::Tally tally;
  eng::GameObject* controllerObject = engine.find("GameController");
  GameController* gc = controllerObject ? controllerObject->getComponent<GameController>() : nullptr;
  const float dt = console.options().frameDt;

  const char* outcome = "timeout";
  // Negative means "not yet". With lastTap at -1 the first tap is due at once, since even at time
  // 0 a full second seems to have passed.
  double briefingEnd = -1, resultAt = -1, lastTap = -1;
  bool autofireOff = false;
  const bool trace = std::getenv("BREACHLINE_AUTOPLAY_TRACE") != nullptr;
  while (true) {
    const double now = engine.time().time;
    if (!gc) break;
    if (briefingEnd < 0) {
      // Play begins only when the soldiers may fire and the control panel shows. Play time counts
      // from here, so the briefing uses none of it.
      if (!gc->soldiersHoldFire() && activeObject(gc->ControllerPanel)) {
        briefingEnd = now;
        player.bind(engine);
        tally.bind(engine, player.playerObject());
      } else if (now - lastTap >= kTapEvery) {
        tap(console, "onOff");
        lastTap = now;
      }
    } else {
      if (!autofireOff) {
        // The toggle shows "Autofirefalse" while auto fire is on.
        tap(console, "Autofirefalse");
        autofireOff = true;
      }
      if (gc->isFinishedLevel) {
        // Either of the two success objects being active counts as a win.
        outcome = activeObject(gc->VictoryEffect) || activeObject(gc->SuccessScreen) ? "won" : "lost";
        resultAt = now;
        break;
      }
      if (now - briefingEnd >= run.playSeconds) break;
      player.step(engine, dt);
      // Prints on the first frame of each half second. The factor 0.999 keeps a frame that lies a
      // whole dt past the mark, give or take rounding, from printing as well.
      if (trace && std::fmod(now - briefingEnd, 0.5) < dt * 0.999)
        std::fprintf(stderr, "[%7.2f] %s\n", now - briefingEnd, player.state().c_str());
    }
    if (!console.stepFrame()) break;
    // Runs after the frame, so it sees that frame's effects; the frame that finishes the level is
    // not tallied.
    if (briefingEnd >= 0 && tally.bound() && !gc->isFinishedLevel) tally.step(dt);
  }
  // Without a finish the clock's present reading is the end: a briefing over at 12.5 and a stop at
  // 72.5 print time=60.00.
  if (resultAt < 0) resultAt = engine.time().time;

  const FPSPlayer* p = player.playerObject();
  const float hp = p ? p->hitPoints : 0;
  char head[200];
  // Health that is not finite prints as 0 and negative health is raised to 0; a briefing that
  // never ended prints time 0.00.
  std::snprintf(head, sizeof head, "result mission=%d style=%s seed=%llu outcome=%s time=%.2f hp=%.0f ", run.mission,
                std::string(autoplay::styleName(run.style)).c_str(), static_cast<unsigned long long>(run.seed), outcome,
                briefingEnd < 0 ? 0.0 : resultAt - briefingEnd, std::isfinite(hp) ? std::fmax(hp, 0.0f) : 0.0f);
  out << head << tally.fields() << std::endl;
}

}  // namespace app
