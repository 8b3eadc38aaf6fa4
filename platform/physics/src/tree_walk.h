#pragma once
// The front-to-back walk over Bullet's broadphase trees that ray casts and sweeps share.
//
// Bullet's own rayTest visits every object whose box the whole segment crosses and never
// shortens the segment after a hit. This walk visits boxes nearest first and drops every box
// that starts beyond the caller's limit, which the leaf visitor lowers as it finds hits, so a
// shot across a level tests the few objects before its first hit. Only the physics sources
// include this.
#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace eng::physics_detail {

struct WalkEntry {
  const btDbvtNode* node;
  float enter, leave;  // distances along the ray where it enters and leaves the node's box
};

// A ray (or the centre of a swept shape) against axis-aligned boxes grown by the swept shape's
// own box and a small pad, so that rounding never drops a box the exact tests would hit.
struct WalkRay {
  static constexpr float kPad = 1e-3f;

  btVector3 origin;
  float inv[3];
  btVector3 growLo, growHi;  // subtracted from a box's min / added to its max

  // dir is the ray's unit direction: distances come out in metres along it. shapeLo and
  // shapeHi bound the swept shape around its centre (zero for a ray).
  WalkRay(const btVector3& from, const btVector3& dir, const btVector3& shapeLo, const btVector3& shapeHi)
      : origin(from) {
    for (int i = 0; i < 3; ++i) {
      // A zero component becomes a tiny one: no 0 * inf in the slabs below.
      const float d = std::fabs(dir[i]) < 1e-30f ? std::copysign(1e-30f, dir[i]) : float(dir[i]);
      inv[i] = 1.0f / d;
    }
    const btVector3 pad(kPad, kPad, kPad);
    growLo = shapeHi + pad;
    growHi = -shapeLo + pad;
  }

  // Where the ray enters the grown box and leaves it, clipped to [0, limit]; false on a miss.
  bool span(const btDbvtVolume& v, float limit, float& enter, float& leave) const {
    float lo = 0, hi = limit;
    const btVector3 mins = v.Mins() - growLo, maxs = v.Maxs() + growHi;
    for (int i = 0; i < 3; ++i) {
      float t1 = (mins[i] - origin[i]) * inv[i], t2 = (maxs[i] - origin[i]) * inv[i];
      if (t1 > t2) std::swap(t1, t2);
      lo = t1 > lo ? t1 : lo;
      hi = t2 < hi ? t2 : hi;
    }
    enter = lo;
    leave = hi;
    return lo <= hi;
  }
};

// Visits the leaves of both broadphase trees (moving and resting objects) whose boxes the ray
// meets before limit, nearest box first. visit(object, enter, leave) may lower limit; boxes
// entered beyond it are skipped from then on. stack is the caller's scratch (kept between calls
// so that a walk does not allocate).
template <class Visit>
void walkFrontToBack(const btDbvtBroadphase& broadphase, const WalkRay& ray, const float& limit,
                     std::vector<WalkEntry>& stack, Visit&& visit) {
  stack.clear();
  WalkEntry e{};
  for (const btDbvt& set : broadphase.m_sets)
    if (set.m_root && ray.span(set.m_root->volume, limit, e.enter, e.leave)) {
      e.node = set.m_root;
      stack.push_back(e);
      // The nearer root on top.
      if (stack.size() == 2 && stack[0].enter < stack[1].enter) std::swap(stack[0], stack[1]);
    }
  while (!stack.empty()) {
    e = stack.back();
    stack.pop_back();
    if (e.enter > limit) continue;  // a hit nearer than this box was found meanwhile
    if (e.node->isleaf()) {
      const auto* proxy = static_cast<const btBroadphaseProxy*>(e.node->data);
      visit(static_cast<const btCollisionObject*>(proxy->m_clientObject), e.enter, std::min(e.leave, limit));
      continue;
    }
    WalkEntry a{e.node->childs[0], 0, 0}, b{e.node->childs[1], 0, 0};
    const bool ha = ray.span(a.node->volume, limit, a.enter, a.leave);
    const bool hb = ray.span(b.node->volume, limit, b.enter, b.leave);
    if (ha && hb) {
      if (a.enter > b.enter) std::swap(a, b);
      stack.push_back(b);  // the farther one waits below the nearer
      stack.push_back(a);
    } else if (ha) {
      stack.push_back(a);
    } else if (hb) {
      stack.push_back(b);
    }
  }
}

}  // namespace eng::physics_detail
