namespace Vexil
{
    // What the main menu asks of the client for its suggestion to play
    // online: the check for an opponent matched to this device (state 22,
    // whose request tells the front end by message how it ended) and the
    // player's answer to the question that follows, which the online games
    // screen takes up.
    public partial class AsyncPlayClient
    {
        public bool onlinePlayAccepted;

        public bool GetOnlinePlayAccepted()
        {
            return onlinePlayAccepted;
        }

        public void SetOnlinePlayAccepted(bool accepted)
        {
            onlinePlayAccepted = accepted;
        }

        // A screen's move of the flow: the same guarded transition as the
        // client's own (0 from every state, 22 only from 0, ...).
        public void SetFlowState(int target)
        {
            SetState(target);
        }
    }
}
