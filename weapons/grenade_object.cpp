/*
 * Restarts the fuse at each enable, so a reused grenade gets its full time.
 */
#include "weapons/grenade_object.h"

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "weapons/explosive_object.h"

void GrenadeObject::onEnable() {
  if (!ExplosiveObjectComponent) ExplosiveObjectComponent = getComponent<ExplosiveObject>();
  startTime = static_cast<float>(engine().time().time);
}

void GrenadeObject::update() {
  ExplosiveObject* e = ExplosiveObjectComponent.get();
  if (!e || e->detonated) return;
  // One more than the remaining hit points always reaches the threshold: 100 left takes 101 and
  // ends at -1.
  if (static_cast<float>(engine().time().time) > startTime + fuseTimeAmt) e->ApplyDamage(e->hitPoints + 1);
}
