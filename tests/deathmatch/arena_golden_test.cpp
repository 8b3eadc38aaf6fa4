// The arena played headless for a fixed number of frames, with a fixed seed and a fixed input
// script (the player walking, strafing, turning and firing; the squad soldiers fighting each
// other and the player), ends in one state hash: the two team scores and the player's and every
// bot's position and health. Any change to what happens in a match moves it. When the change is
// intended, the failure prints the new hash and the state it was taken from: one line to update.
//
// One constant serves every build: the match ends bit for bit alike in the optimised builds
// (-O2, -O3) and in the unoptimised sanitizer build (compared on the unrounded values: plain SSE
// arithmetic, no fused multiply-adds, no fast-math, the same physics library). A last-bit difference would grow
// over a match anyway, so the rounding (centimetres, tenths of a hit point) does not make the
// check tolerant of such differences; it keeps the printed state readable.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include "characters/squad/health_script.h"
#include "content/arena.h"
#include "core/game_manager.h"
#include "core/scene_names.h"
#include "core/settings_keys.h"
#include "deathmatch/tdm_controller.h"
#include "platform/base/log.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/input/input.h"
#include "platform/store/settings_store.h"
#include "player/fps_player.h"
#include "tests/support/game_state.h"

namespace {

constexpr std::uint64_t kSeed = 20240611;
constexpr float kDt = 1.0f / 60.0f;

// One move of the input script: the inputs held for kMoveFrames.
struct Move {
  bool forward = false, back = false, left = false, right = false, fire = false;
  float lookX = 0, lookY = 0;
};
// After the intro the player repeats these moves in turn: walking forward firing while turning,
// strafing, backing off the other way, standing and firing, looking up and down.
constexpr Move kMoves[] = {
    {.forward = true, .fire = true, .lookX = 0.8f},
    {.left = true, .fire = true, .lookX = 0.2f},
    {.back = true, .fire = true, .lookX = -0.6f},
    {.fire = true, .lookY = 0.3f},
    {.forward = true, .right = true, .lookX = 0.4f, .lookY = -0.3f},
    {.forward = true, .fire = true, .lookX = -0.3f},
    {.right = true, .fire = true, .lookX = -0.9f},
};
constexpr int kIntroFrames = 300;  // 5 s: the bots come in
constexpr int kMoveFrames = 150;
constexpr int kFrames = 5400;      // 90 s of a two-minute match

void apply(eng::ScriptedInput& in, const Move& m) {
  m.forward ? in.hold("Forward") : in.release("Forward");
  m.back ? in.hold("Back") : in.release("Back");
  m.left ? in.hold("Left") : in.release("Left");
  m.right ? in.hold("Right") : in.release("Right");
  m.fire ? in.hold("Fire") : in.release("Fire");
  in.input().setAxis("Joystick Look X", m.lookX);
  in.input().setAxis("Joystick Look Y", m.lookY);
}

// A value rounded to `step`, printed without a sign on zero.
std::string rounded(double v, double step, int decimals) {
  double r = std::round(v / step) * step;
  if (r == 0) r = 0;  // no "-0.00"
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, r);
  return buf;
}
std::string position(const eng::Vec3& p) {
  return "(" + rounded(p.x, 0.01, 2) + " " + rounded(p.y, 0.01, 2) + " " + rounded(p.z, 0.01, 2) + ")";
}

// FNV-1a, 64 bits: the same on every platform and build.
std::uint64_t fnv1a(const std::string& s) {
  std::uint64_t h = 14695981039346656037ull;
  for (unsigned char c : s) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}

// What the hash covers, on one line: the score, the player, then each bot in table order ("down"
// while it waits to come back).
std::string matchState(eng::Engine& engine) {
  const GameManager& gm = GameManager::Instance();
  std::string s = "score " + std::to_string(gm.PlayerKillCount) + ":" + std::to_string(gm.EnemyKillCount);
  if (const FPSPlayer* p = engine.findComponent<FPSPlayer>())
    s += "; player " + position(p->transform().position()) + " hp " + rounded(p->hitPoints, 0.1, 1);
  else
    s += "; player none";
  for (const arena::BotEntry& entry : arena::kBotTable) {
    s += std::string("; ") + entry.tag + " ";
    const eng::GameObject* bot = engine.findWithTag(entry.tag);
    const auto* health = bot ? bot->getComponentInChildren<Brisvane::HealthScript>(true) : nullptr;
    if (!bot) {
      s += "down";
      continue;
    }
    s += position(bot->transform().position());
    if (health) s += " hp " + rounded(health->health, 0.1, 1) + (health->enabled() ? "" : " dead");
  }
  return s;
}

// Plays the script in a fresh arena and returns the state it ends in.
std::string playArena() {
  eng::testing::resetGameState();
  eng::Engine engine(eng::Engine::Options{.seed = kSeed, .dataDir = {}});
  arena::registerArena(engine);
  for (const char* other : {scenes::LevelSelection, scenes::MainMenu, scenes::GunSelection})
    engine.registerScene(other, [](eng::Engine&) {});
  engine.settings().setInt(keys::TDM, 1);
  engine.loadSceneNow(scenes::TDM_Building_v2);
  if (!engine.findComponent<TDM_Controller>()) return "no match controller";
  eng::ScriptedInput input(engine.input());
  for (int frame = 0; frame < kFrames; ++frame) {
    const int played = frame - kIntroFrames;
    if (played >= 0 && played % kMoveFrames == 0) apply(input, kMoves[played / kMoveFrames % std::size(kMoves)]);
    engine.step(kDt);
  }
  return matchState(engine);
}

// Update after an intended change of what happens in a match: the failure prints the new value.
constexpr std::uint64_t kGoldenHash = 0x2cb481ae531f18c9;

TEST(ArenaGolden, ScriptedMatchEndsInTheRecordedState) {
  eng::log::setEcho(false);
  const std::string state = playArena();
  eng::log::setEcho(true);
  const std::uint64_t hash = fnv1a(state);
  char shown[24];
  std::snprintf(shown, sizeof shown, "0x%016llx", static_cast<unsigned long long>(hash));
  EXPECT_EQ(hash, kGoldenHash) << "the scripted match ended elsewhere: if that is intended, set kGoldenHash = "
                               << shown << "\nstate: " << state;
}

// Two runs in one process end alike: nothing carries over between matches (the game's singletons,
// recycled memory, the order of objects), so the test above can share a process with others.
TEST(ArenaGolden, TwoMatchesInOneProcessEndAlike) {
  eng::log::setEcho(false);
  const std::string first = playArena();
  const std::string second = playArena();
  eng::log::setEcho(true);
  EXPECT_EQ(first, second);
}

}  // namespace
