/*
 * Keeps a single GraphicsPhysicsQueries value, built on first use, which the setter overwrites
 * whole and notes in SeamRegistry and the getter returns by reference.
 */
#include "Runtime/Camera/GraphicsPhysicsQueries.h"

#include "Runtime/Utilities/SeamRegistry.h"

namespace Mirel
{

namespace
{

GraphicsPhysicsQueries& Queries()
{
    static GraphicsPhysicsQueries queries;
    return queries;
}

} // namespace

void SetGraphicsPhysicsQueries(const GraphicsPhysicsQueries& queries)
{
    Queries() = queries;
    SeamRegistry::Note("SetGraphicsPhysicsQueries", queries);
}

const GraphicsPhysicsQueries& GetGraphicsPhysicsQueries()
{
    return Queries();
}

} // namespace Mirel
