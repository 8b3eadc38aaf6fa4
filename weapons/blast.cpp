/*
 * Applies one blast to one collider: `hurt` picks the receivers by the object's layer and the kind
 * of blast, and `push` gives the physics body its impulse. Both skip what the caller's lists
 * already hold, so the caller empties the lists before a blast and passes the same ones for each
 * collider of it.
 */
#include "weapons/blast.h"

#include <algorithm>

#include "platform/core/game_object.h"
#include "platform/physics/colliders.h"
#include "platform/physics/rigidbody.h"
#include "weapons/damage_receivers.h"
#include "weapons/hit_layers.h"
#include "weapons/hit_routing.h"

namespace blast {

using hit_routing::Receiver;

void hurt(eng::Collider& col, float amount, eng::Vec3 centre, eng::Transform* source, Kind kind,
          std::vector<eng::GameObject*>& done) {
  eng::GameObject& o = col.gameObject();
  if (std::find(done.begin(), done.end(), &o) != done.end()) return;
  const int layer = o.layer();
  bool delivered = false;
  // The two NPC checks are not alternatives: an object that carries both receivers gets the full
  // amount through each.
  if (layer == hit_layers::kCharacters) {
    if (NpcDamageReceiver* npc = o.getComponent<NpcDamageReceiver>()) {
      npc->ApplyDamage(amount, eng::Vec3(), centre, source, false, true, nullptr, 0);
      delivered = true;
    }
    if (NpcPartDamageReceiver* part = o.getComponent<NpcPartDamageReceiver>()) {
      part->ApplyDamage(amount, eng::Vec3(), centre, source, false, true);
      delivered = true;
    }
    // Squad agents' body parts: area damage, once per agent.
    if (kind == Kind::Explosive && hit_routing::deliverFirst(o, {Receiver::BlastHitBox}, amount)) delivered = true;
  } else if (layer == hit_layers::kPlayer) {
    if (PlayerDamageReceiver* p = o.getComponent<PlayerDamageReceiver>()) {
      p->ApplyDamage(amount, nullptr, false);
      delivered = true;
    }
  } else if (kind == Kind::Explosive && (layer == hit_layers::kProps || layer == hit_layers::kExplosives)) {
    delivered = hit_routing::deliverFirst(o, {Receiver::Breakable, Receiver::AppleFall, Receiver::Explosive,
                                              Receiver::Mine, Receiver::BlastHitBox}, amount);
  } else if (kind == Kind::Mine && layer == hit_layers::kProps) {
    delivered = hit_routing::deliverFirst(o, {Receiver::Breakable, Receiver::Explosive, Receiver::Mine, Receiver::AppleFall},
                                          amount);
  }
  // An object is recorded only once a receiver was found, so one without a receiver is looked at
  // again for its next collider.
  if (delivered) done.push_back(&o);
}

eng::Rigidbody* push(eng::Collider& col, float blastForce, eng::Vec3 centre, float radius,
                     std::vector<eng::Rigidbody*>& pushed) {
  eng::Rigidbody* body = col.gameObject().getComponent<eng::Rigidbody>();
  if (!body) return nullptr;
  // A body already pushed is still returned, so null means only that the object has no body.
  if (std::find(pushed.begin(), pushed.end(), body) != pushed.end()) return body;
  pushed.push_back(body);
  // Scaling by mass makes the speed gained independent of it: at blastForce 15, masses 2 and 4 get
  // impulses of 30 and 60, both 15 per unit of mass before falloff.
  body->addExplosionForce(blastForce * body->mass, centre, radius, 3, eng::ForceMode::Impulse);
  return body;
}

}  // namespace blast
