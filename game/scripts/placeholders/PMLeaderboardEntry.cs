namespace Vexil
{
    // Placeholder of an entry of the profile's score boards: a name with
    // its score and time; a best record also keeps the best of the current
    // leaderboard period.
    public class PMLeaderboardEntry
    {
        public string name = "";
        public int score;
        public float time;
        public int periodScore;
        public float periodTime;
        public int period;
    }
}
