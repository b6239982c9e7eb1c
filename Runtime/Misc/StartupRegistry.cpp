#include "Runtime/Misc/StartupRegistry.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstring>

namespace Mirel
{

// Every module is built: each group registers all its entry points.
const NativeEntryPointGroup kNativeEntryPointGroups[kNativeEntryPointGroupCount] = {
    {"CL_", 11}, {"Log", 1}, {"GCLib_", 44}, {"MP_", 6}, {"MotLib_", 12}, {"PN_", 18}, {"SL_", 48}, {"SI_", 28},
};

// The entry points by name, group by group, each group in its modules'
// registration order.
const char* const kNativeEntryPointNames[kNativeEntryPointCount] = {
    "CL_Init",
    "CL_Shutdown",
    "CL_IsComposeMailSupported",
    "CL_CanComposeMail",
    "CL_TriggerComposeMail",
    "CL_GetTriggerComposeMailResult",
    "CL_AcknowledgeTriggerComposeMailResult",
    "CL_TriggerOpenContacts",
    "CL_GetTriggerOpenContactsResult",
    "CL_GetTriggerOpenContactsValue",
    "CL_AcknowledgeTriggerOpenContactsResult",
    "Log",
    "GCLib_Init",
    "GCLib_Shutdown",
    "GCLib_CheckSupported",
    "GCLib_GetAuthenticationResult",
    "GCLib_AuthenticateUser",
    "GCLib_IsAuthenticated",
    "GCLib_GetLocalPlayerPlayerID",
    "GCLib_IsLocalPlayerLoaded",
    "GCLib_GetLocalPlayerAlias",
    "GCLib_GetLocalPlayerUnderAge",
    "GCLib_SubmitScore",
    "GCLib_GetSubmitScoreResult",
    "GCLib_AcknowledgeSubmitScoreResult",
    "GCLib_RequestLeaderboardItems",
    "GCLib_FreeRequestedLeaderboardItems",
    "GCLib_GetNumRequestedLeaderboardItems",
    "GCLib_GetLeaderboardItemScore",
    "GCLib_GetLeaderboardItemRank",
    "GCLib_GetLeaderboardItemFormattedScore",
    "GCLib_GetLeaderboardItemPlayerID",
    "GCLib_GetLeaderboardItemPlayerAlias",
    "GCLib_GetLeaderboardItemLocalPlayerScore",
    "GCLib_GetLeaderboardItemLocalPlayerRank",
    "GCLib_GetLeaderboardItemLocalPlayerFormattedScore",
    "GCLib_GetRequestLeaderboardItemsResult",
    "GCLib_AcknowledgeRequestLeaderboardResult",
    "GCLib_AddLeaderboardDefinition",
    "GCLib_GetLeaderboardDefinitionCount",
    "GCLib_AddAchievementDefinition",
    "GCLib_GetAchievementDefinitionCount",
    "GCLib_SubmitAchievement",
    "GCLib_GetAchievementIdentifier",
    "GCLib_GetAchievementHidden",
    "GCLib_GetAchievementProgress",
    "GCLib_ResetAllAchievements",
    "GCLib_GetSubmitAchievementResult",
    "GCLib_AcknowledgeSubmitAchievementResult",
    "GCLib_GetResetAllAchievementsResult",
    "GCLib_AcknowledgeResetAllAchievementsResult",
    "GCLib_GetFriendCount",
    "GCLib_GetFriendAlias",
    "GCLib_GetFriendPlayerID",
    "GCLib_IsAllPlayerDataLoaded",
    "GCLib_ShowLeaderboard",
    "MP_StartSession",
    "MP_RestartSession",
    "MP_EndSession",
    "MP_LogEvent",
    "MP_EndTimedLogEvent",
    "MP_SetEventLogging",
    "MotLib_Init",
    "MotLib_Shutdown",
    "MotLib_IsAccelSupported",
    "MotLib_IsFullMotionSupported",
    "MotLib_StartAccel",
    "MotLib_StartFullMotion",
    "MotLib_Stop",
    "MotLib_Running",
    "MotLib_GetAccel",
    "MotLib_GetRotation",
    "MotLib_ResetGravity",
    "MotLib_DataAvailable",
    "PN_GetPushNotificationCount",
    "PN_GetNotificationAlert",
    "PN_GetNotificationBadge",
    "PN_GetNotificationSound",
    "PN_GetNotificationCustomVal",
    "PN_GetNotificationViewText",
    "PN_GetNotificationBeenSeen",
    "PN_SetNotificationBeenSeen",
    "PN_ClearNotification",
    "PN_AlertsEnabled",
    "PN_SoundsEnabled",
    "PN_BadgesEnabled",
    "PN_SetBadgeNumber",
    "PN_GetBadgeNumber",
    "PN_AlertOpen",
    "PN_GetAlertResult",
    "PN_AcknowledgeAlertResult",
    "PN_ShowAlert",
    "SL_Init",
    "SL_Shutdown",
    "SL_GetNewCrossSellCount",
    "SL_LaunchCrossSell",
    "SL_CanLaunchCrossSell",
    "SL_GrabbingCrossSellData",
    "SL_AcknowledgeCrossSell",
    "SL_HaveMajorNews",
    "SL_HaveMinorNews",
    "SL_LaunchNews",
    "SL_CanLaunchNews",
    "SL_GrabbingNews",
    "SL_AcknowledgeNews",
    "SL_RequestFacebookDetails",
    "SL_RequestingFacebookDetails",
    "SL_RequestFacebookFriends",
    "SL_RequestingFacebookFriends",
    "SL_HaveFacebookFriends",
    "SL_GetFacebookFriendCount",
    "SL_GetFacebookFriendName",
    "SL_GetFacebookFriendID",
    "SL_RequestFacebookFriendProfilePic",
    "SL_RequestingFacebookFriendProfilePic",
    "SL_FacebookFriendProfilePicRequestFailed",
    "SL_HaveFacebookFriendProfilePic",
    "SL_GetFacebookFriendProfilePicPNG",
    "SL_GetFacebookFriendProfilePicPNGByteSize",
    "SL_GetFacebookFriendProfilePicPNGWidth",
    "SL_GetFacebookFriendProfilePicPNGHeight",
    "SL_ClearFacebookFriendProfilePic",
    "SL_HaveFacebookDetails",
    "SL_GetFacebookName",
    "SL_GetFacebookID",
    "SL_GetFacebookEmail",
    "SL_LoginToFacebook",
    "SL_LogoutOfFacebook",
    "SL_PostToFacebook",
    "SL_PublishImageToFacebook",
    "SL_GetLastPublishedImageFacebookLink",
    "SL_IsPublishingImageToFacebook",
    "SL_DidPublishToFacebook",
    "SL_PostToUsersFacebook",
    "SL_IsLoggingIntoFacebook",
    "SL_ClearLoggingIntoFacebook",
    "SL_IsLoggedIntoFacebook",
    "SL_GetRankMeDialogShowCount",
    "SL_ResetRankMeDialogShowCount",
    "SL_ShowRankMeDialog",
    "SI_GetAppName",
    "SI_GetAppVersion",
    "SI_GetPlatform",
    "SI_GetHardwareTypeString",
    "SI_DeviceIsMultitasking",
    "SI_GetHardwareID",
    "SI_GetHardwareIDSHA1HashDigest",
    "SI_IsConnectedToWeb",
    "SI_GetLeaderboardHostRoot",
    "SI_GetAsynchHostRoot",
    "SI_GetPNSHostRoot",
    "SI_GetBuildDate",
    "SI_GetBuildTime",
    "SI_SetScreenshotPath",
    "SI_GetScreenshot",
    "SI_HaveLastScreenshot",
    "SI_GetLastScreenshotFilename",
    "SI_PutLastScreenshotInAlbum",
    "SI_RemoveLastScreenshot",
    "SI_RequestScreenshot",
    "SI_ScreenshotRequested",
    "SI_ClearScreenshotRequest",
    "SI_GetOpenURLReq",
    "SI_HaveOpenURLReq",
    "SI_AcknowledgeOpenURLReq",
    "SI_AppIsHD",
    "SI_GetAppPurchaseLink",
    "SI_GoToAppPurchaseLink",
};

void StartupRegistry::RegisterMonoModule(const std::string& assemblyName)
{
    m_MonoModules.push_back(assemblyName);
}

int StartupRegistry::GetNativeEntryPointIndex(const char* name)
{
    if (name == nullptr)
        return -1;
    for (size_t i = 0; i < kNativeEntryPointCount; ++i)
        if (std::strcmp(name, kNativeEntryPointNames[i]) == 0)
            return int(i);
    return -1;
}

int StartupRegistry::GetNativeEntryPointGroup(const char* name)
{
    int index = GetNativeEntryPointIndex(name);
    if (index < 0)
        return -1;
    for (size_t i = 0; i < kNativeEntryPointGroupCount; ++i)
    {
        if (index < kNativeEntryPointGroups[i].count)
            return int(i);
        index -= kNativeEntryPointGroups[i].count;
    }
    return -1;
}

bool StartupRegistry::RegisterNativeEntryPoint(const char* name, NativeEntryPoint function)
{
    const int index = GetNativeEntryPointIndex(name);
    if (index < 0 || function == nullptr)
    {
        ErrorString(std::string("Native entry point '") + (name ? name : "") + "' cannot be registered" +
                    (index < 0 && name != nullptr ? ": no module has an entry point of that name" : ""));
        return false;
    }
    if (m_NativeEntryPoints[index] != nullptr)
    {
        ErrorString(std::string("Native entry point '") + name + "' is already registered");
        return false;
    }
    m_NativeEntryPoints[index] = function;
    return true;
}

bool StartupRegistry::RegisterShellEntryPoint(const char* name, NativeEntryPoint function)
{
    if (name == nullptr || *name == 0 || function == nullptr || GetNativeEntryPointGroup(name) >= 0)
    {
        ErrorString(std::string("Shell entry point '") + (name ? name : "") + "' cannot be registered");
        return false;
    }
    if (FindNativeEntryPoint(name) != nullptr)
    {
        ErrorString(std::string("Shell entry point '") + name + "' is already registered");
        return false;
    }
    m_ShellEntryPoints.push_back(Entry{name, function});
    return true;
}

NativeEntryPoint StartupRegistry::FindNativeEntryPoint(const std::string& name) const
{
    const int index = GetNativeEntryPointIndex(name.c_str());
    if (index >= 0)
        return m_NativeEntryPoints[index];
    for (const Entry& entry : m_ShellEntryPoints)
        if (entry.name == name)
            return entry.function;
    return nullptr;
}

std::vector<std::string> StartupRegistry::GetNativeEntryPointNames() const
{
    std::vector<std::string> names;
    for (size_t i = 0; i < kNativeEntryPointCount; ++i)
        if (m_NativeEntryPoints[i] != nullptr)
            names.push_back(kNativeEntryPointNames[i]);
    return names;
}

std::string StartupRegistry::FirstMissingNativeEntryPoint() const
{
    for (size_t i = 0; i < kNativeEntryPointCount; ++i)
        if (m_NativeEntryPoints[i] == nullptr)
            return kNativeEntryPointNames[i];
    return std::string();
}

void StartupRegistry::Clear()
{
    m_MonoModules.clear();
    for (NativeEntryPoint& function : m_NativeEntryPoints)
        function = nullptr;
    m_ShellEntryPoints.clear();
    startGyroscope = true;
}

StartupRegistry& GetStartupRegistry()
{
    static StartupRegistry registry;
    return registry;
}

} // namespace Mirel
