#include "Classes/RegisterMonoModules.h"
#include "Classes/AbsentServiceModules.h"
#include "Classes/DeviceSettings.h"
#include "Classes/MetricsLib.h"
#include "Classes/MotionLib.h"
#include "Classes/PushNotifications.h"
#include "Classes/SystemInfoLib.h"
#include "Runtime/Misc/StartupRegistry.h"

namespace Mirel
{

void RegisterMonoModules()
{
    StartupRegistry& registry = GetStartupRegistry();
    registry.startGyroscope = false;

    // Plug-in bindings and the early script first, the framework last.
    const char* const assemblies[] = {
        "Assembly-CSharp-firstpass",
        "Assembly-MirelScript-firstpass",
        "Assembly-MirelScript",
        "Boo.Lang",
        "System",
        "MirelEngine",
        "MirelScript.Lang",
        "mscorlib",
    };
    for (const char* assembly : assemblies)
        registry.RegisterMonoModule(assembly);

    // The native modules' entry points, each entered in its place in the
    // table (the player does not start while one is missing): contacts and
    // mail, log, game centre and social network (services this system does
    // not have), analytics, motion, system information, and the shell's own
    // push notifications.
    RegisterAbsentServiceEntryPoints();
    RegisterMetricsEntryPoints();
    RegisterMotionEntryPoints();
    RegisterPushNotificationEntryPoints();
    RegisterSystemInfoEntryPoints();
    // The device settings, for the scripts.
    RegisterDeviceSettingsEntryPoint();
}

} // namespace Mirel
