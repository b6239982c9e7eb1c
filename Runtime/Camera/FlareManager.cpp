/*
 * Keeps the flare slots and, for each camera, a row of fades with one entry per slot, then draws
 * the flares from both. Lights take a slot with AddFlare, fill it with UpdateFlare and give it up
 * with DeleteFlare; a slot's index stays valid because slots are never erased. RenderFlares first
 * runs UpdateFades for the current camera, then passes each visible flare's view-space position
 * and faded brightness to Flare::Render. The manager and its material live in gRenderingState and
 * are made on demand.
 */
#include "Runtime/Camera/FlareManager.h"

#include "External/shaderlab/Library/FastPropertyName.h"
#include "External/shaderlab/Library/ShaderLabGlobals.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/Flare.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Filters/RenderingState.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/GraphicsPhysicsQueries.h"
#include "Runtime/Graphics/PropertySheetTextures.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace Mirel
{

namespace
{

} // namespace

FlareManager& GetFlareManager()
{
    if (!gRenderingState->flareManager)
        gRenderingState->flareManager.reset(new FlareManager());
    // Asks for the material on every call, so a shader that was missing earlier gets another try
    // here.
    FlareManager::GetFlareMaterial();
    return *gRenderingState->flareManager;
}

FlareManager* GetFlareManagerIfExists()
{
    return gRenderingState->flareManager.get();
}

Material* FlareManager::GetFlareMaterial()
{
    if (Material* material = gRenderingState->flareMaterial)
        return material;
    Shader* shader = GetBuiltinResourceTable().GetResource<Shader>("Internal-Flare.shader");
    if (!shader)
        return nullptr;
    Material* material = Material::CreateMaterial(*shader, kHideAndDontSaveFlags);
    gRenderingState->flareMaterial = PPtr<Material>(material);
    return material;
}

// Reusing a slot clears only its fades: the rest is the former owner's data until UpdateFlare
// overwrites it. A new slot's default masks cancel out (layers & ~ignoredLayers is 0), so
// UpdateFades passes it by until then.
int FlareManager::AddFlare()
{
    for (size_t i = 0; i < m_Flares.size(); ++i)
    {
        if (m_Flares[i].used)
            continue;
        m_Flares[i].used = true;
        for (auto& fades : m_Fades)
            fades.second[i] = 0.0f;
        return int(i);
    }
    m_Flares.push_back(FlareSlot());
    // Every camera's row must grow with m_Flares, since the reuse path above indexes the rows
    // without a bounds check.
    for (auto& fades : m_Fades)
        fades.second.push_back(0.0f);
    return int(m_Flares.size() - 1);
}

void FlareManager::UpdateFlare(int index, Flare* flare, const Vector3f& position, bool directional, float brightness,
                               const ColorRGBAf& color, uint32_t layers, uint32_t ignoredLayers)
{
    if (index < 0 || size_t(index) >= m_Flares.size())
        return;
    FlareSlot& slot = m_Flares[size_t(index)];
    // Holds the ID instead of a pointer, so the asset is looked up again at each draw and the slot
    // keeps no pointer to it.
    slot.flare = flare ? flare->GetInstanceID() : 0;
    slot.position = position;
    slot.directional = directional;
    slot.brightness = brightness;
    slot.color = color;
    slot.layers = layers;
    slot.ignoredLayers = ignoredLayers;
}

// Only marks the slot free. Erasing it would shift the later slots and break the indices their
// lights hold.
void FlareManager::DeleteFlare(int index)
{
    if (index >= 0 && size_t(index) < m_Flares.size())
        m_Flares[size_t(index)].used = false;
}

void FlareManager::AddCamera(Camera& camera)
{
    // Adding a camera that is already in the table starts all its fades again from 0.
    m_Fades[camera.GetInstanceID()].assign(m_Flares.size(), 0.0f);
}

void FlareManager::RemoveCamera(Camera& camera)
{
    m_Fades.erase(camera.GetInstanceID());
}

bool FlareManager::HasCamera(Camera& camera) const
{
    return m_Fades.count(camera.GetInstanceID()) != 0;
}

float FlareManager::GetFade(Camera& camera, int index) const
{
    // Uses find because operator[] would add the camera to the table just by asking.
    auto it = m_Fades.find(camera.GetInstanceID());
    if (it == m_Fades.end() || index < 0 || size_t(index) >= it->second.size())
        return 0.0f;
    return it->second[size_t(index)];
}

void FlareManager::UpdateFades(Camera& camera)
{
    auto it = m_Fades.find(camera.GetInstanceID());
    if (it == m_Fades.end())
        return;
    std::vector<float>& fades = it->second;
    const TimeManager* time = GetTimeManager();
    // A frame of 0.02 s gives 0.06: a fade rises by 0.06 and falls by 0.03. Without a time manager
    // the step is 3, so one call completes any fade.
    const float speed = time ? 3.0f * time->GetDeltaTime() : 3.0f;
    const float far = camera.GetFar();
    Vector3f eye(0.0f, 0.0f, 0.0f);
    if (Transform* transform = camera.QueryComponent<Transform>())
        eye = transform->GetPosition();
    const GraphicsPhysicsQueries& physics = GetGraphicsPhysicsQueries();
    for (size_t i = 0; i < m_Flares.size() && i < fades.size(); ++i)
    {
        const FlareSlot& slot = m_Flares[i];
        // A skipped slot keeps the fade it had; it does not move toward hidden.
        if (!slot.used || (slot.layers & ~slot.ignoredLayers) == 0)
            continue;
        float target = 1.0f;
        const Vector3f viewport = camera.WorldToViewportPoint(slot.directional ? eye + slot.position : slot.position);
        // Beyond the far plane, or behind the camera (where the projection
        // would put it back on the screen, mirrored).
        if (!slot.directional && !(viewport.z < far))
            target = 0.0f;
        if (!(viewport.z > 0.0f))
            target = 0.0f;
        // The comparisons are written negated so that a NaN coordinate also counts as hidden.
        if (!(viewport.x > 0.0f && viewport.x < 1.0f && viewport.y > 0.0f && viewport.y < 1.0f))
            target = 0.0f;
        // The raycast comes last and runs only for a flare that passed the tests above. Without
        // physics nothing hides a flare.
        if (target > 0.0f && physics.hasPhysics && physics.hasPhysics() && physics.raycastAny)
        {
            // A directional light has no place to aim at, so its ray runs 10000 units against the
            // light's forward axis. For other lights the ray ends at the light, so colliders
            // behind it do not count.
            Vector3f direction = -slot.position;
            float distance = 10000.0f;
            if (!slot.directional)
            {
                direction = slot.position - eye;
                distance = Magnitude(direction);
            }
            const float length = Magnitude(direction);
            // Colliders on the ignored layers do not block the flare. The length test avoids
            // dividing by zero when the light sits at the eye.
            if (length > 0.0f && physics.raycastAny(eye, direction / length, distance, int(~slot.ignoredLayers)))
                target = 0.0f;
        }
        float& fade = fades[i];
        if (target > fade)
            fade = std::min(fade + speed, 1.0f);
        else if (target < fade)
            fade = std::max(fade - speed / 2.0f, 0.0f);
    }
}

void FlareManager::RenderFlares()
{
    Material* material = GetFlareMaterial();
    Shader* shader = material ? material->GetShader() : nullptr;
    RenderManager* manager = GetRenderManagerPtr();
    Camera* camera = manager ? manager->GetCurrentCamera() : nullptr;
    if (!shader || !camera)
        return;
    const float w = 2.0f * camera->GetNear();
    // Must come before the fades are read below, so that this draw shows the current step.
    UpdateFades(*camera);
    auto it = m_Fades.find(camera->GetInstanceID());
    if (it == m_Fades.end())
        return;
    const std::vector<float>& fades = it->second;

    GfxDevice& device = GetGfxDevice();
    // From here to RestoreDeviceMatrices the function must not return early, or later draws would
    // keep the identity matrices; the loop therefore uses only continue.
    DeviceMatrices saved;
    SaveDeviceMatrices(saved);
    // The quads are in view space: no object's world matrix may move them.
    device.SetViewMatrix(Matrix4x4f::identity);
    device.SetWorldMatrix(Matrix4x4f::identity);
    const Matrix4x4f worldToCamera = camera->GetWorldToCameraMatrix();
    // Looked up each time: the shader language's name table lives with its
    // layer, not with the process.
    const int flareTexture = GetPropertyID("_FlareTexture");
    // Needed besides boundTexture: a first flare with a null texture would equal the initial null,
    // and the pass would never be applied.
    bool first = true;
    Texture* boundTexture = nullptr;
    const ChannelAssigns* channels = nullptr;
    for (size_t i = 0; i < m_Flares.size() && i < fades.size(); ++i)
    {
        const FlareSlot& slot = m_Flares[i];
        const float fade = fades[i];
        if (!slot.used || !(fade > 0.0f))
            continue;
        // The asset may have been destroyed since UpdateFlare, or the slot may hold ID 0; either
        // way nothing is drawn.
        Flare* flare = ObjectCast<Flare>(Object::LookupInstanceID(slot.flare));
        if (!flare)
            continue;
        // A directional flare is put against the light's axis at w, twice the near distance (near
        // 0.3 gives 0.6 for a unit axis). MultiplyVector3 leaves out the camera's position, as a
        // direction needs. The distance does not change the size on screen, because Flare::Render
        // scales with p.z.
        const Vector3f p = slot.directional ? worldToCamera.MultiplyVector3(slot.position * -w)
                                            : worldToCamera.MultiplyPoint3(slot.position);
        Texture* texture = flare->GetTexture();
        if (first || texture != boundTexture)
        {
            if (ShaderLab::PropertySheet* sheet = ShaderLab::GetGlobalProperties())
                ShaderLab::SetSheetTexture(*sheet, flareTexture, texture);
            // The pass is applied after the global texture is set, and again for each change of
            // texture, so neighbouring slots with the same texture share one pass setup.
            channels = material->SetPassWithShader(0, shader, 0);
            boundTexture = texture;
            first = false;
        }
        if (channels)
            flare->Render(p, fade * slot.brightness, slot.color, *channels);
    }
    RestoreDeviceMatrices(saved);
}

} // namespace Mirel
