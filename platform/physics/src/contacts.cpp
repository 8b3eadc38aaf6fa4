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

void WorldImpl::addPair(std::vector<PairEntry>& to, ColliderState* a, ColliderState* b, std::size_t begin,
                        std::size_t end, bool quiet) const {
  // Filled in place: a copy built on the stack and moved in stalls on every pair.
  PairEntry& e = to.emplace_back();
  e.a = a;
  e.b = b;
  e.ca = a->collider;
  e.cb = b->collider;
  e.ra = a->attached;
  e.rb = b->attached;
  e.trigger = a->trigger || b->trigger;
  e.quiet = quiet;
  e.begin = uint32_t(begin);
  e.count = uint32_t(end - begin);
  e.velA = velocityOf(a);
  e.velB = velocityOf(b);
}

namespace {
bool keyLess(const PairEntry& x, const PairEntry& y) {
  if (x.a->order != y.a->order) return x.a->order < y.a->order;
  return x.b->order < y.b->order;
}
bool sameKey(const PairEntry& x, const PairEntry& y) { return x.a == y.a && x.b == y.b; }

// Whether Bullet left the object's contacts alone in the last step: static colliders and bodies
// that were asleep as it began (a pair is updated only while one of its objects is awake).
bool rested(const Info* i) {
  return i->isBody ? static_cast<const BodyState*>(i)->restedThroughStep : i->kind == Kind::Static;
}
}  // namespace

bool WorldImpl::sortPairs() {
  // Manifolds keep their places from step to step, so last step's order usually sorts this
  // step's pairs too: try it, and sort afresh only when it fails.
  const std::size_t n = current_.size();
  bool sorted = pairOrder_.size() == n;
  if (sorted) {
    sortedPairs_.clear();
    for (std::size_t k = 0; k < n && sorted; ++k) {
      const uint32_t i = pairOrder_[k];
      sorted = i < n && (k == 0 || keyLess(sortedPairs_.back(), current_[i]));
      if (sorted) sortedPairs_.push_back(current_[i]);
    }
  }
  if (!sorted) {
    pairOrder_.resize(n);
    for (std::size_t k = 0; k < n; ++k) pairOrder_[k] = uint32_t(k);
    std::sort(pairOrder_.begin(), pairOrder_.end(), [this](uint32_t x, uint32_t y) {
      const PairEntry& px = current_[x];
      const PairEntry& py = current_[y];
      if (px.a->order != py.a->order) return px.a->order < py.a->order;
      if (px.b->order != py.b->order) return px.b->order < py.b->order;
      return px.begin < py.begin;
    });
    sortedPairs_.clear();
    for (uint32_t i : pairOrder_) {
      // The same pair from two manifolds: their contacts must be merged.
      if (!sortedPairs_.empty() && sameKey(sortedPairs_.back(), current_[i])) {
        pairOrder_.clear();
        return false;
      }
      sortedPairs_.push_back(current_[i]);
    }
  }
  current_.swap(sortedPairs_);
  return true;
}

void WorldImpl::gatherContacts() {
  raw_.swap(rawBefore_);
  spans_.swap(spansBefore_);
  stillQuiet_ = engine_.creationCount() == quietCreations_ && attachments_ == quietAttachments_;
  quietCreations_ = engine_.creationCount();
  quietAttachments_ = attachments_;
  // A pair nobody on either side listens to (level geometry and plain props) is only counted:
  // its contacts are never read. Should the pairs need the sort of their points below, the
  // gathering runs again with every pair's contacts read.
  for (bool allowQuiet : {true, false}) {
    if (gatherPass(allowQuiet)) return;
  }
}

