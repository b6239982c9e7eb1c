using System;
using System.Collections.Generic;
using MirelEngine;

namespace Vexil
{
    // One frame's page of the event window: up to seven event codes, -1 free.
    public class AchievementEventPage
    {
        public int[] codes;
    }

    // Turns what happens in play and in the front end into statistics,
    // achievements and analytics events. Scripts everywhere report an event
    // code (and a value) to Evaluate; the tracker keeps the codes of this and
    // the last frame for the hints, counts games, wins, losses and streaks in
    // the profile, awards each achievement once (the banner shows it) and
    // logs analytics events while the profile allows them. Everything is
    // static; an instance does nothing.
    public class AchievementTracker : MonoBehaviour
    {
        public const int kNone = 0, kTower = 1, kTarget = 2, kLocalDuel = 3, kOnlineDuel = 4;
        public const int kAchievementCount = 28;

        // Analytics names: one event per row of what is counted.
        private const string kFrontEndName = "FrontEnd";
        private static readonly string[] KindNames = { kFrontEndName, "Tower", "Target", "LocalDuel", "OnlineDuel" };
        private static readonly string[] KindLabels = { "frontend_", "tower_", "target_", "localduel_", "onlineduel_" };
        private const string kGameEvent = "Game", kFrontEndEvent = "FrontEnd", kModeKey = "mode|";
        private const string kMilestoneEvent = "ScoreMilestone", kAchievementEvent = "Achievement";
        private const string kAchievementKey = "achievement|", kValueKey = "value|";
        private const string kOnlineGamesEvent = "OnlineGamesViewed", kFriendsEvent = "Friends";
        private const string kOpponentEvent = "OpponentChoice", kMessageEvent = "Message";
        private const string kStatisticsEvent = "StatisticsShown", kCollapseEvent = "Collapse";
        private const string kTowerGamesEvent = "TowerGames", kTargetGamesEvent = "TargetGames";
        private const string kLayersKey = "layers|", kScoreKey = "score|", kGamesEvent = "Games";
        private const string kMovesEvent = "Moves", kMovesKey = "moves|", kCollapsesEvent = "Collapses";
        private const string kForfeitEvent = "Forfeit";
        private static readonly string[] OpponentChoices = { "choice|random", "choice|friend", "choice|name",
                                                             "choice|mail" };
        private static readonly string[] MessageKinds = { "kind|text", "kind|picture" };
        private static readonly int[] ScoreMilestones = { 1000, 3000, 5000, 10000, 15000, 20000, 25000, 50000, 100000 };

        // The statistics counters the tracker keeps.
        public const int kTowerGames = 0, kTargetGames = 1, kOnlineResults = 2, kLocalGames = 3, kCollapses = 4,
                         kOnlineScreens = 5, kOnlineWins = 12, kOnlineLosses = 13, kOnlineStreak = 14,
                         kOnlineTurns = 15, kTowerLayerSum = 16, kTargetScoreSum = 17;

        private static int gameKind;
        private static string kindName = "";
        private static string previousKindName = "";
        private static string kindLabel = "";
        private static int lastProgress;
        private static GameObject controllerObject;
        private static ApplicationController applicationController;
        private static AsyncPlayClient asyncPlayClient;
        private static int[] gameCounters;
        private const int eventPageSize = 7;
        private static AchievementEventPage[] eventPages;
        private static int currentPage;

        // How many codes were told, the last one with its value, and the
        // latest codes in order (the observer's play log reads them as they
        // come). A session tells codes without end: only the last
        // kHistoryLength to twice that are kept, the oldest kept being
        // number events - history.Count.
        public const int kHistoryLength = 256;
        public static int events;
        public static int lastEvent = -1, lastValue;
        public static List<int> history = new List<int>();

        // Awards found while a banner is being put up are shown after it,
        // never from inside the evaluation that found them.
        // The badges earned since the current game started, and the newest
        // of them (-1: none): the play field shows its badge panel from them.
        public static int badgesThisGame;
        public static int lastBadgeThisGame = -1;

        private static int evaluationDepth;
        private static Queue<int> pendingAwards = new Queue<int>();

        public static int GameKind
        {
            get { return gameKind; }
        }

