/*
 * Fires bursts and resolves each shot as a ray. A first call to Fire takes a shot and clears
 * doneShooting; update then keeps calling Fire, spaced by fireRate, until the burst is full or its
 * target is no longer valid. FireOneShot picks the aim point, takes the nearest hit outside this
 * NPC and hands out damage by the layer of the struck object. It also records the shot for
 * lateUpdate, which shows and hides the muzzle flash.
 */
#include "characters/npc/npc_attack.h"

#include <algorithm>

#include "characters/npc/ai.h"
#include "characters/npc/character_damage.h"
#include "characters/npc/location_damage.h"
#include "characters/npc/npc_lean_collider_damage.h"
#include "characters/npc/npc_player_view.h"
#include "platform/base/random.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/physics/colliders.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/world.h"
#include "platform/render/render.h"
#include "weapons/apple_fall.h"
#include "weapons/breakable_object.h"
#include "weapons/damage_receivers.h"
#include "weapons/explosive_object.h"
#include "weapons/mine_explosion.h"
#include "weapons/player_weapons.h"
#include "weapons/weapon_effects.h"

void NPCAttack::onEnable() {
  myTransform = &gameObject();
  if (!AIComponent) AIComponent = getComponent<AI>();
  if (AI* a = AIComponent.get()) {
    if (!playerObj) playerObj = a->playerObj;
    if (!FPSWalker) FPSWalker = a->playerObj;
  }
  if (!aSource) aSource = getComponent<eng::AudioSource>();
  // Puts the last shot two intervals in the past, so that even at time 0 the wait counts as over:
  // 0.194 against 0.097 seconds by default.
  shootStartTime = -2 * fireRate;
  lastShotTime_ = -2 * fireRate;
}

void NPCAttack::Fire() {
  if (reloading) return;
  const float now = static_cast<float>(engine().time().time);
  if (!shooting) {
    FireOneShot();
    shootStartTime = now;
    shooting = true;
    doneShooting = false;
  } else if (now - shootStartTime > fireRate) {
    shooting = false;
  }
}

// The player counts for as long as it is the target. An NPC stops counting once its agent is
// disabled, as it is by death, and the burst ends.
bool NPCAttack::burstTargetValid() const {
  const AI* a = AIComponent.get();
  if (!a) return false;
  const eng::GameObject* t = a->target.get();
  if (!t) return false;
  if (a->targetIsPlayer()) return true;
  const AI* other = t->getComponent<AI>();
  return other && other->enabled();
}

void NPCAttack::update() {
  const float now = static_cast<float>(engine().time().time);
  if (now - shootStartTime > fireRate) shooting = false;
  if (!doneShooting && shotsFired < burstShots + randShotsAmt && burstTargetValid()) {
    if (!randBurstState) {
      // Rolled once per burst: randBurstState holds the result until the burst ends.
      randShotsAmt = engine().random().index(randomShots);
      randBurstState = true;
    }
    Fire();
  } else {
    shotsFired = 0;
    doneShooting = true;
    randBurstState = false;
  }
}

void NPCAttack::lateUpdate() {
  eng::Renderer* flash = muzzleFlash.get();
  if (!flash) return;
  const float now = static_cast<float>(engine().time().time);
  if (mFlashState) {
    // A fresh shot shows the flash before its age is tested, so a frame longer than a third of the
    // interval, about 0.032 seconds by default, cannot skip it.
    flash->setEnabled(true);
    mFlashState = false;
  } else if (now - lastShotTime_ > 0.33f * fireRate) {
    flash->setEnabled(false);
  }
}

