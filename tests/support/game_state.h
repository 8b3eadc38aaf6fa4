#pragma once
// The game's process-wide state, reset between tests: GameManager's counters and sound flag and
// the handles to the one SoundManager and AdManager. Every fixture that runs game code starts
// from it, so that no test sees what an earlier one left.
#include "tests/support/fixture.h"

namespace eng::testing {

void resetGameState();

// An engine test that starts from a fresh game state.
class GameTest : public EngineTest {
 protected:
  GameTest() { resetGameState(); }
};

}  // namespace eng::testing
