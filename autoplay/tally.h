#pragma once
// The measurement of one mission's fight, counted in the game as it runs: who killed each
// soldier (the player, his companion, the soldier's own side), how long each soldier spent in
// cover, and the longest stretch any soldier stood in the open close to the player. It reads
// the soldiers' own state (their health's last damage source, their cover flag), never changes
// anything, and allocates nothing per frame once bound.
#include <string>
#include <vector>

#include "platform/core/handle.h"
#include "platform/base/math.h"
#include "weapons/damage_source.h"

namespace eng {
class Engine;
class GameObject;
}  // namespace eng
namespace Brisvane {
class HealthScript;
class BaseScript;
}  // namespace Brisvane
class FPSPlayer;

namespace autoplay {

// Who dealt a soldier's last damage.
enum class Killer { Player, Companion, OwnSide, Other };

// The side that `source` (a damage source, see weapons/damage_source.h) fought for, as seen by a
// soldier; Other for no source or one of no side.
Killer killerOf(const eng::GameObject* source);

class Tally : public damage_source::DeathObserver {
 public:
  Tally() = default;
  ~Tally();
  Tally(const Tally&) = delete;
  Tally& operator=(const Tally&) = delete;

  // A soldier in the open closer to the player than this counts toward openNearLongest.
  static constexpr float kNearMetres = 8;

  struct Soldier {
    eng::Ref<Brisvane::HealthScript> health;
    eng::Ref<Brisvane::BaseScript> base;
    eng::ObjectRef body;
    float coverSeconds = 0;
    float openNearRun = 0;
    bool dead = false;
  };

  // Takes the active soldiers (squad agents that are not companions) and the player of the
  // scene; one scan, at the briefing's end. From then on the tally hears of every death.
  void bind(eng::Engine& engine, FPSPlayer* player);
  bool bound() const { return bound_; }
  // One frame of `dt` seconds of play.
  void step(float dt);

  const std::vector<Soldier>& soldiers() const { return soldiers_; }
  int killsBy(Killer k) const { return kills_[static_cast<int>(k)]; }
  float coverSeconds() const;
  float openNearLongest() const { return openNearLongest_; }

  void onDeath(eng::GameObject& victim, eng::GameObject* source) override;

  // "kills_player=1 kills_companion=1 ..." for the result line.
  std::string fields() const;

 private:
  std::vector<Soldier> soldiers_;
  eng::Ref<FPSPlayer> player_;
  int kills_[4] = {0, 0, 0, 0};
  float openNearLongest_ = 0;
  bool bound_ = false;
};

}  // namespace autoplay
