#pragma once
// The front-to-back walk over Bullet's broadphase trees that ray casts and sweeps share.
//
// Bullet's own rayTest visits every object whose box the whole segment crosses and never
// shortens the segment after a hit. This walk visits boxes nearest first and drops every box
// that starts beyond the caller's limit, which the leaf visitor lowers as it finds hits, so a
// shot across a level tests the few objects before its first hit. Only the physics sources
// include this.
#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>

#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstddef>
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

  // Per axis (the fourth lane unused): the inverse direction, and what a box's min and max less
  // the origin become once grown: min - lo, max - hi.
  alignas(16) float inv[4];
  alignas(16) float lo[4];
  alignas(16) float hi[4];

  // dir is the ray's unit direction: distances come out in metres along it. shapeLo and
  // shapeHi bound the swept shape around its centre (zero for a ray).
  WalkRay(const btVector3& from, const btVector3& dir, const btVector3& shapeLo, const btVector3& shapeHi) {
    for (int i = 0; i < 3; ++i) {
      // A zero component becomes a tiny one: no 0 * inf in the slabs below.
      const float d = std::fabs(dir[i]) < 1e-30f ? std::copysign(1e-30f, dir[i]) : float(dir[i]);
      inv[i] = 1.0f / d;
      lo[i] = float(from[i]) + (float(shapeHi[i]) + kPad);
      hi[i] = float(from[i]) - (kPad - float(shapeLo[i]));
    }
    inv[3] = lo[3] = hi[3] = 0;
  }

  // Where the ray enters the grown box and leaves it, clipped to [0, limit]; false on a miss.
  // Every ray of a walk meets tens of boxes: the three slabs go side by side where they can.
  [[gnu::always_inline]] bool span(const btDbvtVolume& v, float limit, float& enter, float& leave) const {
#if defined(__SSE2__)
    const __m128 iv = _mm_load_ps(inv);
    const __m128 t1 = _mm_mul_ps(_mm_sub_ps(_mm_loadu_ps(v.Mins().m_floats), _mm_load_ps(lo)), iv);
    const __m128 t2 = _mm_mul_ps(_mm_sub_ps(_mm_loadu_ps(v.Maxs().m_floats), _mm_load_ps(hi)), iv);
    // The fourth lane repeats the first, then the widest of the nearest and the narrowest of
    // the farthest across the lanes.
    __m128 n = _mm_min_ps(t1, t2), f = _mm_max_ps(t1, t2);
    n = _mm_shuffle_ps(n, n, _MM_SHUFFLE(0, 2, 1, 0));
    f = _mm_shuffle_ps(f, f, _MM_SHUFFLE(0, 2, 1, 0));
    n = _mm_max_ps(n, _mm_shuffle_ps(n, n, _MM_SHUFFLE(1, 0, 3, 2)));
    f = _mm_min_ps(f, _mm_shuffle_ps(f, f, _MM_SHUFFLE(1, 0, 3, 2)));
    n = _mm_max_ps(n, _mm_shuffle_ps(n, n, _MM_SHUFFLE(2, 3, 0, 1)));
    f = _mm_min_ps(f, _mm_shuffle_ps(f, f, _MM_SHUFFLE(2, 3, 0, 1)));
    const float near = _mm_cvtss_f32(n), far = _mm_cvtss_f32(f);
    enter = near > 0 ? near : 0;
    leave = far < limit ? far : limit;
#else
    float a = 0, b = limit;
    for (int i = 0; i < 3; ++i) {
      float t1 = (v.Mins()[i] - lo[i]) * inv[i], t2 = (v.Maxs()[i] - hi[i]) * inv[i];
      if (t1 > t2) std::swap(t1, t2);
      a = t1 > a ? t1 : a;
      b = t2 < b ? t2 : b;
    }
    enter = a;
    leave = b;
#endif
    return enter <= leave;
  }
};

// Visits the leaves of both broadphase trees (moving and resting objects) whose boxes the ray
// meets before limit, nearest box first. visit(object, enter, leave) may lower limit; boxes
// entered beyond it are skipped from then on. stack is the caller's scratch (kept between calls
// so that a walk does not allocate once it has grown).
template <class Visit>
void walkFrontToBack(const btDbvtBroadphase& broadphase, const WalkRay& ray, const float& limit,
                     std::vector<WalkEntry>& stack, Visit&& visit) {
  if (stack.size() < 64) stack.resize(64);
  WalkEntry* base = stack.data();
  std::size_t top = 0;  // entries in use
  WalkEntry e{};
  for (const btDbvt& set : broadphase.m_sets)
    if (set.m_root && ray.span(set.m_root->volume, limit, e.enter, e.leave)) {
      e.node = set.m_root;
      base[top++] = e;
      // The nearer root on top.
      if (top == 2 && base[0].enter < base[1].enter) std::swap(base[0], base[1]);
    }
  while (top > 0) {
    e = base[--top];
    if (e.enter > limit) continue;  // a hit nearer than this box was found meanwhile
    // Down the nearer child at once; the farther one waits on the stack. A child just reached
    // starts within the limit (its span is clipped to it).
    for (;;) {
      if (e.node->isleaf()) {
        const auto* proxy = static_cast<const btBroadphaseProxy*>(e.node->data);
        visit(static_cast<const btCollisionObject*>(proxy->m_clientObject), e.enter, std::min(e.leave, limit));
        break;
      }
      WalkEntry a{e.node->childs[0], 0, 0}, b{e.node->childs[1], 0, 0};
      const bool ha = ray.span(a.node->volume, limit, a.enter, a.leave);
      const bool hb = ray.span(b.node->volume, limit, b.enter, b.leave);
      if (ha && hb) {
        if (a.enter > b.enter) std::swap(a, b);
        if (top == stack.size()) {
          stack.resize(stack.size() * 2);
          base = stack.data();
        }
        base[top++] = b;
        e = a;
      } else if (ha) {
        e = a;
      } else if (hb) {
        e = b;
      } else {
        break;
      }
    }
  }
}

}  // namespace eng::physics_detail
