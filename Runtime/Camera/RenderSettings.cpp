/*
 * Keeps a level's fog, ambient, halo and flare values and pushes them into global shader state.
 * Transfer fills the fields and AwakeObject publishes them; the fog and ambient setters store one
 * value and republish at once through ApplyFogAndAmbient. The fog mode travels another way, into
 * gRenderingState, where the shader states read it. SetupLightmaps does not touch the level's
 * object: before a draw it flips two global keywords and binds the lightmap textures, tiling and,
 * on request, a matrix.
 */
#include "Runtime/Camera/RenderSettings.h"

#include "External/shaderlab/Library/BuiltinShaderParamNames.h"
#include "External/shaderlab/Library/BuiltinShaderParamValues.h"
#include "External/shaderlab/Library/FastPropertyName.h"
#include "External/shaderlab/Library/ShaderKeywordMap.h"
#include "External/shaderlab/Library/ShaderKeywordSet.h"
#include "External/shaderlab/Library/ShaderLabGlobals.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/LightmapSettings.h"
#include "Runtime/Filters/RenderingState.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/BuiltinTextures.h"
#include "Runtime/Graphics/PropertySheetTextures.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Shaders/ShaderState.h"

#include <algorithm>
#include <cmath>

namespace Mirel
{

namespace
{

// A name that is no built-in texture parameter, or a call before the parameter values exist, is
// dropped silently.
void SetBuiltinTexture(const char* name, int textureID)
{
    BuiltinShaderParamValues* values = GetBuiltinShaderParamValues();
    int index = -1;
    if (values && GetBuiltinTexParamIndex(name, &index))
        values->texEnvs[index].SetTexture(textureID, Texture::kDimension2D, nullptr);
}

// The keyword map's indices of the two lightmap keywords, looked up once.
struct LightmapKeywords
{
    int off;
    int on;
};

// The function-local static is built at the first call, so the keyword map is not touched during
// the program's static initialisation.
const LightmapKeywords& GetLightmapKeywords()
{
    static const LightmapKeywords keywords = {ShaderKeywordMap::GetOrCreate("LIGHTMAP_OFF"),
                                              ShaderKeywordMap::GetOrCreate("LIGHTMAP_ON")};
    return keywords;
}

} // namespace

RenderSettings* GetRenderSettingsPtr()
{
    // The cast is unchecked: the slot must hold a RenderSettings or null, and null stays null.
    return static_cast<RenderSettings*>(GetManagerPtrFromContext(kRenderSettingsSlot));
}

RenderSettings::RenderSettings(BaseAllocator* allocator, ObjectCreationMode mode)
    : LevelGameManager(allocator, mode)
    , m_Fog(false)
    , m_FogMode(kFogExp2)
    , m_FogDensity(0.01f)
    , m_LinearFogStart(0.0f)
    , m_LinearFogEnd(300.0f)
{
    // Gives the colours and the halo and flare strengths their first values, which the initialiser
    // list leaves out.
    Reset();
}

// The skybox material, halo texture, spot cookie and light list keep what they hold. The defaults
// reach the shaders only when ApplyFogAndAmbient next runs.
void RenderSettings::Reset()
{
    LevelGameManager::Reset();
    m_Fog = false;
    m_FogColor = ColorRGBAf(0.5f, 0.5f, 0.5f, 1.0f);
    m_FogMode = kFogExp2;
    m_FogDensity = 0.01f;
    m_LinearFogStart = 0.0f;
    m_LinearFogEnd = 300.0f;
    m_AmbientLight = ColorRGBAf(0.2f, 0.2f, 0.2f, 1.0f);
    m_HaloStrength = 0.5f;
    m_FlareStrength = 1.0f;
}

template <class TransferFunction>
void RenderSettings::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Fog, "m_Fog", 2048);
    transfer.Align();
    transfer.Transfer(m_FogColor, "m_FogColor", 2048);
    transfer.Transfer(m_FogMode, "m_FogMode", 2048);
    transfer.Transfer(m_FogDensity, "m_FogDensity", 2048);
    transfer.Transfer(m_LinearFogStart, "m_LinearFogStart", 2048);
    transfer.Transfer(m_LinearFogEnd, "m_LinearFogEnd", 2048);
    transfer.Transfer(m_AmbientLight, "m_AmbientLight", 2048);
    transfer.Transfer(m_SkyboxMaterial, "m_SkyboxMaterial", 2048);
    transfer.Transfer(m_HaloStrength, "m_HaloStrength");
    transfer.Transfer(m_FlareStrength, "m_FlareStrength");
    transfer.Transfer(m_HaloTexture, "m_HaloTexture");
    transfer.Transfer(m_SpotCookie, "m_SpotCookie");
    Super::Transfer(transfer);
}
MIREL_IMPLEMENT_TRANSFER(RenderSettings)

void RenderSettings::CheckConsistency()
{
    LevelGameManager::CheckConsistency();
    // A stored density of 1.7 becomes 1 and -0.2 becomes 0. The flare strength and the linear fog
    // distances stay as stored.
    m_FogDensity = std::min(std::max(m_FogDensity, 0.0f), 1.0f);
    m_HaloStrength = std::min(std::max(m_HaloStrength, 0.0f), 1.0f);
}

// Runs after the fields are loaded, so everything derived from them is published here. A mode of 0
// or 2 also updates the lights; 1 or 3 skips them.
void RenderSettings::AwakeObject(int mode)
{
    LevelGameManager::AwakeObject(mode);
    ApplyFogAndAmbient();
    SetupHaloTexture();
    if (GfxDevice* device = GetGfxDevicePtr())
        device->DisableLights(0);
    // The halo and flare strengths may have changed: every light takes them
    // up.
    if ((mode & 1) == 0)
    {
        // The lights are gathered in full before the first one is updated, so the updates do not
        // run inside the search.
        std::vector<Object*> lights;
        Object::FindAllDerivedObjectPointers(Light::kClassID, &lights);
        for (Object* light : lights)
        {
            static_cast<Light*>(light)->UpdateHalo();
            static_cast<Light*>(light)->UpdateFlare();
        }
    }
}

