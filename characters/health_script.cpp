/*
 * Takes damage for one agent and settles its death once. Both damage entry points drop non-finite
 * amounts, pass the rest to the shield and health split, and run the death step when health is no
 * longer above zero. That step disables the agent, then uses the companion flag and the match
 * setting to pick which counter rises or which notice the scene shows.
 */
#include "characters/health_script.h"

#include <algorithm>
#include <cmath>

#include "core/game_manager.h"
#include "core/settings_keys.h"
#include "core/scene_controller.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/store/settings_store.h"

namespace Brisvane {

void HealthScript::awake() {
  maxShields = shields;
  if (shields < 0) shields = maxShields = 0.1f;
}

void HealthScript::Damage(float damage) {
  if (!std::isfinite(damage)) return;
  ReduceHealthAndShields(damage);
  if (!(health > 0)) DeathCheck();
}

eng::Routine HealthScript::SingleHitBoxDamage(float damage) {
  if (std::isfinite(damage) && !beenHitYetThisFrame) {
    ReduceHealthAndShields(damage);
    if (!(health > 0)) DeathCheck();
    // Further hits in this frame are dropped until the routine resumes on the next one and clears
    // the flag.
    beenHitYetThisFrame = true;
  }
  co_await eng::nextFrame();
  beenHitYetThisFrame = false;
}

void HealthScript::ReduceHealthAndShields(float damage) {
  // With 25 shields and 40 damage, non-blocking shields empty and health still loses all 40;
  // blocking shields absorb 25 and health loses 15.
  if (!shieldsBlockDamage) {
    shields = std::max(shields - damage, 0.0f);
    health -= damage;
  } else if (shields >= damage) {
    shields -= damage;
  } else {
    health -= damage - shields;
    shields = 0;
  }
  currentTimeBeforeShieldRegen = timeBeforeShieldRegen;
}

void HealthScript::DeathCheck() {
  KillAI();
  if (!isfirst) {
    eng::SettingsStore& store = engine().settings();
    const bool match = store.getInt(keys::TDM, 0) == 1;
    GameManager& gm = GameManager::Instance();
    if (!isCompanion && !match) {
      SceneController* gc = sceneController(engine());
      if (gc) {
        gc->ShowEnemykillEffect();
        gc->Show500Coins();
      }
      ++gm.KilledEnemiesCount;
      if (gc && store.getInt(keys::AssaultMissions, 0) == 1) gc->Changeweapon();
    } else if (!isCompanion) {
      ++gm.PlayerKillCount;
    } else if (!match) {
      if (SceneController* gc = sceneController(engine())) gc->ShowCompanionisdead();
    } else {
      ++gm.EnemyKillCount;
    }
    isfirst = true;
  }
  setEnabled(false);
}

void HealthScript::KillAI() {
  if (!enabled()) return;
  setEnabled(false);
}

}  // namespace Brisvane
