/*
 * Holds one light's settings and copies what follows from them to the systems that draw it: the
 * light manager inside the render settings, the halo and flare managers, and the graphics device.
 * Setters and transform messages change the fields, then refresh the manager record, the halo and
 * the flare, and mark the cached device light stale; SetupVertexLight rebuilds that one on demand.
 * The light owns its entries in the managers through indices and handles, where -1 means no light
 * record or flare and 0 means no halo. The world position is cached too, so CacheTransform has to
 * run before anything that reads it.
 */
#include "Runtime/Camera/Light.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Camera/Flare.h"
#include "Runtime/Camera/FlareManager.h"
#include "Runtime/Camera/HaloManager.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Math/Quaternionf.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cmath>

namespace Mirel
{

namespace
{

// The cast relies on InitializeClass registering this handler under the light's own class ID.
void LightTransformChanged(Object* receiver, int, MessageData&)
{
    static_cast<Light*>(receiver)->TransformChanged();
}

// The light manager lives inside the render settings, so callers have to accept null while there
// are none.
LightManager* GetLightManagerPtr()
{
    RenderSettings* settings = GetRenderSettingsPtr();
    return settings ? &settings->GetLightManager() : nullptr;
}

// Scales squared distance so that the falloff 1 / (1 + k * d * d) is down to 1/26 at the range. A
// range of 10 gives k = 0.25.
float CalcQuadraticAttenuation(float range)
{
    return 25.0f / (range * range);
}

} // namespace

void Light::InitializeClass()
{
    GameObject::RegisterMessageHandler(kClassID, kOnTransformChanged, LightTransformChanged, 0);
}

Light::Light(BaseAllocator* allocator, ObjectCreationMode mode)
    : Behaviour(allocator, mode)
    , m_DrawHalo(false)
    , m_ActuallyLightmapped(false)
    , m_WorldPosition(0.0f, 0.0f, 0.0f)
    , m_SpotCotangent(1.0f)
    , m_LightRecordIndex(-1)
    , m_GfxLightValid(false)
{
    // Set before Reset, which restores the light's own defaults but does not touch the enabled
    // flag itself.
    m_Enabled = true;
    m_WorldToLocalMatrix.SetIdentity();
    Reset();
}

void Light::Reset()
{
    Behaviour::Reset();
    m_Shadows.Reset();
    m_Color = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    m_Intensity = 1.0f;
    m_SpotAngle = 30.0f;
    m_Lightmapping = 1;
    m_Range = 10.0f;
    m_CookieSize = 10.0f;
    // Has to follow the new m_SpotAngle, from which the cotangent is computed.
    UpdateSpotCotangent();
    m_RenderMode = kLightRenderModeAuto;
    m_DrawHalo = false;
    m_Type = kLightPoint;
    m_CullingMask = BitField(0xFFFFFFFFu);
}

// The order of the calls is the order of the stored data, so moving, adding or dropping one
// changes the format.
template <class TransferFunction>
void Light::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(3);
    transfer.Transfer(m_Type, "m_Type", 0x800);
    transfer.Transfer(m_Color, "m_Color", 0x800);
    transfer.Transfer(m_Intensity, "m_Intensity");
    transfer.Transfer(m_Range, "m_Range", 0x800);
    transfer.Transfer(m_SpotAngle, "m_SpotAngle", 0x800);
    transfer.Transfer(m_CookieSize, "m_CookieSize");
    transfer.Transfer(m_Shadows, "m_Shadows");
    transfer.Transfer(m_Cookie, "m_Cookie");
    transfer.Transfer(m_DrawHalo, "m_DrawHalo", 0x800);
    transfer.Transfer(m_ActuallyLightmapped, "m_ActuallyLightmapped");
    // Pads after the two flags, so that the reference that follows starts aligned.
    transfer.Align();
    transfer.Transfer(m_Flare, "m_Flare");
    transfer.Transfer(m_RenderMode, "m_RenderMode");
    transfer.Transfer(m_CullingMask, "m_CullingMask");
    transfer.Transfer(m_Lightmapping, "m_Lightmapping");
}
MIREL_IMPLEMENT_TRANSFER(Light)

