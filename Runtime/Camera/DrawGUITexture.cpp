#include "Runtime/Camera/DrawGUITexture.h"

#include "External/shaderlab/Library/FastPropertyName.h"
#include "External/shaderlab/Library/PropertySheet.h"
#include "External/shaderlab/Library/TexEnv.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Filters/RenderingState.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/TextureCombiners.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/GfxDevice/VertexChannels.h"
#include "Runtime/Graphics/GraphicsSeams.h"
#include "Runtime/Graphics/PropertySheetTextures.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Shaders/Material.h"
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

HeldGUIRuns& Held()
{
    return gRenderingState->heldGUIRuns;
}

// 16-bit indices reach this many vertices of a run.
constexpr size_t kMostHeldVertices = 65536;
// Past this many runs everything held goes out first: a new run looks back
// over the runs before it.
constexpr size_t kMostHeldRuns = 64;
// Two rectangles closer than this (GUI units) count as overlapping: what is
// drawn in one may not move past what is drawn in the other.
constexpr float kHeldOverlapMargin = 1.0f;

bool HeldRunsOverlap(const HeldGUIRun& run, float x0, float y0, float x1, float y1)
{
    return x0 < run.x1 + kHeldOverlapMargin && run.x0 < x1 + kHeldOverlapMargin && y0 < run.y1 + kHeldOverlapMargin &&
           run.y0 < y1 + kHeldOverlapMargin;
}

// The device texture a GUI draw of the texture binds.
int BoundGUITextureID(Texture& texture, bool asGUITexture)
{
    float scaleX, scaleY;
    bool partOfAllocation;
    TextureScale(texture, scaleX, scaleY, partOfAllocation);
    return asGUITexture && partOfAllocation ? texture.GetUnscaledTextureID() : texture.GetTextureID();
}

// Draws the buffer's chunk in every pass of the material, the texture
// sampled point by point when asked: its own filter comes back after it.
void DrawChunkPasses(Material& material, Texture* texture, bool asGUITexture, bool pointSampled, int triangles)
{
    DynamicVBO& buffer = GetGfxDevice().GetDynamicVBO();
    const int ownFilter = texture ? texture->GetSettings().m_FilterMode : kTexFilterNearest;
    const int boundID = texture ? BoundGUITextureID(*texture, asGUITexture) : 0;
    const bool switchFilter = pointSampled && ownFilter != kTexFilterNearest;
    if (switchFilter)
        texture->ApplyFilterTo(boundID, kTexFilterNearest);
    for (int pass = 0; pass < material.GetPassCount(); ++pass)
        if (const ChannelAssigns* channels = material.SetPass(pass))
            buffer.DrawChunk(*channels, triangles);
    if (switchFilter)
        texture->ApplyFilterTo(boundID, ownFilter);
}

void DrawHeldRun(HeldGUIRun& run)
{
    const size_t vertexCount = run.vertices.size();
    const size_t indexCount = run.indices.size();
    Material* material = run.material;
    Texture* texture = run.texture;
    const bool texturePresent = texture != nullptr || run.texture.GetInstanceID() == 0;
    DynamicVBO& buffer = GetGfxDevice().GetDynamicVBO();
    void* vertexMemory = nullptr;
    void* indexMemory = nullptr;
    if (material && texturePresent &&
        buffer.GetChunk(kGUIVertexChannels, int(vertexCount), int(indexCount), kDrawIndexedTriangles, &vertexMemory,
                        &indexMemory))
    {
        std::copy(run.vertices.begin(), run.vertices.end(), static_cast<GUIVertex*>(vertexMemory));
        std::copy(run.indices.begin(), run.indices.end(), static_cast<uint16_t*>(indexMemory));
        buffer.ReleaseChunk(int(vertexCount), int(indexCount));
        if (run.asGUITexture && texture)
            SetGUITextureProperties(*material, *texture);
        else
            material->SetTexture(GetPropertyID("_MainTex"), texture);
        // The run's quads land texel for pixel: the point-sampled pixels are
        // the filtered ones.
        DrawChunkPasses(*material, texture, run.asGUITexture, run.pointSampled, int(indexCount / 3));
    }
    run.vertices.clear();
    run.indices.clear();
}

} // namespace

