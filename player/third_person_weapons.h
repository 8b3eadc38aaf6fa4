#pragma once
// The third-person copies of the player's weapons, on an object under the body model: one entry
// per inventory slot, in the order of the inventory's `weaponOrder`. The body model wires each
// entry into its slot's weapon and shows the one drawn.
#include <vector>

#include "platform/core/component.h"
#include "platform/core/handle.h"

namespace eng {
class Renderer;
}

// One slot's models; any of them may be absent.
struct MultiDimensionalWeapons {
  eng::ObjectRef weaponObject;      // held in the right hand
  eng::ObjectRef weaponObject2;     // held in the left hand (a bow, a grenade)
  eng::ObjectRef weaponObjectBack;  // carried on the back
  eng::Ref<eng::Renderer> muzzleFlashRenderer;
  eng::ObjectRef muzzleSmokePos;
  eng::ObjectRef shellEjectPos;
};

class ThirdPersonWeapons : public eng::Behaviour<ThirdPersonWeapons> {
 public:
  std::vector<MultiDimensionalWeapons> thirdPersonWeaponModels;
};
