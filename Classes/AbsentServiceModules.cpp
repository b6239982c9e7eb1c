#include "Classes/AbsentServiceModules.h"
#include "Classes/GameCentre/GCLib.h"

#include "Runtime/Misc/StartupRegistry.h"

#include <string>

namespace Mirel
{

const char* const kAbsentServiceLines[] = {
    "Contacts and mail: no service on this system (mail unsupported, no contacts)",
    "Social network: no service on this system (logged out, no friends, no news, rating prompt count 0)",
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

// ---- social network: logged out, nothing to fetch, nothing pending ----

void Nothing()
{
}
void NothingFor(int)
{
}
int No()
{
    return 0;
}
int NoFor(int)
{
    return 0;
}
char* NoText()
{
    return nullptr;
}
char* NoTextFor(int)
{
    return nullptr;
}
int SL_GetFacebookFriendProfilePicPNG(int, unsigned char*)
{
    return 0;
}
void SL_PostToFacebook(const char*, const char*, const char*, const char*, const char*, const char*)
{
}
void SL_PublishImageToFacebook(const char*)
{
}
void SL_PostToUsersFacebook(const char*, const char*, const char*, const char*, const char*, const char*, const char*)
{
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

    // The social module: every call by its form.
    struct Social
    {
        const char* name;
        NativeEntryPoint function;
    };
    const auto entry = [](auto function) { return reinterpret_cast<NativeEntryPoint>(function); };
    const Social social[] = {
        {"SL_Init", entry(&Nothing)},
        {"SL_Shutdown", entry(&Nothing)},
        {"SL_GetNewCrossSellCount", entry(&No)},
        {"SL_LaunchCrossSell", entry(&Nothing)},
        {"SL_CanLaunchCrossSell", entry(&No)},
        {"SL_GrabbingCrossSellData", entry(&No)},
        {"SL_AcknowledgeCrossSell", entry(&Nothing)},
        {"SL_HaveMajorNews", entry(&No)},
        {"SL_HaveMinorNews", entry(&No)},
        {"SL_LaunchNews", entry(&Nothing)},
        {"SL_CanLaunchNews", entry(&No)},
        {"SL_GrabbingNews", entry(&No)},
        {"SL_AcknowledgeNews", entry(&Nothing)},
        {"SL_RequestFacebookDetails", entry(&Nothing)},
        {"SL_RequestingFacebookDetails", entry(&No)},
        {"SL_RequestFacebookFriends", entry(&Nothing)},
        {"SL_RequestingFacebookFriends", entry(&No)},
        {"SL_HaveFacebookFriends", entry(&No)},
        {"SL_GetFacebookFriendCount", entry(&No)},
        {"SL_GetFacebookFriendName", entry(&NoTextFor)},
        {"SL_GetFacebookFriendID", entry(&NoTextFor)},
        {"SL_RequestFacebookFriendProfilePic", entry(&NothingFor)},
        {"SL_RequestingFacebookFriendProfilePic", entry(&NoFor)},
        {"SL_FacebookFriendProfilePicRequestFailed", entry(&NoFor)},
        {"SL_HaveFacebookFriendProfilePic", entry(&NoFor)},
        {"SL_GetFacebookFriendProfilePicPNG", entry(&SL_GetFacebookFriendProfilePicPNG)},
        {"SL_GetFacebookFriendProfilePicPNGByteSize", entry(&NoFor)},
        {"SL_GetFacebookFriendProfilePicPNGWidth", entry(&NoFor)},
        {"SL_GetFacebookFriendProfilePicPNGHeight", entry(&NoFor)},
        {"SL_ClearFacebookFriendProfilePic", entry(&NothingFor)},
        {"SL_HaveFacebookDetails", entry(&No)},
        {"SL_GetFacebookName", entry(&NoText)},
        {"SL_GetFacebookID", entry(&NoText)},
        {"SL_GetFacebookEmail", entry(&NoText)},
        {"SL_LoginToFacebook", entry(&Nothing)},
        {"SL_LogoutOfFacebook", entry(&Nothing)},
        {"SL_PostToFacebook", entry(&SL_PostToFacebook)},
        {"SL_PublishImageToFacebook", entry(&SL_PublishImageToFacebook)},
        {"SL_GetLastPublishedImageFacebookLink", entry(&NoText)},
        {"SL_IsPublishingImageToFacebook", entry(&No)},
        {"SL_DidPublishToFacebook", entry(&No)},
        {"SL_PostToUsersFacebook", entry(&SL_PostToUsersFacebook)},
        {"SL_IsLoggingIntoFacebook", entry(&No)},
        {"SL_ClearLoggingIntoFacebook", entry(&Nothing)},
        {"SL_IsLoggedIntoFacebook", entry(&No)},
        {"SL_GetRankMeDialogShowCount", entry(&No)},
        {"SL_ResetRankMeDialogShowCount", entry(&Nothing)},
        {"SL_ShowRankMeDialog", entry(&Nothing)},
    };
    for (const Social& call : social)
        registry.RegisterNativeEntryPoint(call.name, call.function);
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
