#pragma once

// A game object's light. It lights objects through the device's
// fixed-function vertex lights (the light manager chooses which), keeping a
// cached copy of its transform and a record in the level's light list while
// it is enabled and its game object active.

#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/Flare.h"
#include "Runtime/Camera/ShadowSettings.h"
#include "Runtime/GfxDevice/GfxLighting.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Math/ColorRGBAf.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Utilities/BitField.h"

namespace Mirel
{

enum LightType
{
    kLightSpot = 0,
    kLightDirectional = 1,
    kLightPoint = 2,
};

enum LightRenderMode
{
    kLightRenderModeAuto = 0,
    kLightRenderModeImportant = 1,
    kLightRenderModeNotImportant = 2,
};

class Light : public Behaviour
{
    MIREL_DECLARE_OBJECT(Light, Behaviour, kLightClassID)
    MIREL_DECLARE_TRANSFER()

    Light(BaseAllocator* allocator, ObjectCreationMode mode);

    // Registers the transform change handler.
    static void InitializeClass();

    void AwakeObject(int mode) override;
    void CheckConsistency() override;
    void Reset() override;
    void AddToManager() override;
    void RemoveFromManager() override;

    // Fills the device record when the cached one is stale, then loads it
    // into device light slot index.
    void SetupVertexLight(int index);
    void BuildGfxLight(GfxLight& light) const;
    int GetEffectiveLightmapping() const { return m_ActuallyLightmapped ? m_Lightmapping : 0; }
    bool HasVisibleEffect() const;
    // 1 / (1 + 25 / range² × squared distance).
    float AttenuateSqrDistance(float sqrDistance) const;
    // (0.3 r + 0.59 g + 0.11 b) × intensity, ×16 for a shadow-casting directional light.
    float GetImportance() const;
    void TransformChanged();

    int GetType() const { return m_Type; }
    void SetType(int type);
    const ColorRGBAf& GetColor() const { return m_Color; }
    void SetColor(const ColorRGBAf& color);
    float GetIntensity() const { return m_Intensity; }
    void SetIntensity(float intensity);
    float GetRange() const { return m_Range; }
    void SetRange(float range);
    float GetSpotAngle() const { return m_SpotAngle; }
    void SetSpotAngle(float angle);
    float GetSpotCotangent() const { return m_SpotCotangent; }
    float GetCookieSize() const { return m_CookieSize; }
    int GetRenderMode() const { return m_RenderMode; }
    void SetRenderMode(int mode);
    uint32_t GetCullingMask() const { return m_CullingMask.m_Bits; }
    void SetCullingMask(uint32_t mask);
    int GetLightmapping() const { return m_Lightmapping; }
    void SetLightmapping(int mode) { m_Lightmapping = mode; }
    void SetActuallyLightmapped(bool lightmapped) { m_ActuallyLightmapped = lightmapped; }
    const ShadowSettings& GetShadows() const { return m_Shadows; }
    void SetShadowType(int type);
    PPtr<Texture> GetCookie() const { return m_Cookie; }
    void SetCookie(PPtr<Texture> cookie) { m_Cookie = cookie; }
    bool GetDrawHalo() const { return m_DrawHalo; }
    void SetDrawHalo(bool drawHalo) { m_DrawHalo = drawHalo; }

    const Vector3f& GetWorldPosition() const { return m_WorldPosition; }
    const Matrix4x4f& GetWorldToLocalMatrix() const { return m_WorldToLocalMatrix; }
    int GetLightRecordIndex() const { return m_LightRecordIndex; }

    // Brings the light's halo in line with its state: while it draws a halo,
    // is enabled and its game object active it holds one in the level's halo
    // manager (position, colour and size from the light and the render
    // settings' halo strength); otherwise it gives it up.
    void UpdateHalo();
    // 0 while the light has no halo.
    int GetHaloHandle() const { return m_HaloHandle; }
    // Brings the light's lens flare in line with its state: while its flare
    // asset exists, it is enabled and its game object active it holds a slot
    // in the flare manager (position or direction, colour, the render
    // settings' flare strength); otherwise it gives the slot up.
    void UpdateFlare();
    // -1 while the light has no flare.
    int GetFlareHandle() const { return m_FlareHandle; }
    PPtr<Flare> GetFlare() const { return m_Flare; }
    void SetFlare(PPtr<Flare> flare) { m_Flare = flare; }

private:
    void CacheTransform();
    void UpdateSpotCotangent();
    void RefreshDerivedState();
    // A setting that the light choice reads changed: refresh the record.
    void SettingsChanged();

    int m_Type;
    ColorRGBAf m_Color;
    float m_Intensity;
    float m_Range;
    float m_SpotAngle;
    float m_CookieSize;
    ShadowSettings m_Shadows;
    PPtr<Texture> m_Cookie;
    bool m_DrawHalo;
    bool m_ActuallyLightmapped;
    PPtr<Flare> m_Flare;
    int m_RenderMode;
    BitField m_CullingMask;
    int m_Lightmapping;

    Matrix4x4f m_WorldToLocalMatrix;
    Vector3f m_WorldPosition;
    float m_SpotCotangent;
    int m_LightRecordIndex;
    int m_HaloHandle = 0;
    int m_FlareHandle = -1;
    GfxLight m_CachedGfxLight;
    bool m_GfxLightValid;
};

} // namespace Mirel
