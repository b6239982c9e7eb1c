using MirelEngine;

namespace Vexil
{
    // Score records of the two boards (0: the tower game, 1: the target
    // game): the player's best record with the best of the current
    // leaderboard period, a local top-ten table that starts with preset
    // entries, the friends' boards the game centre sends, the rival to beat
    // next and the two short-lived notices after a new score or achievement.
    //
    // A result (s, t) beats an entry when s is higher, or s is equal and t
    // lower; a time that is not a number never beats on equal scores.
    public partial class ProfileManager
    {
        public static PMLeaderboardEntry[,] friendsBoards;
        public static int[] friendsBoardCounts;
        public static int[] rivalCacheScore;
        public static int[] rivalCacheIndex;
        public static bool newScoreNotice;
        public static float newScoreTimer;
        public static bool newAchievementNotice;
        public static float newAchievementTimer;

        // No friends' boards, no rival found, no notice.
        private static void ResetRecordsState()
        {
            friendsBoards = new PMLeaderboardEntry[boardCount, friendsBoardSize];
            friendsBoardCounts = new int[boardCount];
            rivalCacheScore = new int[] { -1, -1 };
            rivalCacheIndex = new int[] { -1, -1 };
            newScoreNotice = newAchievementNotice = false;
            newScoreTimer = newAchievementTimer = 0f;
        }
        public const float kNoticeSeconds = 10f;

        private static readonly string[][] s_DefaultNames = {
            new string[] { "Hazel", "Bruno", "Clementine", "Dominik", "Evangeline", "Florian", "Gus",
                           "Henrietta", "Ignatius Blake", "Juno" },
            new string[] { "Tilly Marsh", "Oskar Lind", "Bo", "Marisol", "Lorcan", "Nadia", "Pim", "Quincy",
                           "Rafael", "Sunny" } };
        private static readonly int[][] s_DefaultScores = {
            new int[] { 27, 27, 26, 24, 22, 22, 21, 20, 20, 19 },
            new int[] { 50000, 30000, 25000, 20000, 15000, 10000, 7500, 5000, 2500, 1000 } };
        private static readonly float[] s_DefaultTimes = { 9.63f, 11.53f, 5.85f, 10.36f, 4.95f,
                                                           7.983f, 2.933f, 3.016f, 1.716f, 0.533f };

        private static bool IsTablePosition(int board, int i)
        {
            return board >= 0 && board < boardCount && i >= 0 && i < localTableSize;
        }

        public static string DefaultTableName(int board, int i)
        {
            return IsTablePosition(board, i) ? s_DefaultNames[board][i] : "";
        }

        public static int DefaultTableScore(int board, int i)
        {
            return IsTablePosition(board, i) ? s_DefaultScores[board][i] : 0;
        }

        public static float DefaultTableTime(int board, int i)
        {
            return IsTablePosition(board, i) && board == 0 ? s_DefaultTimes[i] : 0f;
        }

        // Both boards' preset tables, as a new profile starts with them.
        public static PMLeaderboardEntry[,] DefaultTables()
        {
            PMLeaderboardEntry[,] tables = new PMLeaderboardEntry[boardCount, localTableSize];
            for (int board = 0; board < boardCount; ++board)
                for (int i = 0; i < localTableSize; ++i)
                {
                    tables[board, i].name = DefaultTableName(board, i);
                    tables[board, i].score = DefaultTableScore(board, i);
                    tables[board, i].time = DefaultTableTime(board, i);
                }
            return tables;
        }

        public static bool Beats(int score, float time, int otherScore, float otherTime)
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

        // What a result achieves, changing nothing: 0 at or below the board's
        // threshold; else 4 entering the table and beating the best, 3
        // beating the period's best, 2 entering the table, 1 beating the
        // best, 0 otherwise.
        public static int ClassifyScore(int board, int score, float time)
        {
            if (score <= scoreThresholds[board])
                return 0;
            PMLeaderboardEntry best = bestScores[board];
            bool beatsBest = Beats(score, time, best.score, best.time);
            bool beatsPeriod = Beats(score, time, best.periodScore, best.periodTime);
            bool entersTable = EntersTable(board, score, time);
            if (entersTable && beatsBest)
                return 4;
            if (beatsPeriod)
                return 3;
            if (entersTable)
                return 2;
            return beatsBest ? 1 : 0;
        }

        // Records a finished game's result. The threshold decides the notice
        // only: a result at or below it still updates the records it beats.
        public static void SubmitScore(int board, string name, int score, float time)
        {
            newScoreNotice = ClassifyScore(board, score, time) >= 1;
            newScoreTimer = kNoticeSeconds;
            if (Beats(score, time, bestScores[board].score, bestScores[board].time))
            {
                bestScores[board].name = name;
                bestScores[board].score = score;
                bestScores[board].time = time;
                changeCount += 1;
            }
            if (Beats(score, time, bestScores[board].periodScore, bestScores[board].periodTime))
            {
                bestScores[board].periodScore = score;
                bestScores[board].periodTime = time;
                bestScores[board].period = leaderboardPeriod;
                changeCount += 1;
            }
            InsertLocalScore(board, name, score, time);
        }

        public static void InsertLocalScore(int board, string name, int score, float time)
        {
            for (int position = 0; position < localTableSize; ++position)
            {
                if (!Beats(score, time, localTables[board, position].score, localTables[board, position].time))
                    continue;
                for (int j = localTableSize - 1; j > position; --j)
                    localTables[board, j] = localTables[board, j - 1];
                localTables[board, position] = new PMLeaderboardEntry { name = name, score = score, time = time };
                ForgetRival(board);
                return;
            }
        }

        public static int GetBestScore(int board)
        {
            return bestScores[board].score;
        }

