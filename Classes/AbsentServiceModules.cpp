#include "Classes/AbsentServiceModules.h"
#include "Classes/Contacts/ContactsLib.h"
#include "Classes/GameCentre/GCLib.h"

#include "Runtime/Misc/StartupRegistry.h"

#include <string>

namespace Mirel
{

const char* const kAbsentServiceLines[] = {
    "Social network: no service on this system (logged out, no friends, no news, rating prompt count 0)",
    nullptr,
};

namespace AbsentServices
{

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

void RegisterAbsentServiceEntryPoints()
{
    StartupRegistry& registry = GetStartupRegistry();
    // The contacts and mail module (with "Log") and the local game centre
    // come first, in the order of the entry-point table.
    RegisterContactsEntryPoints();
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
    ResetContactsModule();
}

void RegisterAbsentServiceEntryPoints()
{
    AbsentServices::RegisterAbsentServiceEntryPoints();
}

} // namespace Mirel
