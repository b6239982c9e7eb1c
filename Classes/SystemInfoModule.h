#pragma once

// The system-information module's functions that the shell calls. The module
// enters them among the native entry points by name; the shell finds them
// there each time, so that a module registered later (or a test's stand-in)
// is the one called. Without the module the answers are those of a device
// that has none: no platform code, no screenshot requested.

namespace Mirel
{

// SI_GetPlatform: the device code, or -1 without the module.
int SystemInfoGetPlatform();
// SI_ScreenshotRequested.
bool SystemInfoScreenshotRequested();
// SI_GetScreenshot: the module reads the bound colour buffer and writes it.
void SystemInfoGetScreenshot();
// SI_ClearScreenshotRequest.
void SystemInfoClearScreenshotRequest();

} // namespace Mirel
