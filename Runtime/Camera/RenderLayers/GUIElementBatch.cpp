/*
 * Gathers the geometry of successive GUI elements into one vertex array and one index array and
 * draws them with a single call. An element calls Reserve for room, writes its vertices and
 * indices there, then calls Commit to keep what it used; the next Reserve first draws the held
 * geometry if the new element cannot join it. Flush hands the arrays to Draw, which copies them
 * into the device's dynamic buffer. A later Reserve may reallocate the arrays, so pointers from an
 * earlier one must not be kept.
 */
#include "Runtime/Camera/RenderLayers/GUIElementBatch.h"

#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/DrawGUITexture.h"
#include "Runtime/Filters/Misc/TextLayout.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/GfxDevice/VertexChannels.h"
#include "Runtime/Shaders/Material.h"

#include <cstring>

namespace Mirel
{

namespace
{

// Index values are 16 bits.
constexpr int kBatchMaxVertices = 65535;

unsigned BatchChannels(GUIElementBatch::Format format)
{
    return format == GUIElementBatch::kPositionTexCoord ? (kShaderChannelVertexMask | kShaderChannelTexCoord0Mask)
                                                        : GetGUIVertexChannels();
}

} // namespace

int GUIElementBatch::Stride(Format format)
{
    return format == kPositionTexCoord ? int(sizeof(TextVertex)) : int(sizeof(GUIVertex));
}

bool GUIElementBatch::CanBatch(Material& material)
{
    return material.GetPassCount() == 1;
}

// Flushes before taking the new key, so held vertices are drawn with the stride and channels they
// were written for. An element over the limit on its own gets nullptr and reserves nothing, though
// earlier geometry has been drawn by then.
void* GUIElementBatch::Reserve(const Key& key, Material& material, int vertices, int indices, uint16_t*& indexOut)
{
    if (m_VertexCount > 0 && (!(key == m_Key) || m_VertexCount + vertices > kBatchMaxVertices))
        Flush();
    if (vertices > kBatchMaxVertices)
        return nullptr;
    m_Key = key;
    m_Material = &material;
    const size_t stride = size_t(Stride(key.format));
    m_Vertices.resize(size_t(m_VertexCount + vertices) * stride);
    m_IndexStart = m_Indices.size();
    m_Indices.resize(m_IndexStart + size_t(indices));
    m_ReservedVertices = vertices;
    m_ReservedIndices = indices;
    indexOut = m_Indices.data() + m_IndexStart;
    return m_Vertices.data() + size_t(m_VertexCount) * stride;
}

void GUIElementBatch::Commit(int vertices, int indices)
{
    if (vertices > m_ReservedVertices)
        vertices = m_ReservedVertices;
    if (indices > m_ReservedIndices)
        indices = m_ReservedIndices;
    // Indices arrive counted from the element's own first vertex: with 8 vertices already held, 0,
    // 1, 2 become 8, 9, 10.
    const uint16_t base = uint16_t(m_VertexCount);
    for (size_t i = m_IndexStart; i < m_IndexStart + size_t(indices); ++i)
        m_Indices[i] = uint16_t(m_Indices[i] + base);
    m_Indices.resize(m_IndexStart + size_t(indices));
    m_VertexCount += vertices;
    m_Vertices.resize(size_t(m_VertexCount) * size_t(Stride(m_Key.format)));
    m_ReservedVertices = m_ReservedIndices = 0;
}

void GUIElementBatch::Flush()
{
    // The count and material are reset before drawing, but the arrays are cleared after it,
    // because Draw still copies from them.
    const int vertexCount = m_VertexCount;
    const int indexCount = int(m_Indices.size());
    Material* material = m_Material;
    m_VertexCount = 0;
    m_Material = nullptr;
    if (vertexCount > 0 && indexCount > 0 && material)
        Draw(*material, vertexCount, indexCount);
    m_Vertices.clear();
    m_Indices.clear();
}

void GUIElementBatch::Draw(Material& material, int vertexCount, int indexCount)
{
    DynamicVBO& buffer = GetGfxDevice().GetDynamicVBO();
    void* vertexMemory = nullptr;
    void* indexMemory = nullptr;
    // Out of buffer room: the elements are skipped for this frame, as each
    // would have been alone.
    if (!buffer.GetChunk(BatchChannels(m_Key.format), vertexCount, indexCount, kDrawIndexedTriangles, &vertexMemory,
                         &indexMemory))
        return;
    std::memcpy(vertexMemory, m_Vertices.data(), size_t(vertexCount) * size_t(Stride(m_Key.format)));
    std::memcpy(indexMemory, m_Indices.data(), size_t(indexCount) * sizeof(uint16_t));
    buffer.ReleaseChunk(vertexCount, indexCount);

    DeviceMatricesState savedMatrices;
    LoadPixelMatrix(Rectf(0, 0, m_CameraRect.width, m_CameraRect.height), true, false);
    if (const ChannelAssigns* channels = material.SetPass(0))
    {
        // Three indices make one triangle, so 54 indices draw 18.
        buffer.DrawChunk(*channels, indexCount / 3);
        ++m_Draws;
    }
}

} // namespace Mirel
