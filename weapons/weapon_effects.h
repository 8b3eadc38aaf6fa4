#pragma once
// Impact effects on the player's weapon object. Declared so the player can link it; the hits
// and impacts work fills it in under this name.
#include "platform/core/component.h"

class WeaponEffects : public eng::Behaviour<WeaponEffects> {};