void NPCAttack::FireOneShot() {
  AI* a = AIComponent.get();
  if (!a) return;
  eng::Engine& e = engine();
  eng::Random& rnd = e.random();
  const eng::Vec3 own = transform().position();
  rayOrigin = own + a->upVec * a->eyeHeight;
  targetPos = a->lastVisibleTargetPosition;
  // At 2.5 units or nearer the shot goes exactly to the stored point. Beyond that it is scattered
  // on each axis, and the point is raised by the eye height if the target is a player who neither
  // crouches nor lies prone.
  if (eng::distance(targetPos, own) > 2.5f) {
    targetPos += eng::Vec3{rnd.range(-inaccuracy, inaccuracy), rnd.range(-inaccuracy, inaccuracy),
                           rnd.range(-inaccuracy, inaccuracy)};
    NpcPlayerSense sense;
    a->sensePlayer(sense);
    const eng::GameObject* player = a->playerObj.get();
    if (player && a->target.get() == player && !sense.crouched && !sense.prone)
      targetPos += player->transform().up() * a->targetEyeHeight;
  }
  const eng::Vec3 offset = targetPos - rayOrigin;
  const float length = offset.magnitude();
  targetDir = length > 1e-6f ? offset / length : transform().forward();

  WeaponEffects* fx = WeaponEffectsComponent.get();
  if (fx)
    if (const eng::GameObject* m = muzzleFlashTransform.get())
      fx->BulletTracers(targetDir, m->transform().position(), -3, 0, false);

  auto& physics = e.ensureModule<eng::PhysicsWorld>();
  hits.clear();
  // Sorted by distance: the nearest hit that is not this NPC takes the shot.
  physics.raycastAll(rayOrigin, targetDir, hits, length, a->searchMask);
  const eng::RaycastHit* hit = nullptr;
  for (const eng::RaycastHit& h : hits) {
    if (!h.object || h.object->transform().isChildOf(transform())) continue;
    hit = &h;
    break;
  }
  if (hit) {
    eng::GameObject& o = *hit->object;
    hitObject = &o;
    const int layer = o.layer();
    // With a force of 20 and a physics step of 0.02 seconds this applies 20 / 2 = 10 along the
    // shot.
    if (hit->rigidbody) hit->rigidbody->addForceAtPosition(targetDir * force / (e.time().fixedDeltaTime * 100), hit->point);
    if (fx && layer != 11 && layer != 20) fx->ImpactEffects(hit->collider, hit->point, true, false, hit->normal);
    damageAmt = rnd.range(damage, 2 * damage);
    if (layer == 0) {
      if (AppleFall* apple = o.getComponent<AppleFall>()) apple->ApplyDamage(damageAmt);
      if (BreakableObject* b = o.getComponent<BreakableObject>())
        b->ApplyDamage(damageAmt);
      else if (ExplosiveObject* x = o.getComponent<ExplosiveObject>())
        x->ApplyDamage(damageAmt);
      else if (MineExplosion* m = o.getComponent<MineExplosion>())
        m->ApplyDamage(damageAmt);
    } else if (layer == 11 || layer == 20) {
      if (PlayerDamageReceiver* p = o.getComponent<PlayerDamageReceiver>())
        p->ApplyDamage(damageAmt, &transform(), isMeleeAttack);
      if (LeanColliderDamage* lean = o.getComponent<LeanColliderDamage>())
        lean->ApplyDamage(damageAmt, &transform(), isMeleeAttack);
    } else if (layer == 13) {
      // The first call may kill the NPC and have its object destroyed, so the object is read back
      // through a handle before the second call.
      eng::ObjectRef struck = &o;
      if (CharacterDamage* c = o.getComponent<CharacterDamage>())
        c->ApplyDamage(damageAmt, {}, own, &transform(), false, false, nullptr, 0);
      if (eng::GameObject* still = struck.get())
        if (LocationDamage* part = still->getComponent<LocationDamage>())
          part->ApplyDamage(damageAmt, {}, own, &transform(), false, false);
    }
  }
  if (eng::AudioSource* src = aSource.get(); src && firesnd && src->volume > 0) {
    src->pitch = rnd.range(fireFxRandPitch, 1.0f);
    // The scale rises as the source's volume falls, to 1.6 at a volume of 0.5, and the test for a
    // volume above zero keeps the division defined.
    src->playOneShot(firesnd, 0.8f / src->volume);
  }
  ++shotsFired;
  mFlashState = true;
  lastShotTime_ = static_cast<float>(e.time().time);
}
