/*
 * Carries a pooled cartridge case through one use at a time. InitializeShell resets the timers and
 * flags, clears old motion and sets live_, which update needs before it does anything, so a
 * recycled case must be initialised again. While parentState holds, update asks releaseStep
 * whether to detach the case; after shellRemovalTime it hands the case back to the pool.
 */
#include "weapons/shell_ejection.h"

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/physics/rigidbody.h"
#include "weapons/object_pool.h"
#include "weapons/player_weapons.h"
#include "weapons/weapon_behavior.h"
#include "weapons/weapon_carrier.h"

// WeaponBehaviorComponent should be set before this call. Links are filled when empty, but spin
// and duration are copied from the weapon again, which also undoes the sign flip left by an
// earlier use.
void ShellEjection::InitializeShell() {
  eng::Engine& e = engine();
  myTransform = &gameObject();
  if (!RigidbodyComponent) RigidbodyComponent = getComponent<eng::Rigidbody>();
  if (const WeaponBehavior* w = WeaponBehaviorComponent.get()) {
    if (!FPSPlayerComponent) FPSPlayerComponent = w->carrier;
    if (!PlayerWeaponsComponent) PlayerWeaponsComponent = w->PlayerWeaponsComponent;
    shellRotateUp = w->shellRotateUp;
    shellRotateSide = w->shellRotateSide;
    shellDuration = w->shellDuration;
    gunObj = &w->gameObject();
  }
  if (WeaponCarrier* c = FPSPlayerComponent.get()) {
    playerObj = &c->gameObject();
    PlayerRigidbodyComponent = c->body();
  }
  parentState = soundState = true;
  const float now = static_cast<float>(e.time().time);
  startTime = now;
  shellRemovalTime = now + static_cast<float>(shellDuration);
  if (e.random().coinFlip()) shellRotateUp = -shellRotateUp;
  rotateAmt = 0.1f;
  if (eng::Rigidbody* rb = RigidbodyComponent.get()) {
    rb->maxAngularVelocity = 100;
    // A recycled body still has its last motion, so it is zeroed before the new spin impulses go
    // in.
    rb->setVelocity(eng::Vec3());
    rb->setAngularVelocity(eng::Vec3());
    rb->addRelativeTorque(eng::Vec3(0, e.random().range(0.1f, 0.175f) * shellRotateSide, 0), eng::ForceMode::Impulse);
    rb->addRelativeTorque(eng::Vec3(e.random().range(0.4f, 0.6f) * shellRotateUp, 0, 0), eng::ForceMode::Impulse);
  }
  live_ = true;
}

void ShellEjection::releaseStep(float now) {
  CarrierStance s;
  WeaponCarrier* c = FPSPlayerComponent.get();
  if (c) c->readStance(s);
  const PlayerWeapons* inv = PlayerWeaponsComponent.get();
  const float parentTime = inv ? inv->shellParentTime : 0.5f;
  const float btTime = inv ? inv->shellBtParentTime : 0.2f;
  const float dzTime = inv ? inv->shellDzParentTime : 0.1f;
  const float elapsed = now - startTime;
  const bool timeUp = (!s.bulletTime && elapsed > parentTime) || (s.bulletTime && elapsed > btTime);
  bool release = false;
  if (s.playerParented) {
    release = timeUp;
  } else {
    // On a moving platform time alone decides; otherwise aiming, a weapon switch, sprinting or
    // crawling also cuts the ride short.
    release = timeUp || (dzAiming && elapsed > dzTime) || (inv && inv->switching) || (s.canRun && !s.cancelSprint) ||
              (s.prone && s.moving);
  }
  if (!release) return;
  transform().setParent(nullptr, true);
  if (eng::Rigidbody* rb = RigidbodyComponent.get()) {
    eng::Vec3 carry;
    if (const eng::Rigidbody* player = PlayerRigidbodyComponent.get()) {
      // A walking player at (3, -2, 1) passes on (3, 0, 1); a parented player passes on all three
      // parts. The sum below keeps the velocity the case already had.
      const eng::Vec3 v = player->velocity();
      if (s.playerParented)
        carry = v;
      else if (s.moving && !s.canRun)
        carry = eng::Vec3(v.x, 0, v.z);
    }
    rb->setVelocity(rb->velocity() + carry);
  }
  parentState = false;
}

void ShellEjection::update() {
  if (!live_) return;
  const float now = static_cast<float>(engine().time().time);
  if (parentState) releaseStep(now);
  if (now > shellRemovalTime) {
    live_ = false;
    if (PelloObjectPool* pool = PelloObjectPool::instance.get()) {
      // If the pool does not take the case, it is parked inactive under the pool.
      if (!pool->RecyclePooledObj(RBPoolIndex, &gameObject())) {
        transform().setParent(&pool->transform(), true);
        gameObject().setActive(false);
      }
    } else {
      gameObject().setActive(false);
    }
  }
}

void ShellEjection::onCollisionEnter(const eng::Collision&) {
  if (!soundState) return;
  // Cleared before the empty-list check, so later bounces stay silent.
  soundState = false;
  if (shellSounds.empty()) return;
  eng::Engine& e = engine();
  const eng::ClipRef& clip = shellSounds[static_cast<std::size_t>(e.random().index(static_cast<int>(shellSounds.size())))];
  if (clip) e.ensureModule<eng::AudioSystem>().playClipAt(clip, transform().position(), 0.75f, 1, 1, 1, 500);
}
