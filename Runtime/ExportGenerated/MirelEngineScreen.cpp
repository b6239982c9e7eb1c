#include "Runtime/ExportGenerated/MirelEngineScreen.h"

#include "Runtime/Misc/ScreenManager.h"

namespace Mirel
{

// Scripts may run before the platform made its screen manager (tests, tools):
// they then see an empty screen and their requests go nowhere.

ManagedResolution Screen_Get_Custom_PropCurrentResolution()
{
    ManagedResolution result = {0, 0, 0, 0};
    if (ScreenManager* screen = GetScreenManagerPtr())
    {
        const Resolution current = screen->GetCurrentResolution();
        result.width = current.width;
        result.height = current.height;
        result.refreshRate = current.refreshRate;
    }
    return result;
}

void Screen_CUSTOM_SetResolution(int width, int height, MonoBoolean fullScreen, int preferredRefreshRate)
{
    if (ScreenManager* screen = GetScreenManagerPtr())
        screen->RequestResolution(width, height, fullScreen != 0, preferredRefreshRate);
}

} // namespace Mirel
