#pragma once
// What every front-end screen does the same way: the click sounds of the one SoundManager, an
// ad request at a screen change, showing and hiding referenced objects, and a coin counter that
// rewrites its label only when the balance changes.
#include <climits>

#include "platform/core/handle.h"
#include "platform/ui/ui.h"

class SoundManager;

namespace eng {
class Engine;
}

namespace screen {

// The live SoundManager, or null before the first scene made it.
SoundManager* sound();
// The next ad of sequence 0, when the ad manager is there.
void requestAd();
// Sets an object's own active flag; an empty reference is skipped.
void show(const eng::ObjectRef& object, bool on);

// A label showing "GameCurrency" in decimal.
class CoinCounter {
 public:
  void refresh(eng::Engine& engine, const eng::Ref<eng::Text>& label);

 private:
  int shown_ = INT_MIN;
  eng::Ref<eng::Text> label_;  // the label last written: a new one is written at once
};

}  // namespace screen
