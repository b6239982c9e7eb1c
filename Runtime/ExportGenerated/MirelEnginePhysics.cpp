/*
 * Casts one ray for scripts: normalises the direction, asks the physics manager and copies a hit
 * into the managed structure.
 */
#include "Runtime/ExportGenerated/MirelEnginePhysics.h"

#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/ExportGenerated/ManagedRaycastHit.h"
#include "Runtime/Scripting/ScriptingUtility.h"

namespace Mirel
{

MonoBoolean Physics_CUSTOM_INTERNAL_CALL_Internal_Raycast(const Vector3f* origin, const Vector3f* direction,
                                                          ManagedRaycastHit* hit, float distance, int layerMask)
{
    // Cleared before the early returns, so a miss leaves no old collider behind.
    hit->collider = nullptr;
    // A direction too short to normalise casts nothing.
    const float length = Magnitude(*direction);
    // The negated test also stops a NaN length.
    if (!(length > 1e-5f))
        return 0;
    PhysicsManager* manager = GetPhysicsManagerPtr();
    RaycastHit native;
    if (!manager || !manager->Raycast(*origin, *direction / length, distance, native, layerMask))
        return 0;
    CopyHitToManaged(native, GetManagedWrapper(native.collider), *hit);
    return 1;
}

} // namespace Mirel
