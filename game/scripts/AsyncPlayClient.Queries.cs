using MirelEngine;

namespace Vexil
{
    // What the screens and the in-game scripts read of the lists and of the
    // current online game.
    public partial class AsyncPlayClient
    {
        // The records of a list; empty before the lists are made.
        private OnlineGameRecord[] Games(int list)
        {
            OnlineGameArray holder = gameList.gameLists[list];
            return holder != null && holder.games != null ? holder.games : new OnlineGameRecord[0];
        }

        public bool IsGameInList(int list, int gameId)
        {
            OnlineGameRecord[] games = Games(list);
            for (int i = 0; i < gameList.gameCounts[list] && i < games.Length; ++i)
                if (games[i] != null && games[i].gameId == gameId)
                    return true;
            return false;
        }

        private OnlineGameRecord FindGame(int gameId)
        {
            for (int list = 0; list < 3; ++list)
            {
                OnlineGameRecord[] games = Games(list);
                for (int i = 0; i < gameList.gameCounts[list] && i < games.Length; ++i)
                    if (games[i] != null && games[i].gameId == gameId)
                        return games[i];
            }
            return null;
        }

        public int FindOpponentId(int gameId)
        {
            OnlineGameRecord record = FindGame(gameId);
            if (record == null)
                return -1;
            return record.player1Id == gameList.playerId ? record.player2Id : record.player1Id;
        }

        public string FindOpponentName(int gameId)
        {
            OnlineGameRecord record = FindGame(gameId);
            return record != null ? record.opponentName : null;
        }

        public string FindOpponentDisplayName(int gameId)
        {
            OnlineGameRecord record = FindGame(gameId);
            return record != null ? record.opponentDisplayName : null;
        }

        public int GetPlayerId() { return gameList.playerId; }
        public bool IsGameLoaded() { return gameList.gameLoaded; }
        public bool IsGameEnded() { return gameList.gameEnded; }
        public bool IsSignedIn() { return gameList.signedIn; }

        // The end of the player's turn: confirming a shown end (17), else
        // the turn done (taken only from 8).
        public void EndTurn()
        {
            if (state == 17 && gameList.gameEnded)
                SetState(18);
            else
                SetState(12);
        }

        public void SetGameEnded() { gameList.gameEnded = true; }

        // ---- the gameplay's and the HUD's queries over the current game ----

        public bool HasCurrentGame() { return gameList.currentGameId > -1; }

        // A loaded game that already holds a move: the opponent's to replay.
        public bool IsOpponentMoveWaiting() { return gameList.gameLoaded && gameList.gameCounter > 0; }

        public bool IsMyTurn() { return state == 8; }
        public float GetTallyA() { return gameList.gameRealA; }
        public float GetTallyB() { return gameList.gameRealB; }
        public float GetTallyC() { return gameList.gameRealC; }
        public float GetElapsedMinutes() { return gameList.gameRealD; }
        public int GetCurrentGameCounter() { return gameList.gameCounter; }

        // The player has moved: the game has a state to send.
        public void MarkMoveMade() { gameList.gameFresh = false; }

        // The gameplay's requests: 7 when the level is ready, 12 when the
        // turn is over.
        public void SetGamePhase(int phase) { SetState(phase); }

        // The game's text once the server gave it (null before).
        public string resultText
        {
            get { return gameList.gameText; }
        }

        public bool gameEnded
        {
            get { return gameList.gameEnded; }
        }

        public string CurrentGameText() { return gameList.currentOpponentDisplayName; }
        public int CurrentGameValue() { return gameList.gameCounter; }
        public string GetOpponentOfGame(int gameId) { return FindOpponentDisplayName(gameId); }
        public string GetCurrentGameLabel() { return gameList.furtherText; }
        public float GetFirstResultValue() { return gameList.gameRealA; }
        public float GetSecondResultValue() { return gameList.gameRealB; }
    }
}