void Light::CheckConsistency()
{
    Behaviour::CheckConsistency();
    // A point light's cookie must be a cube map, any other light's must not.
    if (Object* cookie = Object::LookupInstanceID(m_Cookie.GetInstanceID()))
    {
        const int classID = cookie->GetClassIDVirtual();
        const bool isCubemap = Object::IsClassIDDerivedFromChecked(classID, kCubemapClassID);
        const bool isTexture = Object::IsClassIDDerivedFromChecked(classID, kTextureClassID);
        // Drops the cookie when exactly one of "point light" and "cube map" holds: a point light
        // with a flat texture gives true != false, a spot light with a cube map false != true.
        if (!isTexture || (m_Type == kLightPoint) != isCubemap)
            m_Cookie = PPtr<Texture>();
    }
    if (m_Type == kLightSpot)
    {
        // Looked up again because the check above may just have cleared the reference.
        Texture* cookie = ObjectCast<Texture>(Object::LookupInstanceID(m_Cookie.GetInstanceID()));
        if (cookie && cookie->GetDataWidth() != cookie->GetDataHeight())
        {
            MIREL_LOG_REPORT("Spotlight cookies must be square (width and height must be equal)", kLogModeError,
                             GetInstanceID());
            m_Cookie = PPtr<Texture>();
        }
    }
    if (m_Range < 0.0f)
        m_Range = 0.0f;
    // Keeping the angle within 1 to 179 degrees keeps the sine of the half angle above zero, by
    // which UpdateSpotCotangent divides.
    if (m_SpotAngle > 179.0f)
        m_SpotAngle = 179.0f;
    if (m_SpotAngle < 1.0f)
        m_SpotAngle = 1.0f;
    if (m_CookieSize < 0.0f)
        m_CookieSize = 0.0f;
    m_Shadows.m_Bias = std::min(std::max(m_Shadows.m_Bias, 0.0f), 10.0f);
    m_Shadows.m_Softness = std::min(std::max(m_Shadows.m_Softness, 1.0f), 8.0f);
    m_Shadows.m_SoftnessFade = std::min(std::max(m_Shadows.m_SoftnessFade, 0.1f), 5.0f);
}

// Without a transform the earlier cached matrix and position stay as they are.
void Light::CacheTransform()
{
    Transform* transform = QueryComponent<Transform>();
    if (!transform)
        return;
    m_WorldToLocalMatrix = transform->GetWorldToLocalMatrixNoScale();
    m_WorldPosition = transform->GetPosition();
}

void Light::UpdateSpotCotangent()
{
    // Degrees of the full cone to radians of half of it: 90 becomes 0.785, whose cotangent is 1;
    // the default 30 gives about 3.73.
    const float halfAngle = m_SpotAngle / 360.0f * 2.0f * 3.1415927f / 2.0f;
    m_SpotCotangent = std::cos(halfAngle) / std::sin(halfAngle);
}

void Light::RefreshDerivedState()
{
    UpdateSpotCotangent();
    UpdateHalo();
    UpdateFlare();
}

// Brings the flare slot in line with the current state: takes one when a flare asset is set and
// the light is enabled and active, refreshes it on later calls, and gives it back once one of
// these no longer holds.
void Light::UpdateFlare()
{
    Flare* flare = m_Flare;
    if (flare && GetEnabled() && IsActive())
    {
        Vector3f position(0.0f, 0.0f, 0.0f);
        const bool directional = m_Type == kLightDirectional;
        // A directional light has no useful place, so the slot carries its world-space forward
        // axis instead.
        if (Transform* transform = QueryComponent<Transform>())
            position =
                directional ? transform->TransformDirection(Vector3f(0.0f, 0.0f, 1.0f)) : transform->GetPosition();
        FlareManager& flares = GetFlareManager();
        if (m_FlareHandle == -1)
            m_FlareHandle = flares.AddFlare();
        RenderSettings* settings = GetRenderSettingsPtr();
        const float strength = settings ? settings->GetFlareStrength() : 1.0f;
        GameObject* gameObject = GetGameObjectPtr();
        const int layer = gameObject ? gameObject->GetLayer() : 0;
        // The range test guards the shift, which is undefined for 32 or more; such a layer gives
        // an empty mask. Layer 5 gives 32.
        const uint32_t layers = layer >= 0 && layer < 32 ? 1u << layer : 0u;
        // Colliders on layers 1 and 2 never hide a light's flare.
        flares.UpdateFlare(m_FlareHandle, flare, position, directional, strength, m_Color * m_Intensity, layers, 6u);
    }
    else if (m_FlareHandle != -1)
    {
        // Asks only for an existing manager, so giving a slot back never creates one.
        if (FlareManager* flares = GetFlareManagerIfExists())
            flares->DeleteFlare(m_FlareHandle);
        m_FlareHandle = -1;
    }
}

