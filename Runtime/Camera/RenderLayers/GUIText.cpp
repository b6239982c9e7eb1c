/*
 * Lays out a string with a font and draws it, either through a shared batch or with its own draw
 * call. Both ways start by resolving the font and material and filling a TextLayout, which
 * generates the vertices and indices. Pixel-correct texts are placed on whole pixels of the camera
 * rectangle and may be batched; the others are placed and scaled in fractions of the viewport and
 * draw alone. AddToBatch bakes the placement into the vertices, while RenderGUIElement puts the
 * same placement into the view matrix, so a change to one needs the same change in the other.
 */
#include "Runtime/Camera/RenderLayers/GUIText.h"

#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/RenderLayers/GUIElementBatch.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/Filters/Misc/TextLayout.h"
#include "Runtime/Filters/RenderingState.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/GfxDevice/VertexChannels.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cmath>

namespace Mirel
{

namespace
{

const char* const kGUITextSource = "Runtime/Camera/RenderLayers/GUIText";

// Shared through the rendering state; it stays unset until GetFontAndMaterial has found a built-in
// font that has a material.
PPtr<Font>& DefaultFont()
{
    return gRenderingState->guiTextDefaultFont;
}

} // namespace

GUIText::GUIText(BaseAllocator* allocator, ObjectCreationMode mode)
    : GUIElement(allocator, mode)
    , m_Anchor(0)
    , m_Alignment(0)
    , m_PixelOffset(0, 0)
    , m_LineSpacing(1.0f)
    , m_TabSize(4.0f)
    , m_FontSize(0)
    , m_FontStyle(0)
    , m_PixelCorrect(true)
{
}

// Restores the layout settings only: the text, font, material, font size and font style keep their
// values.
void GUIText::Reset()
{
    GUIElement::Reset();
    m_PixelCorrect = true;
    m_Anchor = 0;
    m_Alignment = 0;
    m_LineSpacing = 1.0f;
    m_TabSize = 4.0f;
    m_PixelOffset = Vector2f(0, 0);
}

template <class TransferFunction>
void GUIText::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(3);
    transfer.Transfer(m_Text, "m_Text", 0x800);
    // The string can end at any byte, so the stream is aligned again before the fields that
    // follow.
    transfer.Align();
    transfer.Transfer(m_Anchor, "m_Anchor", 0x800);
    transfer.Transfer(m_Alignment, "m_Alignment", 0x800);
    transfer.Transfer(m_PixelOffset, "m_PixelOffset");
    transfer.Transfer(m_LineSpacing, "m_LineSpacing");
    transfer.Transfer(m_TabSize, "m_TabSize");
    transfer.Transfer(m_Font, "m_Font");
    transfer.Transfer(m_Material, "m_Material");
    transfer.Transfer(m_FontSize, "m_FontSize");
    transfer.Transfer(m_FontStyle, "m_FontStyle");
    transfer.Transfer(m_PixelCorrect, "m_PixelCorrect");
    transfer.Align();
}
MIREL_IMPLEMENT_TRANSFER(GUIText)

void GUIText::SetMaterial(Material* material)
{
    // Null is stored as ID 0, which makes GetFontAndMaterial fall back to a default material.
    m_Material = PPtr<Material>(material ? material->GetInstanceID() : 0);
}

// Font and material fall back separately: a text with its own material but no font gets the
// default font and keeps its material. A font without a default material, on a text that has none
// either, borrows the default font's. If the default is needed but cannot be loaded, both results
// are null, even when the text has a font of its own, so callers must check before drawing.
std::pair<Font*, Material*> GUIText::GetFontAndMaterial()
{
    Font* font = m_Font;
    Material* material = m_Material;
    if (font && !material)
        material = font->GetDefaultMaterial();
    if (!font || !material)
    {
        Font* defaultFont = DefaultFont();
        if (!defaultFont)
        {
            defaultFont = GetBuiltinResourceTable().GetResource<Font>("Arial.ttf");
            if (!defaultFont)
            {
                ReportLogMessage("Couldn't load default font!", 0, kGUITextSource, __LINE__, kLogModeInfo,
                                 GetInstanceID(), 0);
                return {nullptr, nullptr};
            }
            if (!defaultFont->GetDefaultMaterial())
            {
                ReportLogMessage("Couldn't load default font material!", 0, kGUITextSource, __LINE__, kLogModeInfo,
                                 GetInstanceID(), 0);
                return {nullptr, nullptr};
            }
            // Stored only after both checks have passed, so a failed load is tried, and logged,
            // again on the next call.
            DefaultFont() = PPtr<Font>(defaultFont);
        }
        if (!font)
            font = defaultFont;
        if (!material)
            material = defaultFont->GetDefaultMaterial();
    }
    return {font, material};
}

