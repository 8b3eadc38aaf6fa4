#pragma once
// Turns at the trigger for a squad: only a few of its guns start firing cycles at a time, the
// rest hold their fire in cover until a turn passes to them (its holder falls, stops being aware
// or has not fired for a while, after which it rests a turn). A story mission's squad shares one; guns without it fire freely.
#include <algorithm>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/handle.h"

namespace Brisvane {

class GunScript;

class FireTurns : public eng::Behaviour<FireTurns> {
 public:
  int turns = 0;         // guns that may fire at once; 0 or less: any number
  float turnLength = 4;  // seconds without a shot after which a gun's turn passes on

  // Whether `gun` may start a firing cycle at game time `now`: it holds a turn, or takes a free one.
  bool Take(GunScript& gun, double now);
  // `gun` fired a shot at `now`: its turn lasts on.
  void Fired(const GunScript& gun, double now);
  int Holders() const {
    return static_cast<int>(std::count_if(holders_.begin(), holders_.end(), [](const Turn& t) { return !t.resting; }));
  }

 private:
  struct Turn {
    eng::Ref<GunScript> gun;
    double since;  // the last shot of a turn held, or the start of a rest
    bool resting;  // lost its turn for want of shots: takes none while all are held, for one turn length
  };
  std::vector<Turn> holders_;
};

}  // namespace Brisvane
