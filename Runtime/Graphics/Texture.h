#pragma once

// What every texture asset shares: the device texture ID handed out at
// construction, the sampler settings, the UV scale and texel size shaders
// read, and the engine-wide texture settings (anisotropy mode, upload mip
// skip) with the walks over all textures that re-apply them.

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Graphics/TextureSettings.h"
#include "Runtime/Utilities/ListNode.h"

namespace Mirel
{

class ImageReference;
namespace ShaderLab
{
class TexEnv;
}

class Texture : public NamedObject
{
    MIREL_DECLARE_ABSTRACT_OBJECT(Texture, NamedObject, kTextureClassID)

public:
    // Texture dimensions as the device and texture environments name them.
    enum
    {
        kDimension2D = 2,
        kDimension3D = 3,
        kDimensionCube = 4,
    };

    Texture(BaseAllocator* allocator, ObjectCreationMode mode);

    void CheckConsistency() override { m_TextureSettings.CheckConsistency(); }
    void Reset() override { m_LightmapFormat = 0; }

    virtual int GetDimension() const = 0;
    // Fills the view from one image, scaled to the view's size.
    virtual bool ExtractImage(const ImageReference& view, int imageIndex) = 0;
    virtual int GetUnscaledTextureID() const { return m_TexID; }
    virtual int GetDataWidth() const = 0;
    virtual int GetDataHeight() const = 0;
    virtual int GetGLWidth() const { return GetDataWidth(); }
    virtual int GetGLHeight() const { return GetDataHeight(); }
    virtual bool HasMipMap() const = 0;
    // Gives the device the sampler settings of every device texture this
    // texture has uploaded.
    virtual void ApplySettings();
    // Uploads again (the upload mip skip changed).
    virtual void ReloadToGfxDevice() = 0;

    int GetTextureID() const { return m_TexID; }
    GLTextureSettings& GetSettings() { return m_TextureSettings; }
    const GLTextureSettings& GetSettings() const { return m_TextureSettings; }
    // A different value is stored and applied; an equal one does nothing.
    void SetFilterMode(int mode);
    void SetWrapMode(int mode);
    // Sends one device texture's sampler settings with another filter mode
    // than its own, for the draws that follow; the same call with
    // GetSettings().m_FilterMode puts its own back.
    void ApplyFilterTo(int textureID, int filterMode);
    float GetUVScaleX() const { return m_UVScaleX; }
    float GetUVScaleY() const { return m_UVScaleY; }
    float GetTexelSizeX() const { return m_TexelSizeX; }
    float GetTexelSizeY() const { return m_TexelSizeY; }
    // A negative texel height marks a texture whose rows run top-down (a
    // grab on a device that stores them so): a blit of it flips it.
    void SetTexelSize(float x, float y)
    {
        m_TexelSizeX = x;
        m_TexelSizeY = y;
    }

    // The texture environments that bind this texture: they take up a later
    // change of its mip bias or UV scale. Freeing the texture or an
    // environment first unlinks it; neither keeps a dangling link.
    void AddTexEnvUser(ListNode<ShaderLab::TexEnv>& node) { m_TexEnvUsers.PushBack(node); }
    const List<ShaderLab::TexEnv>& GetTexEnvUsers() const { return m_TexEnvUsers; }
    void NotifyMipBiasChanged();
    void NotifyUVScaleChanged();

    // 0 off, 1 per texture, 2 forced; a change re-applies every texture.
    static void SetAnisotropicMode(int mode);
    static int GetAnisotropicMode();
    // How many of the largest mip levels stay off the device; a change with
    // reload uploads every texture again.
    static void SetUploadMipSkip(int levels, bool reload);
    static int GetUploadMipSkip();

protected:
    // Sends the settings for one device texture, when it exists there.
    void ApplySettingsTo(int textureID);

    GLTextureSettings m_TextureSettings;
    int m_TexID;
    int m_LightmapFormat = 0;
    float m_UVScaleX = 1.0f;
    float m_UVScaleY = 1.0f;
    float m_TexelSizeX = 1.0f;
    float m_TexelSizeY = 1.0f;
    List<ShaderLab::TexEnv> m_TexEnvUsers;
};

} // namespace Mirel
