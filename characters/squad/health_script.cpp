/*
 * Takes damage off an agent's shield and health, refills the shield over time, and does the
 * bookkeeping when the agent dies. Damage and SingleHitBoxDamage both pass through
 * ReduceHealthAndShields and call DeathCheck once health is no longer above zero. Each hit
 * restarts the regeneration delay that update counts down. DeathCheck shuts the agent's parts down
 * through KillAI, then credits the death once, by story or match rules and by side. Linked scripts
 * are optional: each is looked up and skipped when absent.
 */
#include "characters/squad/health_script.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "characters/squad/base_script.h"
#include "characters/squad/gun_script.h"
#include "characters/squad/rotate_to_aim_gun_script.h"
#include "characters/squad/sound_script.h"
#include "characters/squad/target_script.h"
#include "characters/waves/wave_manager.h"
#include "core/game_manager.h"
#include "core/scene_controller.h"
#include "core/scene_names.h"
#include "core/settings_keys.h"
#include "platform/animation/animator.h"
#include "platform/base/log.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/store/settings_store.h"
#include "weapons/damage_source.h"

namespace Brisvane {

void HealthScript::awake() {
  maxShields = shields;
  // A negative starting shield becomes 0.1 with an equal maximum, so update never gets a negative
  // upper bound to clamp to. Zero stays zero and never regenerates.
  if (shields < 0) shields = maxShields = 0.1f;
  if (!soundScript) soundScript = getComponent<SoundScript>();
}

void HealthScript::update() {
  const float dt = engine().deltaTime();
  currentTimeBeforeShieldRegen -= dt;
  timeTillNextStagger -= dt;
  beenHitYetThisFrame = false;
  if (currentTimeBeforeShieldRegen < 0 && shields < maxShields) {
    // The clamp returns maxShields itself on overshoot, so the equality test below is exact: 24.9
    // + 10 * 0.02 gives 25. Cover fire is therefore allowed again once per refill.
    shields = std::clamp(shields + shieldRegenRate * dt, 0.0f, maxShields);
    if (shields == maxShields)
      if (BaseScript* b = myAIBaseScript.get()) b->shouldFireFromCover = true;
  }
}

void HealthScript::Damage(float damage) {
  if (!std::isfinite(damage)) return;
  if (TargetScript* t = myTargetScript.get()) t->CheckForLOSAwareness(true);
  ReduceHealthAndShields(damage);
  if (BaseScript* b = myAIBaseScript.get()) b->CheckToSeeIfWeShouldDodge();
  // Written as a negation so that a NaN health also counts as dead.
  if (!(health > 0)) DeathCheck();
}

eng::Routine HealthScript::SingleHitBoxDamage(float damage) {
  if (std::isfinite(damage)) {
    if (TargetScript* t = myTargetScript.get()) t->CheckForLOSAwareness(true);
    // When a blast reaches several body parts in one frame, the first call to get here does the
    // harm and the rest see the flag: three calls of 30 cost 30, not 90.
    if (!beenHitYetThisFrame) {
      ReduceHealthAndShields(damage);
      if (!(health > 0)) DeathCheck();
      beenHitYetThisFrame = true;
    }
  }
  co_await eng::nextFrame();
  beenHitYetThisFrame = false;
}

void HealthScript::ReduceHealthAndShields(float damage) {
  lastDamageFrom = damage_source::current();
  BaseScript* b = myAIBaseScript.get();
  SoundScript* voice = soundScript.get();
  // Has to run before the shield is lowered, since it speaks only while some shield is left.
  auto suppressed = [&] {
    if (voice && b && b->HaveCover() && shields > 0) voice->PlaySuppressedAudio();
  };
  // Without blocking, health takes the full hit and the shield drops as well: 40 against 25 shield
  // and 100 health leaves 0 and 60. With blocking only the excess 15 gets through, leaving 0 and
  // 85.
  if (!shieldsBlockDamage) {
    if (damage > shields) {
      suppressed();
      if (b) b->shouldFireFromCover = false;
    }
    shields = std::max(shields - damage, 0.0f);
    health -= damage;
  } else if (shields >= damage) {
    shields -= damage;
  } else {
    suppressed();
    damage -= shields;
    shields = 0;
    health -= damage;
    if (b) b->shouldFireFromCover = false;
  }
  currentTimeBeforeShieldRegen = timeBeforeShieldRegen;
  if (voice) voice->PlayDamagedAudio();
  // After a blocked hit that broke the shield, damage here is only the part that got through.
  if (health > 0 && damage > staggerThreshhold && canStagger && engine().random().range(0.0f, 1.0f) < staggerOdds &&
      timeTillNextStagger < 0) {
    if (b) b->StaggerAgent();
    timeTillNextStagger = timeBetweenNextStaggers;
  }
}

void HealthScript::nextWaveOn(eng::Engine& e, const char* managerName) {
  if (eng::GameObject* o = e.find(managerName))
    if (WaveManager* w = o->getComponent<WaveManager>()) w->StartNewWave();
}

void HealthScript::storyEnemyDeath() {
  eng::Engine& e = engine();
  eng::SettingsStore& store = e.settings();
  SceneController* gc = sceneController(e);
  GameManager& gm = GameManager::Instance();
  const int total = gc ? gc->totalLevelEnemies() : 0;
  if (gc) {
    gc->ShowEnemykillEffect();
    gc->Show500Coins();
  }
  ++gm.KilledEnemiesCount;
  eng::log::info("Coming in else condition");
  if (store.getInt(keys::AssaultMissions, 0) == 1) {
    eng::log::info("Coming in Aassault codition");
    if (gc) gc->Changeweapon();
  }
  const int episode = store.getInt(keys::Episode, 0);
  eng::log::info("Episode No: " + std::to_string(episode));
  const int k = gm.KilledEnemiesCount;
  // Only even kill counts in episode 1 go on to the waves. With a total of 9, kills 2, 4 and 6
  // start a wave, and kill 8 clears the entries first. With a total of 10, kill 10 starts none.
  if (k % 2 != 0 || episode != 1) return;
  eng::GameObject* o = e.find(names::WaveManager);
  WaveManager* waves = o ? o->getComponent<WaveManager>() : nullptr;
  if (!waves) return;
  if (k == total - 1) {
    // Entry 1 of each of waves 1 to 4, where the table has them.
    for (std::size_t w = 0; w < 4 && w < waves->waves.size(); ++w)
      if (waves->waves[w].NpcTypes.size() > 1) waves->waves[w].NpcTypes[1].reset();
    waves->StartNewWave();
  } else if (k != total) {
    waves->StartNewWave();
  }
}

void HealthScript::DeathCheck() {
  // Must come before this component is disabled, because KillAI returns at once on a disabled one.
  KillAI();
  if (!isfirst) {
    isfirst = true;  // first: whatever the accounting triggers, this death is counted once
    damage_source::reportDeath(gameObject(), lastDamageFrom.get());
    eng::Engine& e = engine();
    const bool match = e.settings().getInt(keys::TDM, 0) == 1;
    GameManager& gm = GameManager::Instance();
    const eng::GameObject& me = gameObject();
    if (!isCompanion && !match) {
      storyEnemyDeath();
    } else if (!isCompanion) {
      ++gm.PlayerKillCount;
      static constexpr const char* kTags[] = {"Enemy1", "Enemy2", "Enemy3", "Enemy4"};
      static constexpr const char* kGroups[] = {"Enemy1 Spawners", "Enemy2 Spawners", "Enemy3 Spawners",
                                                "Enemy4 Spawners"};
      // Tags and spawner names are paired by index, so both arrays must keep the same order.
      for (int i = 0; i < 4; ++i)
        if (me.compareTag(kTags[i])) nextWaveOn(e, kGroups[i]);
    } else if (!match) {
      if (SceneController* gc = sceneController(e)) gc->ShowCompanionisdead();
    } else {
      eng::log::info("Player Kill count");
      ++gm.EnemyKillCount;
      static constexpr const char* kTags[] = {"Player1", "Player2", "Player3"};
      static constexpr const char* kLogs[] = {"pLAYER1", "pLAYER2", "pLAYER3"};
      static constexpr const char* kGroups[] = {"Squad Spawners", "Squad2Spawners", "Squad3Spawners"};
      for (int i = 0; i < 3; ++i)
        if (me.compareTag(kTags[i])) {
          eng::log::info(kLogs[i]);
          nextWaveOn(e, kGroups[i]);
        }
    }
  }
  if (BaseScript* b = myAIBaseScript.get()) b->KillAI();
  setEnabled(false);
}

void HealthScript::KillAI() {
  if (!enabled()) return;
  if (RotateToAimGunScript* r = rotateToAimGunScript.get()) r->setEnabled(false);
  if (eng::Animator* a = animator.get()) a->setEnabled(false);
  if (GunScript* g = gunScript.get()) g->setEnabled(false);
  setEnabled(false);
}

}  // namespace Brisvane
