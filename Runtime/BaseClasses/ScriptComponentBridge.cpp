/*
 * Holds the one installed script bridge and notes each change in SeamRegistry; the getter returns
 * null until one is installed.
 */
#include "Runtime/BaseClasses/ScriptComponentBridge.h"
#include "Runtime/Utilities/SeamRegistry.h"

namespace Mirel
{

namespace
{
ScriptComponentBridge* gBridge = nullptr;
}

void SetScriptComponentBridge(ScriptComponentBridge* bridge)
{
    gBridge = bridge;
    SeamRegistry::Note("SetScriptComponentBridge", bridge);
}

ScriptComponentBridge* GetScriptComponentBridge()
{
    return gBridge;
}

} // namespace Mirel
