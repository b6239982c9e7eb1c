/*
 * Ties a skinned renderer's list node, vertex buffer and vertex copy to its lifetime.
 */
#include "Runtime/Filters/Deformation/SkinnedRenderer.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/VBO.h"

#include <cstdlib>

namespace Mirel
{

SkinnedRenderer::SkinnedRenderer(Renderer& owner)
    : renderer(&owner)
    , listNode(this)
{
}

SkinnedRenderer::~SkinnedRenderer()
{
    listNode.RemoveFromList();
    if (vertexBuffer)
    {
        // Once the device is gone, the buffer has to be deleted directly.
        if (GfxDevice* device = GetGfxDevicePtr())
            device->DeleteVBO(vertexBuffer);
        else
            delete vertexBuffer;
    }
    std::free(sourceCopy);
}

} // namespace Mirel
