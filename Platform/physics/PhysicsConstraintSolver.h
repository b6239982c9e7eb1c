#pragma once

// Bullet's sequential-impulse solver whose scratch rows do not outlive a
// crowded step. Bullet's row pools only grow: one step with thousands of
// contact points (a heap of overlapping bodies pushed apart) would keep
// megabytes for the rest of the run. Once a step's groups are all solved, a
// pool holding more than four times the most rows any group of that step
// used, and more than kKeptRows, is released; the next step grows it again
// to what it needs. The decision is the step's, not a group's: Bullet also
// solves an empty group at the end of every step, and a pool released there
// would be grown again, row block by row block, in every step. The rows are
// scratch, so no result changes. Private to the kit.

#include <btBulletDynamicsCommon.h>

#include <algorithm>

namespace Mirel
{

class PhysicsConstraintSolver : public btSequentialImpulseConstraintSolver
{
public:
    // Rows a pool keeps whatever it held: a standing tower's few hundred.
    static constexpr int kKeptRows = 1024;

    void allSolved(const btContactSolverInfo& info, btIDebugDraw* debugDrawer) override
    {
        btSequentialImpulseConstraintSolver::allSolved(info, debugDrawer);
        Trim(m_tmpSolverContactConstraintPool, m_StepRows[0]);
        Trim(m_tmpSolverContactFrictionConstraintPool, m_StepRows[1]);
        Trim(m_tmpSolverContactRollingFrictionConstraintPool, m_StepRows[2]);
        Trim(m_tmpSolverNonContactConstraintPool, m_StepRows[3]);
        for (int& rows : m_StepRows)
            rows = 0;
    }

protected:
    btScalar solveGroupCacheFriendlyFinish(btCollisionObject** bodies, int numBodies,
                                           const btContactSolverInfo& info) override
    {
        // The pools are emptied here; their sizes are the group's rows.
        const int rows[4] = {m_tmpSolverContactConstraintPool.size(), m_tmpSolverContactFrictionConstraintPool.size(),
                             m_tmpSolverContactRollingFrictionConstraintPool.size(),
                             m_tmpSolverNonContactConstraintPool.size()};
        for (int k = 0; k < 4; ++k)
            m_StepRows[k] = std::max(m_StepRows[k], rows[k]);
        return btSequentialImpulseConstraintSolver::solveGroupCacheFriendlyFinish(bodies, numBodies, info);
    }

private:
    static void Trim(btConstraintArray& pool, int used)
    {
        if (pool.size() == 0 && pool.capacity() > kKeptRows && pool.capacity() > 4 * used)
            pool.clear();
    }

    // The most rows of each pool (contact, friction, rolling friction,
    // joint) that a group of this step used.
    int m_StepRows[4] = {0, 0, 0, 0};
};

} // namespace Mirel
