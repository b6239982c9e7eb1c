#pragma once

// The ray tests that rendering asks of the physics scene: lens flares hide
// behind colliders and legacy particles bounce off them. The physics
// components sit above the graphics layer, so the player installs these.

#include "Runtime/Math/Vector3f.h"

namespace Mirel
{

class GameObject;

struct GraphicsRaycastHit
{
    Vector3f point;
    Vector3f normal;
    // The game object of the collider hit.
    GameObject* gameObject = nullptr;
};

struct GraphicsPhysicsQueries
{
    // Whether a physics scene exists to be asked.
    bool (*hasPhysics)() = nullptr;
    // Anything on the layers in the mask along the ray (direction of unit
    // length) within the distance.
    bool (*raycastAny)(const Vector3f& origin, const Vector3f& direction, float distance, int layerMask) = nullptr;
    // The nearest hit.
    bool (*raycast)(const Vector3f& origin, const Vector3f& direction, float distance, int layerMask,
                    GraphicsRaycastHit& hit) = nullptr;
};

void SetGraphicsPhysicsQueries(const GraphicsPhysicsQueries& queries);
// Functions left null when nothing installed them.
const GraphicsPhysicsQueries& GetGraphicsPhysicsQueries();

} // namespace Mirel
