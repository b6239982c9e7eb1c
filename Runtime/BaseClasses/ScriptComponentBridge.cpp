#include "Runtime/BaseClasses/ScriptComponentBridge.h"

namespace Mirel
{

namespace
{
ScriptComponentBridge* gBridge = nullptr;
}

void SetScriptComponentBridge(ScriptComponentBridge* bridge)
{
    gBridge = bridge;
}

ScriptComponentBridge* GetScriptComponentBridge()
{
    return gBridge;
}

} // namespace Mirel