        public static float GetBestTime(int board)
        {
            return bestScores[board].time;
        }

        public static string GetBestName(int board)
        {
            return bestScores[board].name;
        }

        public static int GetScoreThreshold(int board)
        {
            return scoreThresholds[board];
        }

        public static string GetTableName(int board, int i)
        {
            return localTables[board, i].name;
        }

        public static int GetTableScore(int board, int i)
        {
            return localTables[board, i].score;
        }

        public static float GetTableTime(int board, int i)
        {
            return localTables[board, i].time;
        }

        public static int GetTableSize()
        {
            return localTableSize;
        }

        public static bool HasFriendsBoard(int board)
        {
            return friendsBoardCounts[board] > 0;
        }

        public static bool IsBoardAvailable(int board)
        {
            return true;
        }

        public static int GetMergedBoardSize(int board)
        {
            return friendsBoardCounts[board] > 0 ? friendsBoardCounts[board] : localTableSize;
        }

        public static int GetMergedBoardScore(int board, int i)
        {
            return friendsBoardCounts[board] > 0 ? friendsBoards[board, i].score : localTables[board, i].score;
        }

        public static string GetMergedBoardName(int board, int i)
        {
            return friendsBoardCounts[board] > 0 ? friendsBoards[board, i].name : localTables[board, i].name;
        }

        // The entry to beat next, times aside: the last entry from the top
        // whose score is above the given one (0 when none is). The answer is
        // kept per board for the score asked; a change of the table or of the
        // friends board clears it.
        public static int GetRivalIndex(int board, int score)
        {
            if (rivalCacheScore[board] == score && rivalCacheIndex[board] >= 0)
                return rivalCacheIndex[board];
            rivalCacheScore[board] = score;
            bool friendsBoard = friendsBoardCounts[board] > 0;
            int count = friendsBoard ? friendsBoardCounts[board] : localTableSize;
            int index = 0;
            for (int i = 0; i < count; ++i)
            {
                int entryScore = friendsBoard ? friendsBoards[board, i].score : localTables[board, i].score;
                if (entryScore <= score)
                    break;
                index = i;
            }
            rivalCacheIndex[board] = index;
            return index;
        }

        public static int GetRivalScore(int board, int score)
        {
            int i = GetRivalIndex(board, score);
            return friendsBoardCounts[board] > 0 ? friendsBoards[board, i].score : localTables[board, i].score;
        }

        public static string GetRivalName(int board, int score)
        {
            int i = GetRivalIndex(board, score);
            return friendsBoardCounts[board] > 0 ? friendsBoards[board, i].name : localTables[board, i].name;
        }

        private static void ForgetRival(int board)
        {
            rivalCacheScore[board] = -1;
            rivalCacheIndex[board] = -1;
        }

        public static bool GetNewScoreNotice()
        {
            return newScoreNotice;
        }

        public static float GetNewScoreTimer()
        {
            return newScoreTimer;
        }

        public static void ClearNewScoreNotice()
        {
            newScoreNotice = false;
        }

        public static void SetNewAchievementNotice(bool value)
        {
            newAchievementNotice = value;
            newAchievementTimer = value ? kNoticeSeconds : 0f;
        }

        public static bool GetNewAchievementNotice()
        {
            return newAchievementNotice;
        }

        public static float GetNewAchievementTimer()
        {
            return newAchievementTimer;
        }

        public static void ClearNewAchievementNotice()
        {
            newAchievementNotice = false;
        }

        // Once a frame, by the screens that show the notices: both timers run
        // down by the frame's time, at most 0.05 s a frame, to 0.
        public static void UpdateNoticeTimers()
        {
            StepNoticeTimers(Time.deltaTime);
        }

        public static void StepNoticeTimers(float deltaTime)
        {
            float step = Mathf.Min(deltaTime, 0.05f);
            newScoreTimer = newScoreTimer > 0f ? Mathf.Max(newScoreTimer - step, 0f) : newScoreTimer;
            newAchievementTimer = newAchievementTimer > 0f ? Mathf.Max(newAchievementTimer - step, 0f) : newAchievementTimer;
        }

        // Best records made in another period than the host's current one
        // lose their period part (nothing to do while the period is unknown).
        public static void ResetStalePeriods()
        {
            if (leaderboardPeriod == 0 || bestScores == null)
                return;
            for (int board = 0; board < boardCount; ++board)
                if (bestScores[board].period != 0 && bestScores[board].period != leaderboardPeriod)
                {
                    bestScores[board].periodScore = 0;
                    bestScores[board].periodTime = 0f;
                    bestScores[board].period = 0;
                }
        }

        // The downloaded board's entries, in order, without the local player.
        public static void FillFriendsBoard(int board, int itemCount, System.Func<int, string> playerId,
                                            string localPlayerId, System.Func<int, string> alias,
                                            System.Func<int, int> score)
        {
            int copied = 0;
            for (int i = 0; i < itemCount && copied < friendsBoardSize; ++i)
            {
                if (playerId(i) == localPlayerId)
                    continue;
                friendsBoards[board, copied] = new PMLeaderboardEntry { name = alias(i), score = score(i) };
                ++copied;
            }
            friendsBoardCounts[board] = copied;
            ForgetRival(board);
        }

        // What every profile load starts from: no friends' boards, no rival
        // asked for, no notice.
        private static void ResetBoardsAndNotices()
        {
            friendsBoards = new PMLeaderboardEntry[boardCount, friendsBoardSize];
            friendsBoardCounts = new int[boardCount];
            rivalCacheScore = new int[] { -1, -1 };
            rivalCacheIndex = new int[] { -1, -1 };
            newScoreNotice = false;
            newScoreTimer = 0f;
            newAchievementNotice = false;
            newAchievementTimer = 0f;
        }
    }
}
