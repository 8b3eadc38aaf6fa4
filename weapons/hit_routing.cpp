/*
 * Walks the caller's order and stops at the first receiver the object carries, so the order
 * decides who is hurt when an object carries several.
 */
#include "weapons/hit_routing.h"

#include "platform/core/game_object.h"
#include "weapons/apple_fall.h"
#include "weapons/breakable_object.h"
#include "weapons/damage_receivers.h"
#include "weapons/explosive_object.h"
#include "weapons/hit_layers.h"
#include "weapons/mine_explosion.h"

namespace hit_routing {

bool deliverFirst(eng::GameObject& o, std::initializer_list<Receiver> order, float amount) {
  for (Receiver r : order) {
    switch (r) {
      case Receiver::AppleFall:
        // The comma expression makes the call and then returns true. True means that a receiver
        // was found, not that it lost hit points: an already broken object still counts.
        if (AppleFall* a = o.getComponent<AppleFall>()) return a->ApplyDamage(amount), true;
        break;
      case Receiver::Breakable:
        if (BreakableObject* b = o.getComponent<BreakableObject>()) return b->ApplyDamage(amount), true;
        break;
      case Receiver::Explosive:
        if (ExplosiveObject* e = o.getComponent<ExplosiveObject>()) return e->ApplyDamage(amount), true;
        break;
      case Receiver::Mine:
        if (MineExplosion* m = o.getComponent<MineExplosion>()) return m->ApplyDamage(amount), true;
        break;
      case Receiver::PlayerShotHitBox:
        if (AgentHitReceiver* h = o.getComponent<AgentHitReceiver>()) {
          // A companion's part ends the whole search with false, so receivers later in the order
          // are not tried either.
          if (o.compareTag(surface_tags::CompanionHitBox)) return false;
          h->Damage(amount);
          return true;
        }
        break;
      case Receiver::BlastHitBox:
        if (AgentHitReceiver* h = o.getComponent<AgentHitReceiver>()) {
          h->SingleHitBoxDamage(amount);
          return true;
        }
        break;
    }
  }
  return false;
}

}  // namespace hit_routing
