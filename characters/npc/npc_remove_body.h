#pragma once
// Removes a corpse (a ragdoll NPC or its dead-body copy) `bodyStayTime` seconds after it starts
// counting; the NPC's own remover stays disabled until its death.
#include "platform/core/component.h"
#include "platform/core/handle.h"

class RemoveBody : public eng::Behaviour<RemoveBody> {
 public:
  float startTime = 0;
  float bodyStayTime = 15;
  eng::ObjectRef GunPickup;  // a dropped gun parented to the corpse, left behind

  void onEnable() override;
  void fixedUpdate() override;
};

// Frees the arrows stuck in a body: each becomes a pick-up lying where it is.
void freeStuckArrows(eng::GameObject& body);
