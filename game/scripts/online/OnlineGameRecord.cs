namespace Vexil
{
    // One online game of the client's lists, as the status poll gives it.
    public class OnlineGameRecord
    {
        public string firstText = "";
        public string secondText = "";
        public string opponentName = "";
        public string opponentDisplayName = "";
        public string opponentLabel;
        public int gameId;
        public int player1Id;
        public int player2Id;
        public int endPlayerId;
        public int recordInteger;
        public int opponentValue3;
        public int opponentValue1;
        public int opponentValue2;
        public bool firstFlag;
        public bool newActivity;
        public bool thirdFlag = true;
        public bool fourthFlag;
        // Seconds since the last activity: the order of a list.
        public int idleSeconds;
    }

    // A list's slots; the client makes each with its list capacity.
    public class OnlineGameArray
    {
        public OnlineGameRecord[] games;

        public OnlineGameArray(int capacity)
        {
            games = new OnlineGameRecord[capacity];
        }
    }
}
