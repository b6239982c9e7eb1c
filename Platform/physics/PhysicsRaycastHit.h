/*
 * Carries one ray hit back to the caller; fields with initializers start at zero or null.
 */
#pragma once

#include "Platform/physics/PhysicsTypes.h"

namespace Mirel
{

struct PhysicsRaycastHit
{
    PhysicsShapeHandle shape;
    void* shapeUserData = nullptr;
    Vector3f point;
    Vector3f normal;
    uint32_t faceID = 0;
    float distance = 0.0f;
    float u = 0.0f;
    float v = 0.0f;
};

} // namespace Mirel
