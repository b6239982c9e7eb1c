using MirelEngine;

namespace Vexil
{
    // Placeholder of the player's profile: the motion-camera setting, the
    // start hint's flag, the change counter and the common save folder.
    public static class ProfileManager
    {
        public static bool motionCamera;
        // Set once the start hint has been seen: it is not shown again.
        public static bool HintFlag;
        // Incremented whenever a profile value changes.
        public static int changeCounter;

        // The folder every save file lies in; the documents folder of the
        // player unless set (tests set a scratch folder of their own).
        public static string saveFolder;

        // The target game's four power-up counts (the coin balance and the
        // statistics, whose entry 1 counts target games, are below).
        public static int[] powerUpCounts = new int[4];

        public static void SetPowerUpCount(int index, int value)
        {
            powerUpCounts[index] = value;
            changeCounter += 1;
        }

        // The profile's flag word; bit 7: the first-game tutorial is done.
        public static int flags;
        public const int kTutorialDoneFlag = 1 << 7;

        public static bool IsTutorialDone()
        {
            return (flags & kTutorialDoneFlag) != 0;
        }

        public static void SetTutorialDone(bool done)
        {
            flags = done ? flags | kTutorialDoneFlag : flags & ~kTutorialDoneFlag;
            changeCounter += 1;
        }

        public static string GetSaveFolder()
        {
            if (string.IsNullOrEmpty(saveFolder))
                saveFolder = Application.persistentDataPath;
            return saveFolder;
        }

        // Set once the drag hint has been introduced: later games show it
        // at its resting place.
        public static bool dragHintSeen;

        public static bool IsHintSeen()
        {
            return dragHintSeen;
        }

        public static void SetHintSeen(bool seen)
        {
            dragHintSeen = seen;
            changeCounter += 1;
        }

        public static string GetSavePath()
        {
            string folder = GetSaveFolder();
            return folder.EndsWith("/") ? folder : folder + "/";
        }

        // The in-game interface and the pause panel: whether the motion camera
        // was ever switched on from the HUD, the record that the counter
        // panel shows (the default table's best: 27 layers), and the tutorial
        // flag that the restart with hints clears.
        public static bool motionButtonUsed;
        public const int kDefaultRecordLayers = 27;
        public const string kDefaultRecordName = "Record";

        public static bool IsMotionButtonUsed()
        {
            return motionButtonUsed;
        }

        public static void SetMotionButtonUsed(bool used)
        {
            motionButtonUsed = used;
            changeCounter += 1;
        }

        public static int GetRecordLayers(int table, int layerCount)
        {
            return kDefaultRecordLayers;
        }

        public static string GetRecordName(int table, int layerCount)
        {
            return kDefaultRecordName;
        }

        // ---- achievements, statistics, best scores, local tables and
        // friends (what the achievement tracker, the banners and the results
        // menu keep in the profile) ----

        // The preset local tables (fields initialise in order: these before
        // the tables made of them).
        private static readonly int[][] DefaultScores = {
            new int[] { 27, 27, 26, 24, 22, 22, 21, 20, 20, 19 },
            new int[] { 50000, 30000, 25000, 20000, 15000, 10000, 7500, 5000, 2500, 1000 } };
        private static readonly float[] DefaultTimes = { 9.63f, 11.53f, 5.85f, 10.36f, 4.95f,
                                                         7.983f, 2.933f, 3.016f, 1.716f, 0.533f };

        public static int coins = 200;
        // Eighteen play statistics.
        public static int[] stats = new int[18];
        // One entry per achievement 0 to 27; 1 earned.
        public static int[] achievementsEarned = new int[28];
        public static int[] unlocks = new int[1];
        public const int localTableSize = 10;
        // Board 0 the tower game (layers and minutes), 1 the target game.
        public static PMLeaderboardEntry[,] localTables = DefaultTables();
        public static PMLeaderboardEntry[] bestScores = { new PMLeaderboardEntry(), new PMLeaderboardEntry() };
        public static PMFriend[] friends;
        public static int friendCount;
        public static bool analyticsEnabled = true;
        // A score must be above this to count at all.
        public static readonly int[] scoreThresholds = { 18, 0 };
        public static int leaderboardPeriod;
        public static bool newScoreNotice, newAchievementNotice;
        public static float newScoreTimer, newAchievementTimer;
        // The option flag that holds online results back from the client.
        public static bool profileFlag;

        public static PMLeaderboardEntry[,] DefaultTables()
        {
            PMLeaderboardEntry[,] tables = new PMLeaderboardEntry[2, localTableSize];
            for (int board = 0; board < 2; ++board)
                for (int i = 0; i < localTableSize; ++i)
                {
                    tables[board, i] = new PMLeaderboardEntry();
                    tables[board, i].score = DefaultTableScore(board, i);
                    tables[board, i].time = DefaultTableTime(board, i);
                }
            return tables;
        }

        public static int DefaultTableScore(int board, int i)
        {
            if (board < 0 || board > 1 || i < 0 || i >= localTableSize)
                return 0;
            return DefaultScores[board][i];
        }

        public static float DefaultTableTime(int board, int i)
        {
            if (board != 0 || i < 0 || i >= localTableSize)
                return 0f;
            return DefaultTimes[i];
        }

