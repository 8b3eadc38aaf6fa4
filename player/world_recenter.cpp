/*
 * Waits until its own object is beyond the threshold, then shifts the movable root objects, the
 * receivers under them and the live particles by one offset, which keeps their distances to each
 * other.
 */
#include "player/world_recenter.h"

#include "core/world_shift.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/render/particles.h"

void WorldRecenter::lateUpdate() {
  const eng::Vec3 at = transform().position();
  if (!(at.magnitude() > threshold)) return;
  eng::Engine& e = engine();
  worldRecenterTime = static_cast<float>(e.time().time);
  const eng::Vec3 offset = at * -1.0f;
  objects_.clear();
  e.allObjects(objects_);
  for (eng::GameObject* o : objects_) {
    // Children move with their root; shifting them as well would move them twice.
    if (o->isTemplate() || o->destroyed() || o->transform().parent()) continue;
    if (o->layer() == kFixedLayer) continue;
    eng::Transform& t = o->transform();
    t.setPosition(t.position() + offset);
    receivers_.clear();
    o->getComponentsInChildren(receivers_, true);
    for (WorldShiftReceiver* r : receivers_) r->OnWorldShift(offset);
  }
  eng::ParticleSystem::shiftAll(e, offset);
}
