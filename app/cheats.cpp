#include "app/cheats.h"

#include <string>
#include <vector>

#include "app/console.h"
#include "app/text.h"
#include "platform/core/component.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "player/fps_player.h"
#include "weapons/player_weapons.h"
#include "weapons/weapon_behavior.h"

namespace app {

namespace {
// The player the cheats act on: the first active object tagged "Player" that has the vitals.
FPSPlayer* activePlayer(eng::Engine& e) {
  std::vector<eng::GameObject*> tagged;
  e.findAllWithTag("Player", tagged);
  for (eng::GameObject* o : tagged)
    if (FPSPlayer* p = o->getComponent<FPSPlayer>()) return p;
  return nullptr;
}

// Hit points as the player would read them: whole numbers plainly, else to two decimals.
std::string hitPointsText(float hp) {
  std::string s = fixed(hp, 2);
  while (!s.empty() && s.back() == '0') s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
  return s;
}

// The player's own damage path, so that death plays out as in the game (the death sound, the
// mission's failure or the match's respawn).
CommandResult killPlayer(const std::string& name, FPSPlayer& player) {
  const float before = player.hitPoints;
  if (before < 1) return CommandResult::error(quoteWord(name) + " is dead already, nothing changed");
  player.ApplyDamage(kLethalDamage, nullptr, false);
  const float after = player.hitPoints;
  if (after >= 1)
    return CommandResult::error(quoteWord(name) + " survived" + (player.invulnerable ? " (god is on)" : "") + ", " +
                                hitPointsText(after) + " hit points");
  return CommandResult::ok(quoteWord(name) + " killed, hit points " + hitPointsText(before) + " -> " +
                           hitPointsText(after));
}

// The player's weapon inventory (on the weapon object the player is linked to), or null.
PlayerWeapons* playerWeapons(FPSPlayer& player) {
  if (PlayerWeapons* w = player.PlayerWeaponsComponent.get()) return w;
  eng::GameObject* o = player.weaponObj.get();
  return o ? o->getComponent<PlayerWeapons>() : nullptr;
}
}  // namespace

void registerCheats(Console& console) {
  console.registerCommand("god", "", [](Console& c, Console::Args a) {
    if (!a.empty()) return c.usage("god");
    FPSPlayer* player = activePlayer(c.engine());
    if (!player) return CommandResult::error("no player in this scene, nothing changed");
    player->invulnerable = !player->invulnerable;
    return CommandResult::ok(player->invulnerable ? "god: on" : "god: off");
  });

  console.registerCommand("kill", "OBJECT", [](Console& c, Console::Args a) {
    if (a.size() != 1) return c.usage("kill");
    eng::GameObject* o = c.findObject(a[0]);
    if (!o) return CommandResult::error("no object " + quoteWord(a[0]));
    FPSPlayer* player = o->getComponent<FPSPlayer>();
    int receivers = 0;
    for (const auto& comp : o->components())
      if (!comp->destroyed() && comp->hasOp("Damage")) ++receivers;
    if (!player && receivers == 0) return CommandResult::error(quoteWord(a[0]) + " has no damage receiver");
    if (!o->activeInHierarchy()) return CommandResult::error(quoteWord(a[0]) + " is inactive");
    if (player) return killPlayer(a[0], *player);
    const int n = o->sendMessage("Damage", kLethalDamage);
    return CommandResult::ok("Damage " + fixed(kLethalDamage, 0) + " sent, " + std::to_string(n) +
                             (n == 1 ? " receiver" : " receivers"));
  });

  console.registerCommand("give", "SLOT", [](Console& c, Console::Args a) {
    auto slot = a.size() == 1 ? parseInt(a[0]) : std::nullopt;
    if (!slot) return c.usage("give");
    FPSPlayer* player = activePlayer(c.engine());
    if (!player) return CommandResult::error("no player in this scene, nothing given");
    PlayerWeapons* weapons = playerWeapons(*player);
    if (!weapons) return CommandResult::error("the player has no weapons, nothing given");
    WeaponBehavior* weapon = weapons->weaponAt(*slot);
    if (!weapon)
      return CommandResult::error("no weapon in slot " + a[0] + " (slots 0 to " +
                                  std::to_string(static_cast<int>(weapons->weaponOrder.size()) - 1) + "), nothing given");
    if (!weapons->gameObject().activeInHierarchy())
      return CommandResult::error("the player's weapons are put away, nothing given");
    weapon->haveWeapon = true;
    weapons->firstWeapon = *slot;
    weapons->startRoutine(weapons->SelectWeapon(*slot, false, false));
    if (weapons->currentWeapon != *slot)
      return CommandResult::error("slot " + a[0] + " given but not drawn (slot " +
                                  std::to_string(weapons->currentWeapon) + " stays drawn)");
    return CommandResult::ok("slot " + a[0] + " given and drawn");
  });

  console.registerCommand("hp", "", [](Console& c, Console::Args a) {
    if (!a.empty()) return c.usage("hp");
    FPSPlayer* player = activePlayer(c.engine());
    if (!player) return CommandResult::error("no player in this scene");
    return CommandResult::ok(hitPointsText(player->hitPoints));
  });
}

}  // namespace app
