/*
 * Queues mesh draws that share a pass and issues them on Flush, which draws with whatever device
 * state is set at that moment. Callers therefore flush before they change state; Add does so by
 * itself only when the pass pointer changes. Draws that cannot be queued are issued inside Add.
 */
#include "Runtime/Camera/RenderLoops/BatchRenderer.h"

#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Filters/BaseRenderer.h"
#include "Runtime/Filters/MeshRenderer.h"
#include "Runtime/GfxDevice/GfxDevice.h"

namespace Mirel
{

BatchRenderer::BatchRenderer(int capacity)
    : m_ActivePass(nullptr)
{
    m_Instances.reserve(size_t(capacity > 0 ? capacity : 1));
}

void BatchRenderer::Add(BaseRenderer& renderer, int subsetIndex, const ChannelAssigns* pass,
                        const Matrix4x4f& worldMatrix, int transformType)
{
    if (!pass)
        return;
    if (pass != m_ActivePass)
    {
        // Flush draws with m_ActivePass and then clears it, so it has to run before the new pass
        // is stored.
        Flush();
        m_ActivePass = pass;
    }
    const GfxDevice& device = GetGfxDevice();
    // Generated coordinates read the world matrix of the draw: such objects
    // cannot share a draw with others.
    if (device.AnyTexGenFromPositions() || device.AnyTexGenFromNormals() || renderer.GetRendererType() != kRendererMesh)
    {
        SetWorldMatrixAndType(worldMatrix, transformType);
        renderer.DrawSubset(subsetIndex, *pass);
        return;
    }
    BatchInstance instance;
    instance.worldMatrix = worldMatrix;
    // The type test above returned for every other renderer, which makes this downcast valid.
    instance.renderer = static_cast<MeshRenderer*>(&renderer);
    instance.subsetIndex = subsetIndex;
    instance.transformType = transformType;
    m_Instances.push_back(instance);
}

void BatchRenderer::Flush()
{
    const size_t count = m_Instances.size();
    if (count == 1)
    {
        const BatchInstance& instance = m_Instances[0];
        SetWorldMatrixAndType(instance.worldMatrix, instance.transformType);
        instance.renderer->DrawSubset(instance.subsetIndex, *m_ActivePass);
    }
    else if (count > 1)
        MeshRenderer::DrawInstanceBatch(m_Instances.data(), int(count), *m_ActivePass);
    m_Instances.clear();
    m_ActivePass = nullptr;
}

} // namespace Mirel
