/*
 * Trigger callbacks resolve the entering collider to a player, a walker or an NPC, then damage it
 * or write movement state into it. Two shared lookups do this for the player: one finds the
 * vitals, the other accepts just the body capsule. The ladder and edge volumes set the climbing
 * flag again on every stay callback and clear it on exit. An edge also switches its own box off on
 * exit, and a separate trigger switches it back on. The weapon spawner uses no trigger and counts
 * down frame time in its update.
 */
#include "player/level_volumes.h"

#include <cmath>

#include "core/layers.h"
#include "platform/audio/audio.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"
#include "player/camera_control.h"
#include "player/fps_player.h"
#include "player/fps_rigid_body_walker.h"
#include "player/input_control.h"
#include "weapons/damage_receivers.h"

namespace {
float nowOf(const eng::Component& c) { return static_cast<float>(c.engine().time().time); }

// A collider may sit on a child object, so the object holding its rigidbody counts as the owner; a
// collider without a body is its own owner.
eng::GameObject& ownerOf(eng::Collider& other) {
  eng::Rigidbody* body = other.attachedRigidbody();
  return body ? body->gameObject() : other.gameObject();
}
}  // namespace

// The tag is tested on the collider's own object, while walkerOf tests the body's owner. Any
// collider tagged "Player" yields the player linked from the main camera when that chain is
// complete.
FPSPlayer* level_volumes::playerOf(eng::Collider& other) {
  if (!other.gameObject().compareTag("Player")) return nullptr;
  // The player as the main camera knows it; failing that, the body the collider belongs to.
  if (eng::Camera* main = eng::Camera::main(other.engine()))
    if (CameraControl* cc = main->getComponent<CameraControl>())
      if (eng::GameObject* p = cc->playerObj.get())
        if (FPSPlayer* vitals = p->getComponent<FPSPlayer>()) return vitals;
  return ownerOf(other).getComponent<FPSPlayer>();
}

FPSRigidBodyWalker* level_volumes::walkerOf(eng::Collider& other) {
  eng::GameObject& owner = ownerOf(other);
  if (!owner.compareTag("Player")) return nullptr;
  FPSRigidBodyWalker* w = owner.getComponent<FPSRigidBodyWalker>();
  if (!w || w->capsule.get() != &other) return nullptr;
  return w;
}

// --- DamageZone ----------------------------------------------------------------------------

void DamageZone::onTriggerStay(eng::Collider& other) {
  // The timer moves on only when a hit is dealt, so other colliders passing through don't delay
  // the next one. With a delay of 1.75, a hit at 10 blocks further hits until the clock is past
  // 11.75.
  const float now = nowOf(*this);
  if (!(now > damageTime)) return;
  if (FPSPlayer* p = level_volumes::playerOf(other)) {
    p->ApplyDamage(damage, nullptr, false);
    damageTime = now + delay;
    return;
  }
  if (other.gameObject().layer() != layers::kCharacters) return;
  if (NpcDamageReceiver* npc = other.gameObject().getComponent<NpcDamageReceiver>()) {
    npc->ApplyDamage(damage, eng::Vec3(), transform().position(), nullptr, false, false, nullptr, 0);
    damageTime = now + delay;
  }
}

// --- InstantDeathCollider --------------------------------------------------------------------

void InstantDeathCollider::onTriggerEnter(eng::Collider& other) {
  if (FPSPlayer* p = level_volumes::playerOf(other)) {
    // This must come before the damage call so that the call finds the flag cleared. The flag is
    // not restored here.
    if (killInvulnerable) p->invulnerable = false;
    // The amount follows the player's own maximum: 100 hit points give 101 damage, more than a
    // full bar.
    p->ApplyDamage(p->maximumHitPoints + 1, nullptr, false);
    return;
  }
  eng::GameObject& o = other.gameObject();
  // A character dies its own death (counted, with its notices), and is never just switched off.
  if (AgentHitReceiver* part = o.getComponent<AgentHitReceiver>()) {
    part->SingleHitBoxDamage(kLethalDamage);
    return;
  }
  if (NpcPartDamageReceiver* part = o.getComponent<NpcPartDamageReceiver>()) {
    // The return below applies even when the agent is not enabled, so such a character takes no
    // damage and its body is not switched off by the last step.
    if (part->agentEnabled()) part->ApplyDamage(kLethalDamage, eng::Vec3(), transform().position(), nullptr, false, false);
    return;
  }
  // The collider itself held no receiver, so the search widens from the body's object, first up
  // through its parents and then down through its children. Only a body with neither reaches the
  // deactivation at the end.
  eng::GameObject& owner = ownerOf(other);
  if (NpcDamageReceiver* npc = owner.getComponentInParent<NpcDamageReceiver>()) {
    if (npc->agentEnabled())
      npc->ApplyDamage(kLethalDamage, eng::Vec3(), transform().position(), nullptr, false, false, nullptr, 0);
    return;
  }
  if (AgentHitReceiver* part = owner.getComponentInChildren<AgentHitReceiver>()) {
    part->SingleHitBoxDamage(kLethalDamage);
    return;
  }
  if (eng::Rigidbody* body = other.attachedRigidbody()) body->gameObject().setActive(false);
}

