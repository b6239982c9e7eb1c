/*
 * Creates the built-in textures, binds them to shader property names and keeps the ones needed
 * later in gTexturesState. InitializeBuiltinTextures drives this once: for each table row it
 * produces a texture object, gives it pixel memory, fills it through the texel function and
 * updates the texture from it, then sets wrap mode and name bindings. The getters just read the
 * stored pointers and IDs, so initialization has to come first.
 */
#include "Runtime/Graphics/BuiltinTextures.h"
#include "External/shaderlab/Library/BuiltinShaderParamValues.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/CubemapTexture.h"
#include "Runtime/Graphics/PropertySheetTextures.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/Texture3D.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Graphics/TexturesState.h"

#include <string>

namespace Mirel
{

namespace
{

constexpr int kWrapClamp = 1; // GLTextureSettings::m_WrapMode

// Makes a hidden, unsaved texture object that has no size yet; callers must run InitTexture before
// touching its pixels.
template <typename T>
T* ProduceBuiltin()
{
    // Null when the class is not registered (volume textures in the player).
    T* texture = static_cast<T*>(Object::Produce(T::kClassID));
    if (texture == nullptr)
        return nullptr;
    texture->Reset();
    // No pixel memory yet: nothing is uploaded.
    texture->AwakeObject(kInstantiateOrCreateFromCodeAwakeFromLoad);
    texture->SetObjectFlags(kHideAndDontSaveFlags);
    return texture;
}

// Sets the texture into the device's built-in texture environment of that
// name and writes its texel size and size into the name's "_TexelSize"
// vector.
void BindBuiltinName(const char* name, Texture& texture)
{
    BuiltinShaderParamValues* values = GetBuiltinShaderParamValues();
    int index = 0;
    // Without parameter values, or for a name that is not a built-in texture, nothing is bound and
    // no error is raised.
    if (values == nullptr || !GetBuiltinTexParamIndex(name, &index))
        return;
    int vector = 0;
    // For example, "white" looks for "white_TexelSize"; when there is no such vector, the texture
    // is still set and null is passed for the size.
    const bool hasTexelSize = GetBuiltinVectorParamIndex((std::string(name) + "_TexelSize").c_str(), &vector);
    ShaderLab::SetTextureAndTexelSize(values->texEnvs[index], &texture,
                                      hasTexelSize ? &values->vectors[vector] : nullptr);
}

// Slices lie one after another, GetCompleteImageSize bytes apart. The texel function is not told
// which slice it is filling, so all slices get the same picture.
void FillSlices(Texture2D& texture, int width, int height, int slices, int format, BuiltinTexelFunction function)
{
    const int bytesPerTexel = GetBytesPerPixel(format);
    for (int slice = 0; slice < slices; ++slice)
        FillBuiltinTexels(texture.GetRawImageData() + size_t(texture.GetCompleteImageSize()) * size_t(slice), width,
                          height, bytesPerTexel, function);
}

} // namespace

Texture2D* CreateBuiltinTexture2D(int width, int height, int format, BuiltinTexelFunction function, bool mipMaps)
{
    Texture2D* texture = ProduceBuiltin<Texture2D>();
    if (texture == nullptr)
        return nullptr;
    texture->InitTexture(width, height, format, mipMaps ? 1 : 0, 1);
    texture->SetAnisoLevel(0);
    FillBuiltinTexels(texture->GetRawImageData(), width, height, GetBytesPerPixel(format), function);
    // The fill above wrote width x height texels, which is the top level alone, so a texture with
    // mipmaps needs a different update call from one without.
    if (mipMaps)
        texture->UpdateImageData();
    else
        texture->UpdateImageDataDontTouchMipmap();
    return texture;
}

// Texels are stepped two bytes apart whatever the format says, so both format and function must be
// 16-bit ones.
Texture2D* CreateBuiltinTexture2D16(int width, int height, int format, BuiltinTexelFunction function)
{
    Texture2D* texture = ProduceBuiltin<Texture2D>();
    if (texture == nullptr)
        return nullptr;
    texture->InitTexture(width, height, format, 0, 1);
    texture->SetAnisoLevel(0);
    FillBuiltinTexels(texture->GetRawImageData(), width, height, 2, function);
    texture->UpdateImageDataDontTouchMipmap();
    return texture;
}

Cubemap* CreateBuiltinCubemap(int size, int format, BuiltinTexelFunction function)
{
    Cubemap* texture = ProduceBuiltin<Cubemap>();
    if (texture == nullptr)
        return nullptr;
    texture->InitTexture(size, size, format, 0, 6);
    texture->SetAnisoLevel(0);
    FillSlices(*texture, size, size, 6, format, function);
    texture->UpdateImageDataDontTouchMipmap();
    texture->SetWrapMode(kWrapClamp);
    texture->ApplySettings();
    return texture;
}

Texture3D* CreateBuiltinTexture3D(int width, int height, int depth, int format, BuiltinTexelFunction function)
{
    Texture3D* texture = ProduceBuiltin<Texture3D>();
    if (texture == nullptr)
        return nullptr;
    // The depth goes in as the image count, where a 2D texture passes 1 and a cubemap 6.
    texture->InitTexture(width, height, format, 0, depth);
    texture->SetAnisoLevel(0);
    FillSlices(*texture, width, height, depth, format, function);
    texture->UpdateImageDataDontTouchMipmap();
    return texture;
}

void InitializeBuiltinTextures()
{
    if (gTexturesState->builtins.generated)
        return;
    // Set before the work starts, so a second call returns at once and a texture that could not be
    // made is not tried again.
    gTexturesState->builtins.generated = true;

    // The 2D textures in their order, each bound to its built-in names.
    for (int i = 0; i < kBuiltinTexture2DCount; ++i)
    {
        const BuiltinTexture2D which = BuiltinTexture2D(i);
        BuiltinTexture2DDescription description = GetBuiltinTexture2DDescription(which);
        Texture2D* texture = nullptr;
        // Replaces the table's 8-bit format and function when the device takes kTexFormatSingle16,
        // which keeps the dim far end that 8 bits round away. At column 1023 of 1024 the falloff
        // is about 0.0001, stored as 7 of 65535 but as 0 of 255.
        if (which == kBuiltinAttenuation && GetGraphicsCaps().supportsTextureFormat[kTexFormatSingle16])
            texture = CreateBuiltinTexture2D16(description.width, description.height, kTexFormatSingle16,
                                               &AttenuationTexel16);
        else
            texture = CreateBuiltinTexture2D(description.width, description.height, description.format,
                                             description.function, description.mipMaps);
        if (texture == nullptr)
            continue;
        // With repeat wrapping, filtering at the far edge of the attenuation texture would blend
        // its last texel, near 0, with column 0, which is at full brightness.
        if (description.clamp)
        {
            texture->GetSettings().m_WrapMode = kWrapClamp;
            texture->ApplySettings();
        }
        for (const char* name : description.propertyNames)
            if (name != nullptr)
                BindBuiltinName(name, *texture);
        switch (which)
        {
        case kBuiltinWhite:
            gTexturesState->builtins.white = texture;
            break;
        case kBuiltinBlack:
            gTexturesState->builtins.blackTextureID = texture->GetTextureID();
            break;
        case kBuiltinHaloFalloff:
            gTexturesState->builtins.haloFalloff = texture;
            break;
        case kBuiltinAttenuation:
            gTexturesState->builtins.attenuation = texture;
            break;
        // One texture serves two slots, so GetDefaultTextureID gives the same ID for kDimension2D
        // and 5.
        case kBuiltinDefault:
            gTexturesState->builtins.defaultTextureIDs[Texture::kDimension2D] = texture->GetTextureID();
            gTexturesState->builtins.defaultTextureIDs[5] = texture->GetTextureID();
            break;
        default:
            break;
        }
    }
    // Without the capability, or when the object cannot be produced, the slot keeps its earlier
    // value.
    if (GetGraphicsCaps().has3DTextures)
        if (Texture3D* texture = CreateBuiltinTexture3D(1, 1, 1, kTexFormatRGBA32, &DefaultTexel))
            gTexturesState->builtins.defaultTextureIDs[Texture::kDimension3D] = texture->GetTextureID();
    if (GetGraphicsCaps().hasCubemaps)
        if (Cubemap* texture = CreateBuiltinCubemap(1, kTexFormatRGBA32, &DefaultTexel))
            gTexturesState->builtins.defaultTextureIDs[Texture::kDimensionCube] = texture->GetTextureID();
}

Texture2D* GetBuiltinWhiteTexture()
{
    return gTexturesState->builtins.white;
}

Texture2D* GetBuiltinHaloFalloffTexture()
{
    return gTexturesState->builtins.haloFalloff;
}

Texture2D* GetBuiltinAttenuationTexture()
{
    return gTexturesState->builtins.attenuation;
}

int GetBlackTextureID()
{
    return gTexturesState->builtins.blackTextureID;
}

int GetDefaultTextureID(int dimension)
{
    // A dimension outside 2 to 5 gives 0 without reading the array.
    return dimension >= 2 && dimension <= 5 ? gTexturesState->builtins.defaultTextureIDs[dimension] : 0;
}

} // namespace Mirel
