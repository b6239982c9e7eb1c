using System;
using System.Globalization;
using System.Security.Cryptography;
using System.Text;
using MirelEngine;

namespace Vexil
{
    // The per-frame update: the profile switch first, then at most one step
    // of one of two background jobs, never blocking a frame.
    //  - The game-centre synchronisation (after every profile switch): takes
    //    the achievements the game centre reports complete, downloads the
    //    friends' boards and asks the leaderboard host for its current period.
    //  - The submission pass (after a switch, or when a screen asks): submits
    //    the best scores and earned achievements to the game centre and posts
    //    the best and period records to the leaderboard host.
    // With neither running, stale period records are reset and the profile
    // is saved once more than 15 changes have piled up. A job asked for while
    // the device is offline is dropped.
    public partial class ProfileManager
    {
        public static bool syncRequested, syncRunning;
        public static bool syncStartDone, syncAchievementsDone, syncBoardsDone, syncPeriodDone;
        public static int syncIndex;
        public static bool submitRequested, submitRunning;
        public static bool submitScoresDone, submitAchievementsDone, submitPostsDone;
        public static int submitIndex;
        public static float submitTimer;
        public static WWW pendingRequest;
        public static int leaderboardPeriod;

        // Where the jobs read the leaderboard host's root, whether the web
        // is reachable and the device's identifier (the system-information
        // module).
        public static Func<string> leaderboardHostRoot;
        public static Func<bool> webReachable;
        public static Func<string> hardwareId;

        // No job asked for or running, the platform's host, reachability and
        // identifier.
        private static void ResetSyncState()
        {
            syncRequested = syncRunning = false;
            syncStartDone = syncAchievementsDone = syncBoardsDone = syncPeriodDone = false;
            syncIndex = 0;
            submitRequested = submitRunning = false;
            submitScoresDone = submitAchievementsDone = submitPostsDone = false;
            submitIndex = 0;
            submitTimer = 0f;
            leaderboardPeriod = 0;
            leaderboardHostRoot = () => SysInfoLibPlugin.SI_GetLeaderboardHostRoot(0);
            webReachable = SysInfoLibPlugin.SI_IsConnectedToWeb;
            hardwareId = SysInfoLibPlugin.SI_GetHardwareID;
        }

        // Changes that an idle frame saves once there are more than this.
        public const int kIdleSaveThreshold = 15;

        // Paths under the leaderboard host's root and the posts' field names.
        public const string kPeriodPath = "leaderboard/period";
        private static readonly string[] s_PostPaths = { "leaderboard/tower/best", "leaderboard/target/best",
                                                         "leaderboard/tower/period", "leaderboard/target/period" };
        private const string kNameField = "player_name";
        private static readonly string[] s_ScoreFields = { "layers", "score" };
        private const string kTimeField = "time";
        private const string kDeviceField = "device";
        private const string kAppField = "app";
        private const string kHardwareField = "hardware";
        private const string kPeriodField = "period";

        // The first profile check runs as the level wakes, so that every
        // script's Start finds the profile loaded; later checks run in Update.
        void Awake()
        {
            EnsureLoaded();
        }

        // Loads the profile unless the first check has run: for a script that
        // must change the profile as the level wakes, before the component
        // may have woken.
        public static void EnsureLoaded()
        {
            if (!profileChecked)
                UpdateProfileSwitch();
        }

        void Update()
        {
            FrameUpdate(Time.deltaTime);
        }

        // One frame of the profile's work, with the frame's delta time.
        public static void FrameUpdate(float deltaTime)
        {
            UpdateProfileSwitch();
            if (syncRunning)
            {
                GameCentreSyncStep();
                return;
            }
            if (submitRunning)
            {
                SubmissionStep(deltaTime);
                return;
            }
            if (syncRequested)
            {
                syncStartDone = syncAchievementsDone = syncBoardsDone = syncPeriodDone = false;
                DropRequest();
                syncIndex = 0;
                syncRunning = webReachable();
                syncRequested = false;
                return;
            }
            if (submitRequested)
            {
                submitScoresDone = submitAchievementsDone = submitPostsDone = false;
                submitIndex = 0;
                DropRequest();
                submitTimer = 0f;
                submitRunning = webReachable();
                submitRequested = false;
                return;
            }
            ResetStalePeriods();
            // A save that failed (a full or read-only disk) is not tried again
            // every frame: the profile stays marked changed for the next batch
            // and for the save at pause and quit.
            ReportBackgroundSaveError();
            if (changeCount > kIdleSaveThreshold && !SaveQuietly(profileName, true))
                changeCount = 1;
        }

        public static void RequestSubmission()
        {
            submitRequested = true;
        }

        // A request given up on is cancelled, so that its download stops.
        private static void DropRequest()
        {
            if (pendingRequest != null)
                pendingRequest.Dispose();
            pendingRequest = null;
        }

