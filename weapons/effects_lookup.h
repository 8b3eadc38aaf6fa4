#pragma once
// The player's impact effects for props that show explosions: on "FPS Weapons".
namespace eng {
class Engine;
}
class WeaponEffects;

WeaponEffects* findWeaponEffects(eng::Engine& engine);
