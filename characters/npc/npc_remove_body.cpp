/*
 * Times a corpse from the moment its remover is enabled and destroys it once bodyStayTime has
 * passed. The gun and the stuck arrows are detached first, because destroying an object takes its
 * children with it.
 */
#include "characters/npc/npc_remove_body.h"

#include <vector>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/physics/colliders.h"
#include "platform/physics/rigidbody.h"
#include "weapons/arrow_object.h"

void freeStuckArrows(eng::GameObject& body) {
  std::vector<ArrowObject*> arrows;
  body.getComponentsInChildren(arrows, true);
  for (ArrowObject* a : arrows) {
    a->transform().setParent(nullptr, true);
    // Non-kinematic lets the arrow move under physics again, and a non-trigger box lets it come to
    // rest on surfaces.
    if (eng::Rigidbody* r = a->myRigidbody.get()) r->isKinematic = false;
    if (eng::BoxCollider* b = a->myBoxCol.get()) b->isTrigger = false;
    a->gameObject().setTag("Usable");
    a->falling = true;
  }
}

// Counts from the moment it is switched on: the NPC's own remover is enabled at its death.
void RemoveBody::onEnable() { startTime = static_cast<float>(engine().time().time); }

void RemoveBody::fixedUpdate() {
  if (!(static_cast<float>(engine().time().time) > startTime + bodyStayTime)) return;
  if (eng::GameObject* gun = GunPickup.get()) gun->transform().setParent(nullptr, true);
  freeStuckArrows(gameObject());
  engine().destroy(&gameObject());
  setEnabled(false);
}
