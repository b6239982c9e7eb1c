using MirelEngine;

namespace Vexil
{
    // Whose turn it is when up to four people play one device in turn: which
    // players are still in, the rotation among them, the removal of the
    // player whose turn it was when the tower fell, and the finishing order
    // (entry 0 the winner) in the application controller. The gameplay
    // controller drives it with plain calls; the component itself stays
    // disabled during play.
    public class TurnState : MonoBehaviour
    {
        public const int kMaxPlayers = 4;

        // The turn caption's fixed texts.
        public const string kCaptionLead = "Player ";
        public const string kCaptionSeparator = ": ";
        public const string kCaptionTail = ", your turn";

        // What names the winner of a game that nobody won (every player
        // removed): a readable text instead of a missing name.
        public const string kNoWinnerText = "No winner";

        // Entry i true while player i is still in the game; always 4 entries.
        public bool[] playerInGame;
        public int playerCount;
        public int currentPlayer;

        // Shared by every instance and kept across level loads.
        public static ApplicationController applicationController;

        public void Main()
        {
        }

        // The start-up message that runs although the gameplay controller
        // disables this component before its first frame.
        void Awake()
        {
            GameObject application = GameObject.Find(TowerBuilder.kApplicationObject);
            if (application != null)
                applicationController = (ApplicationController)application.GetComponent(typeof(ApplicationController));
        }

        // Starts a game of 1 to 4 players, player 0 first. Any other count is
        // refused (false): the arrays have room for four, and a game of none
        // has nobody to play; the turn state is then a game without players,
        // which no turn moves and whose first fall decides it without a winner.
        public bool BeginGame(int numberOfPlayers)
        {
            bool accepted = numberOfPlayers >= 1 && numberOfPlayers <= kMaxPlayers;
            playerCount = accepted ? numberOfPlayers : 0;
            playerInGame = new bool[kMaxPlayers];
            for (int i = 0; i < playerCount; ++i)
                playerInGame[i] = true;
            currentPlayer = 0;
            return accepted;
        }

        public int CountActivePlayers()
        {
            int count = 0;
            for (int i = 0; i < playerCount; ++i)
                if (playerInGame[i])
                    ++count;
            return count;
        }

        // The lowest player still in the game, -1 when there is none.
        public int GetFirstActivePlayer()
        {
            for (int i = 0; i < playerCount; ++i)
                if (playerInGame[i])
                    return i;
            return -1;
        }

        // The turn moves on at least one place to the next player still in
        // the game (back to the same one when only that one is left); it
        // stays when nobody is.
        public void AdvanceTurn()
        {
            if (CountActivePlayers() == 0)
                return;
            do
            {
                currentPlayer += 1;
                if (currentPlayer >= playerCount)
                    currentPlayer -= playerCount;
            } while (!playerInGame[currentPlayer]);
        }

        // Removes the current player and books the place: entry n of the
        // finishing order is the player removed while n stayed in. True
        // while two or more players remain (the caller moves the turn on);
        // false when the game is decided, with the winner (or -1) in entry 0.
        public bool EliminateCurrentPlayer()
        {
            if (playerInGame == null)
                BeginGame(0);
            if (currentPlayer >= 0 && currentPlayer < kMaxPlayers)
                playerInGame[currentPlayer] = false;
            int left = CountActivePlayers();
            ApplicationController.finishingOrder[left] = currentPlayer;
            if (left > 1)
                return true;
            ApplicationController.finishingOrder[0] = GetFirstActivePlayer();
            return false;
        }

        // The name that the results of a finished game show for its winner:
        // the fixed no-winner text when nobody is left (or the name table
        // has no entry for the winner).
        public string GetWinnerName()
        {
            int winner = GetFirstActivePlayer();
            string name = winner >= 0 && HasApplicationController() ? applicationController.GetPlayerName(winner) : null;
            return name ?? kNoWinnerText;
        }

        // The controller lives on the application object, which is kept
        // across level loads: a reference test is all it takes.
        private static bool HasApplicationController()
        {
            return !ReferenceEquals(applicationController, null);
        }

        public string CaptionText()
        {
            string name = HasApplicationController() ? applicationController.GetPlayerName(currentPlayer) : null;
            return kCaptionLead + (currentPlayer + 1) + kCaptionSeparator + name + kCaptionTail;
        }

        // The turn caption: a box across the screen, two GUI rows high.
        void OnGUI()
        {
            // A data folder without the built-in GUI skin has no box style to draw with.
            if (!HasApplicationController() || GUI.skin == null)
                return;
            GUI.Box(new Rect(0f, 100f, applicationController.layoutWidth, 2f * applicationController.controlHeight),
                    CaptionText());
        }
    }
}
