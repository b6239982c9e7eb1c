#include "Classes/AbsentServiceModules.h"
#include "Classes/GameCentre/GCLib.h"
#include "Classes/Social/SocialLib.h"

#include "Runtime/Misc/StartupRegistry.h"

#include <string>

namespace Mirel
{

const char* const kAbsentServiceLines[] = {
    "Contacts and mail: no service on this system (mail unsupported, no contacts)",
    nullptr,
};

namespace AbsentServices
{

// Polled result codes of mail and contacts: 0 idle, 2 failed.
constexpr int kMailIdle = 0;
constexpr int kMailFailed = 2;

struct State
{
    int composeMailResult = kMailIdle;
    int openContactsResult = kMailIdle;
};

State s_State;

// ---- debug output ----

void Log(const char*)
{
}

// ---- contacts and mail ----

void CL_Init()
{
    s_State.composeMailResult = kMailIdle;
    s_State.openContactsResult = kMailIdle;
}
void CL_Shutdown()
{
}
int CL_IsComposeMailSupported()
{
    return 0;
}
int CL_CanComposeMail()
{
    return 0;
}
void CL_TriggerComposeMail(const char*, const char*, const char*, const char*, const char*, int, const char*,
                           const char*, const char*)
{
    s_State.composeMailResult = kMailFailed;
}
int CL_GetTriggerComposeMailResult()
{
    return s_State.composeMailResult;
}
void CL_AcknowledgeTriggerComposeMailResult()
{
    s_State.composeMailResult = kMailIdle;
}
void CL_TriggerOpenContacts()
{
    s_State.openContactsResult = kMailFailed;
}
int CL_GetTriggerOpenContactsResult()
{
    return s_State.openContactsResult;
}
char* CL_GetTriggerOpenContactsValue()
{
    return nullptr;
}
void CL_AcknowledgeTriggerOpenContactsResult()
{
    s_State.openContactsResult = kMailIdle;
}

template <class Function>
void Enter(StartupRegistry& registry, const char* name, Function function)
{
    registry.RegisterNativeEntryPoint(name, reinterpret_cast<NativeEntryPoint>(function));
}

void ResetAbsentServiceModules()
{
    s_State = State();
}

void RegisterAbsentServiceEntryPoints()
{
    StartupRegistry& registry = GetStartupRegistry();
    Enter(registry, "CL_Init", &CL_Init);
    Enter(registry, "CL_Shutdown", &CL_Shutdown);
    Enter(registry, "CL_IsComposeMailSupported", &CL_IsComposeMailSupported);
    Enter(registry, "CL_CanComposeMail", &CL_CanComposeMail);
    Enter(registry, "CL_TriggerComposeMail", &CL_TriggerComposeMail);
    Enter(registry, "CL_GetTriggerComposeMailResult", &CL_GetTriggerComposeMailResult);
    Enter(registry, "CL_AcknowledgeTriggerComposeMailResult", &CL_AcknowledgeTriggerComposeMailResult);
    Enter(registry, "CL_TriggerOpenContacts", &CL_TriggerOpenContacts);
    Enter(registry, "CL_GetTriggerOpenContactsResult", &CL_GetTriggerOpenContactsResult);
    Enter(registry, "CL_GetTriggerOpenContactsValue", &CL_GetTriggerOpenContactsValue);
    Enter(registry, "CL_AcknowledgeTriggerOpenContactsResult", &CL_AcknowledgeTriggerOpenContactsResult);
    Enter(registry, "Log", &Log);

    RegisterGameCentreEntryPoints();

    RegisterSocialEntryPoints();
}

} // namespace AbsentServices

void ResetAbsentServiceModules()
{
    AbsentServices::ResetAbsentServiceModules();
}

void RegisterAbsentServiceEntryPoints()
{
    AbsentServices::RegisterAbsentServiceEntryPoints();
}

} // namespace Mirel
