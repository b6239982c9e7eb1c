#pragma once

// The culler's per-frame record of a renderer that a camera sees: its world
// matrix and bounds, kept while the renderer keeps being seen.

#include "Runtime/Math/AABB.h"
#include "Runtime/Math/Matrix4x4f.h"

#include <cstdint>

namespace Mirel
{

struct SceneNode;

struct VisibleNode
{
    enum Flags
    {
        // The renderer left the scene: no invisible notification.
        kRemovedFromScene = 2,
        kTransformDirty = 4,
        kBoundsDirty = 8,
        kDirtyMask = kTransformDirty | kBoundsDirty,
    };

    Matrix4x4f worldMatrix;
    float invScale = 1.0f;
    // In the space of worldMatrix.
    AABB bounds;
    SceneNode* node = nullptr;
    uint16_t flags = 0;
    int16_t lastVisibleFrame = 0;
    // The game object handles OnWillRenderObject.
    uint16_t willRenderObject = 0;
    uint16_t transformType = 0;
};

} // namespace Mirel
