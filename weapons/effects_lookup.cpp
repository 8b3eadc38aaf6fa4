#include "weapons/effects_lookup.h"

#include "core/scene_names.h"
#include "platform/core/engine.h"
#include "weapons/weapon_effects.h"

// Prefers the component on the named weapons object, then falls back to a search by type; may
// return null.
WeaponEffects* findWeaponEffects(eng::Engine& engine) {
  if (eng::GameObject* w = engine.find(names::FPSWeapons))
    if (WeaponEffects* fx = w->getComponent<WeaponEffects>()) return fx;
  return engine.findComponent<WeaponEffects>();
}
