/*
 * Compares the running scene with what a script line states and, on a mismatch, tells what was
 * found instead. A handler first tests the shape of its words and answers a misfit with the form's
 * usage; then it builds an "expected ..., found " prefix, looks up the live object or component,
 * and returns passed or the prefix plus its finding. The sound and log checks read through the
 * console's shared cursors, so each look uses up the records it saw. None of the forms exist on a
 * console until registerConsoleChecks has run on it.
 */
#include "app/console_checks.h"

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "app/ai_command.h"
#include "app/cheats.h"
#include "app/console.h"
#include "app/text.h"
#include "platform/audio/audio.h"
#include "platform/base/log.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "player/fps_player.h"
#include "player/smooth_mouse_look.h"
#include "weapons/player_weapons.h"

namespace app {

namespace {

using Args = Console::Args;

// A failed check lists at most this many of the sounds or log lines it found.
constexpr std::size_t kListed = 10;

// "VALUE" with a comparison: `<`, `<=`, `=`, `>=`, `>`. `=` holds to two decimals, the
// precision the values print with.
struct Comparison {
  enum class Op { Less, LessEqual, Equal, GreaterEqual, Greater } op;
  double value;
  bool holds(double found) const {
    switch (op) {
      case Op::Less: return found < value;
      case Op::LessEqual: return found <= value;
      // Half a step of the last printed digit: 12.504 counts as equal to 12.5 and 12.506 does not.
      // The other operators compare exactly, so 12.504 also holds for > 12.5.
      case Op::Equal: return std::fabs(found - value) < 0.005;
      case Op::GreaterEqual: return found >= value;
      case Op::Greater: return found > value;
    }
    return false;
  }
};

// An unknown operator and an unreadable number both give nullopt, so callers need one test before
// answering with the usage.
std::optional<Comparison> parseComparison(std::string_view op, std::string_view value) {
  using Op = Comparison::Op;
  const std::optional<double> v = parseNumber(value);
  if (!v) return std::nullopt;
  if (op == "<") return Comparison{Op::Less, *v};
  if (op == "<=") return Comparison{Op::LessEqual, *v};
  if (op == "=") return Comparison{Op::Equal, *v};
  if (op == ">=") return Comparison{Op::GreaterEqual, *v};
  if (op == ">") return Comparison{Op::Greater, *v};
  return std::nullopt;
}

// To two decimals without trailing zeros: 85, 12.5, -30.25.
std::string plainNumber(double v) {
  std::string s = fixed(v, 2);
  while (s.back() == '0') s.pop_back();
  // The point stops the loop above, which keeps the zeros of the whole part: 100.00 shrinks to
  // "100." and then to 100.
  if (s.back() == '.') s.pop_back();
  return s;
}

// The first kListed texts joined by `sep`, then how many more there were.
std::string listed(const std::vector<std::string>& texts, const char* sep) {
  // Completes the callers' "found " when nothing was recorded since the last look.
  if (texts.empty()) return "none";
  std::string out;
  for (std::size_t i = 0; i < texts.size() && i < kListed; ++i) out += (i ? sep : "") + texts[i];
  // Twelve texts give the first ten, the separator, then "and 2 more".
  if (texts.size() > kListed) out += sep + std::string("and ") + std::to_string(texts.size() - kListed) + " more";
  return out;
}

// --- where objects are

std::string distanceText(float d) { return fixed(d, 3) + " m"; }

// A coordinate of the scene: a number a float holds (converting one beyond that is undefined).
std::optional<float> coordinate(std::string_view word) {
  const std::optional<double> v = parseNumber(word);
  if (!v || std::fabs(*v) > std::numeric_limits<float>::max()) return std::nullopt;
  return static_cast<float>(*v);
}

// near OBJECT X Y Z TOLERANCE | near OBJECT OTHER TOLERANCE; far OBJECT OTHER DISTANCE.
CommandResult nearOrFar(Console& c, Args a, bool near) {
  const char* form = near ? "near" : "far";
  // Five words are the point form, which `near` alone has; three words name two objects. Four
  // words fit neither and give the usage.
  const bool toPoint = near && a.size() == 5;
  if (!toPoint && a.size() != 3) return c.expectUsage(form);
  // The limit is the last word in both shapes. Zero is accepted, a negative distance is a usage
  // error.
  const std::optional<double> limit = parseNumber(a.back());
  if (!limit || *limit < 0) return c.expectUsage(form);
  std::optional<eng::Vec3> point;
  if (toPoint) {
    const auto x = coordinate(a[1]), y = coordinate(a[2]), z = coordinate(a[3]);
    if (!x || !y || !z) return c.expectUsage(form);
    point = eng::Vec3(*x, *y, *z);
  }
  const std::string to = point ? formatVec3(*point) : quoteWord(a[1]);
  // Built before the lookups so that each failure below can share it: `near Bomb Player 2` starts
  // with "expected Bomb within 2 m of Player, found ". The limit is rounded here for display; the
  // comparison uses it in full.
  const std::string wanted = "expected " + quoteWord(a[0]) + (near ? " within " : " at least ") + plainNumber(*limit) +
                             " m " + (near ? "of " : "from ") + to + ", found ";
  const eng::GameObject* o = c.findObject(a[0]);
  // A missing object fails `far` as well, so a distance check cannot pass because its object is
  // gone.
  if (!o) return CommandResult::failed(wanted + "no object " + quoteWord(a[0]));
  // In the point form a[1] is the X coordinate, so it must not be looked up as a name.
  const eng::GameObject* other = point ? nullptr : c.findObject(a[1]);
  if (!point && !other) return CommandResult::failed(wanted + "no object " + quoteWord(a[1]));
  const eng::Vec3 at = o->transform().position();
  const eng::Vec3 there = point ? *point : other->transform().position();
  const float d = (at - there).magnitude();
  // Both bounds are inclusive: at exactly 2 m apart, `near A B 2` and `far A B 2` both pass.
  if (near ? d <= *limit : d >= *limit) return CommandResult::passed();
  if (point) return CommandResult::failed(wanted + formatVec3(at) + ", " + distanceText(d) + " away");
  return CommandResult::failed(wanted + distanceText(d) + " apart, at " + formatVec3(at) + " and " + formatVec3(there));
}

// --- agents

// ai NAME TEXT | ai NAME not TEXT: the agent's line as `ai` prints it holds (or lacks) TEXT.
CommandResult aiCheck(Console& c, Args a) {
  // `not` negates only as the middle of three words; `ai NAME not` looks for the text "not"
  // itself.
  const bool negated = a.size() == 3 && a[1] == "not";
  if (a.size() != 2 && !negated) return c.expectUsage("ai");
  const std::string& text = a.back();
  const std::string wanted =
      "expected " + quoteWord(a[0]) + " ai " + (negated ? "without " : "with ") + quoteWord(text) + ", found ";
  const eng::GameObject* o = c.findObject(a[0]);
  if (!o) return CommandResult::failed(wanted + "no such object");
  const std::string state = describeAgent(*o);
  // Tested before the text, or the `not` form would pass on an object without an agent.
  if (state.empty()) return CommandResult::failed(wanted + "no squad agent on it");
  // Passes when the text is there and wanted, or absent and unwanted.
  if ((state.find(text) != std::string::npos) != negated) return CommandResult::passed();
  return CommandResult::failed(wanted + state);
}

// --- what was heard and logged

// sound CLIP, or with `no`: a clip of that name or name prefix started since the last look.
CommandResult soundCheck(Console& c, Args a, bool wanted) {
  // Tested before takeSounds, so a malformed check leaves the sound cursor where it was.
  if (a.size() != 1) return c.expectUsage(wanted ? "sound" : "no sound");
  std::vector<std::string> all, matching;
  // The cursor moves whatever the outcome. Of two sound checks in a row with no frame between
  // them, the second finds nothing, even if both clips had started before the first.
  for (const eng::PlayRecord& p : c.takeSounds()) {
    all.push_back(soundText(p));
    if (p.clip.starts_with(a[0])) matching.push_back(all.back());
  }
  // With `wanted` set this needs a match, without it an empty list.
  if (matching.empty() == !wanted) return CommandResult::passed();
  const std::string expected = std::string("expected ") + (wanted ? "sound " : "no sound ") + quoteWord(a[0]) + ", found ";
  // A missing sound is explained by what did start, an unwanted one by the matches alone.
  return CommandResult::failed(expected + listed(wanted ? all : matching, ", "));
}

// log TEXT, or with `no`: a log line containing TEXT was written since the last look.
CommandResult logCheck(Console& c, Args a, bool wanted) {
  if (a.size() != 1) return c.expectUsage(wanted ? "log" : "no log");
  std::vector<std::string> all, matching;
  for (const eng::LogLine& l : c.takeLog()) {
    all.push_back(logLineText(l));
    // Matches anywhere in the raw text, not just at its start as for sounds. The marks and escapes
    // that logLineText adds are shown in a failure but cannot be matched.
    if (l.text.find(a[0]) != std::string::npos) matching.push_back(all.back());
  }
  if (matching.empty() == !wanted) return CommandResult::passed();
  const std::string expected = std::string("expected ") + (wanted ? "log " : "no log ") + quoteWord(a[0]) + ", found ";
  return CommandResult::failed(expected + listed(wanted ? all : matching, " | "));
}

// --- the player

// The look component of the active player: on the vitals, else below the player.
SmoothMouseLook* playerLook(eng::Engine& e) {
  FPSPlayer* player = activePlayer(e);
  // Null stands for no player as well as for a player without a look component; callers report
  // both alike.
  SmoothMouseLook* look = player ? player->MouseLookComponent.get() : nullptr;
  if (player && !look) look = player->gameObject().getComponentInChildren<SmoothMouseLook>();
  return look;
}
// The view angles in degrees, recoil included: the pitch positive looking up (as others see
// it), the yaw turning right.
double pitchOf(const SmoothMouseLook& l) { return l.rotationY + l.recoilY; }
double yawOf(const SmoothMouseLook& l) { return l.rotationX + l.recoilX; }

CommandResult hpCheck(Console& c, Args a) {
  // The size is tested first, so a[0] and a[1] are read only when they exist.
  const auto cmp = a.size() == 2 ? parseComparison(a[0], a[1]) : std::nullopt;
  if (!cmp) return c.expectUsage("hp");
  const std::string wanted = "expected hp " + a[0] + " " + a[1] + ", found ";
  const FPSPlayer* player = activePlayer(c.engine());
  if (!player) return CommandResult::failed(wanted + "no player in this scene");
  if (cmp->holds(player->hitPoints)) return CommandResult::passed();
  return CommandResult::failed(wanted + hitPointsText(player->hitPoints));
}

// Pitch is positive looking up, so `look pitch < -10` passes when the view points more than 10
// degrees down.
CommandResult lookCheck(Console& c, Args a) {
  const bool pitch = !a.empty() && a[0] == "pitch";
  const auto cmp = a.size() == 3 && (pitch || a[0] == "yaw") ? parseComparison(a[1], a[2]) : std::nullopt;
  if (!cmp) return c.expectUsage("look");
  const std::string wanted = "expected look " + a[0] + " " + a[1] + " " + a[2] + ", found ";
  const SmoothMouseLook* look = playerLook(c.engine());
  if (!look) return CommandResult::failed(wanted + "no player view in this scene");
  // The sum is not wrapped to one turn here: a yaw of 370 does not equal 10.
  const double found = pitch ? pitchOf(*look) : yawOf(*look);
  if (cmp->holds(found)) return CommandResult::passed();
  return CommandResult::failed(wanted + plainNumber(found));
}

CommandResult weaponCheck(Console& c, Args a) {
  const std::optional<int> slot = a.size() == 1 ? parseInt(a[0]) : std::nullopt;
  if (!slot) return c.expectUsage("weapon");
  const std::string wanted = "expected weapon slot " + std::to_string(*slot) + ", found ";
  const PlayerWeapons* inv = playerInventory(c.engine());
  // Must come before the general failure below, which would otherwise claim that the scene has no
  // weapons.
  if (!inv && c.engine().findComponent<PlayerWeapons>(true))
    return CommandResult::failed(wanted + "the player's weapons put away");
  if (!inv) return CommandResult::failed(wanted + "no weapons in this scene");
  // A switch under way fails even when currentWeapon already is the slot asked for, so a script
  // has to step frames until it ends. The ", switching" below explains a failure that names the
  // expected slot.
  if (inv->currentWeapon == *slot && !inv->switching) return CommandResult::passed();
  return CommandResult::failed(wanted + describeWeapon(*inv, inv->currentWeapon) + (inv->switching ? ", switching" : ""));
}

}  // namespace

void registerConsoleChecks(Console& console) {
  // The second alternative repeats `near` because the usage line puts the form's name in front of
  // the first one only.
  console.registerExpectation("near", "OBJECT X Y Z TOLERANCE | near OBJECT OTHER TOLERANCE",
                              [](Console& c, Args a) { return nearOrFar(c, a, true); });
  console.registerExpectation("far", "OBJECT OTHER DISTANCE", [](Console& c, Args a) { return nearOrFar(c, a, false); });
  console.registerExpectation("ai", "NAME [not] TEXT", aiCheck);
  console.registerExpectation("sound", "CLIP", [](Console& c, Args a) { return soundCheck(c, a, true); });
  // The form name holds a blank and must equal the text soundCheck passes to expectUsage, or a
  // misfit would show the general usage of `expect`.
  console.registerExpectation("no sound", "CLIP", [](Console& c, Args a) { return soundCheck(c, a, false); });
  console.registerExpectation("log", "TEXT", [](Console& c, Args a) { return logCheck(c, a, true); });
  console.registerExpectation("no log", "TEXT", [](Console& c, Args a) { return logCheck(c, a, false); });
  console.registerExpectation("hp", "OP VALUE", hpCheck);
  console.registerExpectation("look", "pitch|yaw OP VALUE", lookCheck);
  console.registerExpectation("weapon", "SLOT", weaponCheck);

  // The view angles the checks compare: "pitch 12.5, yaw -30".
  console.registerCommand("look", "", [](Console& c, Args a) {
    if (!a.empty()) return c.usage("look");
    const SmoothMouseLook* look = playerLook(c.engine());
    // An error rather than a failure, since this command prints and checks nothing.
    if (!look) return CommandResult::error("no player view in this scene");
    return CommandResult::ok("pitch " + plainNumber(pitchOf(*look)) + ", yaw " + plainNumber(yawOf(*look)));
  });
}

}  // namespace app
