namespace Vexil
{
    // The game that the front end chose and the game level plays: its kind,
    // its players and whose turn it is. The application controller owns the
    // one session; it outlives every level load.
    public class GameSession
    {
        public string[] playerNames = new string[0];
        // The names shortened to the width the screens give a name.
        public string[] displayNames = new string[0];
        // 0 no game; 30 and 31 one-player games (target, classic tower); 32
        // and 33 two-player games (local, online).
        public int mode;
        public int playerCount;
        public int activePlayer;
        // The look the player picked for the game: selects the blocks' two
        // styles and the scene's variant (see ApplicationController).
        public int selectedVariant;
    }
}
