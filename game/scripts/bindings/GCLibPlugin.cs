using System;
using System.Runtime.InteropServices;
using MirelEngine;

namespace Vexil
{
    // The game-centre module's entry points. Operation results: 6 none, 2
    // pending, 1 success, 0 failed. Flags read as yes only when exactly 1.
    public class GCLibPlugin : MonoBehaviour
    {
        [DllImport("__Internal")]
        public static extern void GCLib_Init();

        [DllImport("__Internal")]
        public static extern void GCLib_Shutdown();

        [DllImport("__Internal", EntryPoint = "GCLib_CheckSupported")]
        private static extern int GCLib_CheckSupportedFlag();

        public static bool GCLib_CheckSupported()
        {
            return GCLib_CheckSupportedFlag() == 1;
        }

        [DllImport("__Internal")]
        public static extern int GCLib_GetAuthenticationResult();

        [DllImport("__Internal")]
        public static extern void GCLib_AuthenticateUser();

        [DllImport("__Internal", EntryPoint = "GCLib_IsAuthenticated")]
        private static extern int GCLib_IsAuthenticatedFlag();

        public static bool GCLib_IsAuthenticated()
        {
            return GCLib_IsAuthenticatedFlag() == 1;
        }

        [DllImport("__Internal", EntryPoint = "GCLib_GetLocalPlayerPlayerID")]
        private static extern IntPtr GCLib_GetLocalPlayerPlayerIDText();

        public static string GCLib_GetLocalPlayerPlayerID()
        {
            return NativeText.Take(GCLib_GetLocalPlayerPlayerIDText(), "GCLib_GetLocalPlayerPlayerID");
        }

        [DllImport("__Internal", EntryPoint = "GCLib_IsLocalPlayerLoaded")]
        private static extern int GCLib_IsLocalPlayerLoadedFlag();

        public static bool GCLib_IsLocalPlayerLoaded()
        {
            return GCLib_IsLocalPlayerLoadedFlag() == 1;
        }

        [DllImport("__Internal", EntryPoint = "GCLib_GetLocalPlayerAlias")]
        private static extern IntPtr GCLib_GetLocalPlayerAliasText();

        public static string GCLib_GetLocalPlayerAlias()
        {
            return NativeText.Take(GCLib_GetLocalPlayerAliasText(), "GCLib_GetLocalPlayerAlias");
        }

        [DllImport("__Internal")]
        public static extern int GCLib_GetLocalPlayerUnderAge();

        [DllImport("__Internal")]
        public static extern void GCLib_SubmitScore(int score, int leaderboard);

        [DllImport("__Internal")]
        public static extern int GCLib_GetSubmitScoreResult();

        [DllImport("__Internal")]
        public static extern void GCLib_AcknowledgeSubmitScoreResult();

        [DllImport("__Internal")]
        public static extern void GCLib_RequestLeaderboardItems(int leaderboard, int first, int count, int timeScope, int playerScope);

        [DllImport("__Internal")]
        public static extern void GCLib_FreeRequestedLeaderboardItems();

        [DllImport("__Internal")]
        public static extern int GCLib_GetNumRequestedLeaderboardItems();

        [DllImport("__Internal")]
        public static extern int GCLib_GetLeaderboardItemScore(int item);

        [DllImport("__Internal")]
        public static extern int GCLib_GetLeaderboardItemRank(int item);

        [DllImport("__Internal", EntryPoint = "GCLib_GetLeaderboardItemFormattedScore")]
        private static extern IntPtr GCLib_GetLeaderboardItemFormattedScoreText(int item);

        public static string GCLib_GetLeaderboardItemFormattedScore(int item)
        {
            return NativeText.Take(GCLib_GetLeaderboardItemFormattedScoreText(item), "GCLib_GetLeaderboardItemFormattedScore");
        }

        [DllImport("__Internal", EntryPoint = "GCLib_GetLeaderboardItemPlayerID")]
        private static extern IntPtr GCLib_GetLeaderboardItemPlayerIDText(int item);

        public static string GCLib_GetLeaderboardItemPlayerID(int item)
        {
            return NativeText.Take(GCLib_GetLeaderboardItemPlayerIDText(item), "GCLib_GetLeaderboardItemPlayerID");
        }

