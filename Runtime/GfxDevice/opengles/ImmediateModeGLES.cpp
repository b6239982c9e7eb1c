// Immediate mode of the OpenGL ES device: vertices collected one by one and
// drawn from client memory, in batches small enough for the fixed quad index
// buffer.

#include "Runtime/GfxDevice/opengles/GLESDispatch.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/VertexArraysGLES.h"

#include <algorithm>
#include <cstddef>

namespace Mirel
{

namespace
{

// A batch ends at the first primitive boundary from this many vertices on.
constexpr size_t kImmediateBatchVertices = 252;

// Clamps first, because converting a float outside the byte's range is undefined. The product is
// truncated, not rounded: 0.5 gives 127 and 1.0 gives 255.
uint8_t ColorByte(float value)
{
    return uint8_t(std::clamp(value, 0.0f, 1.0f) * 255.0f);
}

} // namespace

// Drops vertices still waiting from an earlier batch, but keeps the current colour and texture
// coordinates.
void GfxDeviceGLES::ImmediateBegin(int type)
{
    m_ImmediateType = type;
    m_ImmediateVertices.clear();
}

void GfxDeviceGLES::ImmediateVertex(float x, float y, float z)
{
    const size_t count = m_ImmediateVertices.size();
    const size_t primitiveSize = m_ImmediateType == kPrimitiveTriangles ? 3 : 4;
    // 252 divides by both 3 and 4, so for triangles and quads the 253rd vertex first draws the 84
    // triangles or 63 quads collected so far. The new vertex then opens the next batch with the
    // same type.
    if (count >= kImmediateBatchVertices && count % primitiveSize == 0)
    {
        const int type = m_ImmediateType;
        ImmediateEnd();
        ImmediateBegin(type);
    }
    m_ImmediateCurrent.position[0] = x;
    m_ImmediateCurrent.position[1] = y;
    m_ImmediateCurrent.position[2] = z;
    // Stores a copy of the current vertex, so colour and texture coordinates must be set before
    // the position they belong to.
    m_ImmediateVertices.push_back(m_ImmediateCurrent);
}

void GfxDeviceGLES::ImmediateColor(float r, float g, float b, float a)
{
    m_ImmediateCurrent.color[0] = ColorByte(r);
    m_ImmediateCurrent.color[1] = ColorByte(g);
    m_ImmediateCurrent.color[2] = ColorByte(b);
    m_ImmediateCurrent.color[3] = ColorByte(a);
}

void GfxDeviceGLES::ImmediateTexCoordAll(float u, float v)
{
    for (float(&uv)[2] : m_ImmediateCurrent.texCoords)
    {
        uv[0] = u;
        uv[1] = v;
    }
}

void GfxDeviceGLES::ImmediateEnd()
{
    if (m_ImmediateVertices.empty())
        return;
    const GLsizei stride = GLsizei(sizeof(ImmediateModeVertex));
    const unsigned char* base = reinterpret_cast<const unsigned char*>(m_ImmediateVertices.data());
    // With no buffer bound, GL reads the pointers below as client memory addresses rather than as
    // offsets into a buffer.
    gGL.glBindBuffer(GL_ARRAY_BUFFER, 0);
    gGL.glEnableClientState(GL_VERTEX_ARRAY);
    gGL.glVertexPointer(3, GL_FLOAT, stride, base + offsetof(ImmediateModeVertex, position));
    gGL.glEnableClientState(GL_NORMAL_ARRAY);
    gGL.glNormalPointer(GL_FLOAT, stride, base + offsetof(ImmediateModeVertex, normal));
    gGL.glEnableClientState(GL_COLOR_ARRAY);
    gGL.glColorPointer(4, GL_UNSIGNED_BYTE, stride, base + offsetof(ImmediateModeVertex, color));
    const int unitCount = GetTextureUnitCount();
    for (int unit = 0; unit < unitCount; ++unit)
    {
        gGL.glClientActiveTexture(GL_TEXTURE0 + unit);
        gGL.glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        // Each unit's coordinates are two floats, 8 bytes, so unit 1 reads 8 bytes after unit 0.
        gGL.glTexCoordPointer(2, GL_FLOAT, stride, base + offsetof(ImmediateModeVertex, texCoords) + 8 * unit);
    }
    ApplyTextureMatrices();

    const int n = int(m_ImmediateVertices.size());
    int primitives = -1;
    switch (m_ImmediateType)
    {
    case kPrimitiveTriangles:
        gGL.glDrawArrays(GL_TRIANGLES, 0, n);
        primitives = n / 3;
        break;
    case kPrimitiveTriangleStripDeprecated:
        gGL.glDrawArrays(GL_TRIANGLE_STRIP, 0, n);
        primitives = n - 2;
        break;
    case kPrimitiveQuads:
        // Four vertices make two triangles, so n = 8 gives 12 indices and 4 triangles.
        gGL.glDrawElements(GL_TRIANGLES, (n / 2) * 3, GL_UNSIGNED_SHORT, m_QuadIndices);
        primitives = n / 2;
        break;
    case kPrimitiveLines:
        gGL.glDrawArrays(GL_LINES, 0, n);
        primitives = n / 2;
        break;
    default:
        break;
    }
    // Unknown types leave -1, and a strip of one vertex gives 1 - 2 = -1; neither is counted.
    if (primitives >= 0)
        m_Stats.AddDrawCall(primitives, n, 0, primitives);

    // The client arrays still point into m_ImmediateVertices, whose memory later vertices
    // overwrite or move.
    ResetVertexArrays();
    m_ImmediateVertices.clear();
}

} // namespace Mirel