// The element's own font is returned without looking for a material, so the default font is loaded
// only when there is no own font.
Font* GUIText::GetFont()
{
    if (Font* font = m_Font)
        return font;
    return GetFontAndMaterial().first;
}

void GUIText::SetupTextLayout(TextLayout& layout, Font* font) const
{
    layout.SetFont(font);
    layout.SetText(m_Text);
    layout.z = 0.0f;
    layout.alignment = m_Alignment;
    layout.anchor = m_Anchor;
    layout.characterSize = (!m_PixelCorrect && !font->IsGridFont()) ? 0.1f : 1.0f;
    layout.lineSpacing = m_LineSpacing;
    // The tab size is given in spaces: 4 with a space width of 5 gives 20 layout units.
    layout.tabSize = m_TabSize * font->GetSpaceWidth();
    layout.pixelCorrect = m_PixelCorrect;
    layout.fontSize = m_FontSize;
    layout.fontStyle = m_FontStyle;
}

// Gives the text's bounds in window pixels, or an empty rectangle when there is no text or font.
// It measures with the same layout settings as the drawing methods but generates no geometry.
Rectf GUIText::GetScreenRect(const Rectf& cameraRect)
{
    const std::pair<Font*, Material*> pair = GetFontAndMaterial();
    if (m_Text.empty() || !pair.first)
        return Rectf(0, 0, 0, 0);
    TextLayout layout;
    SetupTextLayout(layout, pair.first);
    const TextBounds bounds = layout.GetBounds();
    Transform* transform = QueryComponent<Transform>();
    const Vector3f p = transform ? transform->GetPosition() : Vector3f(0, 0, 0);
    RenderManager* manager = GetRenderManagerPtr();
    const Rectf window = manager ? manager->GetWindowRect() : cameraRect;
    if (m_PixelCorrect)
    {
        const float s = pair.first->GetPixelScale();
        // Bounds are divided by the font's pixel scale, and only the origin is rounded. With a
        // centre of 20, a scale of 2, an offset of 3, a window width of 801 and a position of
        // 0.25, the origin is floor(203.75) = 203 and the centre lands at 213.
        const float cx = bounds.center.x / s + std::floor(m_PixelOffset.x + window.width * p.x + 0.5f);
        const float cy = bounds.center.y / s + std::floor(m_PixelOffset.y + window.height * p.y + 0.5f);
        const float ex = bounds.extents.x / s, ey = bounds.extents.y / s;
        return Rectf(cx - ex, cy - ey, 2 * ex, 2 * ey);
    }
    const Vector3f scale = transform ? transform->GetWorldScaleLossy() : Vector3f(1, 1, 1);
    const float kx = 0.05f * scale.x, ky = 0.05f * scale.y;
    // Here the sum is a viewport fraction, so the pixel offset is divided by the camera's size
    // first: 8 pixels of 800 add 0.01. The window size turns the result into pixels only at the
    // end.
    const float cx = p.x + m_PixelOffset.x / cameraRect.width + bounds.center.x * kx;
    const float cy = p.y + m_PixelOffset.y / cameraRect.height + bounds.center.y * ky;
    const float hx = bounds.extents.x * kx, hy = bounds.extents.y * ky;
    return Rectf((cx - hx) * window.width, (cy - hy) * window.height, 2 * hx * window.width, 2 * hy * window.height);
}

// Adding one half before the floor rounds to the nearest pixel, which keeps glyph texels lined up
// with screen pixels. A position of 0.5 in a camera 801 pixels wide gives floor(401.0) = 401.
Vector2f GUIText::GetPixelOrigin(const Rectf& cameraRect)
{
    Transform* transform = QueryComponent<Transform>();
    const Vector3f p = transform ? transform->GetPosition() : Vector3f(0, 0, 0);
    return Vector2f(std::floor(m_PixelOffset.x + p.x * cameraRect.width + 0.5f),
                    std::floor(m_PixelOffset.y + p.y * cameraRect.height + 0.5f));
}

