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
        // The opened game shows its end: in state 17, or in the level's
        // readiness (7) of a game that ended, which the next step takes to 17.
        public bool IsShowingGameEnd()
        {
            return state == ClientState.GameEnded || (state == ClientState.LevelReady && gameList.gameEnded);
        }
        public bool IsSignedIn() { return gameList.signedIn; }

        // The end of the player's turn: confirming a shown end (17), else
        // the turn done (taken only from 8).
        public void EndTurn()
        {
            if (state == ClientState.GameEnded && gameList.gameEnded)
                SetState(ClientState.EndConfirmWanted);
            else
                SetState(ClientState.TurnDone);
        }

        public void SetGameEnded() { gameList.gameEnded = true; }

        // ---- counts, the own player's details and the games by position ----

        public const string kTimeUnderAMinute = "just now";
        public const string kTimeMinute = " minute ago";
        public const string kTimeMinutes = " minutes ago";
        public const string kTimeHour = " hour ago";
        public const string kTimeHours = " hours ago";
        public const string kTimeDay = " day ago";
        public const string kTimeDays = " days ago";
        public const string kTimeOverAWeek = "over a week";
        public const string kDefaultLabel = "Player";

        public int CountMyTurnGames() { return gameList.gameCounts[0]; }
        public int CountTheirTurnGames() { return gameList.gameCounts[1]; }
        public int CountFinishedGames() { return gameList.gameCounts[2]; }
        public int CountActiveGames() { return gameList.gameCounts[0] + gameList.gameCounts[1]; }
        public int CountAllGames() { return CountActiveGames() + gameList.gameCounts[2]; }

        public string GetOwnLabel() { return gameList.ownLabel; }
        public int GetOwnValue1() { return gameList.ownValue1; }
        public int GetOwnValue2() { return gameList.ownValue2; }
        public int GetOwnValue3() { return gameList.ownValue3; }
        public int GetOwnReal1() { return (int)System.Math.Floor(gameList.ownReal1); }
        public int GetOwnReal2() { return (int)System.Math.Floor(gameList.ownReal2); }
        public int GetOwnReal3() { return (int)System.Math.Floor(gameList.ownReal3); }
        public bool GetServerFlag() { return gameList.serverFlag; }
        public int GetGameInteger() { return gameList.gameInteger; }
        public float GetFloatD() { return gameList.gameRealD; }

        // The record at a position of a list, or null when the index is not
        // below the list's count (an older record may still sit there).
        private OnlineGameRecord At(int list, int index)
        {
            OnlineGameRecord[] games = Games(list);
            if (index < 0 || index >= gameList.gameCounts[list] || index >= games.Length)
                return null;
            return games[index];
        }

        public int GetGameId(int list, int index)
        {
            OnlineGameRecord r = At(list, index);
            return r != null ? r.gameId : 0;
        }

        public int GetGameOpponentId(int list, int index)
        {
            OnlineGameRecord r = At(list, index);
            if (r == null)
                return 0;
            return r.player1Id == gameList.playerId ? r.player2Id : r.player1Id;
        }

        public string GetGameOpponentName(int list, int index)
        {
            OnlineGameRecord r = At(list, index);
            return r != null ? r.opponentName : null;
        }

        public string GetGameOpponentDisplayName(int list, int index)
        {
            OnlineGameRecord r = At(list, index);
            return r != null ? r.opponentDisplayName : null;
        }

        public string GetGameOpponentLabel(int list, int index)
        {
            OnlineGameRecord r = At(list, index);
            return r != null ? r.opponentLabel : kDefaultLabel;
        }

        public int GetGameOpponentValue1(int list, int index)
        {
            OnlineGameRecord r = At(list, index);
            return r != null ? r.opponentValue1 : -1;
        }

        public int GetGameOpponentValue2(int list, int index)
        {
            OnlineGameRecord r = At(list, index);
            return r != null ? r.opponentValue2 : -1;
        }

        public int GetGameOpponentValue3(int list, int index)
        {
            OnlineGameRecord r = At(list, index);
            return r != null ? r.opponentValue3 : 0;
        }

        public int GetGameEndPlayerId(int list, int index)
        {
            OnlineGameRecord r = At(list, index);
            return r != null ? r.endPlayerId : 0;
        }

        public string GetGameFirstText(int list, int index)
        {
            OnlineGameRecord r = At(list, index);
            return r != null ? r.firstText : null;
        }

        public string GetGameSecondText(int list, int index)
        {
            OnlineGameRecord r = At(list, index);
            return r != null ? r.secondText : null;
        }

        public int GetGameRecordInteger(int list, int index)
        {
            OnlineGameRecord r = At(list, index);
            return r != null ? r.recordInteger : 0;
        }

        public bool GetGameFirstFlag(int list, int index)
        {
            OnlineGameRecord r = At(list, index);
            return r != null && r.firstFlag;
        }

        public bool HasNewActivity(int list, int index)
        {
            OnlineGameRecord r = At(list, index);
            return r != null && r.newActivity;
        }

        public bool GetGameThirdFlag(int list, int index)
        {
            OnlineGameRecord r = At(list, index);
            return r != null && r.thirdFlag;
        }

        public int GetGameIdleSeconds(int list, int index)
        {
            OnlineGameRecord r = At(list, index);
            return r != null ? r.idleSeconds : -1;
        }

        public string GetGameTimeAgo(int list, int index)
        {
            OnlineGameRecord r = At(list, index);
            return r != null ? FormatTimeAgo(r.idleSeconds) : null;
        }

        // The fourth flag, read once: the call clears it.
        public bool TakeGameFourthFlag(int list, int index)
        {
            OnlineGameRecord r = At(list, index);
            if (r == null)
                return false;
            bool value = r.fourthFlag;
            r.fourthFlag = false;
            return value;
        }

        public void ClearGameEndPlayer(int list, int index)
        {
            OnlineGameRecord r = At(list, index);
            if (r != null)
                r.endPlayerId = -1;
        }

        public void SetOpponentId(int playerId) { gameList.currentOpponentId = playerId; }

        public void SetFurtherText(string text)
        {
            gameList.furtherText = text != null ? text.ToLowerInvariant() : null;
        }

        public static string FormatTimeAgo(int seconds)
        {
            if (seconds < 60)
                return kTimeUnderAMinute;
            if (seconds < 3600)
            {
                int minutes = seconds / 60;
                return Invariant(minutes) + (minutes == 1 ? kTimeMinute : kTimeMinutes);
            }
            if (seconds < 86400)
            {
                int hours = seconds / 3600;
                return Invariant(hours) + (hours == 1 ? kTimeHour : kTimeHours);
            }
            if (seconds > 604800)
                return kTimeOverAWeek;
            int days = seconds / 86400;
            return Invariant(days) + (days == 1 ? kTimeDay : kTimeDays);
        }

        // ---- the gameplay's and the HUD's queries over the current game ----

        public bool HasCurrentGame() { return gameList.currentGameId > -1; }

        // A loaded game that already holds a move: the opponent's to replay.
        public bool IsOpponentMoveWaiting() { return gameList.gameLoaded && gameList.gameCounter > 0; }

        public bool IsMyTurn() { return state == ClientState.PlayerTurn; }
        public float GetTallyA() { return gameList.gameRealA; }
        public float GetTallyB() { return gameList.gameRealB; }
        public float GetTallyC() { return gameList.gameRealC; }
        public float GetElapsedMinutes() { return gameList.gameRealD; }
        public int GetCurrentGameCounter() { return gameList.gameCounter; }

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
