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

namespace {
// Whether Bullet left the object's contacts alone in the last step: static colliders and bodies
// that were asleep as it began (a pair is updated only while one of its objects is awake).
bool rested(const Info* i) {
  return i->isBody ? static_cast<const BodyState*>(i)->restedThroughStep : i->kind == Kind::Static;
}
}  // namespace

void WorldImpl::gatherContacts() {
  raw_.swap(rawBefore_);
  spans_.swap(spansBefore_);
  raw_.clear();
  spans_.clear();
  current_.clear();
  uint32_t seq = 0;
  // Each manifold's points nearly always belong to one pair of colliders: then the pairs, not
  // the points, are sorted. A manifold mixing pairs, or a pair met in two manifolds, sends
  // everything through the sort of the points instead (the same order either way).
  bool regroup = false;
  std::size_t before = 0;  // walks spansBefore_, which is in manifold order too
  const int n = dispatcher_->getNumManifolds();
  for (int i = 0; i < n; ++i) {
    btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
    const int np = m->getNumContacts();
    if (np == 0) continue;
    const Info* i0 = infoOf(m->getBody0());
    const Info* i1 = infoOf(m->getBody1());
    if (!i0 || !i1) continue;
    const std::size_t begin = raw_.size();
    while (before < spansBefore_.size() && spansBefore_[before].index < i) ++before;
    if (before < spansBefore_.size() && spansBefore_[before].index == i && spansBefore_[before].manifold == m &&
        rested(i0) && rested(i1)) {
      // Nothing moved: the contacts read at the last step still hold.
      const ManifoldSpan& was = spansBefore_[before];
      for (uint32_t k = was.begin; k < was.end; ++k) {
        raw_.push_back(rawBefore_[k]);
        raw_.back().seq = seq++;
      }
    } else {
      const bool trigger = i0->trigger || i1->trigger;
      ColliderState* lone0 = const_cast<ColliderState*>(loneCollider(i0));
      ColliderState* lone1 = const_cast<ColliderState*>(loneCollider(i1));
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
        raw_.push_back(rc);
      }
    }
    if (raw_.size() == begin) continue;
    spans_.push_back({m, i, uint32_t(begin), uint32_t(raw_.size())});
    for (std::size_t k = begin + 1; k < raw_.size() && !regroup; ++k)
      regroup = raw_[k].a != raw_[begin].a || raw_[k].b != raw_[begin].b;
    if (!regroup) current_.push_back(pairEntry(raw_[begin].a, raw_[begin].b, begin, raw_.size()));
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
  spans_.clear();  // the sort below moves the contacts: nothing is taken over at the next step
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
  enters_.clear();
  stays_.clear();
  // Exits first, then enters, then stays; each in pair order: one merge of the two sorted lists.
  std::size_t i = 0, j = 0;
  while (i < table_.size() || j < current_.size()) {
    if (j >= current_.size() || (i < table_.size() && keyLess(table_[i], current_[j]))) {
      PairEntry e = table_[i++];
      e.count = 0;
      events_.push_back({EventType::Exit, e});
    } else if (i >= table_.size() || keyLess(current_[j], table_[i])) {
      enters_.push_back({EventType::Enter, current_[j++]});
    } else {
      if (sameKey(table_[i], current_[j])) stays_.push_back({EventType::Stay, current_[j]});
      ++i;
      ++j;
    }
  }
  events_.insert(events_.end(), enters_.begin(), enters_.end());
  events_.insert(events_.end(), stays_.begin(), stays_.end());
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

bool WorldImpl::objectListens(const GameObject& o, ListenCache& cache) const {
  if (o.destroyed()) return false;
  const auto& comps = o.components();
  const uint64_t last = comps.empty() ? 0 : comps.back()->creationIndex();
  if (comps.size() == cache.count && last == cache.last) return cache.listens;
  cache.count = comps.size();
  cache.last = last;
  cache.listens = false;
  for (const auto& c : comps) {
    const TypeInfo* t = &c->typeInfo();
    if (std::find(std::begin(quietTypes_), std::end(quietTypes_), t) == std::end(quietTypes_)) cache.listens = true;
  }
  return cache.listens;
}

bool WorldImpl::sideListens(const Collider& c, const Rigidbody* rb) const {
  // A collider or body already gone (an exit sent as it leaves) is asked afresh.
  ListenCache fresh;
  const GameObject& o = c.gameObject();
  if (objectListens(o, c.state_.p ? c.state_.p->listen : fresh)) return true;
  if (!rb || &rb->gameObject() == &o) return false;
  fresh = ListenCache();
  return objectListens(rb->gameObject(), rb->state_.p ? rb->state_.p->listen : fresh);
}

void WorldImpl::deliver(const Event& e) {
  const PairEntry& p = e.pair;
  Collider& ca = *p.ca;
  Collider& cb = *p.cb;
  // Each side is asked just before it hears: a hook on the first side may add a listener to
  // the second.
  if (p.trigger) {
    switch (e.type) {
      case EventType::Enter:
        if (sideListens(ca, p.ra)) sendToSide(ca, p.ra, [&](Component& c) { c.onTriggerEnter(cb); });
        if (sideListens(cb, p.rb)) sendToSide(cb, p.rb, [&](Component& c) { c.onTriggerEnter(ca); });
        break;
      case EventType::Stay:
        if (sideListens(ca, p.ra)) sendToSide(ca, p.ra, [&](Component& c) { c.onTriggerStay(cb); });
        if (sideListens(cb, p.rb)) sendToSide(cb, p.rb, [&](Component& c) { c.onTriggerStay(ca); });
        break;
      case EventType::Exit:
        if (sideListens(ca, p.ra)) sendToSide(ca, p.ra, [&](Component& c) { c.onTriggerExit(cb); });
        if (sideListens(cb, p.rb)) sendToSide(cb, p.rb, [&](Component& c) { c.onTriggerExit(ca); });
        break;
      case EventType::None: break;
    }
    return;
  }
  // What each side hears about the other, built only for a side that listens.
  auto send = [&](Collider& self, Rigidbody* selfBody, Collider& other, Rigidbody* otherBody, Vec3 relative,
                  bool selfIsA, Collision& to) {
    if (!sideListens(self, selfBody)) return;
    to.collider = &other;
    to.object = &other.gameObject();
    to.rigidbody = otherBody;
    to.relativeVelocity = relative;
    to.contacts.clear();
    for (uint32_t k = 0; k < p.count; ++k) {
      const RawContact& rc = raw_[p.begin + k];
      if (selfIsA) to.contacts.push_back({vec(rc.onB), vec(rc.normalOnB), rc.distance, &self, &other});
      else to.contacts.push_back({vec(rc.onA), -vec(rc.normalOnB), rc.distance, &self, &other});
    }
    switch (e.type) {
      case EventType::Enter: sendToSide(self, selfBody, [&](Component& c) { c.onCollisionEnter(to); }); break;
      case EventType::Stay: sendToSide(self, selfBody, [&](Component& c) { c.onCollisionStay(to); }); break;
      case EventType::Exit: sendToSide(self, selfBody, [&](Component& c) { c.onCollisionExit(to); }); break;
      case EventType::None: break;
    }
  };
  send(ca, p.ra, cb, p.rb, p.velB - p.velA, true, hitA_);
  send(cb, p.rb, ca, p.ra, p.velA - p.velB, false, hitB_);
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
