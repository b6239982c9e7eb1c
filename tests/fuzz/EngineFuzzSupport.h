#pragma once

// For the fuzz targets that link the whole engine: every engine class
// registered and initialised, and the log kept quiet. Once per process.

#include "FuzzSupport.h"

#include "Classes/RegisterClasses.h"
#include "Runtime/BaseClasses/BaseObject.h"

namespace MirelFuzz
{

// True on the first call, when the engine was just started.
inline bool StartEngineOnce()
{
    static bool started = false;
    if (started)
        return false;
    started = true;
    Mirel::RegisterAllClasses();
    Mirel::Object::InitializeAllClasses();
    SilenceLog();
    return true;
}

} // namespace MirelFuzz
