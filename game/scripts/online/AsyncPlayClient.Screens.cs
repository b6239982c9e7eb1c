using System.Collections;
using MirelEngine;

namespace Vexil
{
    // What the online games screen reads of the client and starts on it:
    // the lists by position (capped to what a list can hold, every value
    // defaulted when the record does not have it), the player's header
    // values, the queued notices and the game requests.
    public partial class AsyncPlayClient
    {
        // The most games a list holds (and a player may have going).
        public int MaxGames
        {
            get { return maxGamesPerList; }
        }

        // A poll has replaced the lists since the screen last looked.
        public bool listUpdated;

        public bool GetListUpdated() { return listUpdated; }
        public void ClearListUpdated() { listUpdated = false; }

        public int GetGameCount(int list)
        {
            if (list < 0 || list > 2 || gameList.gameCounts == null)
                return 0;
            return System.Math.Max(0, System.Math.Min(gameList.gameCounts[list], maxGamesPerList));
        }

        public int GetActiveGameCount() { return GetGameCount(0) + GetGameCount(1); }

        public string GetGameAgeText(int list, int index)
        {
            OnlineGameRecord r = At(list, index);
            return r != null ? FormatTimeAgo(System.Math.Max(0, r.idleSeconds)) : null;
        }

        // The tower's height: the layer count the last turn sent.
        public int GetGameHeight(int list, int index)
        {
            OnlineGameRecord r = At(list, index);
            return r != null ? r.recordInteger : 0;
        }

        // The lists carry no per-game scores: -1, the value of a score not
        // set.
        public int GetGameScoreA(int list, int index) { return -1; }
        public int GetGameScoreB(int list, int index) { return -1; }

        public int GetGameOpponentLevel(int list, int index) { return GetGameOpponentValue3(list, index); }

        public string GetGameOpponentLevelName(int list, int index)
        {
            OnlineGameRecord r = At(list, index);
            return r != null && r.opponentLabel != null ? r.opponentLabel : "";
        }

        // The player the ended game waits on to confirm it: the one who did
        // not bring the tower down.
        public int GetGameWinner(int list, int index) { return GetGameEndPlayerId(list, index); }

        // A game with news for the player, reported once a run.
        public GameIdSet reportedGames;

        public bool TakeGameNewFlag(int list, int index)
        {
            OnlineGameRecord r = At(list, index);
            if (r == null || !r.newActivity)
                return false;
            r.newActivity = false;
            if (reportedGames == null)
                reportedGames = new GameIdSet(3 * maxGamesPerList);
            if (reportedGames.Contains(r.gameId))
                return false;
            reportedGames.Add(r.gameId);
            return true;
        }

        public bool IsGameChallenge(int list, int index) { return GetGameFirstFlag(list, index); }

        public bool GetGameOpenFlag(int list, int index) { return GetGameThirdFlag(list, index); }

        public int GetOpponentIdByGame(int gameId) { return FindOpponentId(gameId); }

        public string GetOpponentNameByGame(int gameId) { return FindOpponentDisplayName(gameId) ?? ""; }

        // A random-opponent search runs.
        public bool IsSearchOpen() { return state == ClientState.AccountMatchWanted || state == ClientState.AccountMatching; }

        // An opened game that cannot be played (not the player's move).
        public bool IsOpenedGameWaiting() { return gameList.gameLoaded && !IsCurrentGamePlayable(); }

        public void ClearOpenedGame() { ResetToIdle(); }

        // ---- the player's header ----

        public int GetPlayerLevel() { return gameList.ownValue3; }
        public string GetPlayerLevelName() { return gameList.ownLabel ?? ""; }
        public int GetPlayerPoints() { return (int)System.Math.Round(gameList.ownReal1); }
        public int GetLevelStartPoints() { return (int)System.Math.Round(gameList.ownReal2); }
        public int GetNextLevelPoints() { return (int)System.Math.Round(gameList.ownReal3); }

        // Won and lost among the listed finished games.
        public int GetPlayerWins() { return CountFinished(true); }
        public int GetPlayerLosses() { return CountFinished(false); }

        private int CountFinished(bool won)
        {
            int n = 0;
            for (int i = 0; i < GetGameCount(2); ++i)
                if ((GetGameWinner(2, i) == gameList.playerId) == won)
                    ++n;
            return n;
        }

        // ---- notices: the message stack ----

        public int GetNoticeCount() { return MessageCount(); }
        public ClientMessage PeekNotice() { return PeekMessage(); }
        public void PopNotice() { PopMessage(); }
        public string GetNoticeText() { return gameList.furtherText ?? ""; }

        // ---- requests the screen starts ----

        // A request of a screen runs on the client, so that it outlives the
        // screen.
        public void StartRequest(IEnumerator routine) { Begin(routine); }

        public IEnumerator OpenGame(int gameId, bool openFlag) { return AsyncRequest09(gameId, openFlag); }
        public IEnumerator Accept(int gameId) { return AsyncRequest12(gameId); }
        public IEnumerator Decline(int gameId) { return AsyncRequest13(gameId); }
        public IEnumerator Resign(int gameId) { return AsyncRequest14(gameId); }

        public void Nudge(int gameId) { NudgeOpponent(gameId); }
        public void StartNewGame(int opponentId) { ChooseOpponent(opponentId); }
        public void StartGameFollowUp(int gameId) { SelectGame(gameId); }

        // The opponent id an open-URL request left for the online screen.
        public int GetGameToOpen() { return pendingOpponentId; }
        public void SetGameToOpen(int id) { pendingOpponentId = id; }

        public void SetOpponentText(string text) { gameList.currentOpponentName = text ?? ""; }

        // Leaving the screen: the session back to idle, no error left.
        public void ResetSession()
        {
            ResetToIdle();
            errorCode = 0;
        }
    }
}
