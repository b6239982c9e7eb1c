namespace Vexil
{
    // Placeholder of the profile's record of a friend: the games against
    // them and the run of wins (positive) or losses (negative).
    public class PMFriend
    {
        public string playerId = "";
        public int wins, losses, streak;
    }
}
