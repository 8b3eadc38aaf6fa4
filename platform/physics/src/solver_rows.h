#pragma once
// The contact solver's innermost work, one constraint row at a time, for Bullet's sequential
// impulse solver. Only the physics sources include this.
#include <BulletDynamics/ConstraintSolver/btSequentialImpulseConstraintSolver.h>

namespace eng::physics_detail {

// Bullet's sequential impulse solver with the rows below in place of its own (Bullet picks its
// rows afresh as every solve is set up: they are put back after that).
class Solver final : public btSequentialImpulseConstraintSolver {
 protected:
  btScalar solveGroupCacheFriendlySetup(btCollisionObject** bodies, int numBodies, btPersistentManifold** manifolds,
                                        int numManifolds, btTypedConstraint** constraints, int numConstraints,
                                        const btContactSolverInfo& info, btIDebugDraw* debugDrawer) override;
};

// A row with both limits (friction), and one with a lower limit only (a contact's push). Each
// returns the row's residual, as Bullet's do.
btScalar solveRowGeneric(btSolverBody& a, btSolverBody& b, const btSolverConstraint& c);
btScalar solveRowLowerLimit(btSolverBody& a, btSolverBody& b, const btSolverConstraint& c);

}  // namespace eng::physics_detail
