// Contacts: what touched after a step, turned into trigger and collision enter / stay / exit
// hooks in a stable order.
#include <algorithm>

#include "platform/core/game_object.h"
#include "platform/physics/src/internal.h"

namespace eng {

namespace physics_detail {

namespace {

// Points closer than this count as touching for collisions (Bullet keeps contact points a
// little before the shapes meet); triggers need a real overlap.
constexpr float kTouchDistance = 0.01f;

template <class Fn>
void sendToObject(GameObject& o, Fn&& fn) {
  if (o.destroyed()) return;
  const auto& comps = o.components();
  const std::size_t n = comps.size();
  for (std::size_t i = 0; i < n && i < comps.size(); ++i) {
    Component* c = comps[i].get();
    if (!c->destroyed()) fn(*c);
  }
}

// To the collider's object and, when it is another one, its rigid body's object.
template <class Fn>
void sendToSide(Collider& c, Rigidbody* rb, Fn&& fn) {
  GameObject& o = c.gameObject();
  sendToObject(o, fn);
  if (rb && &rb->gameObject() != &o) sendToObject(rb->gameObject(), fn);
}

}  // namespace

// --- contacts ------------------------------------------------------------------------------

ColliderState* WorldImpl::resolve(const btCollisionObject* o, int part) const {
  Info* i = infoOf(o);
  if (!i) return nullptr;
  if (!i->isBody) return static_cast<ColliderState*>(i);
  auto* b = static_cast<BodyState*>(i);
  if (part < 0 || std::size_t(part) >= b->parts.size()) return b->parts.size() == 1 ? b->parts[0] : nullptr;
  return b->parts[std::size_t(part)];
}

Vec3 WorldImpl::velocityOf(const ColliderState* s) const {
  const Rigidbody* rb = s->attached;
  if (!rb || !rb->state_.p) return {};
  const BodyState& b = *rb->state_.p;
  return b.kinematic ? vec(b.body->getLinearVelocity()) : b.preStepVelocity;
}

PairEntry WorldImpl::pairEntry(ColliderState* a, ColliderState* b, std::size_t begin, std::size_t end) const {
  PairEntry e;
  e.a = a;
  e.b = b;
  e.ca = a->collider;
  e.cb = b->collider;
  e.ra = a->attached;
  e.rb = b->attached;
  e.trigger = a->trigger || b->trigger;
  e.begin = uint32_t(begin);
  e.count = uint32_t(end - begin);
  e.velA = velocityOf(a);
  e.velB = velocityOf(b);
  return e;
}

void WorldImpl::gatherContacts() {
  raw_.clear();
  current_.clear();
  uint32_t seq = 0;
  // Each manifold's points nearly always belong to one pair of colliders: then the pairs, not
  // the points, are sorted. A manifold mixing pairs, or a pair met in two manifolds, sends
  // everything through the sort of the points instead (the same order either way).
  bool regroup = false;
  const int n = dispatcher_->getNumManifolds();
  for (int i = 0; i < n; ++i) {
    btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
    const int np = m->getNumContacts();
    if (np == 0) continue;
    const Info* i0 = infoOf(m->getBody0());
    const Info* i1 = infoOf(m->getBody1());
    if (!i0 || !i1) continue;
    const bool trigger = i0->trigger || i1->trigger;
    ColliderState* lone0 = const_cast<ColliderState*>(loneCollider(i0));
    ColliderState* lone1 = const_cast<ColliderState*>(loneCollider(i1));
    const std::size_t begin = raw_.size();
    for (int k = 0; k < np; ++k) {
      const btManifoldPoint& p = m->getContactPoint(k);
      const float dist = p.getDistance();
      if (trigger ? dist > 0 : dist > kTouchDistance) continue;
      ColliderState* a = lone0 ? lone0 : resolve(m->getBody0(), p.m_index0);
      ColliderState* b = lone1 ? lone1 : resolve(m->getBody1(), p.m_index1);
      if (!a || !b || a == b) continue;
      if (!trigger && ignoredPair(a, b)) continue;
      RawContact rc{a, b, seq++, p.getPositionWorldOnA(), p.getPositionWorldOnB(), p.m_normalWorldOnB, dist};
      if (a->order > b->order) {
        std::swap(rc.a, rc.b);
        std::swap(rc.onA, rc.onB);
        rc.normalOnB = -rc.normalOnB;
      }
      if (raw_.size() > begin && (rc.a != raw_[begin].a || rc.b != raw_[begin].b)) regroup = true;
      raw_.push_back(rc);
    }
    if (raw_.size() > begin && !regroup) current_.push_back(pairEntry(raw_[begin].a, raw_[begin].b, begin, raw_.size()));
  }
  if (!regroup) {
    std::sort(current_.begin(), current_.end(), [](const PairEntry& x, const PairEntry& y) {
      if (x.a->order != y.a->order) return x.a->order < y.a->order;
      if (x.b->order != y.b->order) return x.b->order < y.b->order;
      return x.begin < y.begin;
    });
    for (std::size_t i = 1; i < current_.size() && !regroup; ++i)
      regroup = current_[i].a == current_[i - 1].a && current_[i].b == current_[i - 1].b;
    if (!regroup) return;
  }
  current_.clear();
  std::sort(raw_.begin(), raw_.end(), [](const RawContact& x, const RawContact& y) {
    if (x.a->order != y.a->order) return x.a->order < y.a->order;
    if (x.b->order != y.b->order) return x.b->order < y.b->order;
    return x.seq < y.seq;
  });
  for (std::size_t i = 0; i < raw_.size();) {
    std::size_t j = i + 1;
    while (j < raw_.size() && raw_[j].a == raw_[i].a && raw_[j].b == raw_[i].b) ++j;
    current_.push_back(pairEntry(raw_[i].a, raw_[i].b, i, j));
    i = j;
  }
}

namespace {
bool keyLess(const PairEntry& x, const PairEntry& y) {
  if (x.a->order != y.a->order) return x.a->order < y.a->order;
  return x.b->order < y.b->order;
}
bool sameKey(const PairEntry& x, const PairEntry& y) { return x.a == y.a && x.b == y.b; }
}  // namespace

void WorldImpl::dispatchContacts() {
  if (colliders_.empty() && table_.empty()) return;
  gatherContacts();
  events_.clear();
  // Exits first, then enters, then stays; each in pair order.
  for (EventType wanted : {EventType::Exit, EventType::Enter, EventType::Stay}) {
    std::size_t i = 0, j = 0;
    while (i < table_.size() || j < current_.size()) {
      if (j >= current_.size() || (i < table_.size() && keyLess(table_[i], current_[j]))) {
        if (wanted == EventType::Exit) {
          PairEntry e = table_[i];
          e.count = 0;
          events_.push_back({EventType::Exit, e});
        }
        ++i;
      } else if (i >= table_.size() || keyLess(current_[j], table_[i])) {
        if (wanted == EventType::Enter) events_.push_back({EventType::Enter, current_[j]});
        ++j;
      } else {
        if (wanted == EventType::Stay && sameKey(table_[i], current_[j])) events_.push_back({EventType::Stay, current_[j]});
        ++i;
        ++j;
      }
    }
  }
  table_.swap(current_);
  dispatching_ = true;
  for (cursor_ = 0; cursor_ < events_.size(); ++cursor_) {
    const Event e = events_[cursor_];
    if (e.type != EventType::None) deliver(e);
  }
  dispatching_ = false;
  events_.clear();
  cursor_ = 0;
}

void WorldImpl::deliver(const Event& e) {
  const PairEntry& p = e.pair;
  Collider& ca = *p.ca;
  Collider& cb = *p.cb;
  if (p.trigger) {
    switch (e.type) {
      case EventType::Enter:
        sendToSide(ca, p.ra, [&](Component& c) { c.onTriggerEnter(cb); });
        sendToSide(cb, p.rb, [&](Component& c) { c.onTriggerEnter(ca); });
        break;
      case EventType::Stay:
        sendToSide(ca, p.ra, [&](Component& c) { c.onTriggerStay(cb); });
        sendToSide(cb, p.rb, [&](Component& c) { c.onTriggerStay(ca); });
        break;
      case EventType::Exit:
        sendToSide(ca, p.ra, [&](Component& c) { c.onTriggerExit(cb); });
        sendToSide(cb, p.rb, [&](Component& c) { c.onTriggerExit(ca); });
        break;
      case EventType::None: break;
    }
    return;
  }
  // What each side hears about the other.
  Collision& toA = hitA_;
  Collision& toB = hitB_;
  toA.collider = &cb;
  toA.object = &cb.gameObject();
  toA.rigidbody = p.rb;
  toA.relativeVelocity = p.velB - p.velA;
  toB.collider = &ca;
  toB.object = &ca.gameObject();
  toB.rigidbody = p.ra;
  toB.relativeVelocity = p.velA - p.velB;
  toA.contacts.clear();
  toB.contacts.clear();
  for (uint32_t k = 0; k < p.count; ++k) {
    const RawContact& rc = raw_[p.begin + k];
    toA.contacts.push_back({vec(rc.onB), vec(rc.normalOnB), rc.distance, &ca, &cb});
    toB.contacts.push_back({vec(rc.onA), -vec(rc.normalOnB), rc.distance, &cb, &ca});
  }
  switch (e.type) {
    case EventType::Enter:
      sendToSide(ca, p.ra, [&](Component& c) { c.onCollisionEnter(toA); });
      sendToSide(cb, p.rb, [&](Component& c) { c.onCollisionEnter(toB); });
      break;
    case EventType::Stay:
      sendToSide(ca, p.ra, [&](Component& c) { c.onCollisionStay(toA); });
      sendToSide(cb, p.rb, [&](Component& c) { c.onCollisionStay(toB); });
      break;
    case EventType::Exit:
      sendToSide(ca, p.ra, [&](Component& c) { c.onCollisionExit(toA); });
      sendToSide(cb, p.rb, [&](Component& c) { c.onCollisionExit(toB); });
      break;
    case EventType::None: break;
  }
}

void WorldImpl::deliverExitNow(const PairEntry& p) {
  Collider& ca = *p.ca;
  Collider& cb = *p.cb;
  if (p.trigger) {
    sendToSide(ca, p.ra, [&](Component& c) { c.onTriggerExit(cb); });
    sendToSide(cb, p.rb, [&](Component& c) { c.onTriggerExit(ca); });
    return;
  }
  // Locals: an exit hook may disable another collider and land here again.
  Collision toA, toB;
  toA.collider = &cb;
  toA.object = &cb.gameObject();
  toA.rigidbody = p.rb;
  toB.collider = &ca;
  toB.object = &ca.gameObject();
  toB.rigidbody = p.ra;
  sendToSide(ca, p.ra, [&](Component& c) { c.onCollisionExit(toA); });
  sendToSide(cb, p.rb, [&](Component& c) { c.onCollisionExit(toB); });
}

void WorldImpl::dropPairsOf(ColliderState* s, bool sendExits) {
  std::vector<PairEntry> gone;
  for (std::size_t i = 0; i < table_.size();) {
    if (table_[i].a == s || table_[i].b == s) {
      gone.push_back(table_[i]);
      table_.erase(table_.begin() + std::ptrdiff_t(i));
    } else {
      ++i;
    }
  }
  for (PairEntry& p : gone) {
    bool enterPending = false;
    if (dispatching_)
      for (std::size_t k = cursor_ + 1; k < events_.size(); ++k) {
        Event& e = events_[k];
        if (e.pair.a != p.a || e.pair.b != p.b) continue;
        if (e.type == EventType::Enter) enterPending = true;
        if (e.type == EventType::Enter || e.type == EventType::Stay) e.type = EventType::None;
      }
    if (!sendExits || enterPending) continue;
    p.count = 0;
    p.velA = p.velB = Vec3();
    if (dispatching_) events_.push_back({EventType::Exit, p});
    else deliverExitNow(p);
  }
}

}  // namespace physics_detail

}  // namespace eng
