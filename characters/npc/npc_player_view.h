#pragma once
// What the simple NPCs read of the player's body: its capsule, lean, posture and when it last let
// go of a carried object. The player's walker implements it; the NPCs find it on the player's
// object (GameObject::getComponent<NpcPlayerView>()) without knowing the class.
namespace eng {
class Collider;
class GameObject;
}  // namespace eng

struct NpcPlayerSense {
  eng::Collider* capsule = nullptr;
  float capsuleHeight = 2;
  eng::GameObject* leanObj = nullptr;
  eng::Collider* leanCol = nullptr;
  float leanAmt = 0;
  float dropTime = -16;
  bool sprintActive = false;
  bool crouched = false;
  bool prone = false;
};

class NpcPlayerView {
 public:
  virtual ~NpcPlayerView() = default;
  virtual void senseForNpcs(NpcPlayerSense& out) const = 0;
};
