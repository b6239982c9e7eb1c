namespace Vexil
{
    // Placeholder of an entry of a local leaderboard.
    public class PMLeaderboardEntry
    {
        public string name = "";
        public int value;
        public float time;
    }
}
