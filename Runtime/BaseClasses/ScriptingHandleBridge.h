#pragma once

// How an engine object holds on to its managed wrapper: through a handle of
// the managed runtime's collector, strong while the object keeps the wrapper
// alive, weak while the wrapper may go. The core knows only this interface;
// the scripting bridge implements it over the runtime's handles and installs
// it when the runtime starts. Without it no wrapper can exist, so no handle
// is ever asked for.

#include <cstdint>

struct _MonoObject;

namespace Mirel
{

typedef _MonoObject* ScriptingObjectPtr;

class ScriptingHandleBridge
{
public:
    virtual ~ScriptingHandleBridge() {}

    // A handle that keeps the wrapper alive.
    virtual uint32_t NewStrongHandle(ScriptingObjectPtr wrapper) = 0;
    // A handle that lets the collector take the wrapper.
    virtual uint32_t NewWeakHandle(ScriptingObjectPtr wrapper) = 0;
    // The handle's wrapper; null once a weak handle's wrapper was collected.
    virtual ScriptingObjectPtr GetHandleTarget(uint32_t handle) = 0;
    virtual void FreeHandle(uint32_t handle) = 0;
};

void SetScriptingHandleBridge(ScriptingHandleBridge* bridge);
ScriptingHandleBridge* GetScriptingHandleBridge();

} // namespace Mirel
