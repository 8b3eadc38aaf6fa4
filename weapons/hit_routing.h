#pragma once
// Hands damage to the receiver a struck object carries. Each kind of hit (a player's shot, a
// blast, a mine, an arrow) looks for receivers in its own order and takes the first one found.
#include <initializer_list>

namespace eng {
class GameObject;
}

namespace hit_routing {

enum class Receiver {
  AppleFall,
  Breakable,
  Explosive,
  Mine,
  PlayerShotHitBox,  // a squad agent's body part, one hit; companions' parts take none
  BlastHitBox,       // a squad agent's body part, area damage: the agent is hurt once per blast
};

// Gives `amount` to the first receiver of `order` that the object carries; whether one took it.
bool deliverFirst(eng::GameObject& object, std::initializer_list<Receiver> order, float amount);

}  // namespace hit_routing