// True means the element is dealt with, including when it has nothing to draw, so the layer keeps
// the batch open. False makes the layer flush and call RenderGUIElement, so it must be returned
// before anything is committed.
bool GUIText::AddToBatch(GUIElementBatch& batch)
{
    const std::pair<Font*, Material*> pair = GetFontAndMaterial();
    if (m_Text.empty() || !pair.first || !pair.second)
        return true;
    // Texts placed in viewport fractions keep their own draw.
    Material& material = *pair.second;
    if (!m_PixelCorrect || !GUIElementBatch::CanBatch(material))
        return false;
    TextLayout layout;
    SetupTextLayout(layout, pair.first);
    const int units = int(layout.GetText().size());
    if (units == 0)
        return true;
    const GUIElementBatch::Key key = {GUIElementBatch::kPositionTexCoord, &material, nullptr};
    uint16_t* indices = nullptr;
    // Room is taken for one quad per unit of laid-out text, 8 vertices and 12 indices for two
    // units. Generate reports how much it really wrote, and Commit gives back the rest. At 16384
    // units the 65536 vertices pass the batch's limit and Reserve returns null.
    TextVertex* vertices = static_cast<TextVertex*>(batch.Reserve(key, material, units * 4, units * 6, indices));
    if (!vertices)
        return false;
    int vertexCount = 0, indexCount = 0;
    TextBounds bounds;
    layout.Generate(vertices, indices, vertexCount, indexCount, bounds);
    // What the draw alone does with its model matrix: a scale by 1/s, then
    // the move to the origin.
    const float scale = 1.0f / pair.first->GetPixelScale();
    const Vector2f origin = GetPixelOrigin(batch.GetCameraRect());
    for (int i = 0; i < vertexCount; ++i)
    {
        Vector3f& position = vertices[i].position;
        position.x = position.x * scale + origin.x;
        position.y = position.y * scale + origin.y;
    }
    batch.Commit(vertexCount, indexCount);
    return true;
}

// Draws the text alone, in as many passes as its material has, which the batch cannot do.
void GUIText::RenderGUIElement(const Rectf& cameraRect)
{
    const std::pair<Font*, Material*> pair = GetFontAndMaterial();
    if (m_Text.empty() || !pair.first || !pair.second)
        return;
    Material& material = *pair.second;
    TextLayout layout;
    SetupTextLayout(layout, pair.first);
    const int units = int(layout.GetText().size());
    if (units == 0)
        return;
    DynamicVBO& buffer = GetGfxDevice().GetDynamicVBO();
    void* vertexMemory = nullptr;
    void* indexMemory = nullptr;
    // Without buffer room the text is skipped before this method has touched the matrices.
    if (!buffer.GetChunk(kShaderChannelVertexMask | kShaderChannelTexCoord0Mask, units * 4, units * 6,
                         kDrawIndexedTriangles, &vertexMemory, &indexMemory))
        return;
    int vertexCount = 0, indexCount = 0;
    TextBounds bounds;
    layout.Generate(static_cast<TextVertex*>(vertexMemory), static_cast<uint16_t*>(indexMemory), vertexCount,
                    indexCount, bounds);
    buffer.ReleaseChunk(vertexCount, indexCount);

    DeviceMatricesState savedMatrices;
    Transform* transform = QueryComponent<Transform>();
    const Vector3f p = transform ? transform->GetPosition() : Vector3f(0, 0, 0);
    Matrix4x4f translation, scaling;
    if (m_PixelCorrect)
    {
        LoadPixelMatrix(Rectf(0, 0, cameraRect.width, cameraRect.height), true, false);
        const float s = GetFont() ? GetFont()->GetPixelScale() : 1.0f;
        const Vector2f origin = GetPixelOrigin(cameraRect);
        translation.SetTranslate(Vector3f(origin.x, origin.y, 0.0f));
        scaling.SetScale(Vector3f(1.0f / s, 1.0f / s, 1.0f));
    }
    else
    {
        LoadOrtho01(-1.0f, 100.0f, true);
        const Vector3f scale = transform ? transform->GetWorldScaleLossy() : Vector3f(1, 1, 1);
        translation.SetTranslate(
            Vector3f(p.x + m_PixelOffset.x / cameraRect.width, p.y + m_PixelOffset.y / cameraRect.height, 0.0f));
        // The factors match those in GetScreenRect, so the reported rectangle keeps to the drawn
        // text; change them together.
        scaling.SetScale(Vector3f(0.05f * scale.x, 0.05f * scale.y, 1.0f));
    }
    // The vertices are scaled first and then moved; the other order would scale the origin as
    // well.
    GetGfxDevice().SetViewMatrix(translation * scaling);
    for (int pass = 0; pass < material.GetPassCount(); ++pass)
    {
        // A pass that yields no channels is skipped, and the remaining ones still draw.
        if (const ChannelAssigns* channels = material.SetPass(pass))
            buffer.DrawChunk(*channels, indexCount / 3);
    }
}

} // namespace Mirel