        private static bool SignedInWithData()
        {
            return GCLibPlugin.GCLib_IsAllPlayerDataLoaded() && GCLibPlugin.GCLib_GetAuthenticationResult() == 1;
        }

        public static void GameCentreSyncStep()
        {
            if ((syncStartDone && syncAchievementsDone && syncBoardsDone && syncPeriodDone)
                || !webReachable())
            {
                syncRunning = false;
                syncIndex = 0;
                return;
            }
            if (!syncStartDone)
            {
                syncIndex = 0;
                syncStartDone = true;
            }
            else if (!syncAchievementsDone)
            {
                if (profileName == null)
                    syncAchievementsDone = true;
                else if (SignedInWithData())
                {
                    int defined = GCLibPlugin.GCLib_GetAchievementDefinitionCount();
                    for (int i = 0; i < achievementCount; ++i)
                        if (i < defined && GCLibPlugin.GCLib_GetAchievementProgress(i) == 100f)
                            achievementsEarned[i] = 1;
                    syncIndex = 0;
                    syncAchievementsDone = true;
                }
            }
            else if (!syncBoardsDone)
                SyncBoardsStep();
            else
                SyncPeriodStep();
        }

        private static void SyncBoardsStep()
        {
            if (profileName == null)
            {
                syncBoardsDone = true;
                return;
            }
            if (SignedInWithData())
            {
                int result = GCLibPlugin.GCLib_GetRequestLeaderboardItemsResult();
                if (result == 6)
                    GCLibPlugin.GCLib_RequestLeaderboardItems(syncIndex, 0, friendsBoardSize, 2, 1);
                else if (result == 0)
                {
                    friendsBoardCounts[syncIndex] = 0;
                    ForgetRival(syncIndex);
                    GCLibPlugin.GCLib_FreeRequestedLeaderboardItems();
                    GCLibPlugin.GCLib_AcknowledgeRequestLeaderboardResult();
                    syncIndex += 1;
                }
                else if (result == 1)
                {
                    FillFriendsBoard(syncIndex, GCLibPlugin.GCLib_GetNumRequestedLeaderboardItems(),
                                     GCLibPlugin.GCLib_GetLeaderboardItemPlayerID,
                                     GCLibPlugin.GCLib_GetLocalPlayerPlayerID(),
                                     GCLibPlugin.GCLib_GetLeaderboardItemPlayerAlias,
                                     GCLibPlugin.GCLib_GetLeaderboardItemScore);
                    GCLibPlugin.GCLib_FreeRequestedLeaderboardItems();
                    GCLibPlugin.GCLib_AcknowledgeRequestLeaderboardResult();
                    syncIndex += 1;
                }
            }
            if (syncIndex >= boardCount)
            {
                syncIndex = 0;
                syncBoardsDone = true;
            }
        }

        private static void SyncPeriodStep()
        {
            if (pendingRequest == null)
            {
                pendingRequest = StartRequest(kPeriodPath, null);
                if (pendingRequest == null)
                    syncPeriodDone = true;
                return;
            }
            if (pendingRequest.error != null)
            {
                DropRequest();
                syncPeriodDone = true;
            }
            else if (pendingRequest.isDone)
            {
                TakePeriod(pendingRequest);
                DropRequest();
                syncPeriodDone = true;
            }
        }

        // The host's root, or null when the settings give none.
        private static string LeaderboardRoot()
        {
            string root = leaderboardHostRoot();
            return string.IsNullOrEmpty(root) ? null : root;
        }

        // A GET (no form) or a form post to the host; null without a host.
        private static WWW StartRequest(string path, RequestForm form)
        {
            string root = LeaderboardRoot();
            if (root == null)
                return null;
            return form == null ? new WWW(root + path) : new WWW(root + path, form);
        }

        // A successful reply is the host's current period as a decimal
        // integer; anything else (an error status, a reply that is no
        // number) leaves the period as it was.
        private static void TakePeriod(WWW request)
        {
            int period;
            string reply = request.responseStatus == 200 ? request.text : null;
            if (reply != null
                && int.TryParse(reply.Trim(), NumberStyles.AllowLeadingSign, CultureInfo.InvariantCulture, out period))
                leaderboardPeriod = period;
            else
                Debug.LogWarning("ProfileManager: the leaderboard host's period reply (status " + request.responseStatus
                                 + ") is no number; the period stays " + leaderboardPeriod);
        }

        public static void SubmissionStep(float deltaTime)
        {
            if ((submitScoresDone && submitAchievementsDone && submitPostsDone)
                || !webReachable())
            {
                submitIndex = 0;
                submitRunning = false;
                submitTimer = 0f;
            }
            else if (!submitScoresDone)
                SubmitScoresStep();
            else if (!submitAchievementsDone)
                SubmitAchievementsStep();
            else
                PostsStep();
            submitTimer += deltaTime;
        }

