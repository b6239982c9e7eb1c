#pragma once

// A texture that cameras and passes draw into: a device colour surface and
// depth surface made on first use, a render-texture format, and the switch
// that makes one render texture (or the screen) the current render target.

#include "Runtime/Graphics/Texture.h"

namespace Mirel
{

struct RenderSurfaceGLES;

// Render-texture colour format codes.
enum RenderTextureFormat
{
    kRTFormatARGB32 = 0,
    kRTFormatDepth = 1,
    kRTFormatUnsupported = 2,
    kRTFormatShadowMap = 3,
    kRTFormatRGB565 = 4,
    kRTFormatARGB4444 = 5,
    kRTFormatARGB1555 = 6,
    kRTFormatDefault = 7,
};

// Codes 1 and 3 have no colour buffer.
bool IsDepthRTFormat(int format);

class RenderTexture : public Texture
{
    MIREL_DECLARE_OBJECT(RenderTexture, Texture, kRenderTextureClassID)
    MIREL_DECLARE_TRANSFER()

public:
    RenderTexture(BaseAllocator* allocator, ObjectCreationMode mode);
    // Releases the surfaces and leaves the list of render textures.
    ~RenderTexture() override;

    // Normalises the size, format flags and wrap mode, joins the list of
    // render textures and updates the texel size.
    void AwakeObject(int mode) override;
    int GetMemoryFootprint() const override { return 136; }

    int GetDimension() const override { return m_IsCubemap ? kDimensionCube : kDimension2D; }
    bool ExtractImage(const ImageReference&, int) override { return false; }
    int GetDataWidth() const override { return m_Width; }
    int GetDataHeight() const override { return m_Height; }
    bool HasMipMap() const override { return m_MipMap; }
    void ApplySettings() override;
    void ReloadToGfxDevice() override {}

    // Render textures can be made on this device.
    static bool IsEnabled();

    // Refused, with an error, while the surfaces exist.
    void SetWidth(int width);
    void SetHeight(int height);
    void SetDepthFormat(int format);
    // 7 becomes the device's default format.
    void SetColorFormat(int format);
    void SetIsCubemap(bool cubemap);
    // Re-creates existing surfaces.
    void SetIsPowerOfTwo(bool powerOfTwo);
    void SetMipMap(bool mipMap) { m_MipMap = mipMap; }

    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    int GetDepthFormat() const { return m_DepthFormat; }
    int GetColorFormat() const { return m_ColorFormat; }
    bool GetIsPowerOfTwo() const { return m_IsPowerOfTwo; }
    bool GetIsCubemap() const { return m_IsCubemap; }
    bool GetMipMap() const { return m_MipMap; }
    bool IsCreated() const { return m_ColorSurface != nullptr || m_DepthSurface != nullptr; }
    RenderSurfaceGLES* GetColorSurface() const { return m_ColorSurface; }
    RenderSurfaceGLES* GetDepthSurface() const { return m_DepthSurface; }
    int GetColorSurfaceBytes() const { return m_ColorBytes; }
    int GetDepthSurfaceBytes() const { return m_DepthBytes; }
    int GetSecondTextureID() const { return m_SecondTexID; }

    // Makes the device surfaces; false, with the reason reported, when they
    // cannot be made.
    bool Create();
    // Destroys the surfaces; the texture is made again on its next use.
    void Release();
    // The screen becomes the target and every render texture is released.
    static void ReleaseAll();

    // Null: the screen. Creates the texture's surfaces when needed; a texture
    // without surfaces counts as the screen. flags bit 0: leave the viewport.
    // False when the target did not change.
    static bool SetActive(RenderTexture* texture, int cubeFace = -1, int flags = 0);
    static RenderTexture* GetActive();

    // Copies a rectangle of the current target into this texture.
    void GrabPixels(int x, int y, int width, int height);

    void UpdateTexelSize();

private:
    static bool SetActiveSurfaces(RenderSurfaceGLES* color, RenderSurfaceGLES* depth, RenderTexture* texture, int width,
                                  int height, int cubeFace, int flags);
    void DestroySurfaces();
    // Reports a setter refused because the surfaces exist.
    bool RefuseWhileCreated(const char* message, int line);

    int m_Width;
    int m_Height;
    int m_ColorFormat;
    int m_DepthFormat;
    bool m_IsPowerOfTwo;
    bool m_IsCubemap;
    bool m_MipMap;
    int m_SecondTexID;
    RenderSurfaceGLES* m_ColorSurface = nullptr;
    RenderSurfaceGLES* m_DepthSurface = nullptr;
    int m_ColorBytes = 0;
    int m_DepthBytes = 0;
    bool m_HasDepthTexture = false;
};

// Makes the texture property of the global shader property sheet name this
// texture.
void SetGlobalTextureProperty(Texture* texture, int propertyID);

} // namespace Mirel
