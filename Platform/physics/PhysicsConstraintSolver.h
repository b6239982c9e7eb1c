#pragma once

// Bullet's sequential-impulse solver whose scratch rows do not outlive a
// crowded step. Bullet's row pools only grow: one step with thousands of
// contact points (a heap of overlapping bodies pushed apart) would keep
// megabytes for the rest of the run. After each solve, a pool holding more
// than four times the rows of the step just solved, and more than
// kKeptRows, is released; the next step grows it again to what it needs.
// The rows are scratch, so no result changes. Private to the kit.

#include <btBulletDynamicsCommon.h>

namespace Mirel
{

class PhysicsConstraintSolver : public btSequentialImpulseConstraintSolver
{
public:
    // Rows a pool keeps whatever it held: a standing tower's few hundred.
    static constexpr int kKeptRows = 1024;

protected:
    btScalar solveGroupCacheFriendlyFinish(btCollisionObject** bodies, int numBodies,
                                           const btContactSolverInfo& info) override
    {
        // The pools are emptied here; their sizes are the step's rows.
        const int contacts = m_tmpSolverContactConstraintPool.size();
        const int friction = m_tmpSolverContactFrictionConstraintPool.size();
        const int rolling = m_tmpSolverContactRollingFrictionConstraintPool.size();
        const int joints = m_tmpSolverNonContactConstraintPool.size();
        const btScalar result =
            btSequentialImpulseConstraintSolver::solveGroupCacheFriendlyFinish(bodies, numBodies, info);
        Trim(m_tmpSolverContactConstraintPool, contacts);
        Trim(m_tmpSolverContactFrictionConstraintPool, friction);
        Trim(m_tmpSolverContactRollingFrictionConstraintPool, rolling);
        Trim(m_tmpSolverNonContactConstraintPool, joints);
        return result;
    }

private:
    static void Trim(btConstraintArray& pool, int used)
    {
        if (pool.size() == 0 && pool.capacity() > kKeptRows && pool.capacity() > 4 * used)
            pool.clear();
    }
};

} // namespace Mirel
