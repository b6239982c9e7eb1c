#pragma once

// The system-information module: the SI_ entry points that answer the
// scripts and the shell about the device and the build. On Linux the device
// is described by the settings file (the machine name, the service hosts,
// the reachability override, the application's name and version); the
// hardware identifier is made once per installation and kept in the user's
// data folder; screenshots are read from the bound colour buffer and written
// as JPEG files.

#include <functional>
#include <string>

namespace Mirel
{

// Enters the 28 SI_ functions among the native entry points.
void RegisterSystemInfoEntryPoints();

// The device code of a machine name: the table's exact names first, then the
// names that contain "iPod" (2), "iPhone" (8), "iPad2" (10), "iPad" (9); any
// other name is 0.
int SystemInfoDeviceCodeOfMachine(const std::string& machine);
// The hardware type name of a device code ("IPOD_1ST" ... "MAC"); empty for a
// code outside the table.
const char* SystemInfoHardwareTypeName(int code);

// The file that keeps the installation's hardware identifier.
std::string SystemInfoHardwareIDPath();

// A link the game was opened with that no module took: the scripts read it
// with SI_GetOpenURLReq until they acknowledge it (a later link replaces
// one not yet acknowledged).
void SetSystemInfoOpenURLRequest(const std::string& url);

// What the module reads of the world, for tests: the time in seconds since
// 1970 and the reachability probe (1 reachable, 0 not). Empty functions
// bring back the system's.
struct SystemInfoSources
{
    std::function<double()> now;
    std::function<int()> probeReachability;
};
void SetSystemInfoSources(const SystemInfoSources& sources);
// Forgets everything the module worked out or was given (device code,
// identifier, reachability, screenshot and open-URL state).
void ResetSystemInfoModule();

} // namespace Mirel
