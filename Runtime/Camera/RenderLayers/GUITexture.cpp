/*
 * Draws a texture as a nine-cell grid whose borders keep their pixel size while the middle
 * stretches. Each element owns a material, the sheet, built from the GUI shader and the texture;
 * PrepareSheet rebuilds it when the texture's size or mip skip no longer matches the cached
 * values. AddToBatch and RenderGUIElement both call PrepareSheet first and then WriteGeometry,
 * which turns the transform, inset, borders and colour into vertices in camera pixels. They differ
 * only in where the geometry goes and in how many passes can be drawn.
 */
#include "Runtime/Camera/RenderLayers/GUITexture.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/DrawGUITexture.h"
#include "Runtime/Camera/RenderLayers/GUIElementBatch.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/GfxDevice/VertexChannels.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"

#include <cmath>

namespace Mirel
{

namespace
{

// A texture without mipmaps counts as skip 0, so a change of the global upload skip does not force
// its sheet to be rebuilt. A null texture gets the global value.
int EffectiveMipSkip(const Texture* texture)
{
    return texture && !texture->HasMipMap() ? 0 : Texture::GetUploadMipSkip();
}

} // namespace

GUITexture::GUITexture(BaseAllocator* allocator, ObjectCreationMode mode)
    : GUIElement(allocator, mode)
    , m_Color(0.5f, 0.5f, 0.5f, 0.5f)
    , m_PixelInset(0, 0, 0, 0)
    , m_LeftBorder(0)
    , m_RightBorder(0)
    , m_TopBorder(0)
    , m_BottomBorder(0)
    , m_CachedMipSkip(Texture::GetUploadMipSkip())
{
}

GUITexture::~GUITexture()
{
    FreeSheet();
}

// The texture and the sheet built from it are kept.
void GUITexture::Reset()
{
    GUIElement::Reset();
    m_Color = ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f);
    m_LeftBorder = m_RightBorder = m_TopBorder = m_BottomBorder = 0;
    m_PixelInset = Rectf(0, 0, 0, 0);
}

template <class TransferFunction>
void GUITexture::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(1);
    transfer.Transfer(m_Texture, "m_Texture", 0x800);
    transfer.Transfer(m_Color, "m_Color", 0x800);
    transfer.Transfer(m_PixelInset, "m_PixelInset");
    transfer.Transfer(m_LeftBorder, "m_LeftBorder");
    transfer.Transfer(m_RightBorder, "m_RightBorder");
    transfer.Transfer(m_TopBorder, "m_TopBorder");
    transfer.Transfer(m_BottomBorder, "m_BottomBorder");
}
MIREL_IMPLEMENT_TRANSFER(GUITexture)

void GUITexture::AwakeObject(int mode)
{
    GUIElement::AwakeObject(mode);
    // The texture reference may have just been filled in by Transfer, which builds no sheet
    // itself.
    BuildSheet();
}

Texture* GUITexture::GetTexture() const
{
    return m_Texture;
}

// The cached size and skip are updated along with the sheet, so that the next PrepareSheet does
// not see a difference and build it again. With a null texture the old sheet stays, but
// PrepareSheet returns before using it.
void GUITexture::SetTexture(Texture* texture)
{
    m_Texture = PPtr<Texture>(texture);
    if (texture)
    {
        m_CachedWidth = texture->GetDataWidth();
        m_CachedHeight = texture->GetDataHeight();
    }
    m_CachedMipSkip = EffectiveMipSkip(texture);
    BuildSheet();
}

void GUITexture::FreeSheet()
{
    if (Material* sheet = ObjectCast<Material>(Object::LookupInstanceID(m_SheetMaterial.GetInstanceID())))
        DestroySingleObject(sheet);
    // Cleared so that a later call does not look up the destroyed sheet's ID again.
    m_SheetMaterial = PPtr<Material>();
}

void GUITexture::BuildSheet()
{
    Material* guiMaterial = GetGUITextureMaterial();
    Texture* texture = m_Texture;
    if (!texture || !guiMaterial || !guiMaterial->GetShader())
        return;
    // The old sheet is given up only once a texture and a shader are known to exist; the early
    // return above leaves it in place.
    FreeSheet();
    Material* sheet = Material::CreateMaterial(*guiMaterial->GetShader(), 13);
    m_SheetMaterial = PPtr<Material>(sheet);
    if (sheet)
        SetGUITextureProperties(*sheet, *texture);
}

// The scale sets the size as a fraction of the camera and the inset adds pixels. With a camera
// width of 800, position 0.5, scale 0.25, inset x 10 and inset width 20, left is 10 + 300 = 310,
// right is 30 + 500 = 530, and the width is 220. With a scale of zero the inset alone gives the
// size.
Rectf GUITexture::GetScreenRect(const Rectf& cameraRect)
{
    Transform* transform = QueryComponent<Transform>();
    const Vector3f p = transform ? transform->GetPosition() : Vector3f(0, 0, 0);
    const Vector3f s = transform ? transform->GetWorldScaleLossy() : Vector3f(1, 1, 1);
    const Rectf& inset = m_PixelInset;
    const float left = inset.x + (p.x - 0.5f * s.x) * cameraRect.width;
    const float right = inset.x + inset.width + (p.x + 0.5f * s.x) * cameraRect.width;
    const float bottom = inset.y + (p.y - 0.5f * s.y) * cameraRect.height;
    const float top = inset.y + inset.height + (p.y + 0.5f * s.y) * cameraRect.height;
    return Rectf(left, bottom, right - left, top - bottom);
}

