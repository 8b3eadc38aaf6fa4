#include "player/water_zone.h"

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/physics/physics.h"
#include "player/fps_rigid_body_walker.h"

void WaterZone::start() {
  if (!FPSWalkerComponent)
    if (eng::GameObject* player = engine().findWithTag("Player"))
      FPSWalkerComponent = player->getComponent<FPSRigidBodyWalker>();
  if (FPSRigidBodyWalker* w = FPSWalkerComponent.get()) {
    w->inWater = w->swimming = w->belowWater = w->holdingBreath = false;
    w->canWaterJump = true;
  }
}

float WaterZone::surfaceHeight() const {
  if (const eng::Collider* c = getComponent<eng::Collider>()) return c->bounds().max().y;
  return transform().position().y;
}

// Only the player's body capsule counts: its other colliders (the lean sphere) would report
// the same body twice.
FPSRigidBodyWalker* WaterZone::walkerOf(eng::Collider& other) {
  eng::Rigidbody* body = other.attachedRigidbody();
  eng::GameObject& owner = body ? body->gameObject() : other.gameObject();
  if (!owner.compareTag("Player")) return nullptr;
  FPSRigidBodyWalker* w = owner.getComponent<FPSRigidBodyWalker>();
  if (!w || w->capsule.get() != &other) return nullptr;
  if (!FPSWalkerComponent) FPSWalkerComponent = w;
  return w;
}

void WaterZone::onTriggerStay(eng::Collider& other) {
  FPSRigidBodyWalker* w = walkerOf(other);
  if (!w) return;
  const float now = static_cast<float>(engine().time().time);
  const float water = surfaceHeight();
  const float top = other.bounds().max().y;
  w->inWater = true;
  w->swimming = top - 0.95f <= water;
  if (w->swimming) {
    w->belowWater = top - 0.9f <= water;
    if (!swimStarted_) {
      w->swimStartTime = now;
      swimStarted_ = true;
    }
  } else {
    w->belowWater = false;
  }
  if (w->eyePos.y <= water) {
    if (!diveStarted_) {
      w->diveStartTime = now;
      diveStarted_ = true;
    }
    w->holdingBreath = true;
  } else {
    w->holdingBreath = false;
    diveStarted_ = false;
  }
}

void WaterZone::onTriggerExit(eng::Collider& other) {
  FPSRigidBodyWalker* w = walkerOf(other);
  if (!w) return;
  w->inWater = w->swimming = w->belowWater = w->holdingBreath = false;
  w->canWaterJump = true;
  swimStarted_ = diveStarted_ = false;
}
