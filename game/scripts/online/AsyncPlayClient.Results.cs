namespace Vexil
{
    // The in-game interface's side of a game: the message that goes with
    // the player's move, the one that came with the opponent's, and the
    // result prompt after a failed turn request (retry or give up).
    public partial class AsyncPlayClient
    {
        // The message the loaded game brought (null once shown or when
        // there is none).
        public string receivedMessage;
        // A failed create or turn request waits for the player's answer.
        public bool resultPending;
        public int queuedRequests, lastRequestKind = -1;

        // The message to send with the move; a turn waits for it in state
        // 12 ("" sends none).
        public void SetTurnMessage(string message) { gameList.gameText = message ?? ""; }

        public string TakeReceivedMessage()
        {
            string message = receivedMessage;
            receivedMessage = null;
            return message;
        }

        public bool IsResultPending() { return resultPending; }

        // The answers of the result prompt: try the failed request again
        // (11 to 9, 15 to 13) or leave for idle.
        public void ContinueAfterResult()
        {
            if (state == ClientState.CreateFailed || state == ClientState.SubmitFailed)
            {
                resultPending = false;
                Retry();
            }
        }

        public void RequestNextGameStep()
        {
            resultPending = false;
            SetState(ClientState.Idle);
        }

        public void QueueRequest(int kind, string text, int value)
        {
            ++queuedRequests;
            lastRequestKind = kind;
            PushMessage(7, text, value);
        }
    }
}
