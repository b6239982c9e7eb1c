/*
 * Converts points between a managed camera's screen and the world; when the camera cannot be
 * resolved, the result is a zero vector or an all-zero ray.
 */
#include "Runtime/ExportGenerated/MirelEngineCamera.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Mono/MonoExportUtility.h"

namespace Mirel
{

Vector3f Camera_CUSTOM_INTERNAL_CALL_WorldToScreenPoint(MonoObject* self, const Vector3f* position)
{
    Camera* camera = ScriptingObjectToObjectOrRaise<Camera>(self);
    if (!camera)
        return Vector3f(0.0f, 0.0f, 0.0f);
    return camera->WorldToScreenPoint(*position);
}

ManagedRay Camera_CUSTOM_INTERNAL_CALL_ScreenPointToRay(MonoObject* self, const Vector3f* position)
{
    // Zeroed beforehand because the camera fills the ray in place, and a failed resolve skips that
    // call.
    ManagedRay ray = {Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f)};
    if (Camera* camera = ScriptingObjectToObjectOrRaise<Camera>(self))
        camera->ScreenPointToRay(Vector3f(position->x, position->y, 0.0f), ray.origin, ray.direction);
    return ray;
}

} // namespace Mirel