        public static void Evaluate(int code, int value)
        {
            if (controllerObject == null)
                controllerObject = GameObject.Find(TowerBuilder.kApplicationObject);
            if (applicationController == null && controllerObject != null)
                applicationController = (ApplicationController)controllerObject.GetComponent(typeof(ApplicationController));
            GameObject gameplay = GameObject.Find(BlockPicker.kPlayFieldObject);
            RandomTargetMode targetMode = null;
            TowerBuilder builder = null;
            GameClock clock = null;
            if (gameplay != null)
            {
                targetMode = (RandomTargetMode)gameplay.GetComponent(typeof(RandomTargetMode));
                builder = (TowerBuilder)gameplay.GetComponent(typeof(TowerBuilder));
                clock = (GameClock)gameplay.GetComponent(typeof(GameClock));
            }
            if (asyncPlayClient == null && controllerObject != null)
                asyncPlayClient = (AsyncPlayClient)controllerObject.GetComponent(typeof(AsyncPlayClient));
            Handle(code, value, new Play(builder, targetMode, clock));
        }

        // What the handlers read of the play field: the tower's layers, the
        // target game's score and streak, the play clock.
        public struct Play
        {
            public TowerBuilder builder;
            public RandomTargetMode target;
            public GameClock clock;

            public Play(TowerBuilder towerBuilder, RandomTargetMode targetMode, GameClock gameClock)
            {
                builder = towerBuilder;
                target = targetMode;
                clock = gameClock;
            }

            public int Layers
            {
                get { return builder.layerCount; }
            }
        }

        // The codes told after the first `seen` that are still kept, oldest
        // first; `seen` moves on to the number told.
        public static int[] CodesSince(ref int seen)
        {
            return KeptRecords.Since(history, events, ref seen);
        }

        // The application controller and online client that the handlers ask;
        // found by name on the first evaluation.
        public static void UsePartners(ApplicationController controller, AsyncPlayClient client)
        {
            applicationController = controller;
            asyncPlayClient = client;
        }

        // Records the code, runs its handling and, back at the outermost
        // evaluation, shows the banners of what it awarded.
        public static void Handle(int code, int value, Play play)
        {
            ++evaluationDepth;
            try
            {
                ++events;
                lastEvent = code;
                lastValue = value;
                KeptRecords.Add(history, code, kHistoryLength);
                RecordEvent(code);
                Dispatch(code, value, play);
            }
            finally
            {
                --evaluationDepth;
            }
            if (evaluationDepth == 0)
                while (pendingAwards.Count > 0)
                    PopupBanner.ShowAchievement(pendingAwards.Dequeue());
        }

        private static void Dispatch(int code, int value, Play play)
        {
            switch (code)
            {
            case 0:
                GameStarted();
                break;
            case 1:
                if (gameKind != kNone)
                {
                    EndTimedEvent(kGameEvent, kModeKey + kindName);
                    ClearGameCounters();
                }
                break;
            case 2:
                MoveEnded(play);
                break;
            case 4:
                LayerCompleted(play.Layers);
                break;
            case 5:
                if (gameKind == kTarget)
                    ScoreChanged(play.target.totalScore);
                break;
            case 8:
                if (value < 0 || value >= kAchievementCount)
                    throw new IndexOutOfRangeException("AchievementShown (event 8): achievement " + value
                                                       + " is outside 0 to " + (kAchievementCount - 1));
                LogEvent(kAchievementEvent, kindLabel + kAchievementKey + ProfileManager.GetAchievementName(value), 0);
                break;
            case 24:
                LogEvent(kOnlineGamesEvent, null, 0);
                if (AddStat(kOnlineScreens, 1) >= 5)
                    AwardOnce(22);
                break;
            case 25:
                if (ProfileManager.friendCount == 1 || ProfileManager.friendCount == 5
                    || ProfileManager.friendCount == 10)
                    LogEvent(kFriendsEvent + ProfileManager.friendCount, null, 0);
                if (ProfileManager.friendCount >= 5)
                    AwardOnce(23);
                break;
            case 27:
            case 28:
            case 29:
            case 30:
                LogEvent(kOpponentEvent, OpponentChoices[code - 27], 0);
                break;
            case 31:
                if (gameKind == kOnlineDuel)
                {
                    AddStat(kOnlineTurns, 1);
                    if (play.Layers >= 22)
                        AwardOnce(25);
                }
                break;
            case 34:
                gameKind = kNone;
                previousKindName = kindName;
                kindName = KindNames[kNone];
                kindLabel = KindLabels[kNone];
                LogEvent(kFrontEndEvent, null, 1);
                break;
            case 35:
                EndTimedEvent(kFrontEndEvent, null);
                break;
            case 44:
                LogEvent(kStatisticsEvent, kindLabel + kValueKey + value, 0);
                break;
            case 59:
                TowerCollapsed(play);
                break;
            case 60:
                OnlineResult(true, AsyncPlayClient.Invariant(asyncPlayClient.gameList.currentOpponentId));
                break;
            case 61:
                OnlineResult(false, AsyncPlayClient.Invariant(asyncPlayClient.gameList.currentOpponentId));
                break;
            case 62:
                int forfeited = FriendId(asyncPlayClient.GetOpponentOfGame(value));
                LogEvent(kForfeitEvent, null, 0);
                AddStat(kOnlineLosses, 1);
                LoseStreak();
                if (ProfileManager.IsFriend(forfeited))
                    ProfileManager.RecordFriendLoss(forfeited);
                break;
            case 64:
                LocalBoardsChanged();
                break;
            case 71:
            case 72:
                LogEvent(kMessageEvent, MessageKinds[code - 71], 0);
                break;
            }
        }

