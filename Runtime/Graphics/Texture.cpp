/*
 * Holds the behaviour shared by texture kinds: sending sampling settings to the device and passing
 * changes on to the environments that use a texture. The filter and wrap setters store a value and
 * call the virtual ApplySettings, which reaches ApplyFilterTo. Anisotropic mode and upload mip
 * skip are global values in gTexturesState, and changing them can touch the loaded textures.
 */
#include "Runtime/Graphics/Texture.h"

#include "External/shaderlab/Library/TexEnv.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/TexturesState.h"

#include <vector>

namespace Mirel
{

Texture::Texture(BaseAllocator* allocator, ObjectCreationMode mode)
    : NamedObject(allocator, mode)
    , m_TexID(CreateTextureIDForTexture())
{
}

void Texture::ApplySettingsTo(int textureID)
{
    ApplyFilterTo(textureID, m_TextureSettings.m_FilterMode);
}

void Texture::ApplyFilterTo(int textureID, int filterMode)
{
    GfxDevice* device = GetGfxDevicePtr();
    // Nothing uploaded yet: the settings are applied at upload time.
    if (device == nullptr || !device->TextureExists(textureID))
        return;
    device->SetTextureParams(textureID, GetDimension(), filterMode, m_TextureSettings.m_WrapMode,
                             m_TextureSettings.CalculateAnisotropy(), HasMipMap());
}

void Texture::ApplySettings()
{
    ApplySettingsTo(m_TexID);
    NotifyMipBiasChanged();
}

// Environments hold their own copy of the bias, so it has to be pushed to them after a change.
void Texture::NotifyMipBiasChanged()
{
    for (ListNode<ShaderLab::TexEnv>& user : m_TexEnvUsers)
        user.GetData()->SetMipBias(m_TextureSettings.m_MipBias);
}

void Texture::NotifyUVScaleChanged()
{
    for (ListNode<ShaderLab::TexEnv>& user : m_TexEnvUsers)
        user.GetData()->SetUVScale(m_UVScaleX, m_UVScaleY);
}

void Texture::SetFilterMode(int mode)
{
    // An unchanged value returns early and saves the device call.
    if (m_TextureSettings.m_FilterMode == mode)
        return;
    m_TextureSettings.m_FilterMode = mode;
    ApplySettings();
}

void Texture::SetWrapMode(int mode)
{
    if (m_TextureSettings.m_WrapMode == mode)
        return;
    m_TextureSettings.m_WrapMode = mode;
    ApplySettings();
}

void Texture::SetAnisotropicMode(int mode)
{
    int& current = gTexturesState->anisotropicMode;
    if (mode == current)
        return;
    current = mode;
    // The limits must be set before the loop below, whose ApplySettings calls reach
    // CalculateAnisotropy. Modes other than 0 and 2 get the range 1 to 16.
    if (mode == 0)
        GLTextureSettings::SetAnisoLimits(1, 1);
    else if (mode == 2)
        GLTextureSettings::SetAnisoLimits(9, 16);
    else
        GLTextureSettings::SetAnisoLimits(1, 16);
    std::vector<Object*> textures;
    Object::FindAllDerivedObjectPointers(kTextureClassID, &textures);
    for (Object* texture : textures)
        static_cast<Texture*>(texture)->ApplySettings();
}

int Texture::GetAnisotropicMode()
{
    return gTexturesState->anisotropicMode;
}

void Texture::SetUploadMipSkip(int levels, bool reload)
{
    int& current = gTexturesState->uploadMipSkip;
    if (levels == current)
        return;
    // Stored before the reload, so code run by it reads the new value. Without reload, just the
    // stored number changes.
    current = levels;
    if (!reload)
        return;
    std::vector<int> instanceIDs;
    Object::FindAllDerivedObjects(kTextureClassID, &instanceIDs);
    // Working from IDs lets the loop skip a texture that no longer resolves to an object.
    for (int instanceID : instanceIDs)
        if (Object* texture = Object::InstanceIDToObject(instanceID))
            static_cast<Texture*>(texture)->ReloadToGfxDevice();
}

int Texture::GetUploadMipSkip()
{
    return gTexturesState->uploadMipSkip;
}

} // namespace Mirel
