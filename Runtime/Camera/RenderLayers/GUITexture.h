#pragma once

// A screen-space textured rectangle drawn by the cameras' GUI layers, sized
// by its transform's scale as a fraction of the camera rectangle, moved and
// grown by a pixel inset, with borders that keep the texture's edges
// unstretched.

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/RenderLayers/GUIElement.h"
#include "Runtime/Math/ColorRGBAf.h"
#include "Runtime/Math/Rectf.h"

namespace Mirel
{

class Material;
class Texture;
struct GUIVertex;

class GUITexture : public GUIElement
{
    MIREL_DECLARE_OBJECT(GUITexture, GUIElement, kGUITextureClassID)
    MIREL_DECLARE_TRANSFER()

    GUITexture(BaseAllocator* allocator, ObjectCreationMode mode);
    ~GUITexture() override;

    void Reset() override;
    void AwakeObject(int mode) override;
    void RenderGUIElement(const Rectf& cameraRect) override;
    Rectf GetScreenRect(const Rectf& cameraRect) override;
    bool AddToBatch(GUIElementBatch& batch) override;

    void SetTexture(Texture* texture);
    Texture* GetTexture() const;
    const Rectf& GetPixelInset() const { return m_PixelInset; }
    void SetPixelInset(const Rectf& inset) { m_PixelInset = inset; }
    const ColorRGBAf& GetColor() const { return m_Color; }
    void SetColor(const ColorRGBAf& color) { m_Color = color; }
    void SetBorders(int left, int right, int top, int bottom)
    {
        m_LeftBorder = left;
        m_RightBorder = right;
        m_TopBorder = top;
        m_BottomBorder = bottom;
    }
    // The element's own material of the GUI texture shader (its property
    // sheet holds the texture); null until built.
    Material* GetSheetMaterial() const { return m_SheetMaterial; }

private:
    // The sheet to draw with, rebuilt first when the texture's size or mip
    // skip changed; null without a texture or sheet.
    Material* PrepareSheet(Texture*& texture);
    // The 16 vertices and 54 indices of the element's nine cells.
    void WriteGeometry(const Rectf& cameraRect, const Texture& texture, GUIVertex* vertices, uint16_t* indices);
    void BuildSheet();
    void FreeSheet();

    PPtr<Texture> m_Texture;
    ColorRGBAf m_Color;
    Rectf m_PixelInset;
    int m_LeftBorder;
    int m_RightBorder;
    int m_TopBorder;
    int m_BottomBorder;

    // By instance ID: whoever destroys every object may destroy it first.
    PPtr<Material> m_SheetMaterial;
    int m_CachedWidth = 0;
    int m_CachedHeight = 0;
    int m_CachedMipSkip = 0;
};

} // namespace Mirel