        // ---- handlers ----

        private static void GameStarted()
        {
            EnsureGameCounters();
            ResetGameCounters();
            badgesThisGame = 0;
            lastBadgeThisGame = -1;
            int kind = kNone;
            if (applicationController.IsSoloModeA())
                kind = kTarget;
            else if (applicationController.IsSoloModeB())
                kind = kTower;
            else if (applicationController.IsDuoModeA())
                kind = kLocalDuel;
            else if (applicationController.IsDuoModeB())
                kind = kOnlineDuel;
            if (kind != kNone)
            {
                previousKindName = kindName;
                gameKind = kind;
                kindName = KindNames[kind];
                kindLabel = KindLabels[kind];
            }
            LogEvent(kGameEvent, kModeKey + kindName, 1);
            lastProgress = 0;
        }

        private static void MoveEnded(Play play)
        {
            // A move outside a started game (a level run without the
            // application's level flow) counts nowhere.
            if (gameCounters != null)
                gameCounters[0] += 1;
            if (gameKind == kTower)
            {
                int single = play.builder.CountSingleBlockLayers();
                if (single >= 5)
                    AwardOnce(10);
                if (single >= 10)
                    AwardOnce(12);
            }
            else if (gameKind == kTarget && play.target.streak >= 3)
                AwardOnce(18);
            if (!IsAwarded(15))
            {
                GameClock clock = play.clock;
                if (clock.minutes + clock.seconds / 60f >= 10f)
                    AwardOnce(15);
            }
        }

        private static void LayerCompleted(int layers)
        {
            if (gameKind == kTower)
            {
                if (layers >= 24)
                    Unlock();
                if (layers >= 40 && !IsAwarded(20))
                    AwardOnce(20);
                else if (layers >= 31 && !IsAwarded(2))
                    AwardOnce(2);
                else if (layers >= 24 && !IsAwarded(1))
                    AwardOnce(1);
                else if (layers >= 21)
                    AwardOnce(0);
            }
            else if (gameKind == kOnlineDuel && layers >= 22)
                AwardOnce(25);
            lastProgress = layers;
        }

        private static void ScoreChanged(int score)
        {
            foreach (int milestone in ScoreMilestones)
                if (Crosses(score, milestone))
                    LogEvent(kMilestoneEvent, kindLabel + kScoreKey + milestone, 0);
            if (score >= 5000)
                Unlock();
            if (Crosses(score, 100000) && !IsAwarded(8))
                AwardOnce(8);
            else if (Crosses(score, 40000) && !IsAwarded(7))
                AwardOnce(7);
            else if (Crosses(score, 10000) && !IsAwarded(6))
                AwardOnce(6);
            lastProgress = score;
        }

        private static bool Crosses(int value, int threshold)
        {
            return lastProgress < threshold && value >= threshold;
        }

