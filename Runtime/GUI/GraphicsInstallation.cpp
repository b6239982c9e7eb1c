/*
 * Gives lower layers plain function pointers through which they reach the graphics code, and
 * registers the rendering steps of the player's frame. InstallGraphics fills the hook tables and
 * assigns the phases; the adapters above it run later, when a lower layer or the player loop calls
 * them. They keep no state of their own: those that need a manager, the scene or the device look
 * it up on each call, and do nothing or use a fallback value when it is null.
 */
#include "Runtime/GUI/GraphicsInstallation.h"

#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/RenderBufferManager.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/Scene.h"
#include "Runtime/Filters/Deformation/SkinnedMeshFilter.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/MeshFilter.h"
#include "Runtime/Filters/Particles/ParticleEmitter.h"
#include "Runtime/Filters/Renderer.h"
#include "Runtime/GUI/GUIStyle.h"
#include "Runtime/GUI/TextMeshGenerator2.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/GraphicsSeams.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Graphics/TextureUploadConversions.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/PlayerLoopPhases.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Misc/ScreenManager.h"
#include "Runtime/Shaders/Material.h"

namespace Mirel
{

namespace
{

Material* BuiltinMaterial(const char* name)
{
    return GetBuiltinResourceTable().GetResource<Material>(name);
}

Object* BuiltinResource(int classID, const char* name)
{
    return GetBuiltinResourceTable().GetResource(classID, name);
}

// Both casts are unchecked, so the component must be a MeshFilter and the object a Mesh or null.
void SetPrimitiveMesh(Component& meshFilter, Object* mesh)
{
    static_cast<MeshFilter&>(meshFilter).SetSharedMesh(PPtr<Mesh>(static_cast<Mesh*>(mesh)));
}

void SetPrimitiveMaterial(Component& component, int index, Object* material)
{
    Renderer& renderer = static_cast<Renderer&>(component);
    // The material list grows only when the index lies past its end: index 2 on a renderer with
    // one material makes the count 3, and a later call with index 0 leaves it at 3.
    if (index >= renderer.GetMaterialCount())
        renderer.SetMaterialCount(index + 1);
    renderer.SetMaterial(PPtr<Material>(static_cast<Material*>(material)), index);
}

// The surface is made again with the new level's anti-aliasing when the
// request is applied at the next frame.
void RequestCurrentResolution()
{
    ScreenManager* screen = GetScreenManagerPtr();
    if (screen == nullptr)
        return;
    screen->RequestResolution(screen->GetWidth(), screen->GetHeight(), screen->IsFullScreen(),
                              screen->GetCurrentResolution().refreshRate);
}

// The screen's viewport after a render texture is the current camera's
// rectangle, or a small one before there is a render manager.
void RenderTargetChanged(bool renderTexture, bool setScreenViewport)
{
    // The flip state is set ahead of the early return, so it follows the target even when no
    // viewport is wanted or there is no device.
    SetRenderTextureActiveForFlip(renderTexture);
    GfxDevice* device = GetGfxDevicePtr();
    if (!setScreenViewport || device == nullptr)
        return;
    RenderManager* manager = GetRenderManagerPtr();
    const RectInt rect = FlipScreenRectIfNeeded(manager ? manager->GetCurrentViewPort() : RectInt(0, 0, 128, 128));
    device->SetViewport(rect.x, rect.y, rect.width, rect.height);
}

// The rendering phases of the player's frame.

void SceneFrameStart()
{
    Scene* scene = GetScenePtr();
    if (scene == nullptr)
        return;
    const TimeManager* time = GetTimeManager();
    // The cast keeps the low 16 bits of the frame count, so frame 65535 is followed by 0. Without
    // a time manager the scene gets 0 every time.
    scene->BeginFrame(static_cast<unsigned short>(time ? time->GetRenderFrameCount() : 0));
}

void CollectUnusedRenderTextures()
{
    if (RenderBufferManager* pool = GetRenderBufferManagerPtr())
        pool->GarbageCollect();
}

void UpdateDirtyRenderers()
{
    Renderer::UpdateAllDirtyRenderers();
}

// The skinning pass over the skinned renderers in the skin list, on the job
// scheduler when there is one.
void SkinVisibleMeshes()
{
    UpdateAllSkinnedMeshes();
}

// The render manager's two camera passes, offscreen cameras first.
void RenderCameras()
{
    RenderManager* manager = GetRenderManagerPtr();
    if (manager == nullptr)
        return;
    // Without a time manager the record is passed on with the values it is constructed with, and
    // the cameras still render.
    RenderManager::FrameInfo frame;
    if (const TimeManager* time = GetTimeManager())
    {
        frame.frame = time->GetFrameCount();
        frame.time = float(time->GetCurTime());
        frame.inverseDeltaTime = time->GetInvDeltaTime();
    }
    // Set once before the two passes, so that offscreen and screen cameras work with the same
    // frame number and time.
    manager->SetFrameInfo(frame);
    manager->RenderOffscreenCameras();
    manager->RenderCameras();
}

void CollectUnusedTextMeshes()
{
    TextMeshGenerator2::CollectUnused();
}

void SceneEndOfFrame()
{
    if (Scene* scene = GetScenePtr())
        scene->EndFrame();
}

} // namespace

GraphicsFolderHooks MakeGraphicsFolderHooks()
{
    // This only fills a table; the hooks take effect when InstallGraphics passes it to
    // SetGraphicsFolderHooks.
    GraphicsFolderHooks hooks;
    hooks.renderTargetChanged = &RenderTargetChanged;
    hooks.flushTextMeshes = &TextMeshGenerator2::Flush;
    hooks.builtinFont = &TextMeshGenerator2::GetBuiltinFont;
    hooks.heldGUIDrawMaterial = &GetHeldGUIDrawMaterial;
    return hooks;
}

void InstallGraphics()
{
    InstallTextureConversions();
    SetBuiltinMaterialLookup(&BuiltinMaterial);

    PrimitiveHooks primitives;
    primitives.getBuiltinResource = &BuiltinResource;
    primitives.setSharedMesh = &SetPrimitiveMesh;
    primitives.setMaterial = &SetPrimitiveMaterial;
    SetPrimitiveHooks(primitives);

    SetGraphicsFolderHooks(MakeGraphicsFolderHooks());

    QualitySettingsHooks quality;
    quality.setAnisotropicMode = &Texture::SetAnisotropicMode;
    quality.setUploadMipSkip = &Texture::SetUploadMipSkip;
    quality.requestCurrentResolution = &RequestCurrentResolution;
    SetQualitySettingsHooks(quality);

    // The phase constant ties each function to its step of the frame. The particle update already
    // has the plain signature a phase takes, so it is registered without an adapter.
    SetPlayerLoopPhase(kPhaseSceneFrameStart, &SceneFrameStart);
    SetPlayerLoopPhase(kPhaseCollectUnusedRenderTextures, &CollectUnusedRenderTextures);
    SetPlayerLoopPhase(kPhaseCollectUnusedTextMeshes, &CollectUnusedTextMeshes);
    SetPlayerLoopPhase(kPhaseParticles, &ParticleEmitter::UpdateAllParticleSystems);
    SetPlayerLoopPhase(kPhaseUpdateDirtyRenderers, &UpdateDirtyRenderers);
    SetPlayerLoopPhase(kPhaseSkinVisibleMeshes, &SkinVisibleMeshes);
    SetPlayerLoopPhase(kPhaseRenderCameras, &RenderCameras);
    SetPlayerLoopPhase(kPhaseSceneEndOfFrame, &SceneEndOfFrame);
}

} // namespace Mirel
