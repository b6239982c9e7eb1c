#pragma once

// The records a mesh keeps besides its vertex channels: sub-meshes (ranges
// of its index buffer) and the per-vertex bone influences of its skin.

#include "Runtime/Math/AABB.h"

#include <cstdint>

namespace Mirel
{

struct SubMesh
{
    uint32_t firstByte = 0; // offset of the first index in the mesh's index buffer
    uint32_t indexCount = 0;
    uint32_t isTriStrip = 0; // 0 a triangle list, 1 one triangle strip
    uint32_t triangleCount = 0;
    uint32_t firstVertex = 0; // the smallest index used
    uint32_t vertexCount = 0; // largest index used - smallest + 1
    AABB localAABB;

    static const char* GetTypeString() { return "SubMesh"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(firstByte, "firstByte");
        transfer.Transfer(indexCount, "indexCount");
        transfer.Transfer(isTriStrip, "isTriStrip");
        transfer.Transfer(triangleCount, "triangleCount");
        transfer.Transfer(firstVertex, "firstVertex");
        transfer.Transfer(vertexCount, "vertexCount");
        transfer.Transfer(localAABB, "localAABB");
    }
    bool operator==(const SubMesh& o) const
    {
        return firstByte == o.firstByte && indexCount == o.indexCount && isTriStrip == o.isTriStrip &&
               triangleCount == o.triangleCount && firstVertex == o.firstVertex && vertexCount == o.vertexCount &&
               localAABB == o.localAABB;
    }
};

struct BoneInfluence
{
    float weight[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    int boneIndex[4] = {0, 0, 0, 0};

    static const char* GetTypeString() { return "BoneInfluence"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(weight[0], "weight[0]");
        transfer.Transfer(weight[1], "weight[1]");
        transfer.Transfer(weight[2], "weight[2]");
        transfer.Transfer(weight[3], "weight[3]");
        transfer.Transfer(boneIndex[0], "boneIndex[0]");
        transfer.Transfer(boneIndex[1], "boneIndex[1]");
        transfer.Transfer(boneIndex[2], "boneIndex[2]");
        transfer.Transfer(boneIndex[3], "boneIndex[3]");
    }
    bool operator==(const BoneInfluence& o) const
    {
        for (int i = 0; i < 4; ++i)
            if (weight[i] != o.weight[i] || boneIndex[i] != o.boneIndex[i])
                return false;
        return true;
    }
};

// One vertex of the two-bone skin table: the first two weights scaled to a
// sum of 1, then their bones.
struct BoneInfluence2
{
    float weight[2] = {0.0f, 0.0f};
    int boneIndex[2] = {0, 0};
};

} // namespace Mirel