// SetHaloTexture only stores its reference, so a new texture shows up in the shaders once this has
// run again.
void RenderSettings::SetupHaloTexture()
{
    ShaderLab::PropertySheet* sheet = ShaderLab::GetGlobalProperties();
    if (!sheet)
        return;
    const int haloFalloff = GetPropertyID("_HaloFalloff");
    Texture2D* texture = m_HaloTexture;
    ShaderLab::SetSheetTexture(*sheet, haloFalloff, texture ? texture : GetBuiltinHaloFalloffTexture());
}

// The ambient colour is not among the values written here; it reaches the device through
// SetupAmbient.
void RenderSettings::ApplyFogAndAmbient()
{
    // Start, end and density are single numbers copied into all four components, so a shader reads
    // the same value from whichever one it uses.
    SetBuiltinVector("mirel_FogStart",
                     Vector4f(m_LinearFogStart, m_LinearFogStart, m_LinearFogStart, m_LinearFogStart));
    SetBuiltinVector("mirel_FogEnd", Vector4f(m_LinearFogEnd, m_LinearFogEnd, m_LinearFogEnd, m_LinearFogEnd));
    SetBuiltinVector("mirel_FogDensity", Vector4f(m_FogDensity, m_FogDensity, m_FogDensity, m_FogDensity));
    SetBuiltinVector("mirel_FogColor", Vector4f(m_FogColor.r, m_FogColor.g, m_FogColor.b, m_FogColor.a));
    // Switching fog off publishes kFogDisabled but leaves m_FogMode alone, so switching it on
    // again brings back the chosen mode.
    ShaderLab::SetGlobalFogMode(m_Fog ? m_FogMode : kFogDisabled);
}

void RenderSettings::SetAmbientLight(const ColorRGBAf& color)
{
    m_AmbientLight = color;
    ApplyFogAndAmbient();
}

void RenderSettings::SetupAmbient() const
{
    const ColorRGBAf& a = m_AmbientLight;
    // The default ambient of 0.2 per channel is sent as 0.1, and its alpha of 1 as 0.5.
    GetGfxDevice().SetAmbient(ColorRGBAf(a.r * 0.5f, a.g * 0.5f, a.b * 0.5f, a.a * 0.5f));
}

float RenderSettings::CalculateFogFactor(float distance) const
{
    if (!m_Fog)
        return 0.0f;
    // With density 0.01, a distance of 100 gives 1 - exp(-1), about 0.63, and a distance of 0
    // gives 0.
    return 1.0f - std::exp(-(m_FogDensity * m_FogDensity * distance * distance));
}

void RenderSettings::SetUseFog(bool fog)
{
    m_Fog = fog;
    ApplyFogAndAmbient();
}

// While fog is off the new mode is only remembered; the published mode stays kFogDisabled until
// SetUseFog(true).
void RenderSettings::SetFogMode(int mode)
{
    m_FogMode = mode;
    ApplyFogAndAmbient();
}

void RenderSettings::SetFogDensity(float density)
{
    m_FogDensity = density;
    ApplyFogAndAmbient();
}

bool SetupLightmaps(const LightmapSettings* settings, int lightmapIndex, const Vector4f& tilingOffset, bool setMatrix)
{
    const LightmapKeywords& keywords = GetLightmapKeywords();
    ShaderKeywordSet& globalKeywords = GetGlobalShaderKeywords();
    if (!IsLightmapIndexUsable(settings, lightmapIndex))
    {
        // The two keywords are switched as a pair so that exactly one is on. Textures and tiling
        // bound for an earlier draw stay bound on this path.
        globalKeywords.Enable(keywords.off);
        globalKeywords.Disable(keywords.on);
        return false;
    }
    // IsLightmapIndexUsable has accepted both the settings and the index, so neither is checked
    // again below.
    const LightmapSettings::TextureIDPair& pair = settings->GetTextureIDs()[size_t(lightmapIndex)];
    globalKeywords.Enable(keywords.on);
    globalKeywords.Disable(keywords.off);
    SetBuiltinTexture("mirel_Lightmap", pair.lightmap);
    // An indirect ID of 0 means the pair has none; black is bound instead, so that a texture left
    // from an earlier draw is not sampled.
    SetBuiltinTexture("mirel_LightmapInd", pair.indirect != 0 ? pair.indirect : GetBlackTextureID());
    SetBuiltinVector("mirel_LightmapST", tilingOffset);
    if (setMatrix)
    {
        // Scale goes on the diagonal and offset into the last column. A tilingOffset of (0.5, 0.5,
        // 0.25, 0) takes the coordinate (1, 1) to (0.75, 0.5).
        Matrix4x4f matrix;
        matrix.SetIdentity();
        matrix.Get(0, 0) = tilingOffset.x;
        matrix.Get(1, 1) = tilingOffset.y;
        matrix.Get(0, 3) = tilingOffset.z;
        matrix.Get(1, 3) = tilingOffset.w;
        SetBuiltinMatrix("mirel_LightmapMatrix", matrix);
    }
    return true;
}

// The fog mode lives in the rendering's state, beside the render settings
// that set it; the shader states read it when they are applied.
namespace ShaderLab
{

int GetGlobalFogMode()
{
    return gRenderingState->globalFogMode;
}

void SetGlobalFogMode(int mode)
{
    gRenderingState->globalFogMode = mode;
}

} // namespace ShaderLab

} // namespace Mirel