bool LandsTexelForPixel(float x0, float x1, float y0, float y1, const Rectf& source, float textureWidth,
                        float textureHeight)
{
    // Within a thousandth of a texel: the interpolated coordinates stay far
    // from a texel's edge, where point sampling and filtering part.
    constexpr float kSlack = 1.0f / 1024.0f;
    const auto whole = [](float v) { return std::fabs(v - std::round(v)) <= kSlack; };
    const float width = x1 - x0, height = y1 - y0;
    return width > 0.0f && height > 0.0f && whole(x0) && whole(y0) &&
           std::fabs(width - std::fabs(source.width * textureWidth)) <= kSlack &&
           std::fabs(height - std::fabs(source.height * textureHeight)) <= kSlack && whole(source.x * textureWidth) &&
           whole(source.y * textureHeight);
}

namespace
{

// Whether the quad from x0 to x1 and y0 to y1, drawn now in the device's
// matrices and viewport, lands texel for pixel: moved to whole pixels of the
// window, neither scaled, turned nor mirrored.
bool QuadLandsTexelForPixel(float x0, float x1, float y0, float y1, const Rectf& source, float textureWidth,
                            float textureHeight)
{
    const GfxDevice& device = GetGfxDevice();
    const Matrix4x4f toClip = device.GetProjectionMatrix() * (device.GetViewMatrix() * device.GetWorldMatrix());
    if (toClip.Get(0, 1) != 0.0f || toClip.Get(1, 0) != 0.0f || toClip.Get(3, 0) != 0.0f || toClip.Get(3, 1) != 0.0f ||
        toClip.Get(3, 3) != 1.0f)
        return false;
    int viewport[4];
    device.GetViewport(viewport);
    const auto windowX = [&](float x)
    { return (toClip.Get(0, 0) * x + toClip.Get(0, 3) + 1.0f) * 0.5f * float(viewport[2]) + float(viewport[0]); };
    const auto windowY = [&](float y)
    { return (toClip.Get(1, 1) * y + toClip.Get(1, 3) + 1.0f) * 0.5f * float(viewport[3]) + float(viewport[1]); };
    const float ax = windowX(x0), bx = windowX(x1), ay = windowY(y0), by = windowY(y1);
    // Unscaled: the window's pixels run as the GUI's (y either way).
    if (std::fabs(std::fabs(bx - ax) - (x1 - x0)) > 1e-3f || std::fabs(std::fabs(by - ay) - (y1 - y0)) > 1e-3f)
        return false;
    return LandsTexelForPixel(std::min(ax, bx), std::max(ax, bx), std::min(ay, by), std::max(ay, by), source,
                              textureWidth, textureHeight);
}

} // namespace

GUIVertex* HoldGUIVertices(Material& material, Texture* texture, bool asGUITexture, const Rectf& covered,
                           int vertexCount, int indexCount, uint16_t** indices, uint16_t* baseVertex, bool pointSampled)
{
    if (vertexCount <= 0 || indexCount <= 0 || size_t(vertexCount) > kMostHeldVertices)
        return nullptr;
    const float x0 = std::min(covered.x, covered.x + covered.width);
    const float x1 = std::max(covered.x, covered.x + covered.width);
    const float y0 = std::min(covered.y, covered.y + covered.height);
    const float y1 = std::max(covered.y, covered.y + covered.height);
    if (!(std::isfinite(x0) && std::isfinite(x1) && std::isfinite(y0) && std::isfinite(y1)))
        return nullptr;
    HeldGUIRuns& held = Held();
    const int materialID = material.GetInstanceID();
    const int textureID = texture ? texture->GetInstanceID() : 0;
    // The latest run of the same material and texture takes the vertices
    // when nothing held after it overlaps them: moved before those runs,
    // they land on other pixels, so the picture is the same.
    HeldGUIRun* target = nullptr;
    for (size_t i = held.used; i-- > 0;)
    {
        HeldGUIRun& run = held.runs[i];
        if (run.material.GetInstanceID() == materialID && run.texture.GetInstanceID() == textureID &&
            run.asGUITexture == asGUITexture && run.pointSampled == pointSampled &&
            run.vertices.size() + size_t(vertexCount) <= kMostHeldVertices)
        {
            target = &run;
            break;
        }
        if (HeldRunsOverlap(run, x0, y0, x1, y1))
            break;
    }
    if (target == nullptr)
    {
        if (held.used == kMostHeldRuns)
            FlushHeldGUIQuads();
        if (held.runs.size() == held.used)
            held.runs.emplace_back();
        target = &held.runs[held.used++];
        target->material = PPtr<Material>(&material);
        target->texture = PPtr<Texture>(texture);
        target->asGUITexture = asGUITexture;
        target->pointSampled = pointSampled;
        target->x0 = x0;
        target->y0 = y0;
        target->x1 = x1;
        target->y1 = y1;
    }
    else
    {
        target->x0 = std::min(target->x0, x0);
        target->y0 = std::min(target->y0, y0);
        target->x1 = std::max(target->x1, x1);
        target->y1 = std::max(target->y1, y1);
    }
    const size_t first = target->vertices.size();
    const size_t firstIndex = target->indices.size();
    target->vertices.resize(first + size_t(vertexCount));
    target->indices.resize(firstIndex + size_t(indexCount));
    *indices = target->indices.data() + firstIndex;
    *baseVertex = uint16_t(first);
    return target->vertices.data() + first;
}