        private static bool IsCountLogged(int n)
        {
            return (n >= 1 && n <= 5) || n == 10 || n == 25 || n == 50;
        }

        private static void TowerCollapsed(Play play)
        {
            LogEvent(kCollapseEvent, kModeKey + kindName, 0);
            if (gameKind == kTower)
                CountGame(kTowerGames, kTowerLayerSum, play.Layers, kTowerGamesEvent, kLayersKey, 3, 13);
            else if (gameKind == kTarget)
                CountGame(kTargetGames, kTargetScoreSum, play.target.totalScore, kTargetGamesEvent, kScoreKey, 50000,
                          14);
            else if (gameKind == kLocalDuel)
                AddStat(kLocalGames, 1);
            int total = Stat(kTowerGames) + Stat(kTargetGames) + Stat(kLocalGames);
            if (IsCountLogged(total))
                LogEvent(kGamesEvent + total + kindName, null, 0);
            LogEvent(kMovesEvent, kMovesKey + (gameCounters != null ? gameCounters[0] : 0), 0);
            int collapses = AddStat(kCollapses, 1);
            if (IsCountLogged(collapses))
                LogEvent(kCollapsesEvent + collapses, kModeKey + kindName, 0);
            if (collapses >= 15)
                AwardOnce(9);
            if (total >= 10)
                Unlock();
        }

        // One more game of a kind ended by a collapse: its count, the sum of
        // its results, the average bucketed for the first games, the award
        // for the fiftieth.
        private static void CountGame(int countStat, int sumStat, int result, string eventName, string key,
                                      int bucketSize, int award)
        {
            int n = AddStat(countStat, 1);
            if (Stat(sumStat) == 0)
                ProfileManager.SetStat(sumStat, result * n);
            else
                AddStat(sumStat, result);
            if (IsCountLogged(n))
            {
                int average = Stat(sumStat) / n;
                LogEvent(eventName + n, key + bucketSize * (average / bucketSize), 0);
            }
            if (n >= 50)
                AwardOnce(award);
        }

        // The online player identifier of an opponent as the friends list
        // keeps it; -1 (no friend's) when the text is not one.
        private static int FriendId(string opponent)
        {
            int id;
            return int.TryParse(opponent, System.Globalization.NumberStyles.None,
                                System.Globalization.CultureInfo.InvariantCulture, out id)
                       ? id
                       : -1;
        }

        private static void OnlineResult(bool won, string opponentText)
        {
            int opponent = FriendId(opponentText);
            if (AddStat(kOnlineResults, 1) >= 10)
                AwardOnce(21);
            if (won)
            {
                AddStat(kOnlineWins, 1);
                if (Stat(kOnlineStreak) < 0)
                    ProfileManager.SetStat(kOnlineStreak, 0);
                AddStat(kOnlineStreak, 1);
            }
            else
            {
                AddStat(kOnlineLosses, 1);
                LoseStreak();
            }
            if (ProfileManager.IsFriend(opponent))
            {
                if (won)
                    ProfileManager.RecordFriendWin(opponent);
                else
                    ProfileManager.RecordFriendLoss(opponent);
                if (ProfileManager.GetFriendWins(opponent) + ProfileManager.GetFriendLosses(opponent) >= 5)
                    AwardOnce(26);
            }
            if (won)
            {
                if (Stat(kOnlineStreak) >= 5)
                    AwardOnce(27);
                AwardOnce(24);
            }
        }

        private static void LoseStreak()
        {
            if (Stat(kOnlineStreak) > 0)
                ProfileManager.SetStat(kOnlineStreak, 0);
            AddStat(kOnlineStreak, -1);
        }

        // An entry of a local table differs from its preset entry by its
        // score, or on board 0 also by its time.
        private static bool Differs(int board, int position)
        {
            PMLeaderboardEntry entry = ProfileManager.localTables[board, position];
            if (entry.score != ProfileManager.DefaultTableScore(board, position))
                return true;
            return board == 0 && entry.time != ProfileManager.DefaultTableTime(0, position);
        }

        private static void LocalBoardsChanged()
        {
            if (!IsAwarded(16))
            {
                bool first = false, second = false;
                for (int i = 0; i < ProfileManager.localTableSize; ++i)
                {
                    first |= Differs(0, i);
                    second |= Differs(1, i);
                }
                if (first && second)
                    AwardOnce(16);
            }
            if (!IsAwarded(19) && Differs(0, 0) && Differs(1, 0))
                AwardOnce(19);
        }

