/*
 * Serializes a flare asset and turns its elements into one batch of view-space quads per draw.
 * Render first works out what the elements share (the half-texel inset, the direction away from
 * the screen centre, the fogged brightness), then writes four vertices for each element, with
 * texture coordinates from GetTextureCell. The inset is cached in the asset, and both a read and
 * SetTexture put it back to -1 because the texture may have changed.
 */
#include "Runtime/Camera/Flare.h"

#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/GfxDevice/VertexChannels.h"
#include "Runtime/Math/ColorRGBA32.h"

#include <cmath>

namespace Mirel
{

namespace
{

// Render writes this struct straight into the vertex chunk, so its members must stay in step with
// the channels in kFlareChannels.
struct FlareVertex
{
    Vector3f position;
    ColorRGBA32 color;
    float u, v;
};

const unsigned kFlareChannels = kShaderChannelVertexMask | kShaderChannelColorMask | kShaderChannelTexCoord0Mask;

} // namespace

template <class TransferFunction>
void FlareElement::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_ImageIndex, "m_ImageIndex");
    transfer.Transfer(m_Position, "m_Position");
    transfer.Transfer(m_Size, "m_Size");
    transfer.Transfer(m_Color, "m_Color");
    transfer.Transfer(m_UseLightColor, "m_UseLightColor");
    transfer.Transfer(m_Rotate, "m_Rotate");
    transfer.Transfer(m_Zoom, "m_Zoom");
    transfer.Transfer(m_Fade, "m_Fade");
    transfer.Align();
}

Flare::Flare(BaseAllocator* allocator, ObjectCreationMode mode)
    : NamedObject(allocator, mode)
    , m_TextureLayout(kLayoutLargeRestSmall)
    , m_UseFog(true)
    , m_HalfTexelX(-1.0f)
    , m_HalfTexelY(-1.0f)
{
}

template <class TransferFunction>
void Flare::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_FlareTexture, "m_FlareTexture");
    transfer.Transfer(m_TextureLayout, "m_TextureLayout");
    transfer.Transfer(m_Elements, "m_Elements");
    transfer.Transfer(m_UseFog, "m_UseFog");
    transfer.Align();
    if constexpr (TransferFunction::IsReading())
        m_HalfTexelX = m_HalfTexelY = -1.0f;
}
MIREL_IMPLEMENT_TRANSFER(Flare)

void Flare::SetTexture(Texture* texture)
{
    m_FlareTexture = PPtr<Texture>(texture);
    m_HalfTexelX = m_HalfTexelY = -1.0f;
}

void Flare::GetTextureCell(int layout, int i, float hx, float hy, float& u0, float& u1, float& t0, float& t1)
{
    if (layout == kLayoutLargeRestSmall)
    {
        if (i == 0)
        {
            u0 = hx, u1 = 1.0f - hx, t0 = hy, t1 = 0.5f - hy;
            return;
        }
        // Images 1 to 4 fill the lower half in two columns: image 4 gives c = 1 and r = 1, so u
        // runs from 0.5 to 1 and t from 0.75 to 1 before the inset.
        const int c = (i - 1) % 2, r = (i - 1) / 2;
        u0 = 0.5f * c + hx, u1 = 0.5f * (c + 1) - hx;
        t0 = 0.5f + 0.25f * r + hy, t1 = 0.5f + 0.25f * (r + 1) - hy;
        return;
    }
    if (layout == kLayoutMixed)
    {
        if (i == 0)
            u0 = 0.0f, u1 = 1.0f - hx, t0 = 0.0f, t1 = 0.5f - hy;
        else if (i == 1)
            u0 = 0.0f, u1 = 0.5f - hx, t0 = 0.5f, t1 = 0.75f - hy;
        else if (i == 2)
            u0 = 0.0f, u1 = 0.5f - hx, t0 = 0.75f, t1 = 1.0f - hy;
        else
        {
            // Images 3 to 10 share the lower right quarter: image 6 gives c = 1 and r = 1, so u
            // runs from 0.75 to 1 and t from 0.625 to 0.75 before the inset.
            const int c = (i - 3) % 2, r = (i - 3) / 2;
            u0 = 0.5f + 0.25f * c + hx, u1 = 0.5f + 0.25f * (c + 1) - hx;
            t0 = 0.5f + 0.125f * r + hy, t1 = 0.5f + 0.125f * (r + 1) - hy;
        }
        return;
    }
    // Layout 1 has returned above, so g is not 0 here. Layout 3 with image 2 gives g = 2, c = 0, r
    // = 1: the lower left quarter.
    const int g = layout - 1;
    const int c = i % g, r = i / g;
    u0 = float(c) / g + hx, u1 = float(c + 1) / g - hx;
    t0 = float(r) / g + hy, t1 = float(r + 1) / g - hy;
}

