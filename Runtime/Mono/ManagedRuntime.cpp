/*
 * Brings the managed runtime up and down and answers its questions about the host.
 * InitializeManagedRuntime prepares the environment and folders, creates the root domain, and only
 * then installs the handle bridge and the native functions that managed code calls. The flags, the
 * search folders and the host-name handle live in gScriptingState, which must exist before these
 * functions are used. The folders saved at start are what the platform-assembly test later
 * compares against.
 */
#include "Runtime/Mono/ManagedRuntime.h"

#include "Runtime/Export/InternalCallRegistration.h"
#include "Runtime/ExportGenerated/MirelEngineDebug.h"
#include "Runtime/Misc/StartupRegistry.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoRuntimeCompat.h"
#include "Runtime/Mono/MonoScriptingHandleBridge.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/ScriptingState.h"
#include "Runtime/Utilities/LogAssert.h"

#include <mono/utils/mono-dl-fallback.h>

#include <cstdio>
#include <cstring>

namespace Mirel
{

namespace
{

// --- the engine's additions to the runtime's own calls ---

MonoBoolean Environment_get_SocketSecurityEnabled()
{
    return gScriptingState->socketSecurityEnabled ? 1 : 0;
}

MonoString* Environment_get_EmbeddingHostName()
{
    // Zero means no string has been made yet. The first call creates it and keeps it alive through
    // a GC handle, and later calls return the same object. The handle is held by reference, so the
    // new value is stored in the domain state.
    uint32_t& handle = gScriptingState->domain.embeddingHostNameHandle;
    if (handle == 0)
        handle = mono_gchandle_new(reinterpret_cast<MonoObject*>(CreateManagedString("mono")), false);
    return reinterpret_cast<MonoString*>(mono_gchandle_get_target(handle));
}

// --- the native entry points of the maker's modules ---

// Scripts declare the entry points as external functions of the program
// itself ("__Internal"). Those names are found in the start-up registry, not
// among the program's exported symbols: the runtime's library map sends
// "__Internal" to a library name of our own that no file carries, and a
// loader fallback answers that name with the registry.
const char kNativeEntryPointLibrary[] = "MirelNativeEntryPoints";
// Only its address counts: the handle the loader fallback answers with.
const char kNativeEntryPointHandle = 0;

// Searches for the library name anywhere in the given name, so a folder, prefix or suffix added by
// the loader does not matter. Null tells the runtime that this fallback does not have the library.
void* OpenNativeEntryPoints(const char* name, int, char** error, void*)
{
    if (name != nullptr && std::strstr(name, kNativeEntryPointLibrary) != nullptr)
        return const_cast<char*>(&kNativeEntryPointHandle);
    if (error != nullptr)
        *error = nullptr;
    return nullptr;
}

// The handle is compared by address, so only the one given out by OpenNativeEntryPoints leads to a
// registry search. An unknown name gives null.
void* FindNativeEntryPointSymbol(void* handle, const char* name, char** error, void*)
{
    void* function = nullptr;
    if (handle == &kNativeEntryPointHandle && name != nullptr)
        function = reinterpret_cast<void*>(GetStartupRegistry().FindNativeEntryPoint(name));
    if (function == nullptr && error != nullptr)
        *error = nullptr;
    return function;
}

// The handle is the address of a constant, so there is nothing to release.
void* CloseNativeEntryPoints(void*, void*)
{
    return nullptr;
}

void RegisterRuntimeAdditions()
{
    // The loader fallback and the library map are process-wide, so they are added once, however
    // often this function runs. The internal calls below are registered on each run.
    static bool sEntryPointsMapped = false;
    if (!sEntryPointsMapped)
    {
        sEntryPointsMapped = true;
        mono_dl_fallback_register(&OpenNativeEntryPoints, &FindNativeEntryPointSymbol, &CloseNativeEntryPoints,
                                  nullptr);
        mono_dllmap_insert(nullptr, "__Internal", nullptr, kNativeEntryPointLibrary, nullptr);
    }
    mono_add_internal_call("System.Environment::get_SocketSecurityEnabled",
                           reinterpret_cast<const void*>(&Environment_get_SocketSecurityEnabled));
    mono_add_internal_call("System.Environment::get_EmbeddingHostName",
                           reinterpret_cast<const void*>(&Environment_get_EmbeddingHostName));
    mono_add_internal_call("System.IO.MirelLogWriter::WriteStringToMirelLog",
                           reinterpret_cast<const void*>(&WriteStringToMirelLog));
}

} // namespace

void PrepareManagedRuntimeEnvironment()
{
    MonoCompat::PrepareProcessEnvironment();
}

int InitializeManagedRuntime(const std::vector<std::string>& searchFolders, const std::string& configFolder)
{
    for (size_t i = 0; i < searchFolders.size(); ++i)
        PrintConsoleLevel5("Mono path[%d] = '%s'\n", int(i), searchFolders[i].c_str());

    ScriptingState& state = *gScriptingState;
    if (state.runtimeRunning || mono_get_root_domain() != nullptr)
        return 0;

    // The environment must be written before the root domain is created, because the runtime reads
    // it as it starts.
    MonoCompat::PrepareProcessEnvironment();
    MonoCompat::SetAssemblyAndConfigFolders(searchFolders, configFolder);
    // Kept for IsPlatformAssemblyPath, which treats exactly these folders as the platform's.
    state.platformFolders = searchFolders;
    MonoCompat::SetCodeGenerationDefaults();

    MonoDomain* domain = MonoCompat::CreateRootDomain("Mirel Root Domain");
    if (!domain)
        return 0;
    // Set only once the domain exists, so a failed start leaves IsManagedRuntimeRunning false.
    state.runtimeRunning = true;

    mono_thread_set_main(mono_thread_current());
    MonoCompat::SetLegacyUnhandledExceptionPolicy();
    MonoCompat::WatchMainThreadStackGuard();

    // The bridge and the internal calls must be in place before any script code runs, since
    // managed methods without a body find their native function through them.
    InstallScriptingHandleBridge();
    RegisterRuntimeAdditions();
    RegisterAllInternalCalls();
    return 1;
}

void ShutdownManagedRuntime()
{
    ScriptingState& state = *gScriptingState;
    if (!state.runtimeRunning)
        return;
    // Cleared before the shutdown itself, so code that asks during it already sees the runtime as
    // stopped, and a second call returns early.
    state.runtimeRunning = false;
    MonoCompat::ShutdownRuntime(mono_get_root_domain());
}

bool IsManagedRuntimeRunning()
{
    return gScriptingState->runtimeRunning;
}

void CountCompiledManagedMethods()
{
    MonoCompat::CountCompiledMethods();
}

long long GetCompiledManagedMethodCount()
{
    // After ShutdownManagedRuntime the answer is -1 again, because the running flag is cleared
    // there.
    return IsManagedRuntimeRunning() ? MonoCompat::GetCompiledMethodCount() : -1;
}

void SetCompiledManagedMethodsFrame(int frame)
{
    MonoCompat::SetCompiledMethodsFrame(frame);
}

void ConfigureRuntimeSecurity()
{
    MonoCompat::InstallPlatformAssemblyCallback(&IsPlatformAssemblyCallback);
    MonoCompat::SetSecurityAndVerifierModesOff();
    // Scripts see this value through System.Environment's get_SocketSecurityEnabled, which reads
    // the same flag.
    gScriptingState->socketSecurityEnabled = false;
}

bool IsPlatformAssemblyPath(const std::string& folder)
{
    for (const std::string& platformFolder : gScriptingState->platformFolders)
    {
        // Compares exact text, including case: a folder saved as "Data/Managed" matches neither
        // "Data/Managed/" nor "Data/Managed/Sub".
        if (platformFolder == folder)
            return true;
    }
    return false;
}

bool IsPlatformAssemblyCallback(const char* assemblyPath)
{
    // A null path becomes an empty one, so the steps below need no further check.
    std::string path = assemblyPath ? assemblyPath : "";
    for (char& c : path)
    {
        if (c == '\\')
            c = '/';
    }
    const size_t slash = path.rfind('/');
    // For example, "Data\Managed\Game.dll" has become "Data/Managed/Game.dll" and gives the folder
    // "Data/Managed". A bare file name has no slash and gives an empty folder.
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash);
    const bool platform = IsPlatformAssemblyPath(folder);
    if (platform)
        PrintConsoleLevel5("Platform assembly: %s (this message is harmless)\n", path.c_str());
    else
        PrintConsoleLevel5("Non platform assembly: %s (this message is harmless)\n", path.c_str());
    return platform;
}

bool GetSocketSecurityEnabled()
{
    return gScriptingState->socketSecurityEnabled;
}

} // namespace Mirel
