using System.Collections;
using MirelEngine;

namespace Vexil
{
    // The request coroutines that the client's driver starts.
    public partial class AsyncPlayClient
    {
        public const string kOpponentListenerMessage = OpponentFinder.kOpponentListenerMessage;
        public const string kDetailsListenerMessage = OpponentFinder.kDetailsListenerMessage;
        public const string kDeviceListenerMessage = OpponentFinder.kDeviceListenerMessage;
        public const string kNewGameText = GameMoves.kNewGameText;
        public const string kEndedTextStart = GameMoves.kEndedTextStart;
        public const string kEndedTextEnd = GameMoves.kEndedTextEnd;
        public const string kTurnTextStart = GameMoves.kTurnTextStart;
        public const string kTurnTextEnd = GameMoves.kTurnTextEnd;

        // The current game's moves and the listed games' actions.
        private GameMoves m_Moves;

        public GameMoves moves
        {
            get { return m_Moves ?? (m_Moves = new GameMoves(this)); }
        }

        public IEnumerator AsyncRequest01() { return moves.CreateGame(); }
        public IEnumerator AsyncRequest02() { return moves.SubmitTurn(); }
        public IEnumerator AsyncRequest10() { return moves.ConfirmEnd(); }
        public byte[] ReadSnapshotFile() { return moves.ReadSnapshotFile(); }

        internal static string DeviceHash()
        {
            return ComputeHash(hardwareId());
        }

        private void Tell(string method, bool value)
        {
            TellListener(method, value);
        }

        // Tells the screen that listens for the client's results, by method
        // name; a null value sends none.
        protected virtual void TellListener(string method, object value)
        {
            if (listener == null)
                return;
            if (value == null)
                listener.SendMessage(method);
            else
                listener.SendMessage(method, value);
        }

        // The opponents: searches, matches and the candidates.
        private OpponentFinder m_Opponents;

        public OpponentFinder opponents
        {
            get { return m_Opponents ?? (m_Opponents = new OpponentFinder(this)); }
        }

        public IEnumerator AsyncRequest07() { return opponents.MatchAccount(); }
        public IEnumerator AsyncRequest11() { return opponents.RequestDetails(); }
        public IEnumerator AsyncRequest15() { return opponents.MatchDevice(); }

    }
}
