/*
 * Stores the ray test functions in the shared gGraphicsSeams and returns them by reference, so a
 * later set shows through a reference already held.
 */
#include "Runtime/Graphics/GraphicsPhysicsQueries.h"

#include "Runtime/Graphics/GraphicsSeams.h"
#include "Runtime/Utilities/SeamRegistry.h"

namespace Mirel
{

void SetGraphicsPhysicsQueries(const GraphicsPhysicsQueries& queries)
{
    gGraphicsSeams.physicsQueries = queries;
    SeamRegistry::Note("SetGraphicsPhysicsQueries", queries);
}

const GraphicsPhysicsQueries& GetGraphicsPhysicsQueries()
{
    return gGraphicsSeams.physicsQueries;
}

} // namespace Mirel
