#pragma once
// Glass panes and crates: damage wears `hitPoints` down; at zero the object breaks once (break
// particles, a crack, mesh and collider off) and goes once its particles have died out.
#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/routine.h"

namespace eng {
class ParticleSystem;
}

class BreakableObject : public eng::Behaviour<BreakableObject> {
 public:
  float hitPoints = 150;
  eng::Ref<eng::ParticleSystem> breakParticles;  // on the object; optional
  bool broken = false;

  static void describe(eng::ClassBuilder<BreakableObject>& c);

  void ApplyDamage(float damage);
  eng::Routine DetectBroken();
};
