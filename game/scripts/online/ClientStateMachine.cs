namespace Vexil
{
    // The online client's states. The numbers are what the screens, the
    // gameplay and the in-game interface read and ask for: they never
    // change.
    public static class ClientState
    {
        public const int Idle = 0;
        public const int OpponentChosen = 1;
        public const int OpponentDetails = 2;
        public const int AccountMatchWanted = 3;
        public const int AccountMatching = 4;
        public const int GameChosen = 5;
        public const int LevelLoading = 6;
        public const int LevelReady = 7;
        public const int PlayerTurn = 8;
        public const int CreateWanted = 9;
        public const int Creating = 10;
        public const int CreateFailed = 11;
        public const int TurnDone = 12;
        public const int SubmitWanted = 13;
        public const int Submitting = 14;
        public const int SubmitFailed = 15;
        public const int Finishing = 16;
        public const int GameEnded = 17;
        public const int EndConfirmWanted = 18;
        public const int EndConfirming = 19;
        public const int ListedConfirmWanted = 20;
        public const int ListedConfirming = 21;
        public const int DeviceMatchWanted = 22;
        public const int DeviceMatching = 23;
    }

    // The client's guarded state machine: a table of its states, the
    // targets each accepts (every state also accepts idle), which states
    // wait on a request (and where a request that never answers leaves
    // them), and which ask the player whether to try again.
    public sealed class ClientStateMachine
    {
        public sealed class Row
        {
            public readonly int state;
            public readonly string name;
            public readonly int[] targets;
            // A request runs in this state; after the time-out the state is
            // left for timeoutTarget as a transport failure.
            public readonly bool waiting;
            public readonly int timeoutTarget;
            // A failed request: the player is asked to try again or give up.
            public readonly bool asksPlayer;

            public Row(int state, string name, int[] targets, bool waiting = false,
                       int timeoutTarget = ClientState.Idle, bool asksPlayer = false)
            {
                this.state = state;
                this.name = name;
                this.targets = targets;
                this.waiting = waiting;
                this.timeoutTarget = timeoutTarget;
                this.asksPlayer = asksPlayer;
            }
        }

        private static int[] To(params int[] targets)
        {
            return targets;
        }

        // Indexed by state number.
        public static readonly Row[] table = {
            new Row(ClientState.Idle, "idle",
                    To(ClientState.OpponentChosen, ClientState.AccountMatchWanted, ClientState.GameChosen,
                       ClientState.ListedConfirmWanted, ClientState.DeviceMatchWanted)),
            new Row(ClientState.OpponentChosen, "opponent chosen", To(ClientState.OpponentDetails)),
            new Row(ClientState.OpponentDetails, "opponent's details requested", To(ClientState.PlayerTurn), true),
            new Row(ClientState.AccountMatchWanted, "matched opponent wanted",
                    To(ClientState.AccountMatching, ClientState.CreateWanted, ClientState.Finishing)),
            new Row(ClientState.AccountMatching, "matching", To(ClientState.CreateWanted, ClientState.Finishing), true),
            new Row(ClientState.GameChosen, "game chosen", To(ClientState.LevelLoading)),
            new Row(ClientState.LevelLoading, "level loading", To(ClientState.LevelReady)),
            new Row(ClientState.LevelReady, "level ready", To(ClientState.PlayerTurn, ClientState.GameEnded)),
            new Row(ClientState.PlayerTurn, "player's turn", To(ClientState.TurnDone)),
            new Row(ClientState.CreateWanted, "game to be created", To(ClientState.Creating)),
            new Row(ClientState.Creating, "creating the game", To(ClientState.CreateFailed, ClientState.Finishing),
                    true, ClientState.CreateFailed),
            new Row(ClientState.CreateFailed, "creating failed", To(ClientState.CreateWanted), asksPlayer: true),
            new Row(ClientState.TurnDone, "turn done", To(ClientState.CreateWanted, ClientState.SubmitWanted)),
            new Row(ClientState.SubmitWanted, "turn to be submitted", To(ClientState.Submitting)),
            new Row(ClientState.Submitting, "submitting the turn", To(ClientState.SubmitFailed, ClientState.Finishing),
                    true, ClientState.SubmitFailed),
            new Row(ClientState.SubmitFailed, "submitting failed", To(ClientState.SubmitWanted), asksPlayer: true),
            new Row(ClientState.Finishing, "finishing", To(ClientState.Idle)),
            new Row(ClientState.GameEnded, "game ended", To(ClientState.EndConfirmWanted)),
            new Row(ClientState.EndConfirmWanted, "end to be confirmed", To(ClientState.EndConfirming)),
            new Row(ClientState.EndConfirming, "confirming the end", To(ClientState.Finishing), true),
            new Row(ClientState.ListedConfirmWanted, "listed game to be confirmed", To(ClientState.ListedConfirming)),
            new Row(ClientState.ListedConfirming, "confirming the listed game", To(ClientState.Finishing), true),
            new Row(ClientState.DeviceMatchWanted, "device's opponent wanted",
                    To(ClientState.Finishing, ClientState.DeviceMatching)),
            new Row(ClientState.DeviceMatching, "matching the device", To(), true),
        };

        public static Row RowOf(int state)
        {
            return state >= 0 && state < table.Length ? table[state] : null;
        }

        public static bool Accepts(int from, int target)
        {
            if (target == ClientState.Idle)
                return true;
            Row row = RowOf(from);
            if (row == null)
                return false;
            foreach (int accepted in row.targets)
                if (accepted == target)
                    return true;
            return false;
        }

        public static bool IsWaiting(int state)
        {
            Row row = RowOf(state);
            return row != null && row.waiting;
        }

        public static string NameOf(int state)
        {
            Row row = RowOf(state);
            return row != null ? row.name : "unknown";
        }

        // The current state (its number).
        public int current;

        // The state whose request has been started (so that a state that
        // advances only without an error sends once per entry, not once a
        // frame), and the time waited in a waiting state.
        private int m_StartedIn = -1;
        private int m_WaitingIn = -1;
        private float m_Waited;

        // The guarded change: false (nothing changes) when the table does
        // not accept it.
        public bool Change(int target)
        {
            if (!Accepts(current, target))
                return false;
            current = target;
            if (target != ClientState.Idle)
                Entered(target);
            return true;
        }

        private void Entered(int target)
        {
            m_Waited = 0f;
            m_WaitingIn = IsWaiting(target) ? target : -1;
            m_StartedIn = -1;
        }

        // True the first time it is asked in this entry of the state.
        public bool StartOnce(int inState)
        {
            if (m_StartedIn == inState)
                return false;
            m_StartedIn = inState;
            return true;
        }

        // One frame of the wait in a waiting state: true once its request
        // has waited out the time-out.
        public bool TimedOut(float frameSeconds, float timeout)
        {
            if (!IsWaiting(current) || m_WaitingIn != current)
            {
                m_WaitingIn = IsWaiting(current) ? current : -1;
                m_Waited = 0f;
                return false;
            }
            m_Waited += frameSeconds;
            if (m_Waited < timeout)
                return false;
            m_Waited = 0f;
            return true;
        }
    }
}
