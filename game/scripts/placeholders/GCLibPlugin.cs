namespace Vexil
{
    // Placeholder of the game-centre binding: there is no game centre. It
    // answers unsupported, never signed in, with nothing defined, loaded or
    // pending; started operations fail at once.
    public static class GCLibPlugin
    {
        public const int kResultNone = 6, kResultPending = 2, kResultSuccess = 1, kResultFailed = 0;

        public static int GCLib_CheckSupported() { return 0; }
        public static int GCLib_GetAuthenticationResult() { return kResultNone; }
        public static int GCLib_IsAllPlayerDataLoaded() { return 0; }
        public static string GCLib_GetLocalPlayerPlayerID() { return null; }
        public static string GCLib_GetLocalPlayerAlias() { return null; }
        public static int GCLib_GetLeaderboardDefinitionCount() { return 0; }
        public static int GCLib_GetAchievementDefinitionCount() { return 0; }
        public static float GCLib_GetAchievementProgress(int index) { return 0f; }

        private static int s_SubmitScoreResult = kResultNone;
        private static int s_SubmitAchievementResult = kResultNone;
        private static int s_RequestLeaderboardResult = kResultNone;

        public static void GCLib_SubmitScore(int score, int board) { s_SubmitScoreResult = kResultFailed; }
        public static int GCLib_GetSubmitScoreResult() { return s_SubmitScoreResult; }
        public static void GCLib_AcknowledgeSubmitScoreResult() { s_SubmitScoreResult = kResultNone; }
        public static void GCLib_SubmitAchievement(int index, float percent) { s_SubmitAchievementResult = kResultFailed; }
        public static int GCLib_GetSubmitAchievementResult() { return s_SubmitAchievementResult; }
        public static void GCLib_AcknowledgeSubmitAchievementResult() { s_SubmitAchievementResult = kResultNone; }

        public static void GCLib_RequestLeaderboardItems(int board, int first, int count, int timeScope, int playerScope)
        {
            s_RequestLeaderboardResult = kResultFailed;
        }

        public static int GCLib_GetRequestLeaderboardItemsResult() { return s_RequestLeaderboardResult; }
        public static void GCLib_AcknowledgeRequestLeaderboardResult() { s_RequestLeaderboardResult = kResultNone; }
        public static void GCLib_FreeRequestedLeaderboardItems() { }
        public static int GCLib_GetNumRequestedLeaderboardItems() { return 0; }
        public static string GCLib_GetLeaderboardItemPlayerID(int index) { return null; }
        public static string GCLib_GetLeaderboardItemPlayerAlias(int index) { return null; }
        public static int GCLib_GetLeaderboardItemScore(int index) { return 0; }
    }
}
