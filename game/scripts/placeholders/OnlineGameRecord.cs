namespace Vexil
{
    // Placeholder of the online client's record of the current game: the
    // opponent's player identifier and the message of the latest move.
    public class OnlineGameRecord
    {
        public string opponentId = "";
        public string message;
    }
}