// --- ElevatorCrushCollider -------------------------------------------------------------------

void ElevatorCrushCollider::onTriggerEnter(eng::Collider& other) {
  if (fxPlayed) return;
  FPSPlayer* p = level_volumes::playerOf(other);
  if (!p) return;
  p->ApplyDamage(p->maximumHitPoints + 1, nullptr, false);
  if (squishSnd)
    engine().ensureModule<eng::AudioSystem>().playClipAt(squishSnd, p->transform().position(), 0.75f, 1, 1, 1, 500);
  crushTime = nowOf(*this);
  fxPlayed = true;
}

void ElevatorCrushCollider::onTriggerExit(eng::Collider& other) {
  if (!level_volumes::playerOf(other)) return;
  // An exit within a second of the crush keeps the flag set: after a crush at 10, leaving at 10.5
  // changes nothing, while leaving at 11.5 allows another crush.
  if (nowOf(*this) - crushTime > 1) fxPlayed = false;
}

// --- LadderVolume ----------------------------------------------------------------------------

void LadderVolume::onTriggerStay(eng::Collider& other) {
  FPSRigidBodyWalker* w = level_volumes::walkerOf(other);
  if (!w) return;
  w->climbing = true;
  w->noClimbingSfx = !playClimbingAudio;
  const InputControl* in = w->InputComponent.get();
  // Holding crouch with almost no vertical input clears the crouch state, on each stay callback
  // for as long as both hold.
  if (in && std::fabs(w->inputY) < 0.1f && in->crouchHold) w->crouchState = false;
}

void LadderVolume::onTriggerExit(eng::Collider& other) {
  FPSRigidBodyWalker* w = level_volumes::walkerOf(other);
  if (!w) return;
  w->climbing = false;
  w->jumpBtn = false;
  // The landing time is put a quarter of a second ahead: leaving the ladder at 12 stores 12.25.
  w->landStartTime = nowOf(*this) + 0.25f;
  w->noClimbingSfx = false;
}

// --- EdgeClimbTrigger ------------------------------------------------------------------------

void EdgeClimbTrigger::onTriggerStay(eng::Collider& other) {
  FPSRigidBodyWalker* w = level_volumes::walkerOf(other);
  if (!w) return;
  // The pull adds to the velocity regardless of mass and builds up with each callback: at 0.3, ten
  // callbacks add 3 upwards, before gravity. Changing the physics rate therefore changes the
  // climb.
  if (eng::Rigidbody* body = w->RigidbodyComponent.get())
    body->addForce(eng::Vec3(0, upwardPullForce, 0), eng::ForceMode::VelocityChange);
  w->climbing = w->noClimbingSfx = true;
  w->inputY = 1;
  w->grounded = true;
  w->jumpBtn = false;
}

// Only the walker's capsule gets past the lookup, so another collider leaving the volume does not
// disarm the edge.
void EdgeClimbTrigger::onTriggerExit(eng::Collider& other) {
  FPSRigidBodyWalker* w = level_volumes::walkerOf(other);
  if (!w) return;
  w->climbing = w->noClimbingSfx = false;
  // It works once, until something re-arms it.
  if (eng::BoxCollider* box = getComponent<eng::BoxCollider>()) box->setEnabled(false);
}

// --- EdgeClimbTriggerActivate ----------------------------------------------------------------

void EdgeClimbTriggerActivate::onTriggerEnter(eng::Collider&) {
  if (eng::BoxCollider* box = triggerToActivate.get()) box->setEnabled(true);
}

// --- WeaponSpawn -----------------------------------------------------------------------------

void WeaponSpawn::update() {
  // While a pick-up exists the countdown is held at its full value, so the wait starts when the
  // pick-up is gone. The countdown begins at 0, which makes the first update spawn at once.
  if (gunInstance) {
    countdown = spawnTime;
    return;
  }
  countdown -= engine().time().deltaTime;
  if (countdown > 0) return;
  // Resetting before the prefab check means that a missing prefab is looked for again after
  // spawnTime, not on every frame.
  countdown = spawnTime;
  const eng::GameObject* prefab = gunPrefab.get();
  if (!prefab) return;
  gunInstance = engine().instantiate(*prefab, transform().position(), transform().rotation());
}