        public static void SetAchievementEarned(int index, int value)
        {
            achievementsEarned[index] = value;
            changeCounter += 1;
        }

        public static int GetAchievementEarned(int index)
        {
            return achievementsEarned[index];
        }

        public static void SetStat(int index, int value)
        {
            stats[index] = value;
            changeCounter += 1;
        }

        public static int GetStat(int index)
        {
            return stats[index];
        }

        public static void SetUnlocked(int index, bool value)
        {
            unlocks[index] = value ? 1 : 0;
            changeCounter += 1;
        }

        public static bool IsUnlocked(int index)
        {
            return unlocks[index] == 1;
        }

        public static bool IsProfileFlagSet()
        {
            return profileFlag;
        }

        public static void SetNewAchievementNotice(bool value)
        {
            newAchievementNotice = value;
            newAchievementTimer = value ? 10f : 0f;
        }

        public static void AddFriend(string id)
        {
            PMFriend[] grown = new PMFriend[friendCount + 1];
            for (int i = 0; i < friendCount; ++i)
                grown[i] = friends[i];
            grown[friendCount] = new PMFriend();
            grown[friendCount].id = id;
            friends = grown;
            friendCount += 1;
            changeCounter += 1;
        }

        public static int FindFriend(string id)
        {
            for (int i = 0; i < friendCount; ++i)
                if (friends[i].id == id)
                    return i;
            return -1;
        }

        public static bool IsFriend(string id)
        {
            return FindFriend(id) >= 0;
        }

        public static void RecordFriendWin(string id)
        {
            int i = FindFriend(id);
            if (i < 0)
                return;
            friends[i].wins += 1;
            if (friends[i].streak < 0)
                friends[i].streak = 0;
            friends[i].streak += 1;
            changeCounter += 1;
        }

        public static void RecordFriendLoss(string id)
        {
            int i = FindFriend(id);
            if (i < 0)
                return;
            friends[i].losses += 1;
            if (friends[i].streak > 0)
                friends[i].streak = 0;
            friends[i].streak -= 1;
            changeCounter += 1;
        }

        public static int GetFriendWins(string id)
        {
            int i = FindFriend(id);
            return i < 0 ? 0 : friends[i].wins;
        }

        public static int GetFriendLosses(string id)
        {
            int i = FindFriend(id);
            return i < 0 ? 0 : friends[i].losses;
        }

        // The achievement catalogue: identifier, title and icon of each of
        // the 28 achievements. An index outside 0 to 27 is an index error
        // for the identifier; title and icon are null there.
        public static string GetAchievementName(int index)
        {
            return AchievementCatalogue.Identifiers[index];
        }

        public static string AchievementTitle(int index)
        {
            return index >= 0 && index < AchievementCatalogue.Titles.Length ? AchievementCatalogue.Titles[index] : null;
        }

        public static string AchievementIconPath(int index)
        {
            return index >= 0 && index < AchievementCatalogue.Titles.Length ? "AchievementIcons/icon" + index : null;
        }

        // (score, time) beats (other score, other time): a higher score, or
        // an equal score in less time.
        private static bool Beats(int score, float time, int otherScore, float otherTime)
        {
            return score > otherScore || (score == otherScore && time < otherTime);
        }

        private static bool EntersTable(int board, int score, float time)
        {
            for (int i = 0; i < localTableSize; ++i)
                if (Beats(score, time, localTables[board, i].score, localTables[board, i].time))
                    return true;
            return false;
        }

        // 0 at or below the board's threshold; else 4 entering the local
        // table and beating the best, 3 beating the period's best, 2
        // entering the table, 1 beating the best, 0 otherwise.
        public static int ClassifyScore(int board, int score, float time)
        {
            if (score <= scoreThresholds[board])
                return 0;
            PMLeaderboardEntry best = bestScores[board];
            bool beatsBest = Beats(score, time, best.score, best.time);
            bool beatsPeriod = Beats(score, time, best.periodScore, best.periodTime);
            bool enters = EntersTable(board, score, time);
            if (enters && beatsBest)
                return 4;
            if (beatsPeriod)
                return 3;
            if (enters)
                return 2;
            return beatsBest ? 1 : 0;
        }

        public static void SubmitScore(int board, string name, int score, float time)
        {
            newScoreNotice = ClassifyScore(board, score, time) >= 1;
            newScoreTimer = 10f;
            PMLeaderboardEntry best = bestScores[board];
            if (Beats(score, time, best.score, best.time))
            {
                best.name = name;
                best.score = score;
                best.time = time;
                changeCounter += 1;
            }
            if (Beats(score, time, best.periodScore, best.periodTime))
            {
                best.periodScore = score;
                best.periodTime = time;
                best.period = leaderboardPeriod;
                changeCounter += 1;
            }
            InsertLocalScore(board, name, score, time);
        }

        public static void InsertLocalScore(int board, string name, int score, float time)
        {
            for (int i = 0; i < localTableSize; ++i)
            {
                if (!Beats(score, time, localTables[board, i].score, localTables[board, i].time))
                    continue;
                for (int j = localTableSize - 1; j > i; --j)
                    localTables[board, j] = localTables[board, j - 1];
                localTables[board, i] = new PMLeaderboardEntry();
                localTables[board, i].name = name;
                localTables[board, i].score = score;
                localTables[board, i].time = time;
                return;
            }
        }
    }
}
