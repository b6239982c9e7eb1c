using MirelEngine;

namespace Vexil
{
    // Placeholder of the online-play client: no current game.
    public class AsyncPlayClient : MonoBehaviour
    {
        public bool hasCurrentGame;
        public bool opponentMoveWaiting;
        public bool myTurn;
        public float tallyA, tallyB, tallyC, elapsedMinutes;
        public int currentGameCounter;
        // Null until the server gives a result; the end flag from a response.
        public string resultText;
        public bool gameEnded;
        public bool moveMade;
        public int gamePhase;

        public bool HasCurrentGame()
        {
            return hasCurrentGame;
        }

        public bool IsOpponentMoveWaiting()
        {
            return opponentMoveWaiting;
        }

        public bool IsMyTurn()
        {
            return myTurn;
        }

        public float GetTallyA()
        {
            return tallyA;
        }

        public float GetTallyB()
        {
            return tallyB;
        }

        public float GetTallyC()
        {
            return tallyC;
        }

        public float GetElapsedMinutes()
        {
            return elapsedMinutes;
        }

        public int GetCurrentGameCounter()
        {
            return currentGameCounter;
        }

        public void MarkMoveMade()
        {
            moveMade = true;
        }

        public void SetGamePhase(int phase)
        {
            gamePhase = phase;
        }

        // The current online game's record as the in-game interface reads it,
        // the two result values of its counter, and the reset when a player
        // quits an online game.
        public class Game
        {
            public string message;
            public int bannerCount;
            public bool bannerSuppressed;
        }

        public Game currentGame = new Game();
        public float firstResultValue, secondResultValue;
        public int resets;

        public float GetFirstResultValue()
        {
            return firstResultValue;
        }

        public float GetSecondResultValue()
        {
            return secondResultValue;
        }

        public void Reset()
        {
            ++resets;
            HudCalls.Record("ClientReset");
        }
    }
}
