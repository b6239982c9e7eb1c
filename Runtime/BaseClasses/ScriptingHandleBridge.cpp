#include "Runtime/BaseClasses/ScriptingHandleBridge.h"

namespace Mirel
{

namespace
{
ScriptingHandleBridge* gHandleBridge = nullptr;
}

void SetScriptingHandleBridge(ScriptingHandleBridge* bridge)
{
    gHandleBridge = bridge;
}

ScriptingHandleBridge* GetScriptingHandleBridge()
{
    return gHandleBridge;
}

} // namespace Mirel
