#pragma once

// A lens flare asset: a row of textured quads laid along the line from a
// light's place on the screen through the screen centre. Lights that refer
// to one own a slot in the flare manager, which draws the asset for every
// camera with an enabled flare layer.

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Math/ColorRGBAf.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/Serialize/TransferUtility.h"

#include <vector>

namespace Mirel
{

class ChannelAssigns;

struct FlareElement
{
    // The cell of the texture's layout.
    int m_ImageIndex = 0;
    // Along the flare line: 0 the light, 1 the screen centre, 2 mirrored.
    float m_Position = 0.0f;
    float m_Size = 10.0f;
    ColorRGBAf m_Color = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    bool m_UseLightColor = true;
    bool m_Rotate = false;
    bool m_Zoom = false;
    bool m_Fade = true;

    static const char* GetTypeString() { return "FlareElement"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

class Flare : public NamedObject
{
    MIREL_DECLARE_OBJECT(Flare, NamedObject, kFlareClassID)
    MIREL_DECLARE_TRANSFER()

    // Texture layouts: one large image over small ones, the mixed layout, and
    // n + 1 for an n x n grid.
    enum
    {
        kLayoutLargeRestSmall = 0,
        kLayoutMixed = 1,
    };

    Flare(BaseAllocator* allocator, ObjectCreationMode mode);

    // Draws every element for a flare at view-space position p (in front of
    // the camera: p.z < 0) with the brightness; lightColor is the owning
    // light's colour. The flare material's pass must be applied.
    void Render(const Vector3f& p, float brightness, const ColorRGBAf& lightColor, const ChannelAssigns& channels);

    // The cell of the texture (u0, u1 across; t0, t1 down from the top) that
    // an image index takes in a layout, inset by the half texel.
    static void GetTextureCell(int layout, int imageIndex, float halfTexelX, float halfTexelY, float& u0, float& u1,
                               float& t0, float& t1);

    std::vector<FlareElement>& GetElements() { return m_Elements; }
    Texture* GetTexture() const { return m_FlareTexture; }
    void SetTexture(Texture* texture);
    int GetTextureLayout() const { return m_TextureLayout; }
    void SetTextureLayout(int layout) { m_TextureLayout = layout; }
    bool GetUseFog() const { return m_UseFog; }
    void SetUseFog(bool useFog) { m_UseFog = useFog; }

private:
    std::vector<FlareElement> m_Elements;
    PPtr<Texture> m_FlareTexture;
    int m_TextureLayout;
    bool m_UseFog;
    // Computed on the first draw; -1 until then.
    float m_HalfTexelX;
    float m_HalfTexelY;
};

} // namespace Mirel
