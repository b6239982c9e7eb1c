/*
 * Keeps the installed handle bridge in one global pointer without owning it: replacing the bridge
 * deletes nothing, and the pointer starts null.
 */
#include "Runtime/BaseClasses/ScriptingHandleBridge.h"
#include "Runtime/Utilities/SeamRegistry.h"

namespace Mirel
{

namespace
{
ScriptingHandleBridge* gHandleBridge = nullptr;
}

void SetScriptingHandleBridge(ScriptingHandleBridge* bridge)
{
    gHandleBridge = bridge;
    SeamRegistry::Note("SetScriptingHandleBridge", bridge);
}

ScriptingHandleBridge* GetScriptingHandleBridge()
{
    return gHandleBridge;
}

} // namespace Mirel
