using System.Globalization;
using MirelEngine;

namespace Vexil
{
    // What the in-game interface's online overlays read and answer: the
    // game being played (its message and banners), a pending result with
    // its two answers, and queued in-game requests. The observer level
    // scripts these through "script": steps "frame key value" separated by
    // ";" (keys: state, message, label, first, second, pending, banner),
    // counted in the client's frames.
    public partial class AsyncPlayClient
    {
        public OnlineGameRecord currentGame = new OnlineGameRecord();
        public bool resultPending;
        public int queuedRequests, lastRequestKind = -1;
        public string script;
        public int scriptFrame;
        private int m_ScriptStep;

        private void RunScript()
        {
            ++scriptFrame;
            if (string.IsNullOrEmpty(script))
                return;
            string[] steps = script.Split(';');
            while (m_ScriptStep < steps.Length)
            {
                string[] parts = steps[m_ScriptStep].Trim().Split(new char[] { ' ' }, 3);
                int frame;
                if (parts.Length < 2 || !int.TryParse(parts[0], NumberStyles.Integer, CultureInfo.InvariantCulture,
                                                      out frame))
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
            CultureInfo invariant = CultureInfo.InvariantCulture;
            float number;
            if (key == "state")
                state = ParseInt(value) ?? state;
            else if (key == "message")
                currentGame.message = value == "null" ? null : value;
            else if (key == "label")
                gameList.furtherText = value;
            else if (key == "first" && float.TryParse(value, NumberStyles.Float, invariant, out number))
                gameList.gameRealA = number;
            else if (key == "second" && float.TryParse(value, NumberStyles.Float, invariant, out number))
                gameList.gameRealB = number;
            else if (key == "pending")
                resultPending = value == "1";
            else if (key == "banner")
                currentGame.bannerCount = ParseInt(value) ?? currentGame.bannerCount;
        }

        public bool IsResultPending() { return resultPending; }

        public void AcknowledgeResult() { resultPending = false; }

        // The answers of the result prompt: go on after a failed request
        // (11 to 9, 15 to 13) or leave for idle.
        public void ContinueAfterResult()
        {
            if (state == 11 || state == 15)
            {
                resultPending = false;
                Retry();
            }
        }

        public void RequestNextGameStep()
        {
            resultPending = false;
            SetState(0);
        }

        public void QueueRequest(int kind, string text, int value)
        {
            ++queuedRequests;
            lastRequestKind = kind;
            PushMessage(7, text, value);
        }
    }
}
