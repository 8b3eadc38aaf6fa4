#pragma once
// A player that plays a story mission as a person at the screen would. It drives the touch-input
// kit the on-screen controls and keys feed (look motion, the move stick, Fire, Reload, Crouch),
// never the console's cheats, and knows only what the camera shows: a soldier is seen inside
// the view and with a clear line from the eye to his body or head. It reacts after a short,
// seeded delay, turns at a bounded rate with an aim error that shrinks while it tracks, fires in
// bursts and reloads. The `player` style also takes cover when hurt and peeks out, and walks the
// navigation mesh toward soldiers it has not seen (it knows roughly where the rest are, as a
// player knows "they're ahead"). Deterministic for a seed.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "autoplay/hand.h"
#include "platform/base/math.h"
#include "platform/base/random.h"
#include "platform/core/handle.h"
#include "platform/input/input.h"

namespace eng {
class Camera;
class Engine;
class GameObject;
class NavMeshSystem;
}  // namespace eng
namespace Brisvane {
class HealthScript;
}
class FPSPlayer;
class SmoothMouseLook;

namespace autoplay {

enum class Style { Idle, Spray, Player };
std::optional<Style> styleNamed(std::string_view name);
std::string_view styleName(Style s);

// How the hand plays in each style; designated rows, see kPlayerHand and kSprayHand.
struct HandTuning {
  float reactionMin = 0.25f, reactionMax = 0.4f;  // seconds from first sight to the first move
  float turnRate = 220;                           // degrees per second at most
  float fireWithin = 2.5f;                        // degrees off the target at most to pull the trigger
  float burstMin = 0.25f, burstMax = 0.55f;       // seconds the trigger stays down
  float pauseMin = 0.15f, pauseMax = 0.35f;       // ... and up between bursts
  float aimStart = 6, aimFloor = 0.4f, aimHalfLife = 0.35f;  // the aim error, degrees and seconds
};

class AutoPlayer {
 public:
  AutoPlayer(Style style, std::uint64_t seed);

  // Finds the player's rig and the soldiers once the mission's controls come back; false while
  // there is no player in the scene.
  bool bind(eng::Engine& engine);
  bool bound() const { return bound_; }

  // Before each frame: looks, decides and sets the input kit for the frame's sample.
  void step(eng::Engine& engine, float dt);
  // Lets go of every control it holds.
  void releaseAll(eng::Engine& engine);

  Style style() const { return style_; }
  FPSPlayer* playerObject() const { return player_.get(); }
  // Soldiers seen this frame (for tests and the record).
  int seenCount() const { return seenCount_; }
  // One line of the hand's state, for a trace of a run.
  std::string state() const;

 private:
  struct Soldier {
    eng::Ref<Brisvane::HealthScript> health;
    eng::ObjectRef body;   // the agent's object
    eng::ObjectRef parts;  // what a ray may strike: the body the agent's hit boxes hang on
    eng::ObjectRef torso;  // where the agent's line of sight ends, its centre of mass
    eng::ObjectRef head;
    bool seen = false;
  };
  enum class Cover { None, Going, Hiding, Peeking };

  bool alive(const Soldier& s) const;
  void look(eng::Engine& engine);
  void chooseTarget();
  void aimAndFire(eng::Engine& engine, float dt);
  void coverStep(eng::Engine& engine, float dt);
  void advance(eng::Engine& engine, float dt);
  bool findCover(eng::Engine& engine, eng::Vec3 threat);
  void walkToward(eng::Engine& engine, eng::Vec3 point);
  void setCrouch(eng::Engine& engine, bool down);
  Angles viewAngles() const;
  eng::Vec3 feet() const;

  Style style_;
  HandTuning hand_;
  eng::Random random_;
  bool bound_ = false;
  float time_ = 0;

  eng::Ref<FPSPlayer> player_;
  eng::Ref<SmoothMouseLook> look_;
  eng::Ref<eng::Camera> camera_;
  std::vector<Soldier> soldiers_;
  eng::NavMeshSystem* nav_ = nullptr;

  struct Ids {
    eng::ButtonId fire, reload, crouch;
    eng::AxisId lookX, lookY, moveX, moveY;
  } ids_;

  int target_ = -1;       // index into soldiers_
  int seenCount_ = 0;
  float lostFor_ = 0;     // seconds the target has been out of sight
  float sinceSeen_ = 99;  // seconds since any soldier was seen
  Reaction reaction_;
  AimError aim_;
  bool triggerDown_ = false;
  float triggerLeft_ = 0;  // seconds until the trigger changes
  float reloadWait_ = 0;

  float lastHp_ = 100;
  float sinceHurt_ = 99;
  eng::Vec3 threat_;  // where the last shots came from, as far as a person tells
  bool threatKnown_ = false;
  Cover cover_ = Cover::None;
  eng::Vec3 coverPoint_;
  float coverLeft_ = 0;
  float coverCooldown_ = 0;

  eng::Vec3 moveGoal_;
  std::vector<eng::Vec3> path_;
  std::size_t corner_ = 0;
  float replanIn_ = 0;
  bool walking_ = false;
  float crouchWait_ = 0;
};

}  // namespace autoplay
