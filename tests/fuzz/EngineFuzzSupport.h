#pragma once

// For the fuzz targets that link the whole engine: every engine class
// registered and initialised, and the log kept quiet. Once per process.

#include "FuzzSupport.h"

#include "Classes/RegisterClasses.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"

namespace MirelFuzz
{

// True on the first call, when the engine was just started.
inline bool StartEngineOnce()
{
    static bool started = false;
    if (started)
        return false;
    started = true;
    InstallLayersOnce();
    // The player's order: classes, message identifiers, manager slots, then
    // the classes' post-initialisation (update lists, message handlers, the
    // render-buffer pool) before the handler tables are built. Objects read
    // before it would find none of them.
    Mirel::RegisterAllClasses();
    Mirel::Object::InitializeAllClasses();
    Mirel::GameObject::InitializeMessageIdentifiers();
    Mirel::GetManagerContext().InitializeClassIDs();
    Mirel::Object::CallPostInitializeForAllClasses();
    Mirel::GameObject::InitializeMessageHandlers();
    SilenceLog();
    return true;
}

} // namespace MirelFuzz
