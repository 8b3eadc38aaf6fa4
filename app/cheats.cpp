/*
 * Registers testing commands on a console and holds the helpers behind them. A handler checks its
 * argument count, looks up the player, the inventory, the match or a named object in the current
 * scene, then reads or changes that live state and answers with a CommandResult, which the console
 * turns into transcript text. No pointer is kept between calls, so a scene change between two
 * commands leaves nothing stale here. The functions outside the unnamed namespaces are shared with
 * other code through the header.
 */
#include "app/cheats.h"

#include <climits>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/console.h"
#include "app/text.h"
#include "characters/operation_names.h"
#include "characters/squad/target_script.h"
#include "weapons/weapon_catalogue.h"
#include "core/game_manager.h"
#include "core/scene_names.h"
#include "deathmatch/tdm_controller.h"
#include "platform/core/component.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "player/camera_control.h"
#include "player/fps_player.h"
#include "player/smooth_mouse_look.h"
#include "weapons/player_weapons.h"
#include "weapons/weapon_behavior.h"

namespace app {

FPSPlayer* activePlayer(eng::Engine& e) {
  std::vector<eng::GameObject*> tagged;
  e.findAllWithTag("Player", tagged);
  // A tagged object without the vitals is passed over, so a second object carrying the same tag
  // does not hide the real player.
  for (eng::GameObject* o : tagged)
    if (FPSPlayer* p = o->getComponent<FPSPlayer>()) return p;
  return nullptr;
}

PlayerWeapons* playerInventory(eng::Engine& e) {
  if (eng::GameObject* o = e.find(names::FPSWeapons))
    if (PlayerWeapons* w = o->getComponent<PlayerWeapons>()) return w;
  // Reached both when no object of that name is found and when the one found carries no inventory.
  return e.findComponent<PlayerWeapons>();
}

namespace {
// "player team 3 : enemy team 2, 01 : 14 left", then ", finished: victory" once time is up.
std::string scoreText(const TDM_Controller& m) {
  const GameManager& gm = GameManager::Instance();
  std::string s = "player team " + std::to_string(gm.PlayerKillCount) + " : enemy team " +
                  std::to_string(gm.EnemyKillCount) + ", ";
  // While the match has not filled in its minutes text, the clock reads 02 : 00, so the line keeps
  // its shape.
  s += m.minsString.empty() ? "02 : 00" : m.minsString + " : " + m.secString;
  s += " left";
  if (m.isFinishedLevel) {
    using O = TDM_Controller::Outcome;
    const O o = m.outcome();
    s += std::string(", finished: ") + (o == O::Victory ? "victory" : o == O::Defeat ? "defeat" : "draw");
  }
  return s;
}

std::string weaponName(int slot) {
  const weapon_catalogue::WeaponEntry* entry = weapon_catalogue::find(slot);
  // A slot the catalogue does not list still gets a printable name, such as "Slot 7".
  return entry ? entry->name : "Slot " + std::to_string(slot);
}
}  // namespace

std::string describeWeapon(const PlayerWeapons& inv, int slot) {
  std::string out = weaponName(slot) + " (slot " + std::to_string(slot) + ")";
  const WeaponBehavior* w = inv.weaponAt(slot);
  // An empty slot and the unarmed entry have no ammunition to show, so the name and slot stand
  // alone.
  if (!w || w->unarmed) return out;
  // Weapons that reload show magazine and reserve, as in "23 / 180"; melee weapons and those
  // without a reload have the single count below.
  if (w->doReload && !w->isMelee()) return out + ": " + std::to_string(w->bulletsLeft) + " / " + std::to_string(w->ammo);
  return out + ": " + std::to_string(w->ammo);
}

std::string hitPointsText(float hp) {
  // With two decimals 100 becomes "100.00", loses its zeros down to "100." and then the point. The
  // point stops the loop, so the zeros of 100 itself survive; 62.5 goes from "62.50" to "62.5".
  std::string s = fixed(hp, 2);
  while (!s.empty() && s.back() == '0') s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
  return s;
}

namespace {

CommandResult give(PlayerWeapons& inv, const std::string& what) {
  if (what == "all") {
    inv.GiveAllWeaponsAndAmmo();
    return CommandResult::ok("gave every weapon with full ammunition (" + std::to_string(inv.totalWeapons) +
                             " counted weapons)");
  }
  if (what == "ammo") {
    // Counts the weapons that qualify, including those whose reserve was full already. Only the
    // reserve is set; the magazine stays as it was.
    int refilled = 0;
    for (int i = 0; i < inv.slotCount(); ++i)
      if (WeaponBehavior* w = inv.weaponAt(i); w && w->haveWeapon && !w->unarmed && w->maxAmmo > 0) {
        w->ammo = w->maxAmmo;
        ++refilled;
      }
    return CommandResult::ok("filled the reserve of " + std::to_string(refilled) + " weapons");
  }
  // The slot comes as a double, so it must be shown to be a whole number in range before the cast:
  // 2.5 differs from its truncation 2 and gets the usage line. The range test is written as a
  // negation so that NaN, which fails every comparison, is turned down too.
  const std::optional<double> slot = parseNumber(what);
  // Range first: converting a double outside the int range is undefined.
  if (!slot || !(*slot >= INT_MIN && *slot <= INT_MAX) || *slot != std::trunc(*slot))
    return CommandResult::error("usage: give SLOT | all | ammo");
  const int n = static_cast<int>(*slot);
  WeaponBehavior* w = inv.weaponAt(n);
  if (!w) return CommandResult::error("no weapon in slot " + what + ", nothing given");
  w->haveWeapon = true;
  // Raises the reserve only; one already above the maximum is left alone.
  if (w->ammo < w->maxAmmo) w->ammo = w->maxAmmo;
  // Ownership was set directly on the weapon above, so the inventory has to recount before the
  // slot is drawn.
  inv.UpdateTotalWeapons();
  // Shared by both replies below, since the weapon stays given even when it cannot be drawn. Both
  // are ok results for that reason.
  const std::string gave = "gave " + weaponName(n) + " (slot " + std::to_string(n) + ")";
  // The arsenal may refuse the draw (a throw under way, the weapons lowered): say so.
  if (const char* why = inv.selectRefusal(n)) return CommandResult::ok(gave + " but did not draw it: " + why);
  inv.select(n);
  return CommandResult::ok(gave + " and drew it");
}


// The player's own damage path, so that death plays out as in the game (the death sound, the
// mission's failure or the match's respawn).
CommandResult killPlayer(const std::string& name, FPSPlayer& player) {
  const float before = player.hitPoints;
  // Hit points below 1 count as dead, here and in the test after the damage, so a remainder of 0.4
  // is not killed a second time.
  if (before < 1) return CommandResult::error(quoteWord(name) + " is dead already, nothing changed");
  player.ApplyDamage(kLethalDamage, nullptr, false);
  // Read back from the player rather than assumed, because invulnerability or the damage path
  // itself may leave the player standing.
  const float after = player.hitPoints;
  if (after >= 1)
    return CommandResult::error(quoteWord(name) + " survived" + (player.invulnerable ? " (god is on)" : "") + ", " +
                                hitPointsText(after) + " hit points");
  return CommandResult::ok(quoteWord(name) + " killed, hit points " + hitPointsText(before) + " -> " +
                           hitPointsText(after));
}
// Where `aim` points: a squad agent's line-of-sight point (its "Torso"), else the object itself.
eng::Vec3 aimPoint(eng::GameObject& o) {
  if (const auto* t = o.getComponent<Brisvane::TargetScript>())
    if (const eng::GameObject* los = t->myLOSTarget.get()) return los->transform().position();
  return o.transform().position();
}

// Turns the player's view toward `point` through the look state the touch look turns: the yaw
// and the pitch it accumulates, set so that the next frame holds them rather than easing there.
CommandResult aimAt(eng::Engine& e, const std::string& name, eng::Vec3 point) {
  FPSPlayer* player = activePlayer(e);
  // The rig lets go of its view when it starts; the vitals keep it.
  SmoothMouseLook* look = player ? player->MouseLookComponent.get() : nullptr;
  if (player && !look) look = player->gameObject().getComponentInChildren<SmoothMouseLook>();
  if (!look) return CommandResult::error("no player view in this scene, nothing changed");
  const CameraControl* cam = look->CameraControlComponent.get();
  // Angles are taken from the camera's position where there is one, since the look object may sit
  // elsewhere on the rig.
  const eng::Vec3 eye = cam ? cam->transform().position() : look->transform().position();
  const eng::Vec3 d = point - eye;
  const float flat = std::sqrt(d.x * d.x + d.z * d.z);
  // With the point on top of the eye there is no direction to take angles from. A point straight
  // above or below still passes, because its height difference is large enough.
  if (flat < 1e-4f && std::fabs(d.y) < 1e-4f)
    return CommandResult::error(quoteWord(name) + " is where the view is, nothing changed");
  constexpr float kDegrees = 57.29578f;
  // Yaw is measured from +z toward +x: an offset of (1, 0, 0) gives atan2(1, 0), which is 90
  // degrees.
  const float yaw = std::atan2(d.x, d.z) * kDegrees;
  // Positive pitch looks up: 1 m up at 1 m flat distance gives 45 degrees. The clamp keeps it
  // within the look's own limits, so a target steeper than that is not centred.
  const float pitch = eng::clamp(std::atan2(d.y, flat) * kDegrees, look->minimumY, look->maximumY);
  // The yaw and pitch above are world angles, so the base rotation they build on must be identity.
  look->originalRotation = eng::Quat::identity();
  look->rotationX = yaw;
  look->rotationY = pitch;
  // Cleared along with the horizontal delta below, so that the look state holds nothing but the
  // new angles.
  look->recoilX = look->recoilY = 0;
  look->inputY = pitch;
  look->horizontalDelta = 0;
  look->xQuaternion = eng::angleAxis(yaw, eng::Vec3::up());
  // Turning by pitch about left equals turning by -pitch about right, which is why the Euler
  // angles below carry the minus sign.
  look->yQuaternion = eng::angleAxis(pitch, eng::Vec3::left());
  look->playerMovedTime = static_cast<float>(e.time().time);
  // The transform is turned at once as well, so the new view does not wait for the next frame.
  look->transform().setRotation(eng::Quat::euler(-pitch, yaw, 0));
  return CommandResult::ok("aimed at " + name + ", " + fixed(d.magnitude(), 1) + " m");
}
}  // namespace

// Adds the cheats to `console`. Registering a name again replaces the earlier command.
void registerCheats(Console& console) {
  // Turns the player's view to an object: a squad agent's torso, anything else's position.
  console.registerCommand("aim", "OBJECT", [](Console& c, Console::Args a) {
    if (a.size() != 1) return c.usage("aim");
    eng::GameObject* o = c.findObject(a[0]);
    if (!o) return CommandResult::error("no object " + quoteWord(a[0]));
    return aimAt(c.engine(), a[0], aimPoint(*o));
  });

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
    // Counted before sending, so that an object nothing would react on gives an error instead of a
    // success with no effect. Destroyed components still in the list are left out.
    for (const auto& comp : o->components())
      if (!comp->destroyed() && comp->hasOp(ops::Damage)) ++receivers;
    if (!player && receivers == 0) return CommandResult::error(quoteWord(a[0]) + " has no damage receiver");
    if (!o->activeInHierarchy()) return CommandResult::error(quoteWord(a[0]) + " is inactive");
    // The player branch returns here, so the player takes the damage once, through ApplyDamage,
    // and is not sent the message as well.
    if (player) return killPlayer(a[0], *player);
    const int n = o->sendMessage(ops::Damage, kLethalDamage);
    return CommandResult::ok("Damage " + fixed(kLethalDamage, 0) + " sent, " + std::to_string(n) +
                             (n == 1 ? " receiver" : " receivers"));
  });

  // Makes weapons real: one slot (owned, reserve full, drawn), every weapon, or ammunition.
  console.registerCommand("give", "SLOT | all | ammo", [](Console& c, Console::Args a) {
    if (a.size() != 1) return c.usage("give");
    PlayerWeapons* inv = playerInventory(c.engine());
    // The wider search tells an inventory that exists but is put away from a scene that has none.
    if (!inv && c.engine().findComponent<PlayerWeapons>(true))
      return CommandResult::error("the player's weapons are put away, nothing given");
    if (!inv) return CommandResult::error("no weapons in this scene, nothing given");
    return give(*inv, a[0]);
  });

  // The weapon in hand and its magazine and reserve.
  console.registerCommand("weapon", "", [](Console& c, Console::Args a) {
    if (!a.empty()) return c.usage("weapon");
    PlayerWeapons* inv = playerInventory(c.engine());
    if (!inv) return CommandResult::error("no weapons in this scene");
    return CommandResult::ok(describeWeapon(*inv, inv->currentWeapon) + (inv->switching ? ", switching" : ""));
  });

  console.registerCommand("hp", "", [](Console& c, Console::Args a) {
    if (!a.empty()) return c.usage("hp");
    FPSPlayer* player = activePlayer(c.engine());
    if (!player) return CommandResult::error("no player in this scene");
    return CommandResult::ok(hitPointsText(player->hitPoints));
  });

  console.registerCommand("score", "", [](Console& c, Console::Args a) {
    if (!a.empty()) return c.usage("score");
    const TDM_Controller* match = c.engine().findComponent<TDM_Controller>();
    if (!match) return CommandResult::error("no match in this scene");
    return CommandResult::ok(scoreText(*match));
  });
}

}  // namespace app
