#pragma once

// What the scene knows of one renderer: its world bounds, layer and list
// membership, and the visible node of the current frame.

#include "Runtime/Math/AABB.h"
#include "Runtime/Utilities/ListNode.h"

namespace Mirel
{

class BaseRenderer;
struct VisibleNode;
struct SceneNode;

typedef ListNode<SceneNode> SceneNodeListNode;
typedef List<SceneNode> SceneNodeList;

struct SceneNode
{
    AABB worldBounds;
    // Null while no camera sees the renderer this frame.
    VisibleNode* visibleNode = nullptr;
    BaseRenderer* renderer = nullptr;
    int layer = 0;
    // The link into one of the scene's renderer lists; its data is this node.
    SceneNodeListNode listNode;
    // The renderer's index in the potentially-visible set; -1 for none.
    int pvsIndex = -1;

    SceneNode()
        : listNode(this)
    {
    }
    SceneNode(const SceneNode&) = delete;
    SceneNode& operator=(const SceneNode&) = delete;
};

} // namespace Mirel
