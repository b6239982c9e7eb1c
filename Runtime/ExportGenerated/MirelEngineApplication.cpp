#include "Runtime/ExportGenerated/MirelEngineApplication.h"

#include "PlatformDependent/iPhonePlayer/PhoneSystemServices.h"
#include "PlatformDependent/iPhonePlayer/URLOpener.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/ExportGenerated/MirelEngineAsyncOperation.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/CaptureScreenshot.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Misc/PlayerHooks.h"
#include "Runtime/Misc/PlayerLevels.h"
#include "Runtime/Misc/PreloadManager.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PlatformServices.h"
#include "Runtime/Utilities/StringUtility.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>

namespace Mirel
{

namespace
{

// What scripts are told this player is: the phone's platform number and the
// engine's version text.
constexpr int kPlatformNumber = 8;
const char* const kEngineVersion = "3.4.0f5";

MonoString* EmptyString()
{
    return CreateManagedString("");
}

} // namespace

int Application_Get_Custom_PropPlatform()
{
    return kPlatformNumber;
}

MonoBoolean Application_Get_Custom_PropIsEditor()
{
    return 0;
}

MonoBoolean Application_Get_Custom_PropIsWebPlayer()
{
    return 0;
}

MonoBoolean Application_Get_Custom_PropWebSecurityEnabled()
{
    return 0;
}

MonoString* Application_Get_Custom_PropWebSecurityHostUrl()
{
    return EmptyString();
}

MonoString* Application_Get_Custom_PropMirelVersion()
{
    return CreateManagedString(kEngineVersion);
}

int Application_CUSTOM_GetBuildMirelVersion()
{
    BuildSettings* settings = GetBuildSettingsIfExists();
    return settings ? settings->GetVersionNumber() : 0;
}

// Nothing on this platform fills the two page strings.
MonoString* Application_Get_Custom_PropAbsoluteURL()
{
    return EmptyString();
}

MonoString* Application_Get_Custom_PropSrcValue()
{
    return EmptyString();
}

// The player acts on the request at the end of the frame.
void Application_CUSTOM_Quit()
{
    GetPlayerLibraryHooks().setQuitRequested(true);
}

void Application_CUSTOM_CancelQuit()
{
    GetPlayerLibraryHooks().setQuitRequested(false);
}

void Application_CUSTOM_OpenURL(MonoString* url)
{
    OpenURL(ConvertManagedString(url));
}

void Application_CUSTOM_Internal_ExternalCall(MonoString* script)
{
    ReportLogMessageString("External Call: " + ConvertManagedString(script), 0, MIREL_SOURCE_FILE, __LINE__,
                           kLogModeInfo, 0, 0);
}

// A script names a file of the documents folder, never a path: a name that
// could leave the folder is refused.
void Application_CUSTOM_CaptureScreenshot(MonoString* fileName)
{
    QueueScreenshot(ConvertManagedString(fileName));
}

void Application_CUSTOM_CommitSuicide(int type)
{
    switch (type)
    {
    case 0:
        printf("Committing suicide -- Intentionally Dereferencing NULL pointer\n");
        fflush(stdout);
        // An abnormal end of the process, without the undefined behaviour of
        // an actual null dereference.
        raise(SIGSEGV);
        abort();
    case 1:
        FatalErrorString("Intentionally caused fatal error");
        return;
    case 2:
        abort();
    default:
        return;
    }
}

void InvokeScriptLogCallback(const std::string& message, const std::string& stackTrace, int logType)
{
    MonoManager* manager = GetMonoManagerIfExists();
    if (!manager)
        return;
    MonoMethod* method = manager->GetCommonClasses().callLogCallback;
    if (!method)
        return;
    // A handler registered for any thread may be called on a thread that the
    // runtime does not know (it has no current domain): attached for the
    // call and detached after it, so that its exit needs no runtime.
    MonoThread* attached = mono_domain_get() ? nullptr : mono_thread_attach(GetManagedDomain());
    void* arguments[3] = {CreateManagedString(message), CreateManagedString(stackTrace), &logType};
    CallStaticMethod(method, arguments);
    if (attached)
        mono_thread_detach(attached);
}

void Application_CUSTOM_SetLogCallbackDefined(MonoBoolean defined, MonoBoolean threaded)
{
    SetLogCallback(defined ? &InvokeScriptLogCallback : nullptr, threaded != 0);
}

int Application_Get_Custom_PropBackgroundLoadingPriority()
{
    return GetPreloadManager().GetPriority();
}

void Application_Set_Custom_PropBackgroundLoadingPriority(int priority)
{
    GetPreloadManager().SetPriority(priority);
}

std::string EnsureFolderForScripts(const std::string& folder)
{
    if (folder.empty())
        return std::string();
    if (IsDirectoryCreated(folder))
        return folder;
    return CreateDirectoryRecursive(folder) && IsDirectoryCreated(folder) ? folder : std::string();
}

// The folder the player reads: the bundle's "Data", or the folder given on
// the command line.
MonoString* Application_Get_Custom_PropDataPath()
{
    return CreateManagedString(GetPlayerDataFolder(PlatformGetBundlePath()));
}

MonoString* Application_Get_Custom_PropPersistentDataPath()
{
    return CreateManagedString(EnsureFolderForScripts(PlatformGetDocumentsPath()));
}

MonoString* Application_Get_Custom_PropTemporaryCachePath()
{
    return CreateManagedString(EnsureFolderForScripts(PlatformGetCachesPath()));
}

MonoBoolean Application_Get_Custom_PropIsLoadingLevel()
{
    return GetPreloadManager().IsLoading() ? 1 : 0;
}

MonoBoolean Application_CUSTOM_CanStreamedLevelBeLoaded(int index)
{
    return index >= 0 && index < GetLevelCount() ? 1 : 0;
}

MonoBoolean Application_CUSTOM_CanStreamedLevelBeLoadedByName(MonoString* name)
{
    const std::string levelName = ConvertManagedString(name);
    BuildSettings* settings = GetBuildSettingsIfExists();
    if (settings && settings->GetLevelIndexByName(levelName) != -1)
        return 1;
    return IsBuildPlayerStreamLoaded(levelName) ? 1 : 0;
}

float Application_CUSTOM_GetStreamProgressForLevel(int index)
{
    return Application_CUSTOM_CanStreamedLevelBeLoaded(index) ? 1.0f : 0.0f;
}

float Application_CUSTOM_GetStreamProgressForLevelByName(MonoString*)
{
    return 1.0f;
}

int Application_Get_Custom_PropStreamedBytes()
{
    return 0;
}

MonoObject* Application_CUSTOM_LoadLevelAsync(MonoString* name, int index, MonoBoolean additive,
                                              MonoBoolean mustCompleteNextFrame)
{
    std::string levelFile;
    std::string sharedAssetsFile;
    int levelIndex = -1;
    if (!GetLevelFiles(ConvertManagedString(name), index, levelFile, sharedAssetsFile, levelIndex))
        return nullptr;
    PreloadLevelOperation* operation =
        GetPreloadManager().LoadLevel(levelFile, sharedAssetsFile, levelIndex,
                                      additive ? kLoadLevelAdditive : kLoadLevelSingle, mustCompleteNextFrame != 0);
    if (!operation)
        return nullptr;
    // The managed object takes a reference of its own; the caller's is
    // given back here.
    MonoObject* managed = CreateManagedAsyncOperation(operation);
    operation->Release();
    return managed;
}

} // namespace Mirel