        private static void EndSubmitStep(ref bool done)
        {
            done = true;
            submitIndex = 0;
            submitTimer = 0f;
        }

        private static void SubmitScoresStep()
        {
            if (profileName == null || !onlineScoresEnabled)
            {
                EndSubmitStep(ref submitScoresDone);
                return;
            }
            if (GCLibPlugin.GCLib_GetSubmitScoreResult() == 2)
                return;
            GCLibPlugin.GCLib_AcknowledgeSubmitScoreResult();
            if (submitIndex >= boardCount || submitTimer >= submitTimeout)
            {
                EndSubmitStep(ref submitScoresDone);
                return;
            }
            if (submitIndex < GCLibPlugin.GCLib_GetLeaderboardDefinitionCount()
                && bestScores[submitIndex].score > scoreThresholds[submitIndex])
            {
                GCLibPlugin.GCLib_SubmitScore(bestScores[submitIndex].score, submitIndex);
                submitTimer = 0f;
            }
            submitIndex += 1;
        }

        private static void SubmitAchievementsStep()
        {
            if (profileName == null)
            {
                EndSubmitStep(ref submitAchievementsDone);
                return;
            }
            if (GCLibPlugin.GCLib_GetSubmitAchievementResult() == 2)
                return;
            GCLibPlugin.GCLib_AcknowledgeSubmitAchievementResult();
            if (submitIndex >= achievementCount || submitTimer >= submitTimeout)
            {
                EndSubmitStep(ref submitAchievementsDone);
                return;
            }
            if (submitIndex < GCLibPlugin.GCLib_GetAchievementDefinitionCount() && achievementsEarned[submitIndex] == 1
                && GCLibPlugin.GCLib_GetAchievementProgress(submitIndex) != 100f)
            {
                GCLibPlugin.GCLib_SubmitAchievement(submitIndex, 100f);
                submitTimer = 0f;
            }
            submitIndex += 1;
        }

        private static void PostsStep()
        {
            if (!onlineScoresEnabled)
            {
                submitPostsDone = true;
                submitTimer = 0f;
                DropRequest();
                return;
            }
            if (submitTimer >= submitTimeout)
            {
                if (pendingRequest != null)
                    Debug.LogWarning("ProfileManager: a leaderboard post took " + submitTimeout
                                     + " s and is given up");
                submitIndex += 1;
                submitTimer = 0f;
                DropRequest();
                return;
            }
            if (submitIndex >= 4)
            {
                EndSubmitStep(ref submitPostsDone);
                DropRequest();
                return;
            }
            int board = submitIndex % boardCount;
            bool periodPost = submitIndex >= boardCount;
            if (pendingRequest == null)
            {
                PMLeaderboardEntry record = bestScores[board];
                int score = periodPost ? record.periodScore : record.score;
                if (score > scoreThresholds[board])
                    pendingRequest = StartRequest(s_PostPaths[submitIndex], PostForm(record, board, periodPost));
                if (pendingRequest == null)
                    submitIndex += 1;
                submitTimer = 0f;
                return;
            }
            if (!pendingRequest.isDone && pendingRequest.error == null)
                return;
            if (periodPost && pendingRequest.error == null)
                TakePeriod(pendingRequest);
            submitIndex += 1;
            submitTimer = 0f;
            DropRequest();
        }

        private static RequestForm PostForm(PMLeaderboardEntry record, int board, bool periodPost)
        {
            RequestForm form = new RequestForm();
            form.AddField(kNameField, record.name ?? "");
            form.AddField(s_ScoreFields[board],
                          (periodPost ? record.periodScore : record.score).ToString(CultureInfo.InvariantCulture));
            form.AddField(kTimeField,
                          (periodPost ? record.periodTime : record.time).ToString(CultureInfo.InvariantCulture));
            form.AddField(kDeviceField, Md5Hex(hardwareId() ?? ""));
            form.AddField(kAppField, SysInfoLibPlugin.SI_GetAppName() ?? "");
            form.AddField(kHardwareField, SysInfoLibPlugin.SI_GetHardwareTypeString() ?? "");
            if (periodPost)
                form.AddField(kPeriodField, record.period.ToString(CultureInfo.InvariantCulture));
            return form;
        }

        // The MD5 digest of the text's UTF-8 bytes as 32 lower-case
        // hexadecimal digits. The algorithm's class is made directly: asking
        // for it by name (MD5.Create) has the runtime read its machine-wide
        // configuration file and code-page tables on the first call, a
        // frame of tens of milliseconds in the screen that first sends a
        // request.
        public static string Md5Hex(string text)
        {
            using (MD5 md5 = new MD5CryptoServiceProvider())
                return HexOf(md5.ComputeHash(Encoding.UTF8.GetBytes(text ?? "")));
        }
    }
}
