#pragma once
// The team-deathmatch match controller on "GameController" in the arena. Declared with what the
// player's damage handling calls; the match work fills in the rest under these names.
#include "core/scene_controller.h"
#include "platform/core/component.h"

class TDM_Controller : public eng::Behaviour<TDM_Controller>, public SceneController {
 public:
  bool dontDamage = false;  // from a player death until the protection window ends

  static void describe(eng::ClassBuilder<TDM_Controller>& c) {
    c.op("respawnPlayer", &TDM_Controller::respawnPlayer);
  }

  // A player death: the enemy team scores and the player is protected. The kill camera and the
  // return to a spawn point are the match work's.
  void respawnPlayer() override;
};
