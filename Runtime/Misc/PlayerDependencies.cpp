/*
 * Supplies the default answers to what the player's start-up, pause, shutdown and frame ask of the
 * engine. Callers go through GetPlayerDependencies, which hands out the installed object or, with
 * none installed, a static one that does nothing for the layers above the player library. The
 * remaining operations look up a global manager at the moment of the call and fall back to a
 * neutral result when it is absent, so they can run before the managers exist and after they are
 * gone. The manager slots are filled in two passes, a few early ones first and the rest later.
 */
#include "Runtime/Misc/PlayerDependencies.h"
#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Input/GUIManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Misc/PlayerPlatform.h"
#include "Runtime/Misc/ProjectSettings.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Misc/ScreenManager.h"
#include "Runtime/Misc/StartupRegistry.h"
#include "Runtime/Serialize/PathNamePersistentManager.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/SeamRegistry.h"

#include <algorithm>
#include <cstdlib>

namespace Mirel
{

namespace
{

PlayerLibraryDependencies gDefaultDependencies;
// Not owned: whoever installs an object keeps it alive until another one, or null, takes its
// place.
PlayerDependencies* gInstalledDependencies = nullptr;
// Blocks of a file on disk kept in memory at once.
constexpr int kPersistentManagerCachedBlocks = 2;

// Every empty slot of [first, last] whose class is registered gets a
// default-made manager.
void CreateDefaultManagers(int first, int last)
{
    ManagerContext& context = GetManagerContext();
    for (int slot = first; slot <= last; ++slot)
    {
        // An occupied slot is kept, so a later pass over a wider range does not replace managers
        // made earlier. A negative class ID marks a slot with no class to produce.
        if (context.m_Managers[slot] != nullptr || context.m_ManagerClassIDs[slot] < 0)
            continue;
        Object* object = Object::Produce(context.m_ManagerClassIDs[slot]);
        GameManager* manager = dynamic_cast<GameManager*>(object);
        // The cast also gives null when Produce returned null, so the object is tested again
        // before it is destroyed. An object of the wrong type is destroyed here because no slot
        // will ever refer to it.
        if (manager == nullptr)
        {
            if (object)
                DestroySingleObject(object);
            continue;
        }
        // The values are reset and then checked before anyone can see the manager. It goes into
        // its slot before it awakes, so code run by AwakeObject can already find it through the
        // context.
        manager->Reset();
        manager->CheckConsistency();
        SetManagerPtrInContext(slot, manager);
        manager->AwakeObject(kDidLoadFromDisk);
    }
}

int InstanceIDForFileAndLocalID(const std::string& path, int localIdentifierInFile)
{
    // An ID of 0 stands for no object when there is no persistent manager to ask.
    PersistentManager* manager = GetPersistentManagerPtr();
    return manager ? manager->GetInstanceIDForFileAndLocalID(path, localIdentifierInFile) : 0;
}

} // namespace

PlayerDependencies& GetPlayerDependencies()
{
    return gInstalledDependencies ? *gInstalledDependencies : gDefaultDependencies;
}

PlayerDependencies* SetPlayerDependencies(PlayerDependencies* dependencies)
{
    // The previous pointer is returned raw, null included. A test can therefore install its own
    // object and later pass the returned value back, which restores either the earlier object or
    // the default.
    PlayerDependencies* previous = gInstalledDependencies;
    gInstalledDependencies = dependencies;
    SeamRegistry::Note("SetPlayerDependencies", dependencies);
    return previous;
}

void PlayerDependencies::CreatePersistentManager()
{
    // The pointer from new is not kept: from here on the object is reached, and in the end
    // deleted, through GetPersistentManagerPtr. The check keeps a second call from making another
    // one.
    if (GetPersistentManagerPtr() == nullptr)
        new PathNamePersistentManager(kPersistentManagerCachedBlocks);
}

void PlayerDependencies::SetPathMapping(const std::string& pathName, const std::string& actualPath)
{
    if (PersistentManager* manager = GetPersistentManagerPtr())
        manager->SetPathMapping(pathName, actualPath);
}

void PlayerDependencies::DeletePersistentManager()
{
    // Deleting null does nothing, so this may run when no persistent manager was made.
    delete GetPersistentManagerPtr();
}

void PlayerDependencies::CreateBuiltinResources()
{
    // The default shader joins here with the shader system.
    InitializeBuiltinResources(&InstanceIDForFileAndLocalID);
}

void PlayerDependencies::ForgetManagerFile(Object* manager)
{
    // The manager is read for its instance ID, so it must still be alive and not null when a
    // persistent manager exists.
    if (PersistentManager* persistent = GetPersistentManagerPtr())
        persistent->MakeObjectUnpersistent(manager->GetInstanceID(), 0);
}

std::string PlayerDependencies::PreloadGlobalManagers(const char* path)
{
    // Player settings, input manager, build settings, render manager, quality settings.
    for (int slot :
         {kPlayerSettingsSlot, kInputManagerSlot, kBuildSettingsSlot, kRenderManagerSlot, kQualitySettingsSlot})
        CreateDefaultManagers(slot, slot);
    return std::string();
}

std::string PlayerDependencies::PlayerLoadGlobalManagers(const char* path)
{
    // The bounds are inclusive, hence the minus one. Slots filled by PreloadGlobalManagers are
    // skipped, so only those still empty get a manager here; the path is not read.
    CreateDefaultManagers(0, kGlobalManagerCount - 1);
    return std::string();
}

void PlayerDependencies::ApplyOrientationSettings()
{
    PlayerSettings* settings = GetPlayerSettingsIfExists();
    ScreenManager* screen = GetScreenManagerPtr();
    if (settings == nullptr || screen == nullptr)
        return;
    // The order of the four flags is the contract with AutorotationMaskFromSettings, which sees
    // only positions: portrait, upside down, landscape right, landscape left.
    const bool allowed[4] = {settings->allowedAutorotateToPortrait, settings->allowedAutorotateToPortraitUpsideDown,
                             settings->allowedAutorotateToLandscapeRight, settings->allowedAutorotateToLandscapeLeft};
    const int mask = AutorotationMaskFromSettings(allowed);
    // Each bit is written whether set or not, so permissions from an earlier call do not linger. A
    // mask of 5, for example, allows 1 and 4 and forbids 2 and 8.
    for (int bit : {1, 2, 4, 8})
        screen->SetOrientationAllowed(bit, (mask & bit) != 0);
    screen->SetRequestedOrientation(RequestedOrientationFromSetting(settings->defaultScreenOrientation));
}

bool PlayerDependencies::ShouldStartGyroscope()
{
    return GetStartupRegistry().startGyroscope;
}

void PlayerDependencies::CreateEngineSingletons()
{
    // The platform's function is optional; without it no screen manager is made here, and the
    // screen queries below keep answering 0.
    if (GetScreenManagerPtr() == nullptr && GetPlayerPlatform().initScreenManager)
        GetPlayerPlatform().initScreenManager();
    if (GetGUIManagerPtr() == nullptr)
        SetGUIManager(new GUIManager());
}

void PlayerDependencies::DeleteEngineSingletons()
{
    delete GetGUIManagerPtr();
    SetGUIManager(nullptr);
    CleanupScreenManager();
}

void PlayerDependencies::DestroyObjectHighLevel(Object* object)
{
    // The qualification matters: the bare name would find this member first and call itself
    // without end. The message call below is qualified for the same reason.
    Mirel::DestroyObjectHighLevel(object);
}

void PlayerDependencies::SendMessageToAllGameObjects(const MessageIdentifier& message, MessageData& data)
{
    Mirel::SendMessageToAllGameObjects(message, data);
}

void PlayerDependencies::PlayerPrefsSync()
{
    if (GetPlayerPlatform().syncPreferences)
        GetPlayerPlatform().syncPreferences();
}

void PlayerDependencies::ClearScreenMouseAndCursorLock()
{
    if (ScreenManager* screen = GetScreenManagerPtr())
    {
        screen->SetMouseInsideScreen(false);
        screen->SetCursorLockAllowed(false);
    }
}

bool PlayerDependencies::GetQuitRequested()
{
    InputManager* input = GetInputManagerPtr();
    // The input manager's flag wins as soon as that manager exists; m_QuitRequested is read only
    // without one. SetQuitRequested makes the same choice, so the two must be changed together.
    return input ? input->ShouldQuit() : m_QuitRequested;
}

void PlayerDependencies::SetQuitRequested(bool quit)
{
    if (InputManager* input = GetInputManagerPtr())
        input->SetShouldQuit(quit);
    else
        m_QuitRequested = quit;
}

bool PlayerDependencies::GetTextFieldInput()
{
    InputManager* input = GetInputManagerPtr();
    return input && input->GetTextFieldInput();
}

void PlayerDependencies::ResetInputState()
{
    if (InputManager* input = GetInputManagerPtr())
        input->ResetInputState();
}

void PlayerDependencies::SetMouseInsideScreen(bool inside)
{
    if (ScreenManager* screen = GetScreenManagerPtr())
        screen->SetMouseInsideScreen(inside);
}

int PlayerDependencies::GetScreenWidth()
{
    ScreenManager* screen = GetScreenManagerPtr();
    return screen ? screen->GetWidth() : 0;
}

int PlayerDependencies::GetScreenHeight()
{
    ScreenManager* screen = GetScreenManagerPtr();
    return screen ? screen->GetHeight() : 0;
}

int PlayerDependencies::GetScreenRefreshRate()
{
    ScreenManager* screen = GetScreenManagerPtr();
    return screen ? screen->GetCurrentResolution().refreshRate : 0;
}

int PlayerDependencies::GetVSyncCount()
{
    QualitySettings* quality = GetQualitySettingsIfExists();
    return quality ? quality->GetCurrent().vSyncCount : 0;
}

// The player library alone has none of these.
bool PlayerLibraryDependencies::InitializeManagedRuntime(const std::vector<std::string>&, const std::string&)
{
    return true;
}
void PlayerLibraryDependencies::ShutdownManagedRuntime()
{
}
void PlayerLibraryDependencies::RegisterAllClasses()
{
}
void PlayerLibraryDependencies::InitializeShaderSystem()
{
}
void PlayerLibraryDependencies::ReleaseShaderSystem()
{
}
void PlayerLibraryDependencies::InitGyroscope()
{
}
void PlayerLibraryDependencies::LoadFirstLevel()
{
}
void PlayerLibraryDependencies::StopPreloadThread()
{
}
void PlayerLibraryDependencies::DeletePreloadManager()
{
}
void PlayerLibraryDependencies::FlushTextMeshes()
{
}
void PlayerLibraryDependencies::DestroyTemporaryRenderTextures()
{
}
void PlayerLibraryDependencies::SetAudioPause(bool)
{
}

void PlayerDependencies::ExitProcess(int status)
{
    // Pending console text has to reach the stream before the flush. std::exit does not return, so
    // code after a call to ExitProcess runs only with an override that returns.
    FlushPendingConsoleOutput();
    std::fflush(stdout);
    std::exit(status);
}

} // namespace Mirel
