#pragma once

// Gathers consecutive mesh draws that share one pass so that they can be
// drawn together: static batches share one index list, small dynamic meshes
// are transformed into one dynamic vertex buffer chunk. Objects that cannot
// be merged (texture coordinates generated from positions or normals, or a
// renderer that is not a mesh renderer) are drawn at once.

#include "Runtime/Filters/BatchInstance.h"

#include <vector>

namespace Mirel
{

class BaseRenderer;
class ChannelAssigns;

class BatchRenderer
{
public:
    explicit BatchRenderer(int capacity = 128);

    // A pass other than the pending batch's flushes the batch first.
    void Add(BaseRenderer& renderer, int subsetIndex, const ChannelAssigns* pass, const Matrix4x4f& worldMatrix,
             int transformType);
    // Draws what is queued: one instance alone with its own matrix, several
    // through MeshRenderer::DrawInstanceBatch. Leaves the queue empty.
    void Flush();

    int GetPendingCount() const { return int(m_Instances.size()); }

private:
    std::vector<BatchInstance> m_Instances;
    const ChannelAssigns* m_ActivePass;
};

} // namespace Mirel
