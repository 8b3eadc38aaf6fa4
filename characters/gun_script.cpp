/*
 * Sets up an agent's gun and keeps track of its target. On waking it fills unset references from
 * its own object and turns the tuning values into the forms used later; the target calls then set
 * or clear what it aims at and whether it is aware.
 */
#include "characters/gun_script.h"

#include "characters/animation_script.h"
#include "characters/base_script.h"
#include "characters/controller_script.h"
#include "characters/sound_script.h"
#include "characters/target_script.h"
#include "platform/audio/audio.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"

namespace Brisvane {

void GunScript::awake() {
  if (!myAIBaseScript) myAIBaseScript = getComponent<BaseScript>();
  if (!animationScript) animationScript = getComponent<AnimationScript>();
  if (!soundScript) soundScript = getComponent<SoundScript>();
  if (ControllerScript* c = ControllerScript::Current()) LOSLayermask = c->GetLayerMask();
  if (!audioSource)
    if (eng::GameObject* muzzle = bulletSpawn.get()) audioSource = muzzle->getComponent<eng::AudioSource>();
  if (!grenadeSpawn) grenadeSpawn = bulletSpawn;
  isFiring = false;
  currentBulletsUntilReload = bulletsUntilReload;
  // Rounds become bursts: 10 rounds at 5 per burst give 2. The zero checks here and below avoid
  // dividing by zero.
  minBurstsPerVolley = shotsPerBurst > 0 ? minRoundsPerVolley / shotsPerBurst : 0;
  maxBurstsPerVolley = shotsPerBurst > 0 ? maxRoundsPerVolley / shotsPerBurst : 0;
  timeBetweenBurstBullets = burstFireRate > 0 ? 1 / burstFireRate : 0;
  timeBetweenBursts = rateOfFire > 0 ? 1 / rateOfFire : 0;
  // Angles are halved and distances squared in place, so this must run only once per gun: a 90
  // degree setting becomes 45, and a second pass would make it 22.5.
  maxFiringAngle *= 0.5f;
  maxSecondaryFireAngle *= 0.5f;
  minimumDistToFireGun *= minimumDistToFireGun;
  maximumDistToFireGun *= maximumDistToFireGun;
}

void GunScript::start() {
  if (BaseScript* b = myAIBaseScript.get())
    if (TargetScript* t = b->myTargetScript.get()) enemyTeams = t->enemyTeamsIDs;
}

void GunScript::AssignTarget(eng::GameObject* target, eng::GameObject* losTarget) {
  targetTransform = target;
  LOSTargetTransform = losTarget;
  aware = true;
}

// Takes its arguments in the reverse order of AssignTarget, and leaves aware as it was.
void GunScript::ChangeTargets(eng::GameObject* losTarget, eng::GameObject* target) {
  targetTransform = target;
  LOSTargetTransform = losTarget;
}

void GunScript::EndEngage() {
  targetTransform.reset();
  LOSTargetTransform.reset();
  aware = false;
}

void GunScript::SetEnemyBaseScript(BaseScript* b) { myAIBaseScript = b; }

void GunScript::FireOneShot() {}
void GunScript::FireOneGrenade() {}

}  // namespace Brisvane
