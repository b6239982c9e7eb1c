#pragma once

// A screen-space text: a string laid out with a texture font and drawn by
// the cameras' GUI layers at a position the transform gives in normalised
// screen coordinates.

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/RenderLayers/GUIElement.h"
#include "Runtime/Math/Vector2f.h"

#include <string>
#include <utility>

namespace Mirel
{

class Font;
class Material;
class TextLayout;

class GUIText : public GUIElement
{
    MIREL_DECLARE_OBJECT(GUIText, GUIElement, kGUITextClassID)
    MIREL_DECLARE_TRANSFER()

    GUIText(BaseAllocator* allocator, ObjectCreationMode mode);

    void Reset() override;
    void RenderGUIElement(const Rectf& cameraRect) override;
    Rectf GetScreenRect(const Rectf& cameraRect) override;
    bool AddToBatch(GUIElementBatch& batch) override;

    const std::string& GetText() const { return m_Text; }
    void SetText(const std::string& text) { m_Text = text; }
    void SetFont(int fontInstanceID) { m_Font = PPtr<Font>(fontInstanceID); }
    void SetMaterial(Material* material);
    // The font and material used to lay out and draw: the element's own, the
    // font's default material, else the built-in font's.
    std::pair<Font*, Material*> GetFontAndMaterial();
    Material* GetMaterial() { return GetFontAndMaterial().second; }
    Font* GetFont();

    int GetAnchor() const { return m_Anchor; }
    void SetAnchor(int anchor) { m_Anchor = int16_t(anchor); }
    int GetAlignment() const { return m_Alignment; }
    void SetAlignment(int alignment) { m_Alignment = int16_t(alignment); }
    void SetPixelOffset(const Vector2f& offset) { m_PixelOffset = offset; }
    void SetPixelCorrect(bool pixelCorrect) { m_PixelCorrect = pixelCorrect; }
    void SetLineSpacing(float spacing) { m_LineSpacing = spacing; }
    void SetTabSize(float size) { m_TabSize = size; }

private:
    void SetupTextLayout(TextLayout& layout, Font* font) const;
    // The pixel-correct placement: the text's origin in the camera
    // rectangle's pixels.
    Vector2f GetPixelOrigin(const Rectf& cameraRect);

    std::string m_Text;
    int16_t m_Anchor;
    int16_t m_Alignment;
    Vector2f m_PixelOffset;
    float m_LineSpacing;
    float m_TabSize;
    PPtr<Font> m_Font;
    PPtr<Material> m_Material;
    int m_FontSize;
    int m_FontStyle;
    bool m_PixelCorrect;
};

} // namespace Mirel
