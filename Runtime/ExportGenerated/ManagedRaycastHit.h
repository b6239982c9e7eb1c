#pragma once

// The managed forms of a ray and of a ray's hit, as the internal calls
// receive them: the native records' fields with the collider as a managed
// reference.

#include "Runtime/Dynamics/RaycastHit.h"
#include "Runtime/ExportGenerated/ManagedRay.h"
#include "Runtime/Mono/MonoIncludes.h"

namespace Mirel
{

struct ManagedRaycastHit
{
    Vector3f point;
    Vector3f normal;
    uint32_t faceID;
    float distance;
    Vector2f barycentricCoordinate;
    MonoObject* collider;
};

// Copies the hit's values; the collider becomes the given wrapper.
inline void CopyHitToManaged(const RaycastHit& hit, MonoObject* collider, ManagedRaycastHit& managed)
{
    managed.point = hit.point;
    managed.normal = hit.normal;
    managed.faceID = hit.faceID;
    managed.distance = hit.distance;
    managed.barycentricCoordinate = hit.barycentricCoordinate;
    managed.collider = collider;
}

} // namespace Mirel
