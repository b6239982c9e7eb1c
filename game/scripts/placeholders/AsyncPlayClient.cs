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

        // ---- the current game's record as the results menu, the tracker
        // and the banners read it ----

        public OnlineGameRecord currentGame = new OnlineGameRecord();
        public int state;
        public string currentGameLabel = "";
        public float firstResultValue, secondResultValue;
        public bool resultPending;
        public int acknowledged, continued, nextGameSteps;
        public int queuedRequests, lastRequestKind = -1;

        public string CurrentGameText()
        {
            return currentGame.opponentId;
        }

        public int CurrentGameValue()
        {
            return currentGameCounter;
        }

        public string GetOpponentOfGame(int gameId)
        {
            return currentGame.opponentId;
        }

        public string GetCurrentGameLabel()
        {
            return currentGameLabel;
        }

        public float GetFirstResultValue()
        {
            return firstResultValue;
        }

        public float GetSecondResultValue()
        {
            return secondResultValue;
        }

        public bool IsResultPending()
        {
            return resultPending;
        }

        public void AcknowledgeResult()
        {
            ++acknowledged;
        }

        public void ContinueAfterResult()
        {
            ++continued;
        }

        public void RequestNextGameStep()
        {
            ++nextGameSteps;
            state = 0;
        }

        public void QueueRequest(int kind, string text, int value)
        {
            ++queuedRequests;
            lastRequestKind = kind;
        }
    }
}
