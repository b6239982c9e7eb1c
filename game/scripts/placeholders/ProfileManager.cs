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

        // ---- achievements, statistics, boards and friends (what the
        // achievement tracker and the results menu keep in the profile) ----

        // The built-in entries of the local boards (fields initialise in
        // order: these before the boards made of them).
        private static readonly int[][] DefaultValues = {
            new int[] { 27, 27, 26, 24, 22, 22, 21, 20, 20, 19 },
            new int[] { 50000, 30000, 25000, 20000, 15000, 10000, 7500, 5000, 2500, 1000 } };
        private static readonly float[] DefaultTimes = { 9.63f, 11.53f, 5.85f, 10.36f, 4.95f,
                                                         7.983f, 2.933f, 3.016f, 1.716f, 0.533f };

        public static int coins;
        public static int[] statCounters = new int[32];
        // One entry per achievement 0 to 27; 1 awarded.
        public static int[] achievementStates = new int[28];
        public static int[] unlockFlags = new int[8];
        public const int localBoardSize = 10;
        public static PMLeaderboardEntry[][] localBoards = DefaultBoards();
        public static PMFriend[] friends = new PMFriend[0];
        public static int friendCount;
        public static bool analyticsEnabled = true;
        // Index 0 the tower game, 1 the target game.
        public static PMScoreRecord[] scoreRecords = { new PMScoreRecord(), new PMScoreRecord() };
        // A result must be above this to count at all (tower game, target game).
        public static readonly int[] scoreThresholds = { 18, 0 };
        public static bool achievementNotice;
        public static float achievementNoticeTimer;
        // The option flag that holds online results back from the client.
        public static bool profileFlag;

        public static PMLeaderboardEntry[][] DefaultBoards()
        {
            PMLeaderboardEntry[][] boards = new PMLeaderboardEntry[2][];
            for (int board = 0; board < 2; ++board)
            {
                boards[board] = new PMLeaderboardEntry[localBoardSize];
                for (int i = 0; i < localBoardSize; ++i)
                {
                    boards[board][i] = new PMLeaderboardEntry();
                    boards[board][i].value = GetDefaultBoardValue(board, i);
                    boards[board][i].time = GetDefaultBoardTime(board, i);
                }
            }
            return boards;
        }

        public static int GetDefaultBoardValue(int board, int position)
        {
            if (board < 0 || board > 1 || position < 0 || position >= localBoardSize)
                return 0;
            return DefaultValues[board][position];
        }

        public static float GetDefaultBoardTime(int board, int position)
        {
            if (board != 0 || position < 0 || position >= localBoardSize)
                return 0f;
            return DefaultTimes[position];
        }

        public static void SetAchievementState(int index, int state)
        {
            achievementStates[index] = state;
            changeCounter += 1;
        }

        public static void SetUnlockFlag(int index, bool value)
        {
            unlockFlags[index] = value ? 1 : 0;
            changeCounter += 1;
        }

        public static bool GetUnlockFlag(int index)
        {
            return unlockFlags[index] == 1;
        }

        public static void SetStat(int index, int value)
        {
            statCounters[index] = value;
            changeCounter += 1;
        }

        public static bool IsProfileFlagSet()
        {
            return profileFlag;
        }

        public static void SetAchievementNotice(bool value)
        {
            achievementNotice = value;
            achievementNoticeTimer = value ? 10f : 0f;
        }

        public static int FindFriend(string playerId)
        {
            for (int i = 0; i < friendCount; ++i)
                if (friends[i].playerId == playerId)
                    return i;
            return -1;
        }

        public static bool IsFriend(string playerId)
        {
            return FindFriend(playerId) >= 0;
        }

        public static void RecordFriendWin(string playerId)
        {
            int i = FindFriend(playerId);
            if (i < 0)
                return;
            friends[i].wins += 1;
            if (friends[i].streak < 0)
                friends[i].streak = 0;
            friends[i].streak += 1;
            changeCounter += 1;
        }

        public static void RecordFriendLoss(string playerId)
        {
            int i = FindFriend(playerId);
            if (i < 0)
                return;
            friends[i].losses += 1;
            if (friends[i].streak > 0)
                friends[i].streak = 0;
            friends[i].streak -= 1;
            changeCounter += 1;
        }

        public static int GetFriendWins(string playerId)
        {
            int i = FindFriend(playerId);
            return i < 0 ? 0 : friends[i].wins;
        }

        public static int GetFriendLosses(string playerId)
        {
            int i = FindFriend(playerId);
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

        // To beat: a higher score, or an equal score in fewer minutes.
        private static bool Beats(int score, float minutes, int otherScore, float otherMinutes)
        {
            return score > otherScore || (score == otherScore && minutes < otherMinutes);
        }

        private static bool EntersBoard(int table, int score, float minutes)
        {
            foreach (PMLeaderboardEntry entry in localBoards[table])
                if (Beats(score, minutes, entry.value, entry.time))
                    return true;
            return false;
        }

        // 0 at or below the table's minimum; else 4 entering the local board
        // and beating the first best, 3 beating the second best, 2 entering
        // the board, 1 beating the first best, 0 otherwise.
        public static int ClassifyScore(int table, int score, float minutes)
        {
            if (score <= scoreThresholds[table])
                return 0;
            PMScoreRecord record = scoreRecords[table];
            bool first = Beats(score, minutes, record.firstScore, record.firstMinutes);
            bool second = Beats(score, minutes, record.secondScore, record.secondMinutes);
            bool enters = EntersBoard(table, score, minutes);
            if (enters && first)
                return 4;
            if (second)
                return 3;
            if (enters)
                return 2;
            return first ? 1 : 0;
        }

        public static void RecordScore(int table, string name, int score, float minutes)
        {
            PMScoreRecord record = scoreRecords[table];
            if (Beats(score, minutes, record.firstScore, record.firstMinutes))
            {
                record.name = name;
                record.firstScore = score;
                record.firstMinutes = minutes;
                changeCounter += 1;
            }
            if (Beats(score, minutes, record.secondScore, record.secondMinutes))
            {
                record.secondScore = score;
                record.secondMinutes = minutes;
                changeCounter += 1;
            }
            PMLeaderboardEntry[] board = localBoards[table];
            for (int i = 0; i < board.Length; ++i)
            {
                if (!Beats(score, minutes, board[i].value, board[i].time))
                    continue;
                for (int j = board.Length - 1; j > i; --j)
                    board[j] = board[j - 1];
                board[i] = new PMLeaderboardEntry();
                board[i].name = name;
                board[i].value = score;
                board[i].time = minutes;
                return;
            }
        }
    }
}
