#pragma once
// The names that make the lobby look like an online match. Showrandomnames, on a lobby slot's
// label, draws the label's name when the slot first shows and stores the names of the player's
// team; AssignPlayerNames, on a name tag in the arena, shows the stored name of its fighter.
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/handle.h"

class Showrandomnames : public eng::Behaviour<Showrandomnames> {
 public:
  std::vector<std::string> RandomNames;  // this label's pool
  bool IsPlayer = false;                 // a slot of the player's team: its name is stored
  bool isplayer1 = false, isplayer2 = false, isplayer3 = false, isplayer4 = false;

  void start() override;
};

class AssignPlayerNames : public eng::Behaviour<AssignPlayerNames> {
 public:
  eng::ObjectRef PlayerName;  // carries the 3D label

  void start() override;

  // The stored name's key for a fighter's tag ("Player" the human, "Player1".."Player3" the
  // bot team-mates); null for any other tag.
  static const char* keyForTag(const std::string& tag);
};
