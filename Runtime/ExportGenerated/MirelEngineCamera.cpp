#include "Runtime/ExportGenerated/MirelEngineCamera.h"

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/MonoExportUtility.h"
#include "Runtime/Scripting/ScriptingUtility.h"

namespace Mirel
{

MonoObject* Camera_Get_Custom_PropMain()
{
    return GetManagedWrapper(FindMainCamera());
}

float Camera_Get_Custom_PropAspect(MonoObject* self)
{
    Camera* camera = ScriptingObjectToObjectOrRaise<Camera>(self);
    return camera ? camera->GetAspect() : 0.0f;
}

void Camera_CUSTOM_INTERNAL_get_cameraToWorldMatrix(MonoObject* self, Matrix4x4f* value)
{
    if (Camera* camera = ScriptingObjectToObjectOrRaise<Camera>(self))
        *value = camera->GetCameraToWorldMatrix();
}

Vector3f Camera_CUSTOM_INTERNAL_CALL_WorldToScreenPoint(MonoObject* self, const Vector3f* position)
{
    Camera* camera = ScriptingObjectToObjectOrRaise<Camera>(self);
    if (!camera)
        return Vector3f(0.0f, 0.0f, 0.0f);
    return camera->WorldToScreenPoint(*position);
}

ManagedRay Camera_CUSTOM_INTERNAL_CALL_ScreenPointToRay(MonoObject* self, const Vector3f* position)
{
    ManagedRay ray = {Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f)};
    if (Camera* camera = ScriptingObjectToObjectOrRaise<Camera>(self))
        camera->ScreenPointToRay(Vector3f(position->x, position->y, 0.0f), ray.origin, ray.direction);
    return ray;
}

} // namespace Mirel
