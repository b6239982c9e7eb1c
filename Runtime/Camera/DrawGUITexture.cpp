#include "Runtime/Camera/DrawGUITexture.h"

#include "External/shaderlab/Library/FastPropertyName.h"
#include "External/shaderlab/Library/PropertySheet.h"
#include "External/shaderlab/Library/TexEnv.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/RenderingState.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/TextureCombiners.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/GfxDevice/VertexChannels.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/PropertySheetTextures.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace Mirel
{

namespace
{

const unsigned kGUIVertexChannels = kShaderChannelVertexMask | kShaderChannelColorMask | kShaderChannelTexCoord0Mask;

// Kept by instance ID: whoever unloads objects may destroy it.

bool IsGUITexturePowerOfTwo(int value)
{
    return value > 0 && (value & (value - 1)) == 0;
}

float SnapGUITextureEdge(float edge)
{
    return std::floor(edge + 0.5f);
}

// The texture's part of the data it was allocated with, for a texture whose
// size is not a power of two, times its own UV scale.
void TextureScale(const Texture& texture, float& scaleX, float& scaleY, bool& partOfAllocation)
{
    scaleX = texture.GetUVScaleX();
    scaleY = texture.GetUVScaleY();
    partOfAllocation = false;
    const int width = texture.GetDataWidth();
    const int height = texture.GetDataHeight();
    if (texture.GetDimension() != kTexDim2D || (IsGUITexturePowerOfTwo(width) && IsGUITexturePowerOfTwo(height)))
        return;
    const int skip = std::min(texture.HasMipMap() ? Texture::GetUploadMipSkip() : 0, 31);
    const int allocatedWidth = texture.GetGLWidth() >> skip;
    const int allocatedHeight = texture.GetGLHeight() >> skip;
    scaleX *= allocatedWidth < 1 ? 1.0f : float(width >> skip) / float(allocatedWidth);
    scaleY *= allocatedHeight < 1 ? 1.0f : float(height >> skip) / float(allocatedHeight);
    partOfAllocation = true;
}

} // namespace

Material* GetGUITextureMaterial()
{
    if (Material* material = gRenderingState->guiTextureMaterial)
        return material;
    Shader* shader = GetBuiltinResourceTable().GetResource<Shader>("Internal-GUITexture.shader");
    if (!shader)
        return nullptr;
    Material* material = Material::CreateMaterial(*shader, 13);
    gRenderingState->guiTextureMaterial = PPtr<Material>(material);
    return material;
}

void SetGUITextureProperties(Material& material, Texture& texture)
{
    const int mainTex = GetPropertyID("_MainTex");
    ShaderLab::PropertySheet& properties = material.GetProperties();
    ShaderLab::TexEnv* environment = ShaderLab::SetSheetTexture(properties, mainTex, &texture);
    float scaleX, scaleY;
    bool partOfAllocation;
    TextureScale(texture, scaleX, scaleY, partOfAllocation);
    if (partOfAllocation && environment)
        environment->SetTextureWithUVScale(texture.GetUnscaledTextureID(), scaleX, scaleY);
    if (const ShaderLab::TextureProperty* property = properties.FindTextureProperty(mainTex))
        if (property->scaleOffset)
            *property->scaleOffset = Vector4f(scaleX, scaleY, 0.0f, 0.0f);
}

namespace
{

// The run of quads held back: its material and texture by reference (either
// may be unloaded before the flush; the run is then dropped), vertices and
// indices numbered from the run's first vertex.
struct HeldGUIQuads
{
    PPtr<Material> material;
    PPtr<Texture> texture;
    std::vector<GUIVertex> vertices;
    std::vector<uint16_t> indices;
};

HeldGUIQuads& Held()
{
    static HeldGUIQuads held;
    return held;
}

// 16-bit indices reach this many quads' vertices.
constexpr size_t kMostHeldQuads = 65536 / 4;

} // namespace

GUIVertex* HoldGUIQuads(Material& material, Texture* texture, int quads, uint16_t** indices, uint16_t* baseVertex)
{
    if (quads <= 0 || size_t(quads) > kMostHeldQuads)
        return nullptr;
    HeldGUIQuads& held = Held();
    if (!held.vertices.empty() && (held.material.GetInstanceID() != material.GetInstanceID() ||
                                   held.texture.GetInstanceID() != (texture ? texture->GetInstanceID() : 0) ||
                                   held.vertices.size() / 4 + size_t(quads) > kMostHeldQuads))
        FlushHeldGUIQuads();
    held.material = PPtr<Material>(&material);
    held.texture = PPtr<Texture>(texture);
    const size_t first = held.vertices.size();
    const size_t firstIndex = held.indices.size();
    held.vertices.resize(first + size_t(quads) * 4);
    held.indices.resize(firstIndex + size_t(quads) * 6);
    *indices = held.indices.data() + firstIndex;
    *baseVertex = uint16_t(first);
    return held.vertices.data() + first;
}

void FlushHeldGUIQuads()
{
    HeldGUIQuads& held = Held();
    if (held.vertices.empty())
        return;
    const size_t vertexCount = held.vertices.size();
    const size_t indexCount = held.indices.size();
    Material* material = held.material;
    Texture* texture = held.texture;
    DynamicVBO& buffer = GetGfxDevice().GetDynamicVBO();
    void* vertexMemory = nullptr;
    void* indexMemory = nullptr;
    const bool texturePresent = texture != nullptr || held.texture.GetInstanceID() == 0;
    if (material && texturePresent &&
        buffer.GetChunk(kGUIVertexChannels, int(vertexCount), int(indexCount), kDrawIndexedTriangles, &vertexMemory,
                        &indexMemory))
    {
        std::copy(held.vertices.begin(), held.vertices.end(), static_cast<GUIVertex*>(vertexMemory));
        std::copy(held.indices.begin(), held.indices.end(), static_cast<uint16_t*>(indexMemory));
        buffer.ReleaseChunk(int(vertexCount), int(indexCount));
        material->SetTexture(GetPropertyID("_MainTex"), texture);
        const int triangles = int(indexCount / 3);
        for (int pass = 0; pass < material->GetPassCount(); ++pass)
            if (const ChannelAssigns* channels = material->SetPass(pass))
                buffer.DrawChunk(*channels, triangles);
    }
    held.vertices.clear();
    held.indices.clear();
}

void DrawGUITexture(const Rectf& screenRect, Texture* texture, const Rectf& sourceRect, int leftBorder, int rightBorder,
                    int topBorder, int bottomBorder, ColorRGBA32 color, Material* material)
{
    FlushHeldGUIQuads();
    if (!texture)
    {
        ErrorString("DrawGUITexture: texture is null");
        return;
    }
    if (!material)
        material = GetGUITextureMaterial();

    const float xa = SnapGUITextureEdge(screenRect.x);
    const float xb = SnapGUITextureEdge(screenRect.x + screenRect.width);
    const float ya = SnapGUITextureEdge(screenRect.y);
    const float yb = SnapGUITextureEdge(screenRect.y + screenRect.height);
    const float tw = float(texture->GetDataWidth());
    const float th = float(texture->GetDataHeight());
    const float sx = sourceRect.x, sy = sourceRect.y, sw = sourceRect.width, sh = sourceRect.height;

    const float columns[4] = {xa, xa + float(leftBorder), xb - float(rightBorder), xb};
    const float us[4] = {sx, sx + float(leftBorder) / tw, sx + sw - float(rightBorder) / tw, sx + sw};
    const float rows[4] = {yb, yb - float(bottomBorder), ya + float(topBorder), ya};
    const float vs[4] = {sy, sy + float(bottomBorder) / th, sy + sh - float(topBorder) / th, sy + sh};
    const bool bordered = leftBorder != 0 || rightBorder != 0 || topBorder != 0 || bottomBorder != 0;
    const int vertexCount = bordered ? 16 : 4;
    const int indexCount = bordered ? 54 : 6;

    DynamicVBO& buffer = GetGfxDevice().GetDynamicVBO();
    void* vertexMemory = nullptr;
    void* indexMemory = nullptr;
    if (!buffer.GetChunk(kGUIVertexChannels, vertexCount, indexCount, kDrawIndexedTriangles, &vertexMemory,
                         &indexMemory))
        return;
    GUIVertex* vertices = static_cast<GUIVertex*>(vertexMemory);
    uint16_t* indices = static_cast<uint16_t*>(indexMemory);
    if (bordered)
    {
        WriteNineCellGrid(vertices, indices, columns, rows, us, vs, color);
    }
    else
    {
        vertices[0] = {Vector3f(xa, yb, 0.0f), color, sx, sy};
        vertices[1] = {Vector3f(xb, yb, 0.0f), color, sx + sw, sy};
        vertices[2] = {Vector3f(xa, ya, 0.0f), color, sx, sy + sh};
        vertices[3] = {Vector3f(xb, ya, 0.0f), color, sx + sw, sy + sh};
        const uint16_t quad[6] = {0, 2, 1, 1, 2, 3};
        std::copy(quad, quad + 6, indices);
    }
    buffer.ReleaseChunk(vertexCount, indexCount);

    if (!material)
        return;
    SetGUITextureProperties(*material, *texture);

    const int triangles = bordered ? 18 : 2;
    for (int pass = 0; pass < material->GetPassCount(); ++pass)
        if (const ChannelAssigns* channels = material->SetPass(pass))
            buffer.DrawChunk(*channels, triangles);
}

unsigned GetGUIVertexChannels()
{
    return kGUIVertexChannels;
}

void WriteNineCellGrid(GUIVertex* vertices, uint16_t* indices, const float columns[4], const float rows[4],
                       const float us[4], const float vs[4], ColorRGBA32 color)
{
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            vertices[4 * row + column] = {Vector3f(columns[column], rows[row], 0.0f), color, us[column], vs[row]};
    int next = 0;
    for (int row = 0; row < 3; ++row)
    {
        for (int column = 0; column < 3; ++column)
        {
            const uint16_t a = uint16_t(4 * row + column);
            for (uint16_t index :
                 {a, uint16_t(a + 4), uint16_t(a + 1), uint16_t(a + 1), uint16_t(a + 4), uint16_t(a + 5)})
                indices[next++] = index;
        }
    }
}

} // namespace Mirel
