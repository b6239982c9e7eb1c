#pragma once

// What the skinning pass reads and writes of one skinned renderer: the mesh
// and its bones, how many bones a vertex blends, when bounds are wanted, and
// the renderer's own vertex buffer with a private copy of the mesh's
// vertices in the buffer's layout (the skinning reads the copy and writes
// the buffer). A component that draws a skinned mesh owns one of these and
// keeps it in the skinned-renderer list through UpdateSkinListMembership.

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Utilities/ListNode.h"

#include <cstddef>
#include <vector>

namespace Mirel
{

class Mesh;
class Renderer;
class Transform;
class VBO;

struct SkinnedRenderer
{
    explicit SkinnedRenderer(Renderer& owner);
    // Leaves the list, deletes the vertex buffer through the device and
    // frees the private copy.
    ~SkinnedRenderer();
    SkinnedRenderer(const SkinnedRenderer&) = delete;
    SkinnedRenderer& operator=(const SkinnedRenderer&) = delete;

    // The mesh's vertices changed: the private copy and the buffer are
    // refilled at the next pass.
    void OnMeshChanged() { channelSetChanged = true; }

    Renderer* renderer;
    Mesh* mesh = nullptr;
    // One per bind pose of the mesh.
    std::vector<PPtr<Transform>> bones;
    // Written by the pass when bounds are asked for.
    AABB localBounds;
    // 0 takes the current quality level's blend weights; else 1, 2 or 4.
    int bonesPerVertex = 0;

    // The three list flags.
    bool updateBoundsEveryFrame = false;
    bool updateBoundsOnce = false;
    bool keepSkinning = false;
    // While the game plays, such a renderer is left out of the pass.
    bool skinInWorldOrientation = false;

    // The channels the renderer draws with (VertexChannelMask bits).
    unsigned requestedChannels = 0;

    // --- The pass's own bookkeeping ---
    VBO* vertexBuffer = nullptr;
    unsigned char* sourceCopy = nullptr;
    size_t sourceCapacity = 0;
    int sourceStride = 0;
    // Vertices held by the copy, and the mesh they came from.
    int sourceVertexCount = 0;
    const Mesh* sourceMesh = nullptr;
    unsigned channelsInUse = 0;
    // The channels in use that the vertex buffer does not hold.
    unsigned unskinnedChannels = 0;
    bool channelSetChanged = true;

    ListNode<SkinnedRenderer> listNode;
};

} // namespace Mirel