GUIVertex* HoldGUIQuads(Material& material, Texture* texture, const Rectf& covered, int quads, uint16_t** indices,
                        uint16_t* baseVertex)
{
    if (quads <= 0 || size_t(quads) > kMostHeldVertices / 4)
        return nullptr;
    return HoldGUIVertices(material, texture, false, covered, quads * 4, quads * 6, indices, baseVertex);
}

void FlushHeldGUIQuads()
{
    HeldGUIRuns& held = Held();
    // Marked empty first: drawing a run may not hold anything again.
    const size_t used = held.used;
    held.used = 0;
    for (size_t i = 0; i < used; ++i)
        DrawHeldRun(held.runs[i]);
}

void DrawGUITexture(const Rectf& screenRect, Texture* texture, const Rectf& sourceRect, int leftBorder, int rightBorder,
                    int topBorder, int bottomBorder, ColorRGBA32 color, Material* material)
{
    if (!texture)
    {
        FlushHeldGUIQuads();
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

    // A GUI draw that may go out with its neighbours of the same material
    // and texture is held; any other draws now, after what is held.
    uint16_t* indices = nullptr;
    uint16_t baseVertex = 0;
    GUIVertex* vertices = nullptr;
    bool held = false;
    if (material)
    {
        const float x0 = *std::min_element(columns, columns + 4), x1 = *std::max_element(columns, columns + 4);
        const float y0 = *std::min_element(rows, rows + 4), y1 = *std::max_element(rows, rows + 4);
        const Rectf covered(x0, y0, x1 - x0, y1 - y0);
        Material* (*heldWith)(const Rectf&, Material&) = gGraphicsSeams.folderHooks.heldGUIDrawMaterial;
        if (Material* holdWith = heldWith ? heldWith(covered, *material) : nullptr)
        {
            // Only a texture in its own allocation and coordinates: its
            // texels are the data's.
            const bool pointSampled = !bordered && texture->GetUVScaleX() == 1.0f && texture->GetUVScaleY() == 1.0f &&
                                      QuadLandsTexelForPixel(xa, xb, ya, yb, sourceRect, tw, th);
            vertices = HoldGUIVertices(*holdWith, texture, true, covered, vertexCount, indexCount, &indices,
                                       &baseVertex, pointSampled);
            held = vertices != nullptr;
        }
    }
    DynamicVBO& buffer = GetGfxDevice().GetDynamicVBO();
    if (!held)
    {
        FlushHeldGUIQuads();
        void* vertexMemory = nullptr;
        void* indexMemory = nullptr;
        if (!buffer.GetChunk(kGUIVertexChannels, vertexCount, indexCount, kDrawIndexedTriangles, &vertexMemory,
                             &indexMemory))
            return;
        vertices = static_cast<GUIVertex*>(vertexMemory);
        indices = static_cast<uint16_t*>(indexMemory);
    }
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
    if (held)
    {
        for (int i = 0; i < indexCount; ++i)
            indices[i] = uint16_t(indices[i] + baseVertex);
        return;
    }
    buffer.ReleaseChunk(vertexCount, indexCount);

    if (!material)
        return;
    SetGUITextureProperties(*material, *texture);

    // A quad of a material of the caller's (an opaque picture, say) that
    // lands texel for pixel is sampled point by point too: the same pixels.
    const bool pointSampled = !bordered && texture->GetUVScaleX() == 1.0f && texture->GetUVScaleY() == 1.0f &&
                              QuadLandsTexelForPixel(xa, xb, ya, yb, sourceRect, tw, th);
    DrawChunkPasses(*material, texture, true, pointSampled, bordered ? 18 : 2);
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
