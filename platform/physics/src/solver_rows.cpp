/*
 * Solves one constraint row at a time for Bullet's sequential impulse solver and plugs its row
 * functions into each solve. A row turns both bodies' delta velocities into an impulse change,
 * limits the row's accumulated impulse, and feeds what is left of the change back into both
 * bodies. Rows share state only through those delta velocities, so the order in which rows run
 * affects the result. Where SSE2 is missing, Bullet's own vector operators do the arithmetic.
 */
#include "platform/physics/src/solver_rows.h"

#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

namespace eng::physics_detail {

// Bullet built without its SSE paths (as Linux packages are) solves rows one float at a time.
// The same arithmetic lane by lane, in the same order (products, then sums from x to z), gives
// the same bits in about half the instructions.
namespace {

#if defined(__SSE2__)
inline __m128 load(const btVector3& v) { return _mm_loadu_ps(v.m_floats); }

// x*x' + y*y' + z*z', added in that order.
inline float dot3(const btVector3& a, const btVector3& b) {
  // The w lane is multiplied too but never reaches the sum: lanes 4, 10, 18, 81 give 14, then 32.
  const __m128 m = _mm_mul_ps(load(a), load(b));
  const __m128 xy = _mm_add_ss(m, _mm_shuffle_ps(m, m, _MM_SHUFFLE(1, 1, 1, 1)));
  return _mm_cvtss_f32(_mm_add_ss(xy, _mm_shuffle_ps(m, m, _MM_SHUFFLE(2, 2, 2, 2))));
}

// btSolverBody::internalApplyImpulse with the linear part (normal * inverse mass) made here.
inline void apply(btSolverBody& body, const btVector3& normal, const btVector3& angular, float impulse) {
  // A solver body with no rigid body behind it stands for something fixed, so its delta velocities
  // must stay untouched.
  if (!body.m_originalBody) return;
  const __m128 i = _mm_set1_ps(impulse);
  // Float products round differently when regrouped: keep normal by inverse mass, then impulse,
  // then factor here, and impulse by factor first in the angular part.
  const __m128 lin = _mm_mul_ps(_mm_mul_ps(_mm_mul_ps(load(normal), load(body.internalGetInvMass())), i), load(body.m_linearFactor));
  const __m128 ang = _mm_mul_ps(load(angular), _mm_mul_ps(i, load(body.m_angularFactor)));
  btVector3& dl = body.internalGetDeltaLinearVelocity();
  btVector3& da = body.internalGetDeltaAngularVelocity();
  _mm_storeu_ps(dl.m_floats, _mm_add_ps(load(dl), lin));
  _mm_storeu_ps(da.m_floats, _mm_add_ps(load(da), ang));
}
#else
inline float dot3(const btVector3& a, const btVector3& b) { return a.dot(b); }
inline void apply(btSolverBody& body, const btVector3& normal, const btVector3& angular, float impulse) {
  body.internalApplyImpulse(normal * body.internalGetInvMass(), angular, impulse);
}
#endif

// The row's impulse change before the limits.
inline btScalar unclamped(btSolverBody& a, btSolverBody& b, const btSolverConstraint& c) {
  // With rhs 2, nothing applied yet, v1 0.5, v2 0 and m_jacDiagABInv 2, the change is 2 - 0.5 * 2
  // = 1.
  btScalar delta = c.m_rhs - btScalar(c.m_appliedImpulse) * c.m_cfm;
  const btScalar v1 = dot3(c.m_contactNormal1, a.internalGetDeltaLinearVelocity()) +
                      dot3(c.m_relpos1CrossNormal, a.internalGetDeltaAngularVelocity());
  const btScalar v2 = dot3(c.m_contactNormal2, b.internalGetDeltaLinearVelocity()) +
                      dot3(c.m_relpos2CrossNormal, b.internalGetDeltaAngularVelocity());
  delta -= v1 * c.m_jacDiagABInv;
  delta -= v2 * c.m_jacDiagABInv;
  return delta;
}

// Dividing by m_jacDiagABInv turns the impulse change back into a velocity error: a change of 1 at
// 2 returns 0.5.
inline btScalar finish(btSolverBody& a, btSolverBody& b, const btSolverConstraint& c, btScalar delta) {
  apply(a, c.m_contactNormal1, c.m_angularComponentA, delta);
  apply(b, c.m_contactNormal2, c.m_angularComponentB, delta);
  return btScalar(delta * (1. / c.m_jacDiagABInv));
}

}  // namespace

btScalar solveRowGeneric(btSolverBody& a, btSolverBody& b, const btSolverConstraint& c) {
  btScalar delta = unclamped(a, b, c);
  // The limits bind the accumulated impulse, not this change. With 3 applied, a change of 4 and an
  // upper limit of 5, the sum 7 is cut to 5 and only 2 reaches the bodies.
  const btScalar sum = btScalar(c.m_appliedImpulse) + delta;
  if (sum < c.m_lowerLimit) {
    delta = c.m_lowerLimit - c.m_appliedImpulse;
    c.m_appliedImpulse = c.m_lowerLimit;
  } else if (sum > c.m_upperLimit) {
    delta = c.m_upperLimit - c.m_appliedImpulse;
    c.m_appliedImpulse = c.m_upperLimit;
  } else {
    c.m_appliedImpulse = sum;
  }
  return finish(a, b, c, delta);
}

btScalar solveRowLowerLimit(btSolverBody& a, btSolverBody& b, const btSolverConstraint& c) {
  btScalar delta = unclamped(a, b, c);
  const btScalar sum = btScalar(c.m_appliedImpulse) + delta;
  // A negative change may take back earlier push, but no further than the limit: 3 applied, a
  // change of -5 and a lower limit of 0 give -3.
  if (sum < c.m_lowerLimit) {
    delta = c.m_lowerLimit - c.m_appliedImpulse;
    c.m_appliedImpulse = c.m_lowerLimit;
  } else {
    c.m_appliedImpulse = sum;
  }
  return finish(a, b, c, delta);
}

btScalar Solver::solveGroupCacheFriendlySetup(btCollisionObject** bodies, int numBodies,
                                              btPersistentManifold** manifolds, int numManifolds,
                                              btTypedConstraint** constraints, int numConstraints,
                                              const btContactSolverInfo& info, btIDebugDraw* debugDrawer) {
  const btScalar r = btSequentialImpulseConstraintSolver::solveGroupCacheFriendlySetup(
      bodies, numBodies, manifolds, numManifolds, constraints, numConstraints, info, debugDrawer);
  setConstraintRowSolverGeneric(&solveRowGeneric);
  setConstraintRowSolverLowerLimit(&solveRowLowerLimit);
  return r;
}

}  // namespace eng::physics_detail
