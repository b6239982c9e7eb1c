#include "Runtime/Misc/PlayerGfxDevice.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Utilities/LogAssert.h"

namespace Mirel
{

int PlayerStartupGfxDevice()
{
    if (InitializeGfxDevice())
        return 0;
    PrintConsoleLevel5("   gfx device intialization failed\n");
    // The process ends next: the line must not stay in the pending console.
    FlushPendingConsoleOutput();
    return 1;
}

} // namespace Mirel