bool WorldImpl::gatherPass(bool allowQuiet) {
  raw_.clear();
  spans_.clear();
  current_.clear();
  uint32_t seq = 0;
  // Each manifold's points nearly always belong to one pair of colliders: then the pairs, not
  // the points, are sorted. A manifold mixing pairs, or a pair met in two manifolds, sends
  // everything through the sort of the points instead (the same order either way).
  bool regroup = false, anyQuiet = false;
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
    ColliderState* qa = nullptr;  // the quiet pair, when this manifold's is one
    ColliderState* qb = nullptr;
    uint32_t touching = 0;
    bool done = false;
    while (before < spansBefore_.size() && spansBefore_[before].index < i) ++before;
    if (before < spansBefore_.size() && spansBefore_[before].index == i && spansBefore_[before].manifold == m &&
        rested(i0) && rested(i1)) {
      // Nothing moved: what was read at the last step still holds.
      const ManifoldSpan& was = spansBefore_[before];
      if (!was.quiet) {
        for (uint32_t k = was.begin; k < was.end; ++k) {
          raw_.push_back(rawBefore_[k]);
          raw_.back().seq = seq++;
        }
        done = true;
      } else if (allowQuiet && (stillQuiet_ || !pairListens(was.a, was.b))) {
        qa = was.a;
        qb = was.b;
        touching = was.touching;
        done = true;
      }
    }
    if (!done) {
      const bool trigger = i0->trigger || i1->trigger;
      ColliderState* lone0 = const_cast<ColliderState*>(loneCollider(i0));
      ColliderState* lone1 = const_cast<ColliderState*>(loneCollider(i1));
      // The same pair quiet at the last step in this manifold stays quiet while nothing was added.
      const ManifoldSpan* was = before < spansBefore_.size() && spansBefore_[before].index == i &&
                                        spansBefore_[before].manifold == m && spansBefore_[before].quiet
                                    ? &spansBefore_[before]
                                    : nullptr;
      const bool wasQuiet = stillQuiet_ && was && ((was->a == lone0 && was->b == lone1) || (was->a == lone1 && was->b == lone0));
      if (allowQuiet && lone0 && lone1 && lone0 != lone1 && (wasQuiet || !pairListens(lone0, lone1))) {
        qa = lone0->order < lone1->order ? lone0 : lone1;
        qb = qa == lone0 ? lone1 : lone0;
        if (trigger || !ignoredPair(qa, qb))
          for (int k = 0; k < np; ++k) {
            const float dist = m->getContactPoint(k).getDistance();
            touching += trigger ? dist <= 0 : dist <= kTouchDistance;
          }
      } else {
        for (int k = 0; k < np; ++k) {
          const btManifoldPoint& p = m->getContactPoint(k);
          const float dist = p.getDistance();
          if (trigger ? dist > 0 : dist > kTouchDistance) continue;
          ColliderState* a = lone0 ? lone0 : resolve(m->getBody0(), p.m_index0);
          ColliderState* b = lone1 ? lone1 : resolve(m->getBody1(), p.m_index1);
          if (!a || !b || a == b) continue;
          if (!trigger && ignoredPair(a, b)) continue;
          RawContact& rc = raw_.emplace_back();
          const bool swap = a->order > b->order;  // a pair's first collider is the older one
          rc.a = swap ? b : a;
          rc.b = swap ? a : b;
          rc.seq = seq++;
          rc.onA = swap ? p.getPositionWorldOnB() : p.getPositionWorldOnA();
          rc.onB = swap ? p.getPositionWorldOnA() : p.getPositionWorldOnB();
          rc.normalOnB = swap ? -p.m_normalWorldOnB : p.m_normalWorldOnB;
          rc.distance = dist;
        }
      }
    }
    if (qa) {
      if (touching == 0) continue;
      spans_.push_back({m, i, uint32_t(begin), uint32_t(begin), qa, qb, touching, true});
      addPair(current_, qa, qb, 0, 0, true);
      anyQuiet = true;
      continue;
    }
    if (raw_.size() == begin) continue;
    spans_.push_back({m, i, uint32_t(begin), uint32_t(raw_.size()), nullptr, nullptr, 0, false});
    for (std::size_t k = begin + 1; k < raw_.size() && !regroup; ++k)
      regroup = raw_[k].a != raw_[begin].a || raw_[k].b != raw_[begin].b;
    if (!regroup) addPair(current_, raw_[begin].a, raw_[begin].b, begin, raw_.size(), false);
  }
  if (!regroup && sortPairs()) return true;
  if (anyQuiet) return false;  // again, with every contact read
  current_.clear();
  spans_.clear();  // the sort below moves the contacts: nothing is taken over at the next step
  pairOrder_.clear();
  std::sort(raw_.begin(), raw_.end(), [](const RawContact& x, const RawContact& y) {
    if (x.a->order != y.a->order) return x.a->order < y.a->order;
    if (x.b->order != y.b->order) return x.b->order < y.b->order;
    return x.seq < y.seq;
  });
  for (std::size_t i = 0; i < raw_.size();) {
    std::size_t j = i + 1;
    while (j < raw_.size() && raw_[j].a == raw_[i].a && raw_[j].b == raw_[i].b) ++j;
    addPair(current_, raw_[i].a, raw_[i].b, i, j, false);
    i = j;
  }
  return true;
}

void WorldImpl::dispatchContacts() {
  if (colliders_.empty() && table_.empty()) return;
  gatherContacts();
  events_.clear();
  enters_.clear();
  stays_.clear();
  // Exits first, then enters, then stays; each in pair order: one merge of the two sorted lists.
  std::size_t i = 0, j = 0;
  while (i < table_.size() || j < current_.size()) {
    // Quiet pairs are tracked but not heard; an exit asks again (a listener may have come).
    if (j >= current_.size() || (i < table_.size() && keyLess(table_[i], current_[j]))) {
      PairEntry e = table_[i++];
      e.count = 0;
      if (!e.quiet || pairListens(e.a, e.b)) events_.push_back({EventType::Exit, e});
    } else if (i >= table_.size() || keyLess(current_[j], table_[i])) {
      if (!current_[j].quiet) enters_.push_back({EventType::Enter, current_[j]});
      ++j;
    } else {
      if (sameKey(table_[i], current_[j]) && !current_[j].quiet) stays_.push_back({EventType::Stay, current_[j]});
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
  // Borrowed and given back: an exit handler that drops pairs again finds it empty.
  std::vector<PairEntry> gone = std::move(droppedScratch_);
  gone.clear();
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
  gone.clear();
  droppedScratch_ = std::move(gone);
}

}  // namespace physics_detail

}  // namespace eng