// Same scheme as UpdateFlare, with handle 0 for none, which AddHalo never returns for a new list
// since it starts at 1.
void Light::UpdateHalo()
{
    HaloManager* halos = GetHaloManagerPtr();
    if (m_DrawHalo && GetEnabled() && IsActive())
    {
        if (!halos)
            return;
        if (m_HaloHandle == 0)
            m_HaloHandle = halos->AddHalo();
        RenderSettings* settings = GetRenderSettingsPtr();
        // Without render settings the strength is 0, which makes the halo black and of size 0,
        // whereas a flare falls back to full strength.
        const float strength = settings ? settings->GetHaloStrength() : 0.0f;
        // Alpha is part of the scale and is then scaled itself, so it enters the result squared:
        // strength 0.5, intensity 1 and alpha 0.5 give scale 0.25 and a final alpha of 0.125.
        const float scale = strength * m_Intensity * m_Color.a;
        const ColorRGBA32 color =
            ColorRGBAf(m_Color.r * scale, m_Color.g * scale, m_Color.b * scale, m_Color.a * scale).ToColorRGBA32();
        Transform* transform = QueryComponent<Transform>();
        const Vector3f position = transform ? transform->GetPosition() : Vector3f(0.0f, 0.0f, 0.0f);
        GameObject* gameObject = GetGameObjectPtr();
        const int layer = gameObject ? gameObject->GetLayer() : 0;
        const uint32_t layers = layer >= 0 && layer < 32 ? 1u << layer : 0u;
        halos->UpdateHalo(m_HaloHandle, position, color, strength * m_Range, layers);
    }
    else if (m_HaloHandle != 0)
    {
        if (halos)
            halos->DeleteHalo(m_HaloHandle);
        m_HaloHandle = 0;
    }
}

void Light::AddToManager()
{
    // First, because AddLight is handed the light itself and the cached position should be current
    // by then.
    CacheTransform();
    if (LightManager* manager = GetLightManagerPtr())
        m_LightRecordIndex = manager->AddLight(*this);
    UpdateHalo();
    UpdateFlare();
}

// Gives back the record, the halo and the flare. Each handle is reset even when its manager is
// gone, so a second call does nothing.
void Light::RemoveFromManager()
{
    if (m_LightRecordIndex != -1)
    {
        if (LightManager* manager = GetLightManagerPtr())
            manager->RemoveLight(*this, m_LightRecordIndex);
        m_LightRecordIndex = -1;
    }
    if (m_HaloHandle != 0)
    {
        if (HaloManager* halos = GetHaloManagerPtr())
            halos->DeleteHalo(m_HaloHandle);
        m_HaloHandle = 0;
    }
    if (m_FlareHandle != -1)
    {
        if (FlareManager* flares = GetFlareManagerIfExists())
            flares->DeleteFlare(m_FlareHandle);
        m_FlareHandle = -1;
    }
}

void Light::AwakeObject(int mode)
{
    Behaviour::AwakeObject(mode);
    if ((mode & 1) == 0 && GetEnabled() && IsActive())
    {
        CacheTransform();
        if (LightManager* manager = GetLightManagerPtr())
        {
            if (m_LightRecordIndex != -1)
                manager->UpdateLight(*this, m_LightRecordIndex);
            manager->UpdateMainLight(*this);
        }
        UpdateHalo();
        UpdateFlare();
    }
    m_GfxLightValid = false;
    // Runs in every mode and for a disabled light too, for which it gives back a halo or flare
    // still held.
    RefreshDerivedState();
}

// The halo and flare carry the position, so they are refreshed along with the record. The device
// light goes stale even when the light is in no manager, since SetupVertexLight can still rebuild
// it later.
void Light::TransformChanged()
{
    if (IsAddedToManager())
    {
        CacheTransform();
        if (m_LightRecordIndex != -1)
            if (LightManager* manager = GetLightManagerPtr())
                manager->UpdateLight(*this, m_LightRecordIndex);
        RefreshDerivedState();
    }
    m_GfxLightValid = false;
}

// Shared tail of the setters. Halo, flare and device light are refreshed even without a record;
// only the light manager's part needs one.
void Light::SettingsChanged()
{
    m_GfxLightValid = false;
    RefreshDerivedState();
    if (m_LightRecordIndex == -1)
        return;
    if (LightManager* manager = GetLightManagerPtr())
    {
        manager->UpdateLight(*this, m_LightRecordIndex);
        manager->UpdateMainLight(*this);
    }
}