        [DllImport("__Internal", EntryPoint = "GCLib_GetLeaderboardItemPlayerAlias")]
        private static extern IntPtr GCLib_GetLeaderboardItemPlayerAliasText(int item);

        public static string GCLib_GetLeaderboardItemPlayerAlias(int item)
        {
            return NativeText.Take(GCLib_GetLeaderboardItemPlayerAliasText(item), "GCLib_GetLeaderboardItemPlayerAlias");
        }

        [DllImport("__Internal")]
        public static extern int GCLib_GetLeaderboardItemLocalPlayerScore();

        [DllImport("__Internal")]
        public static extern int GCLib_GetLeaderboardItemLocalPlayerRank();

        [DllImport("__Internal", EntryPoint = "GCLib_GetLeaderboardItemLocalPlayerFormattedScore")]
        private static extern IntPtr GCLib_GetLeaderboardItemLocalPlayerFormattedScoreText();

        public static string GCLib_GetLeaderboardItemLocalPlayerFormattedScore()
        {
            return NativeText.Take(GCLib_GetLeaderboardItemLocalPlayerFormattedScoreText(), "GCLib_GetLeaderboardItemLocalPlayerFormattedScore");
        }

        [DllImport("__Internal")]
        public static extern int GCLib_GetRequestLeaderboardItemsResult();

        [DllImport("__Internal")]
        public static extern void GCLib_AcknowledgeRequestLeaderboardResult();

        [DllImport("__Internal")]
        public static extern int GCLib_AddLeaderboardDefinition(string identifier);

        [DllImport("__Internal")]
        public static extern int GCLib_GetLeaderboardDefinitionCount();

        [DllImport("__Internal")]
        public static extern int GCLib_AddAchievementDefinition(string identifier);

        [DllImport("__Internal")]
        public static extern int GCLib_GetAchievementDefinitionCount();

        [DllImport("__Internal")]
        public static extern void GCLib_SubmitAchievement(int achievement, float progress);

        [DllImport("__Internal", EntryPoint = "GCLib_GetAchievementIdentifier")]
        private static extern IntPtr GCLib_GetAchievementIdentifierText(int achievement);

        public static string GCLib_GetAchievementIdentifier(int achievement)
        {
            return NativeText.Take(GCLib_GetAchievementIdentifierText(achievement), "GCLib_GetAchievementIdentifier");
        }

        [DllImport("__Internal")]
        public static extern int GCLib_GetAchievementHidden(int achievement);

        [DllImport("__Internal")]
        public static extern float GCLib_GetAchievementProgress(int achievement);

        [DllImport("__Internal")]
        public static extern void GCLib_ResetAllAchievements();

        [DllImport("__Internal")]
        public static extern int GCLib_GetSubmitAchievementResult();

        [DllImport("__Internal")]
        public static extern void GCLib_AcknowledgeSubmitAchievementResult();

        [DllImport("__Internal")]
        public static extern int GCLib_GetResetAllAchievementsResult();

        [DllImport("__Internal")]
        public static extern void GCLib_AcknowledgeResetAllAchievementsResult();

        [DllImport("__Internal")]
        public static extern int GCLib_GetFriendCount();

        [DllImport("__Internal", EntryPoint = "GCLib_GetFriendAlias")]
        private static extern IntPtr GCLib_GetFriendAliasText(int friend);

        public static string GCLib_GetFriendAlias(int friend)
        {
            return NativeText.Take(GCLib_GetFriendAliasText(friend), "GCLib_GetFriendAlias");
        }

        [DllImport("__Internal", EntryPoint = "GCLib_GetFriendPlayerID")]
        private static extern IntPtr GCLib_GetFriendPlayerIDText(int friend);

        public static string GCLib_GetFriendPlayerID(int friend)
        {
            return NativeText.Take(GCLib_GetFriendPlayerIDText(friend), "GCLib_GetFriendPlayerID");
        }

        [DllImport("__Internal", EntryPoint = "GCLib_IsAllPlayerDataLoaded")]
        private static extern int GCLib_IsAllPlayerDataLoadedFlag();

        public static bool GCLib_IsAllPlayerDataLoaded()
        {
            return GCLib_IsAllPlayerDataLoadedFlag() == 1;
        }

        [DllImport("__Internal")]
        public static extern void GCLib_ShowLeaderboard(int leaderboard);
    }
}
