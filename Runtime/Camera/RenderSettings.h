#pragma once

// The per-level look of the scene: fog, ambient light, the skybox material,
// halo and flare strengths and textures. It owns the level's light list and
// provides the per-object functions of the render loop for ambient light and
// world matrices.

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/LightManager.h"
#include "Runtime/Filters/BaseRenderer.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Math/ColorRGBAf.h"
#include "Runtime/Math/Vector4f.h"
#include "Runtime/Serialize/TransferUtility.h"

namespace Mirel
{

class RenderSettings : public LevelGameManager
{
    MIREL_DECLARE_OBJECT(RenderSettings, LevelGameManager, kRenderSettingsClassID)
    MIREL_DECLARE_TRANSFER()

    RenderSettings(BaseAllocator* allocator, ObjectCreationMode mode);

    void Reset() override;
    void CheckConsistency() override;
    // Applies fog and ambient, turns the device's lights off and (unless bit
    // 0 of mode is set) brings every light's halo and flare up to date.
    void AwakeObject(int mode) override;

    // The fog and ambient values into the device's fog state.
    void ApplyFogAndAmbient();
    void SetAmbientLight(const ColorRGBAf& color);
    const ColorRGBAf& GetAmbientLight() const { return m_AmbientLight; }
    // The device's ambient colour: the ambient light halved.
    void SetupAmbient() const;
    // The fog amount at a distance: 0 without fog, else 1 - exp(-(density × distance)²).
    float CalculateFogFactor(float distance) const;

    bool GetUseFog() const { return m_Fog; }
    void SetUseFog(bool fog);
    int GetFogMode() const { return m_FogMode; }
    void SetFogMode(int mode);
    float GetFogDensity() const { return m_FogDensity; }
    void SetFogDensity(float density);
    const ColorRGBAf& GetFogColor() const { return m_FogColor; }
    float GetHaloStrength() const { return m_HaloStrength; }
    void SetHaloStrength(float strength) { m_HaloStrength = strength; }
    // Publishes the halo texture (the built-in falloff when the level has
    // none) as the global texture "_HaloFalloff".
    void SetupHaloTexture();
    void SetHaloTexture(PPtr<Texture2D> texture) { m_HaloTexture = texture; }
    float GetFlareStrength() const { return m_FlareStrength; }

    LightManager& GetLightManager() { return m_LightManager; }
    PPtr<Material> GetSkyboxMaterial() const { return m_SkyboxMaterial; }
    void SetSkyboxMaterial(PPtr<Material> material) { m_SkyboxMaterial = material; }

private:
    bool m_Fog;
    ColorRGBAf m_FogColor;
    int m_FogMode;
    float m_FogDensity;
    float m_LinearFogStart;
    float m_LinearFogEnd;
    ColorRGBAf m_AmbientLight;
    PPtr<Material> m_SkyboxMaterial;
    float m_HaloStrength;
    float m_FlareStrength;
    PPtr<Texture2D> m_HaloTexture;
    PPtr<Texture2D> m_SpotCookie;

    LightManager m_LightManager;
};

// The manager of slot 18, or null.
RenderSettings* GetRenderSettingsPtr();

class LightmapSettings;
// Binds the lightmap pair of the index (and its tiling/offset, and with
// setMatrix the lightmap matrix) for the next draws and switches the
// lightmap keywords; false when the index has no lightmap.
bool SetupLightmaps(const LightmapSettings* settings, int lightmapIndex, const Vector4f& tilingOffset, bool setMatrix);

} // namespace Mirel