        // Opens the second page of the front end's buttons, once.
        private static void Unlock()
        {
            if (ProfileManager.IsUnlocked(0))
                return;
            ProfileManager.SetUnlocked(0, true);
            GameAudio.PlaySound(1, 8, 1f, 1f, false);
            PopupBanner.ShowOnlineNotice(0);
        }

        private static int Stat(int index)
        {
            return ProfileManager.stats[index];
        }

        // Adds to a statistics counter through the profile; the new value.
        private static int AddStat(int index, int amount)
        {
            ProfileManager.SetStat(index, ProfileManager.stats[index] + amount);
            return ProfileManager.stats[index];
        }

        private static bool IsAwarded(int index)
        {
            return ProfileManager.GetAchievementEarned(index) == 1;
        }

        private static void AwardOnce(int index)
        {
            if (!IsAwarded(index))
                Award(index);
        }

        // ---- operations ----

        // Marks the achievement awarded; its banner follows once the
        // evaluation that awarded it is done.
        public static void Award(int index)
        {
            ProfileManager.SetAchievementEarned(index, 1);
            // The per-game counters exist from a game's start to its end.
            if (gameCounters != null)
            {
                ++badgesThisGame;
                lastBadgeThisGame = index;
            }
            if (evaluationDepth > 0)
                pendingAwards.Enqueue(index);
            else
                PopupBanner.ShowAchievement(index);
        }

        public static void LogEvent(string eventName, string parameters, int timed)
        {
            if (ProfileManager.analyticsEnabled)
                MetricsPlugin.MP_LogEvent(eventName, parameters, timed);
        }

        public static void EndTimedEvent(string eventName, string parameters)
        {
            if (ProfileManager.analyticsEnabled)
                MetricsPlugin.MP_EndTimedLogEvent(eventName, parameters);
        }

        // ---- event window ----

        public static void CreateEventPages()
        {
            eventPages = new AchievementEventPage[2];
            for (int p = 0; p < 2; ++p)
            {
                eventPages[p] = new AchievementEventPage();
                eventPages[p].codes = new int[eventPageSize];
                for (int i = 0; i < eventPageSize; ++i)
                    eventPages[p].codes[i] = -1;
            }
            currentPage = 0;
        }

        public static void AdvanceEventPage()
        {
            if (eventPages == null)
                return;
            currentPage = 1 - currentPage;
            int[] codes = eventPages[currentPage].codes;
            for (int i = 0; i < codes.Length; ++i)
                codes[i] = -1;
        }

        public static bool WasEventRecorded(int code, bool previousPage)
        {
            if (eventPages == null)
                return false;
            int[] codes = eventPages[previousPage ? 1 - currentPage : currentPage].codes;
            for (int i = 0; i < codes.Length; ++i)
                if (codes[i] == code)
                    return true;
            return false;
        }

        public static void RecordEvent(int code)
        {
            if (eventPages == null)
                return;
            int[] codes = eventPages[currentPage].codes;
            for (int i = 0; i < codes.Length; ++i)
            {
                if (codes[i] != -1)
                    continue;
                codes[i] = code;
                return;
            }
        }

        public static void ResetGameCounters()
        {
            gameCounters[0] = 0;
            if (eventPages != null)
                foreach (AchievementEventPage page in eventPages)
                    for (int i = 0; i < page.codes.Length; ++i)
                        page.codes[i] = -1;
            currentPage = 0;
        }

        public static void EnsureGameCounters()
        {
            if (gameCounters == null)
                gameCounters = new int[1];
        }

        public static void ClearGameCounters()
        {
            gameCounters = null;
        }

        // Back to the state of a fresh start (kind, names, window, counters).
        public static void ResetForNewRun()
        {
            gameKind = kNone;
            kindName = previousKindName = kindLabel = "";
            lastProgress = 0;
            controllerObject = null;
            applicationController = null;
            asyncPlayClient = null;
            gameCounters = null;
            eventPages = null;
            currentPage = 0;
            pendingAwards.Clear();
            badgesThisGame = 0;
            lastBadgeThisGame = -1;
        }
    }
}
