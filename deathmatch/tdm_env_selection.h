#pragma once
// The match lobby "EnviromentSelection": a 5-second countdown screen, then a timed matchmaking
// show that fills the two teams' slots pair by pair, a joining caption, and the arena
// cutscene. The whole sequence runs 20 s of game time; the back button leaves it at any point.
#include <vector>

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/routine.h"
#include "platform/ui/ui.h"

class TDM_EnvSelection : public eng::Behaviour<TDM_EnvSelection> {
 public:
  static constexpr float kCounterSeconds = 5;
  static constexpr int kSlots = 4;

  eng::ObjectRef Loaading;
  eng::ObjectRef Waiting;
  eng::ObjectRef Joining;
  eng::ObjectRef CounterScreen;
  eng::ObjectRef Matchmaking;
  std::vector<eng::ObjectRef> Player;  // the player's team slots, revealed 0..3
  std::vector<eng::ObjectRef> Enemy;   // the enemy slots, each with the Player slot of its index
  eng::Ref<eng::Text> InGameCurreny;

  static void describe(eng::ClassBuilder<TDM_EnvSelection>& c);

  void start() override;
  void update() override;

  eng::Routine ShowCounter();
  eng::Routine ShowMatchmaking();
  void Gotogameplay();
  void BackToModes();

 private:
  void reveal(int slot);
  int shownCoins_ = -1;
  bool leaving_ = false;
};