void Light::SetType(int type)
{
    m_Type = type;
    SettingsChanged();
}

void Light::SetColor(const ColorRGBAf& color)
{
    m_Color = color;
    SettingsChanged();
}

void Light::SetIntensity(float intensity)
{
    m_Intensity = intensity;
    SettingsChanged();
}

void Light::SetRange(float range)
{
    m_Range = range;
    SettingsChanged();
}

void Light::SetSpotAngle(float angle)
{
    m_SpotAngle = angle;
    SettingsChanged();
}

void Light::SetRenderMode(int mode)
{
    m_RenderMode = mode;
    SettingsChanged();
}

// Skips SettingsChanged: the halo, the flare and the device light do not read this mask.
void Light::SetCullingMask(uint32_t mask)
{
    m_CullingMask.m_Bits = mask;
}

void Light::SetShadowType(int type)
{
    m_Shadows.m_Type = type;
    SettingsChanged();
}

// Judges by range and cone only, not by colour or intensity, so a black light still counts. Types
// other than spot and point always pass.
bool Light::HasVisibleEffect() const
{
    if (m_Type == kLightSpot)
        return m_Range >= 0.001f && m_SpotAngle >= 0.001f;
    if (m_Type == kLightPoint)
        return m_Range >= 1.0e-8f;
    return true;
}

// Takes the squared distance, which spares callers a square root. With range 10, distance 2 gives
// 1 / (1 + 0.25 * 4) = 0.5. The value at the range is about 0.038, not zero.
float Light::AttenuateSqrDistance(float sqrDistance) const
{
    return 1.0f / (1.0f + CalcQuadraticAttenuation(m_Range) * sqrDistance);
}

float Light::GetImportance() const
{
    // The weights add up to 1, so a white light's importance equals its intensity. The factor
    // below lifts a shadowed directional light of intensity 1 to 16, level with an unshadowed
    // white one of intensity 16.
    float importance = (0.3f * m_Color.r + 0.59f * m_Color.g + 0.11f * m_Color.b) * m_Intensity;
    if (m_Type == kLightDirectional && m_Shadows.m_Type != 0)
        importance *= 16.0f;
    return importance;
}

// The rotation is read fresh from the transform, but the position comes from the last
// CacheTransform.
void Light::BuildGfxLight(GfxLight& light) const
{
    Quaternionf rotation = Quaternionf::identity();
    if (Transform* transform = QueryComponent<Transform>())
        rotation = transform->GetRotation();
    const Vector3f forward = RotateVectorByQuat(rotation, Vector3f(0.0f, 0.0f, 1.0f));
    switch (m_Type)
    {
    case kLightDirectional:
        // w = 0 marks a direction and w = 1, below, a point. The zero attenuation keeps the light
        // equally strong at every distance.
        light.position = Vector4f(forward, 0.0f);
        light.spotDirection = Vector4f(1.0f, 0.0f, 0.0f, 0.0f);
        light.attenuationQuad = 0.0f;
        light.spotAngle = -1.0f;
        break;
    case kLightPoint:
        light.position = Vector4f(m_WorldPosition, 1.0f);
        light.spotDirection = Vector4f(1.0f, 0.0f, 0.0f, 0.0f);
        light.spotAngle = -1.0f;
        light.attenuationQuad = CalcQuadraticAttenuation(m_Range);
        break;
    case kLightSpot:
        light.position = Vector4f(m_WorldPosition, 1.0f);
        light.spotDirection = Vector4f(forward, 0.0f);
        light.spotAngle = m_SpotAngle;
        light.attenuationQuad = CalcQuadraticAttenuation(m_Range);
        break;
    default:
        // Position, direction, cone and attenuation keep what the caller's struct held; colour and
        // range are still written below.
        MIREL_LOG_REPORT("Unsupported light type", kLogModeError, GetInstanceID());
        break;
    }
    light.color =
        ColorRGBAf(m_Color.r * m_Intensity, m_Color.g * m_Intensity, m_Color.b * m_Intensity, m_Color.a * m_Intensity);
    light.range = m_Range;
}

void Light::SetupVertexLight(int index)
{
    // Rebuilds only after a change, so code that alters a field BuildGfxLight reads has to clear
    // this flag, or the device keeps getting the old values.
    if (!m_GfxLightValid)
    {
        BuildGfxLight(m_CachedGfxLight);
        m_GfxLightValid = true;
    }
    GetGfxDevice().SetLight(index, m_CachedGfxLight);
}

} // namespace Mirel
