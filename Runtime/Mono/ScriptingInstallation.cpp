#include "Runtime/Mono/ScriptingInstallation.h"

#include "Runtime/BaseClasses/AddComponent.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Input/IDList.h"
#include "Runtime/Misc/GarbageCollectSharedAssets.h"
#include "Runtime/Misc/PreloadManager.h"
#include "Runtime/Mono/MonoAnimationScriptBridge.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoGUIScriptBridge.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoNetworkScriptBridge.h"
#include "Runtime/Mono/MonoRuntimeCompat.h"
#include "Runtime/Mono/MonoScriptComponentBridge.h"
#include "Runtime/Mono/ScriptingState.h"

namespace Mirel
{

namespace
{

// The loading thread reads objects (script components among them) and must
// be known to the managed runtime while it does.
void* CurrentDomain()
{
    return mono_domain_get();
}

void AttachLoadingThread(void* domain)
{
    mono_thread_attach(static_cast<MonoDomain*>(domain));
}

void DetachLoadingThread()
{
    if (MonoThread* thread = mono_thread_current())
        mono_thread_detach(thread);
}

bool CallDisableBeforeUnload(Object& behaviour)
{
    return static_cast<MonoBehaviour&>(behaviour).CallDisableBeforeUnload();
}

void RebuildMonoInstance(Object& behaviour)
{
    static_cast<MonoBehaviour&>(behaviour).RebuildMonoInstance(nullptr);
}

// A script component added by class name gets its script.
void AttachScript(Component& component, int scriptInstanceID)
{
    if (MonoBehaviour* behaviour = ObjectCast<MonoBehaviour>(&component))
        behaviour->SetScript(PPtr<MonoScript>(scriptInstanceID), nullptr);
}

// Before the assemblies are loaded again, every script component lets go of
// its managed instance.
void ReleaseAllScriptInstances()
{
    std::vector<Object*> components;
    Object::FindAllDerivedObjectPointers(MonoBehaviour::kClassID, &components);
    for (Object* object : components)
        static_cast<MonoBehaviour*>(object)->ReleaseMonoInstance();
}

void RenderObject(Object& behaviour)
{
    static_cast<MonoBehaviour&>(behaviour).RenderObject();
}

// Before the assemblies are loaded again the preload manager finishes its
// queue and stops its thread, which may be reading script components.
void StopPreloading()
{
    GetPreloadManager().Stop();
}

} // namespace

LayerState<ScriptingState> gScriptingState("scripting");

void InstallScriptingState()
{
    gScriptingState.Install();
}

void CleanupScriptingState()
{
    gScriptingState.Cleanup();
}

void CollectManagedGarbage()
{
    MonoCompat::CollectGarbage();
}

void InstallScripting()
{
    InstallScriptComponentBridge();
    InstallAnimationScriptBridge();
    SetAttachScriptFunction(&AttachScript);
    MonoManagerHooks scripts;
    scripts.stopPreloading = &StopPreloading;
    scripts.releaseScriptInstances = &ReleaseAllScriptInstances;
    scripts.inGameWindowsIDListRecord = []() -> void* { return &GetInGameWindowsIDList(); };
    scripts.inGameWindowsIDListHandle = []() { return &GetInGameWindowsIDList().managedHandle; };
    SetMonoManagerHooks(scripts);
    PreloadHooks preload;
    preload.getCurrentDomain = &CurrentDomain;
    preload.attachThread = &AttachLoadingThread;
    preload.detachThread = &DetachLoadingThread;
    // Textures read on the loading thread go to the device in the preload step.
    preload.uploadQueuedTextures = &Texture2D::UploadQueuedTextures;
    SetPreloadHooks(preload);
    GarbageCollectionScriptHooks collection;
    collection.collectManagedGarbage = &CollectManagedGarbage;
    collection.callDisableBeforeUnload = &CallDisableBeforeUnload;
    collection.rebuildMonoInstance = &RebuildMonoInstance;
    SetGarbageCollectionScriptHooks(collection);
    RenderManager::SetRenderObjectCallback(&RenderObject);
    InstallGUIScriptBridge();
    InstallNetworkScriptBridge();
}

void UninstallScripting()
{
    UninstallNetworkScriptBridge();
    UninstallGUIScriptBridge();
    RenderManager::SetRenderObjectCallback(nullptr);
    SetMonoManagerHooks(MonoManagerHooks());
    SetAttachScriptFunction(nullptr);
    SetGarbageCollectionScriptHooks(GarbageCollectionScriptHooks());
    SetPreloadHooks(PreloadHooks());
    UninstallAnimationScriptBridge();
    UninstallScriptComponentBridge();
}

} // namespace Mirel