void Flare::Render(const Vector3f& p, float b, const ColorRGBAf& lightColor, const ChannelAssigns& channels)
{
    // Negative means not computed yet, so fabs keeps a real result from looking like that mark.
    // Without a texture the inset is stored as 0 and stays so until the next reset.
    if (m_HalfTexelX < 0.0f)
    {
        const Texture* texture = m_FlareTexture;
        m_HalfTexelX = texture ? 0.5f * std::fabs(texture->GetTexelSizeX()) : 0.0f;
        m_HalfTexelY = texture ? 0.5f * std::fabs(texture->GetTexelSizeY()) : 0.0f;
    }
    const float lengthSquared = p.x * p.x + p.y * p.y;
    float dx = 1.0f, dy = 0.0f;
    // Close to the view axis the direction is undefined and the division could be by zero, so (1,
    // 0) stays.
    if (lengthSquared > 1e-5f)
    {
        const float length = std::sqrt(lengthSquared);
        dx = p.x / length;
        dy = p.y / length;
    }
    // Fog lowers b itself, so it also shrinks the elements with m_Zoom, not just their colour.
    if (m_UseFog)
        if (const RenderSettings* settings = GetRenderSettingsPtr())
            b *= 1.0f - settings->CalculateFogFactor(p.z);

    const int count = int(m_Elements.size());
    if (count == 0)
        return;
    DynamicVBO& vbo = GetGfxDevice().GetDynamicVBO();
    void* memory = nullptr;
    if (!vbo.GetChunk(kFlareChannels, 4 * count, 0, kDrawQuads, &memory, nullptr) || !memory)
    {
        vbo.ReleaseChunk(0, 0);
        return;
    }
    FlareVertex* out = static_cast<FlareVertex*>(memory);
    for (const FlareElement& element : m_Elements)
    {
        // A layout below 0 has no cells: draw the whole texture.
        float u0 = 0.0f, u1 = 1.0f, t0 = 0.0f, t1 = 1.0f;
        if (m_TextureLayout >= 0 && element.m_ImageIndex >= 0)
            GetTextureCell(m_TextureLayout, element.m_ImageIndex, m_HalfTexelX, m_HalfTexelY, u0, u1, t0, t1);
        // Sizes grow with the distance, so a flare keeps its size on screen.
        const float s = element.m_Size * p.z * (element.m_Zoom ? b * 0.01f : 0.01f);
        // p.z is negative, and so is s: size 10 at p.z = -5 gives -0.5. The vertices below rely on
        // that sign: q.x - ex is the right edge and takes u1.
        float ex = s, ey = s;
        if (element.m_Rotate)
        {
            // 1.4 is about the square root of 2, the half diagonal of the unrotated quad, so
            // turning keeps the size. The corner with u1 and t0 then points away from the screen
            // centre.
            ex = 1.4f * s * dx;
            ey = 1.4f * s * dy;
        }
        const Vector3f q = p + (Vector3f(0.0f, 0.0f, p.z) - p) * element.m_Position;
        ColorRGBAf color = element.m_Color * b;
        if (element.m_UseLightColor)
        {
            // The light's colour replaces the brightness factor, which comes back only with
            // m_Fade; without m_UseLightColor the brightness applies whatever m_Fade says.
            color = element.m_Color * lightColor;
            if (element.m_Fade)
                color = color * b;
        }
        const ColorRGBA32 c = color.ToColorRGBA32();
        *out++ = {Vector3f(q.x - ex, q.y - ey, p.z), c, u1, 1.0f - t0};
        *out++ = {Vector3f(q.x + ey, q.y - ex, p.z), c, u0, 1.0f - t0};
        *out++ = {Vector3f(q.x + ex, q.y + ey, p.z), c, u0, 1.0f - t1};
        *out++ = {Vector3f(q.x - ey, q.y + ex, p.z), c, u1, 1.0f - t1};
    }
    vbo.ReleaseChunk(4 * count, 0);
    vbo.DrawChunk(channels, 2 * count);
}

} // namespace Mirel