// The texture is handed back even when the sheet is null. A missing sheet also triggers a rebuild,
// so a build that failed is tried again on the next draw.
Material* GUITexture::PrepareSheet(Texture*& texture)
{
    texture = m_Texture;
    if (!texture)
        return nullptr;
    if (texture->GetDataWidth() != m_CachedWidth || texture->GetDataHeight() != m_CachedHeight ||
        EffectiveMipSkip(texture) != m_CachedMipSkip || !GetSheetMaterial())
    {
        m_CachedWidth = texture->GetDataWidth();
        m_CachedHeight = texture->GetDataHeight();
        m_CachedMipSkip = EffectiveMipSkip(texture);
        BuildSheet();
    }
    return GetSheetMaterial();
}

void GUITexture::WriteGeometry(const Rectf& cameraRect, const Texture& texture, GUIVertex* vertices, uint16_t* indices)
{
    const Rectf rect = GetScreenRect(cameraRect);
    // Each edge is rounded by itself, not the position and the width, so elements that share an
    // edge meet without a gap or an overlap.
    const float xa = std::floor(rect.x + 0.5f);
    const float xb = std::floor(rect.x + rect.width + 0.5f);
    const float ya = std::floor(rect.y + 0.5f);
    const float yb = std::floor(rect.y + rect.height + 0.5f);
    const float tw = float(texture.GetDataWidth());
    const float th = float(texture.GetDataHeight());
    // Borders are screen pixels here and texels in the coordinates below. From 100 to 200 with
    // borders of 10 and 20 the columns are 100, 110, 180, 200; on a texture 100 wide the
    // coordinates are 0, 0.1, 0.8, 1.
    const float columns[4] = {xa, xa + float(m_LeftBorder), xb - float(m_RightBorder), xb};
    const float us[4] = {0.0f, float(m_LeftBorder) / tw, 1.0f - float(m_RightBorder) / tw, 1.0f};
    const float rows[4] = {ya, ya + float(m_BottomBorder), yb - float(m_TopBorder), yb};
    const float vs[4] = {0.0f, float(m_BottomBorder) / th, 1.0f - float(m_TopBorder) / th, 1.0f};
    // The colour travels in the vertices, so elements of different colours can still share a
    // batch.
    WriteNineCellGrid(vertices, indices, columns, rows, us, vs, m_Color.ToColorRGBA32());
}

bool GUITexture::AddToBatch(GUIElementBatch& batch)
{
    Texture* texture = nullptr;
    Material* sheet = PrepareSheet(texture);
    // With nothing to draw the element counts as handled, and the batch stays open for the next
    // one.
    if (!sheet)
        return true;
    if (!GUIElementBatch::CanBatch(*sheet))
        return false;
    // Sheets are made from the texture alone: elements of one texture draw
    // with equal sheets.
    const GUIElementBatch::Key key = {GUIElementBatch::kPositionColorTexCoord, texture, sheet->GetShader()};
    uint16_t* indices = nullptr;
    // Four columns by four rows make 16 vertices, and nine cells of two triangles make 54 indices.
    // The grid has this size even when the borders are zero, so Commit keeps all of it.
    void* vertices = batch.Reserve(key, *sheet, 16, 54, indices);
    if (!vertices)
        return false;
    WriteGeometry(batch.GetCameraRect(), *texture, static_cast<GUIVertex*>(vertices), indices);
    batch.Commit(16, 54);
    return true;
}

// Used when the sheet has more than one pass or the batch gave no room; the geometry is the same
// as in AddToBatch.
void GUITexture::RenderGUIElement(const Rectf& cameraRect)
{
    Texture* texture = nullptr;
    Material* sheet = PrepareSheet(texture);
    if (!sheet)
        return;

    DeviceMatricesState savedMatrices;
    LoadPixelMatrix(Rectf(0, 0, cameraRect.width, cameraRect.height), true, false);
    DynamicVBO& buffer = GetGfxDevice().GetDynamicVBO();
    void* vertexMemory = nullptr;
    void* indexMemory = nullptr;
    if (!buffer.GetChunk(GetGUIVertexChannels(), 16, 54, kDrawIndexedTriangles, &vertexMemory, &indexMemory))
        return;
    WriteGeometry(cameraRect, *texture, static_cast<GUIVertex*>(vertexMemory), static_cast<uint16_t*>(indexMemory));
    buffer.ReleaseChunk(16, 54);
    for (int pass = 0; pass < sheet->GetPassCount(); ++pass)
    {
        // The chunk is filled once and drawn again for each pass, 18 triangles at a time.
        if (const ChannelAssigns* channels = sheet->SetPass(pass))
            buffer.DrawChunk(*channels, 18);
    }
}

} // namespace Mirel
