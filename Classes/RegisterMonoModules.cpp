#include "Classes/RegisterMonoModules.h"
#include "Classes/DeviceSettings.h"
#include "Classes/PushNotifications.h"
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

    // The native modules' entry points (contacts and mail, log, game centre,
    // analytics, motion, push notifications, social network, system
    // information) are entered by each module in its group's place
    // (StartupRegistry::RegisterNativeEntryPoint) as the modules are built.

    // Push notifications: the shell's own.
    RegisterPushNotificationEntryPoints();
    // The device settings, for the scripts.
    RegisterDeviceSettingsEntryPoint();
}

} // namespace Mirel
