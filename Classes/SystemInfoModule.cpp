#include "Classes/SystemInfoModule.h"
#include "Runtime/Misc/StartupRegistry.h"

namespace Mirel
{

namespace
{

// The table keeps every entry point as a plain function pointer; each name
// has one signature, restored here.
template <class Function>
Function FindEntryPoint(const char* name)
{
    return reinterpret_cast<Function>(GetStartupRegistry().FindNativeEntryPoint(name));
}

} // namespace

int SystemInfoGetPlatform()
{
    typedef int (*GetPlatform)();
    const GetPlatform function = FindEntryPoint<GetPlatform>("SI_GetPlatform");
    return function ? function() : -1;
}

bool SystemInfoScreenshotRequested()
{
    // A flag: exactly 1 is yes.
    typedef int (*ScreenshotRequested)();
    const ScreenshotRequested function = FindEntryPoint<ScreenshotRequested>("SI_ScreenshotRequested");
    return function && function() == 1;
}

void SystemInfoGetScreenshot()
{
    if (const NativeEntryPoint function = GetStartupRegistry().FindNativeEntryPoint("SI_GetScreenshot"))
        function();
}

void SystemInfoClearScreenshotRequest()
{
    if (const NativeEntryPoint function = GetStartupRegistry().FindNativeEntryPoint("SI_ClearScreenshotRequest"))
        function();
}

} // namespace Mirel
