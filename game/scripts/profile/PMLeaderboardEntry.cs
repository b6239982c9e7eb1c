namespace Vexil
{
    // An entry of a score board: a name with its score and time (lower is
    // better on equal scores). The player's best records also keep the best
    // of the current leaderboard period and the period it was made in (0:
    // none).
    public struct PMLeaderboardEntry
    {
        public string name;
        public int score;
        public float time;
        public int periodScore;
        public float periodTime;
        public int period;
    }
}
