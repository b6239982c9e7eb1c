using System.Collections;
using MirelEngine;

namespace Vexil
{
    // The online games screen's requests: searching for opponents, loading
    // a game, and acknowledging, removing or ending one early.
    public partial class AsyncPlayClient
    {
        public const string kSearchListenerMessage = OpponentFinder.kSearchListenerMessage;
        public const string kLoadListenerMessage = GameMoves.kLoadListenerMessage;
        public const string kRemovedText = GameMoves.kRemovedText;
        public const string kEndedEarlyText = GameMoves.kEndedEarlyText;

        public IEnumerator AsyncRequest09(int gameId, bool fresh) { return moves.LoadGame(gameId, fresh); }
        public IEnumerator AsyncRequest12(int gameId) { return moves.Acknowledge(gameId); }
        public IEnumerator AsyncRequest13(int gameId) { return moves.Remove(gameId); }
        public IEnumerator AsyncRequest14(int gameId) { return moves.EndEarly(gameId); }
        public static bool ReplaceSnapshotFile(string base64) { return GameMoves.ReplaceSnapshotFile(base64); }

        public IEnumerator AsyncRequest08(string searchText) { return opponents.Search(searchText); }

        internal OnlineGameRecord FindInList(int list, int gameId)
        {
            OnlineGameRecord[] games = Games(list);
            for (int i = 0; i < gameList.gameCounts[list] && i < games.Length; ++i)
                if (games[i] != null && games[i].gameId == gameId)
                    return games[i];
            return null;
        }
    }
}
