/*
 * Casts a ray against one managed collider and copies the hit into the script's structure.
 */
#include "Runtime/ExportGenerated/MirelEngineCollider.h"

#include "Runtime/Dynamics/Collider.h"
#include "Runtime/ExportGenerated/ManagedRaycastHit.h"
#include "Runtime/Mono/MonoExportUtility.h"

namespace Mirel
{

MonoBoolean Collider_CUSTOM_INTERNAL_CALL_Internal_Raycast(MonoObject* self, const ManagedRay* ray,
                                                           ManagedRaycastHit* hit, float distance)
{
    // Cleared before anything can fail, so after a raise or a miss the script sees no collider;
    // the other fields are not touched then.
    hit->collider = nullptr;
    Collider* collider = ScriptingObjectToObjectOrRaise<Collider>(self);
    if (!collider)
        return 0;
    RaycastHit native;
    if (!collider->Raycast(ray->origin, ray->direction, distance, native))
        return 0;
    CopyHitToManaged(native, self, *hit);
    return 1;
}

} // namespace Mirel
