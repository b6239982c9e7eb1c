/*
 * Runs a managed runtime beside the data builder and lends the build's own script manager to the
 * manager context while objects are prepared and written. Starting the support registers a prepare
 * hook and a cleanup hook with the builder. The two hooks share a pair of file-level pointers, so
 * a prepare that found a manager needs its cleanup before the next prepare.
 */
#include "tools/databuilder/ScriptSupport.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Mono/ManagedRuntime.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptingInstallation.h"
#include "tools/databuilder/DataBuilder.h"

#include <vector>

namespace Mirel
{

namespace
{

MonoManager* gBuildManager = nullptr;
GameManager* gPreviousManager = nullptr;

// The described script manager stands in the manager slot while the build
// lasts: it loads the assemblies it names, and the described scripts resolve
// their classes through it.
void PrepareScripts(const std::vector<Object*>& objects)
{
    for (Object* object : objects)
    {
        // With several managers in the list, the last one wins.
        if (MonoManager* manager = ObjectCast<MonoManager>(object))
            gBuildManager = manager;
    }
    if (!gBuildManager)
        return;
    gPreviousManager = GetManagerPtrFromContext(kMonoManagerSlot);
    SetManagerInContext(kMonoManagerSlot, gBuildManager);
    gBuildManager->AwakeObject(kDidLoadFromDisk);
    // A second pass, because a script may stand before the manager in the list.
    for (Object* object : objects)
    {
        if (MonoScript* script = ObjectCast<MonoScript>(object))
        {
            gBuildManager->RegisterScript(*script);
            script->AwakeObject(kDidLoadFromDisk);
        }
    }
}

void CleanupScripts()
{
    if (!gBuildManager)
        return;
    // Instances are released while the build's manager still holds the slot.
    if (const MonoManagerHooks& hooks = GetMonoManagerHooks(); hooks.releaseScriptInstances)
        hooks.releaseScriptInstances();
    SetManagerInContext(kMonoManagerSlot, gPreviousManager);
    gBuildManager = nullptr;
    gPreviousManager = nullptr;
}

} // namespace

bool StartDataBuilderScripts(const std::string& managedFolder, std::string& error)
{
    // "out/Managed" gives the base folder "out"; a plain "Managed" gives ".".
    const size_t slash = managedFolder.find_last_of('/');
    SetPlayerBaseFolder(slash == std::string::npos ? std::string(".") : managedFolder.substr(0, slash));
    if (InitializeManagedRuntime({managedFolder}, managedFolder) != 1)
    {
        error = "the managed runtime did not start over '" + managedFolder + "'";
        return false;
    }
    InstallScripting();
    DataBuilderScriptHooks hooks;
    hooks.prepare = PrepareScripts;
    hooks.cleanup = CleanupScripts;
    SetDataBuilderScriptHooks(hooks);
    return true;
}

void StopDataBuilderScripts()
{
    // Empty hooks go in first, so the builder no longer calls into a runtime that is being shut
    // down.
    SetDataBuilderScriptHooks(DataBuilderScriptHooks());
    UninstallScripting();
    ShutdownManagedRuntime();
}

} // namespace Mirel
