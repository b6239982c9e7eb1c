#include "Classes/AbsentServiceModules.h"

#include "Runtime/Misc/StartupRegistry.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace Mirel
{

const char* const kAbsentServiceLines[] = {
    "Contacts and mail: no service on this system (mail unsupported, no contacts)",
    "Game centre: no service on this system (unavailable, every request fails)",
    "Social network: no service on this system (logged out, no friends, no news, rating prompt count 0)",
    nullptr,
};

namespace AbsentServices
{

// Polled result codes. Mail and contacts: 0 idle, 2 failed. Game centre: 6
// none, 0 failed.
constexpr int kMailIdle = 0;
constexpr int kMailFailed = 2;
constexpr int kCentreNone = 6;
constexpr int kCentreFailed = 0;

struct State
{
    int composeMailResult = kMailIdle;
    int openContactsResult = kMailIdle;
    int authenticationResult = kCentreNone;
    int submitScoreResult = kCentreNone;
    int requestLeaderboardResult = kCentreNone;
    int submitAchievementResult = kCentreNone;
    int resetAchievementsResult = kCentreNone;
    std::vector<std::string> leaderboards;
    std::vector<std::string> achievements;
};

State s_State;

char* CopyOut(const std::string& text)
{
    char* copy = static_cast<char*>(std::malloc(text.size() + 1));
    if (copy != nullptr)
        std::memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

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

// ---- game centre ----

void GCLib_Init()
{
    State& state = s_State;
    state.authenticationResult = state.submitScoreResult = state.requestLeaderboardResult =
        state.submitAchievementResult = state.resetAchievementsResult = kCentreNone;
    state.leaderboards.clear();
    state.achievements.clear();
}
void GCLib_Shutdown()
{
}
int GCLib_CheckSupported()
{
    return 0;
}
int GCLib_GetAuthenticationResult()
{
    return s_State.authenticationResult;
}
void GCLib_AuthenticateUser()
{
    s_State.authenticationResult = kCentreFailed;
}
int GCLib_IsAuthenticated()
{
    return 0;
}
char* GCLib_GetLocalPlayerPlayerID()
{
    return nullptr;
}
int GCLib_IsLocalPlayerLoaded()
{
    return 0;
}
char* GCLib_GetLocalPlayerAlias()
{
    return nullptr;
}
int GCLib_GetLocalPlayerUnderAge()
{
    return 0;
}
void GCLib_SubmitScore(int, int)
{
    s_State.submitScoreResult = kCentreFailed;
}
int GCLib_GetSubmitScoreResult()
{
    return s_State.submitScoreResult;
}
void GCLib_AcknowledgeSubmitScoreResult()
{
    s_State.submitScoreResult = kCentreNone;
}
void GCLib_RequestLeaderboardItems(int, int, int, int, int)
{
    s_State.requestLeaderboardResult = kCentreFailed;
}
void GCLib_FreeRequestedLeaderboardItems()
{
}
int GCLib_GetNumRequestedLeaderboardItems()
{
    return 0;
}
int GCLib_GetLeaderboardItemScore(int)
{
    return 0;
}
int GCLib_GetLeaderboardItemRank(int)
{
    return 0;
}
char* GCLib_GetLeaderboardItemFormattedScore(int)
{
    return nullptr;
}
char* GCLib_GetLeaderboardItemPlayerID(int)
{
    return nullptr;
}
char* GCLib_GetLeaderboardItemPlayerAlias(int)
{
    return nullptr;
}
int GCLib_GetLeaderboardItemLocalPlayerScore()
{
    return 0;
}
int GCLib_GetLeaderboardItemLocalPlayerRank()
{
    return 0;
}
char* GCLib_GetLeaderboardItemLocalPlayerFormattedScore()
{
    return nullptr;
}
int GCLib_GetRequestLeaderboardItemsResult()
{
    return s_State.requestLeaderboardResult;
}
void GCLib_AcknowledgeRequestLeaderboardResult()
{
    s_State.requestLeaderboardResult = kCentreNone;
}
int GCLib_AddLeaderboardDefinition(const char* identifier)
{
    s_State.leaderboards.push_back(identifier ? identifier : "");
    return int(s_State.leaderboards.size()) - 1;
}
int GCLib_GetLeaderboardDefinitionCount()
{
    return int(s_State.leaderboards.size());
}
int GCLib_AddAchievementDefinition(const char* identifier)
{
    s_State.achievements.push_back(identifier ? identifier : "");
    return int(s_State.achievements.size()) - 1;
}
int GCLib_GetAchievementDefinitionCount()
{
    return int(s_State.achievements.size());
}
void GCLib_SubmitAchievement(int, float)
{
    s_State.submitAchievementResult = kCentreFailed;
}
char* GCLib_GetAchievementIdentifier(int index)
{
    if (index < 0 || size_t(index) >= s_State.achievements.size())
        return nullptr;
    return CopyOut(s_State.achievements[size_t(index)]);
}
int GCLib_GetAchievementHidden(int)
{
    return 0;
}
float GCLib_GetAchievementProgress(int)
{
    return 0.0f;
}
void GCLib_ResetAllAchievements()
{
    s_State.resetAchievementsResult = kCentreFailed;
}
int GCLib_GetSubmitAchievementResult()
{
    return s_State.submitAchievementResult;
}
void GCLib_AcknowledgeSubmitAchievementResult()
{
    s_State.submitAchievementResult = kCentreNone;
}
int GCLib_GetResetAllAchievementsResult()
{
    return s_State.resetAchievementsResult;
}
void GCLib_AcknowledgeResetAllAchievementsResult()
{
    s_State.resetAchievementsResult = kCentreNone;
}
int GCLib_GetFriendCount()
{
    return 0;
}
char* GCLib_GetFriendAlias(int)
{
    return nullptr;
}
char* GCLib_GetFriendPlayerID(int)
{
    return nullptr;
}
int GCLib_IsAllPlayerDataLoaded()
{
    return 0;
}
void GCLib_ShowLeaderboard(int)
{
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

    Enter(registry, "GCLib_Init", &GCLib_Init);
    Enter(registry, "GCLib_Shutdown", &GCLib_Shutdown);
    Enter(registry, "GCLib_CheckSupported", &GCLib_CheckSupported);
    Enter(registry, "GCLib_GetAuthenticationResult", &GCLib_GetAuthenticationResult);
    Enter(registry, "GCLib_AuthenticateUser", &GCLib_AuthenticateUser);
    Enter(registry, "GCLib_IsAuthenticated", &GCLib_IsAuthenticated);
    Enter(registry, "GCLib_GetLocalPlayerPlayerID", &GCLib_GetLocalPlayerPlayerID);
    Enter(registry, "GCLib_IsLocalPlayerLoaded", &GCLib_IsLocalPlayerLoaded);
    Enter(registry, "GCLib_GetLocalPlayerAlias", &GCLib_GetLocalPlayerAlias);
    Enter(registry, "GCLib_GetLocalPlayerUnderAge", &GCLib_GetLocalPlayerUnderAge);
    Enter(registry, "GCLib_SubmitScore", &GCLib_SubmitScore);
    Enter(registry, "GCLib_GetSubmitScoreResult", &GCLib_GetSubmitScoreResult);
    Enter(registry, "GCLib_AcknowledgeSubmitScoreResult", &GCLib_AcknowledgeSubmitScoreResult);
    Enter(registry, "GCLib_RequestLeaderboardItems", &GCLib_RequestLeaderboardItems);
    Enter(registry, "GCLib_FreeRequestedLeaderboardItems", &GCLib_FreeRequestedLeaderboardItems);
    Enter(registry, "GCLib_GetNumRequestedLeaderboardItems", &GCLib_GetNumRequestedLeaderboardItems);
    Enter(registry, "GCLib_GetLeaderboardItemScore", &GCLib_GetLeaderboardItemScore);
    Enter(registry, "GCLib_GetLeaderboardItemRank", &GCLib_GetLeaderboardItemRank);
    Enter(registry, "GCLib_GetLeaderboardItemFormattedScore", &GCLib_GetLeaderboardItemFormattedScore);
    Enter(registry, "GCLib_GetLeaderboardItemPlayerID", &GCLib_GetLeaderboardItemPlayerID);
    Enter(registry, "GCLib_GetLeaderboardItemPlayerAlias", &GCLib_GetLeaderboardItemPlayerAlias);
    Enter(registry, "GCLib_GetLeaderboardItemLocalPlayerScore", &GCLib_GetLeaderboardItemLocalPlayerScore);
    Enter(registry, "GCLib_GetLeaderboardItemLocalPlayerRank", &GCLib_GetLeaderboardItemLocalPlayerRank);
    Enter(registry, "GCLib_GetLeaderboardItemLocalPlayerFormattedScore",
          &GCLib_GetLeaderboardItemLocalPlayerFormattedScore);
    Enter(registry, "GCLib_GetRequestLeaderboardItemsResult", &GCLib_GetRequestLeaderboardItemsResult);
    Enter(registry, "GCLib_AcknowledgeRequestLeaderboardResult", &GCLib_AcknowledgeRequestLeaderboardResult);
    Enter(registry, "GCLib_AddLeaderboardDefinition", &GCLib_AddLeaderboardDefinition);
    Enter(registry, "GCLib_GetLeaderboardDefinitionCount", &GCLib_GetLeaderboardDefinitionCount);
    Enter(registry, "GCLib_AddAchievementDefinition", &GCLib_AddAchievementDefinition);
    Enter(registry, "GCLib_GetAchievementDefinitionCount", &GCLib_GetAchievementDefinitionCount);
    Enter(registry, "GCLib_SubmitAchievement", &GCLib_SubmitAchievement);
    Enter(registry, "GCLib_GetAchievementIdentifier", &GCLib_GetAchievementIdentifier);
    Enter(registry, "GCLib_GetAchievementHidden", &GCLib_GetAchievementHidden);
    Enter(registry, "GCLib_GetAchievementProgress", &GCLib_GetAchievementProgress);
    Enter(registry, "GCLib_ResetAllAchievements", &GCLib_ResetAllAchievements);
    Enter(registry, "GCLib_GetSubmitAchievementResult", &GCLib_GetSubmitAchievementResult);
    Enter(registry, "GCLib_AcknowledgeSubmitAchievementResult", &GCLib_AcknowledgeSubmitAchievementResult);
    Enter(registry, "GCLib_GetResetAllAchievementsResult", &GCLib_GetResetAllAchievementsResult);
    Enter(registry, "GCLib_AcknowledgeResetAllAchievementsResult", &GCLib_AcknowledgeResetAllAchievementsResult);
    Enter(registry, "GCLib_GetFriendCount", &GCLib_GetFriendCount);
    Enter(registry, "GCLib_GetFriendAlias", &GCLib_GetFriendAlias);
    Enter(registry, "GCLib_GetFriendPlayerID", &GCLib_GetFriendPlayerID);
    Enter(registry, "GCLib_IsAllPlayerDataLoaded", &GCLib_IsAllPlayerDataLoaded);
    Enter(registry, "GCLib_ShowLeaderboard", &GCLib_ShowLeaderboard);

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
