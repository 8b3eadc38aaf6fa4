#include "app/cheats.h"

#include <memory>
#include <string>
#include <vector>

#include "app/console.h"
#include "app/text.h"
#include "platform/core/component.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "player/fps_player.h"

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
}  // namespace

void registerCheats(Console& console) {
  console.registerCommand("god", "", [](Console& c, Console::Args a) {
    if (!a.empty()) return c.usage("god");
    FPSPlayer* player = activePlayer(c.engine());
    if (!player) return CommandResult::error("no player in this scene, nothing changed");
    player->invulnerable = !player->invulnerable;
    return CommandResult::ok(player->invulnerable ? "god: on" : "god: off");
  });

  // Goes through the object's own damage path, so that death plays out as in the game.
  console.registerCommand("kill", "OBJECT", [](Console& c, Console::Args a) {
    if (a.size() != 1) return c.usage("kill");
    eng::GameObject* o = c.findObject(a[0]);
    if (!o) return CommandResult::error("no object " + quoteWord(a[0]));
    int receivers = 0;
    for (const auto& comp : o->components())
      if (!comp->destroyed() && comp->hasOp("Damage")) ++receivers;
    if (receivers == 0) return CommandResult::error(quoteWord(a[0]) + " has no damage receiver");
    if (!o->activeInHierarchy()) return CommandResult::error(quoteWord(a[0]) + " is inactive");
    const int n = o->sendMessage("Damage", kLethalDamage);
    return CommandResult::ok("Damage " + fixed(kLethalDamage, 0) + " sent, " + std::to_string(n) +
                             (n == 1 ? " receiver" : " receivers"));
  });

  console.registerCommand("give", "SLOT", [](Console& c, Console::Args a) {
    if (a.size() != 1) return c.usage("give");
    return CommandResult::error("no weapons in this build, nothing given");
  });
}

}  // namespace app
