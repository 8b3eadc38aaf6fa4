/*
 * Wears down hit points and breaks the object once. The break itself happens inside the
 * ApplyDamage call; the DetectBroken routine then checks every 0.1 seconds until the particles are
 * gone and destroys the object.
 */
#include "weapons/breakable_object.h"

#include "platform/audio/audio.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/physics/colliders.h"
#include "platform/render/particles.h"
#include "platform/render/render.h"
#include "weapons/operation_names.h"
#include "weapons/stuck_objects.h"

void BreakableObject::describe(eng::ClassBuilder<BreakableObject>& c) {
  c.op("ApplyDamage", &BreakableObject::ApplyDamage);
  c.op(ops::DetectBroken, &BreakableObject::DetectBroken);
  c.sends(ops::DetectBroken);
}

void BreakableObject::ApplyDamage(float damage) {
  // Damage after the break is ignored, so the effects and the routine start only once.
  if (broken) return;
  hitPoints -= damage;
  // Exactly zero breaks too: 150 points go with two hits of 75.
  if (hitPoints > 0) return;
  broken = true;
  if (eng::ParticleSystem* ps = breakParticles.get())
    ps->emit(eng::roundToIntHalfEven(ps->emission.rateOverTime));
  if (eng::AudioSource* a = getComponent<eng::AudioSource>(); a && a->isActiveAndEnabled()) {
    const float ts = engine().timeScale();
    // Scaling by the time scale lowers the pitch in slow motion.
    a->pitch = engine().random().range(0.95f * ts, ts);
    a->play();
  }
  if (eng::Renderer* r = getComponent<eng::Renderer>()) r->setEnabled(false);
  if (eng::BoxCollider* box = getComponent<eng::BoxCollider>()) box->setEnabled(false);
  if (gameObject().activeInHierarchy()) startRoutine(ops::DetectBroken);
}

eng::Routine BreakableObject::DetectBroken() {
  for (;;) {
    // Comes before the particle check, so it has run before any destroy.
    releaseStuckObjects(gameObject());
    eng::ParticleSystem* ps = breakParticles.get();
    // Without break particles the object stays, hidden.
    if (ps && ps->particleCount() == 0) {
      engine().destroy(&gameObject());
      co_return;
    }
    co_await eng::wait(0.1);
  }
}
