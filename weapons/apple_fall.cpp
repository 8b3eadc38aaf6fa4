/*
 * Damage and collisions both end in fall(), which plays the sound and turns gravity on once; the
 * gravity flag itself records that the fruit has already fallen.
 */
#include "weapons/apple_fall.h"

#include "platform/audio/audio.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/physics/rigidbody.h"

void AppleFall::describe(eng::ClassBuilder<AppleFall>& c) { c.op("ApplyDamage", &AppleFall::ApplyDamage); }

void AppleFall::ApplyDamage(float) { fall(); }

void AppleFall::onCollisionEnter(const eng::Collision&) { fall(); }

void AppleFall::fall() {
  eng::Rigidbody* body = getComponent<eng::Rigidbody>();
  if (!body || body->useGravity) return;
  if (eng::AudioSource* a = getComponent<eng::AudioSource>(); a && a->isActiveAndEnabled()) {
    const float ts = engine().timeScale();
    // Follows the time scale: at 0.5 the pitch lies between 0.375 and 0.5.
    a->pitch = engine().random().range(0.75f * ts, ts);
    a->play();
  }
  body->useGravity = true;
  // A sleeping body could stay hanging even with gravity on.
  body->wakeUp();
}
