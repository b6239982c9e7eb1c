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
        // Quits of an online game (the pause panel's quit resets the client).
        public int resets;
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

        public void Reset()
        {
            ++resets;
            HudCalls.Record("ClientReset");
        }

        // ---- Scripted for the in-game interface's online overlays: the
        // client's state, the current game's label, and a pending result
        // with its two answers. A script of steps "frame key value"
        // separated by ";" (keys: state, message, label, first, second,
        // pending, banner) sets them as their frames come, counted in the
        // client's updates; "message null" clears the message.
        public string script;
        public int scriptFrame;
        private int m_ScriptStep;

        void Update()
        {
            ++scriptFrame;
            if (string.IsNullOrEmpty(script))
                return;
            string[] steps = script.Split(';');
            while (m_ScriptStep < steps.Length)
            {
                string[] parts = steps[m_ScriptStep].Trim().Split(new char[] { ' ' }, 3);
                int frame;
                if (parts.Length < 2 || !int.TryParse(parts[0], out frame))
                {
                    ++m_ScriptStep;
                    continue;
                }
                if (frame > scriptFrame)
                    return;
                ApplyStep(parts[1], parts.Length > 2 ? parts[2] : "");
                ++m_ScriptStep;
            }
        }

        private void ApplyStep(string key, string value)
        {
            System.Globalization.CultureInfo invariant = System.Globalization.CultureInfo.InvariantCulture;
            if (key == "state")
                state = int.Parse(value, invariant);
            else if (key == "message")
                currentGame.message = value == "null" ? null : value;
            else if (key == "label")
                currentGameLabel = value;
            else if (key == "first")
                firstResultValue = float.Parse(value, invariant);
            else if (key == "second")
                secondResultValue = float.Parse(value, invariant);
            else if (key == "pending")
                resultPending = value == "1";
            else if (key == "banner")
                currentGame.bannerCount = int.Parse(value, invariant);
        }

        public bool IsResultPending()
        {
            return resultPending;
        }

        public void AcknowledgeResult()
        {
            ++acknowledged;
        }

        // The answers of the prompt: go on after the result (state 11 to 9,
        // 15 to 13) or ask for the next game step (state 0).
        public void ContinueAfterResult()
        {
            ++continued;
            if (state == 11 || state == 15)
            {
                resultPending = false;
                state = state == 11 ? 9 : 13;
            }
        }

        public void RequestNextGameStep()
        {
            ++nextGameSteps;
            resultPending = false;
            state = 0;
        }

        public void QueueRequest(int kind, string text, int value)
        {
            ++queuedRequests;
            lastRequestKind = kind;
        }
    }
}
