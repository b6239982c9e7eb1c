#include "Runtime/Mono/MonoScriptingHandleBridge.h"

#include "Runtime/BaseClasses/ScriptingHandleBridge.h"
#include "Runtime/Mono/MonoIncludes.h"

namespace Mirel
{

namespace
{

// Handles are pinned: the Boehm collector moves no objects, and wrappers
// are read by native code through the handle's target.
class MonoScriptingHandleBridge : public ScriptingHandleBridge
{
public:
    uint32_t NewStrongHandle(ScriptingObjectPtr wrapper) override { return mono_gchandle_new(wrapper, true); }
    uint32_t NewWeakHandle(ScriptingObjectPtr wrapper) override { return mono_gchandle_new_weakref(wrapper, true); }
    ScriptingObjectPtr GetHandleTarget(uint32_t handle) override { return mono_gchandle_get_target(handle); }
    void FreeHandle(uint32_t handle) override { mono_gchandle_free(handle); }
};

MonoScriptingHandleBridge gHandleBridge;

} // namespace

void InstallScriptingHandleBridge()
{
    SetScriptingHandleBridge(&gHandleBridge);
}

} // namespace Mirel
