#include "characters/squad/fire_turns.h"

#include <algorithm>

#include "characters/squad/gun_script.h"

namespace Brisvane {

bool FireTurns::Take(GunScript& gun, double now) {
  if (turns <= 0) return true;
  std::erase_if(holders_, [&](const Turn& t) {
    const GunScript* g = t.gun.get();
    return !g || !g->enabled() || !g->aware || (t.resting && now - t.since > turnLength);
  });
  int held = 0;
  Turn* mine = nullptr;
  for (Turn& t : holders_) {
    if (!t.resting && now - t.since > turnLength) {  // a turn without a shot: it rests one turn
      t.resting = true;
      t.since = now;
    }
    if (t.gun.get() == &gun) mine = &t;
    if (!t.resting) ++held;
  }
  if (mine && !mine->resting) return true;
  if (held >= turns) return false;  // a resting gun waits too: the others waiting go first
  if (mine) {
    *mine = {&gun, now, false};
  } else {
    holders_.push_back({&gun, now, false});
  }
  return true;
}

void FireTurns::Fired(const GunScript& gun, double now) {
  for (Turn& t : holders_)
    if (t.gun.get() == &gun && !t.resting) t.since = now;
}

}  // namespace Brisvane
