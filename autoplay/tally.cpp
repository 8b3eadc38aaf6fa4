/*
 * Measures one fight. bind scans the soldiers once and registers the tally as the death observer;
 * after that onDeath counts kills as they are reported, while step adds up time in cover and time
 * in the open near the player. Both share a soldier's dead flag, so he is counted at most once and
 * then no longer timed.
 */
#include "autoplay/tally.h"

#include <cstdio>

#include "characters/squad/base_script.h"
#include "characters/squad/health_script.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "player/fps_player.h"
#include "weapons/weapon_behavior.h"

namespace autoplay {

// The weapon test comes first, so a source under a weapon counts as the player's even if a
// soldier's health script sits above it too.
Killer killerOf(const eng::GameObject* source) {
  if (!source) return Killer::Other;
  if (source->getComponentInParent<WeaponBehavior>()) return Killer::Player;
  if (const auto* h = source->getComponentInParent<Brisvane::HealthScript>())
    return h->isCompanion ? Killer::Companion : Killer::OwnSide;
  return Killer::Other;
}

Tally::~Tally() {
  // Steps down only if still registered, so an observer set later stays in place.
  if (damage_source::deathObserver() == this) damage_source::setDeathObserver(nullptr);
}

void Tally::onDeath(eng::GameObject& victim, eng::GameObject* source) {
  for (Soldier& s : soldiers_)
    if (!s.dead && s.body.get() == &victim) {
      s.dead = true;
      ++kills_[static_cast<int>(killerOf(source))];
      return;
    }
}

void Tally::bind(eng::Engine& engine, FPSPlayer* player) {
  std::vector<Brisvane::HealthScript*> all;
  engine.findComponents<Brisvane::HealthScript>(all);
  soldiers_.clear();
  for (Brisvane::HealthScript* h : all) {
    if (h->isCompanion) continue;
    Soldier s;
    s.health = h;
    s.base = h->myAIBaseScript.get() ? h->myAIBaseScript.get() : h->getComponent<Brisvane::BaseScript>();
    s.body = &h->gameObject();
    soldiers_.push_back(std::move(s));
  }
  player_ = player;
  bound_ = true;
  damage_source::setDeathObserver(this);
}

void Tally::step(float dt) {
  const FPSPlayer* player = player_.get();
  const eng::Vec3 at = player ? player->transform().position() : eng::Vec3();
  for (Soldier& s : soldiers_) {
    if (s.dead) continue;
    const Brisvane::HealthScript* h = s.health.get();
    if (!h || h->isfirst) {
      // Gone without a death heard (the mission's end took it): no one's kill.
      s.dead = true;
      continue;
    }
    const Brisvane::BaseScript* b = s.base.get();
    const bool covered = b && b->inCover;
    if (covered) s.coverSeconds += dt;
    const eng::GameObject* body = s.body.get();
    const bool near = player && body && (body->transform().position() - at).sqrMagnitude() < kNearMetres * kNearMetres;
    // Cover or distance resets the run: 3 s in the open, a moment in cover, then 2 s more leaves
    // the longest at 3, not 5.
    s.openNearRun = !covered && near ? s.openNearRun + dt : 0;
    if (s.openNearRun > openNearLongest_) openNearLongest_ = s.openNearRun;
  }
}

float Tally::coverSeconds() const {
  float t = 0;
  for (const Soldier& s : soldiers_) t += s.coverSeconds;
  return t;
}

// kills_ is printed in the order of the Killer enum, and cover_each follows the scan order of
// bind, with "-" when there are no soldiers.
std::string Tally::fields() const {
  char buf[160];
  std::snprintf(buf, sizeof buf,
                "soldiers=%d kills_player=%d kills_companion=%d kills_own_side=%d kills_other=%d cover=%.1f",
                static_cast<int>(soldiers_.size()), kills_[0], kills_[1], kills_[2], kills_[3], coverSeconds());
  std::string out = buf;
  out += " cover_each=";
  for (std::size_t i = 0; i < soldiers_.size(); ++i) {
    std::snprintf(buf, sizeof buf, "%s%.1f", i ? "," : "", soldiers_[i].coverSeconds);
    out += buf;
  }
  if (soldiers_.empty()) out += "-";
  std::snprintf(buf, sizeof buf, " open_near_max=%.1f", openNearLongest_);
  return out + buf;
}

}  // namespace autoplay
