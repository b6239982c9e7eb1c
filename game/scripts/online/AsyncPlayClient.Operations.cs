using MirelEngine;

namespace Vexil
{
    // The client's small operations: the message stack, push intake, the
    // remembered game sets, selection, retry, reset and the account tag.
    public partial class AsyncPlayClient
    {
        public const int kNoGameId = -99999999;

        public void ResetToIdle()
        {
            SetState(ClientState.Idle);
            gameList.Reset();
        }

        // Opening a game of list 0 to confirm it. It reports its own event to
        // the achievement tracker: opening a game is not a win.
        public const int kSelectGameEvent = 63;

        public void SelectGame(int gameId)
        {
            if (!IsGameInList(0, gameId))
                return;
            gameList.currentGameId = gameId;
            gameList.currentOpponentId = FindOpponentId(gameId);
            SetState(ClientState.ListedConfirmWanted);
            AchievementTracker.Evaluate(kSelectGameEvent, 0);
        }

        public bool IsNudged(int id) { return notices.nudged.Contains(id); }
        public void AddNudged(int id) { notices.nudged.Add(id); }
        public void RemoveNudged(int id) { notices.nudged.Remove(id); }
        public bool IsAnnounced(int id) { return notices.announced.Contains(id); }
        public void AddAnnounced(int id) { notices.announced.Add(id); }
        public void RemoveAnnounced(int id) { notices.announced.Remove(id); }

        public const string kNudgeTextStart = "Hey, ";
        public const string kNudgeTextEnd = " is waiting for you";

        public void NudgeOpponent(int gameId)
        {
            if (IsNudged(gameId))
                return;
            OnlineGameRecord[] games = Games(1);
            for (int i = 0; i < gameList.gameCounts[1] && i < games.Length; ++i)
            {
                OnlineGameRecord record = games[i];
                if (record == null || record.gameId != gameId)
                    continue;
                int opponent = record.player1Id == gameList.playerId ? record.player2Id : record.player1Id;
                AddNudged(gameId);
                SendPushToPlayer(opponent, kNudgeTextStart + OwnDisplayName() + kNudgeTextEnd,
                                 WireFormat.PushClassNotice, WireFormat.CustomNudge + Invariant(gameId));
            }
        }

        public bool IsGameActionDone() { return gameActionDone; }
        public void ClearGameActionDone() { gameActionDone = false; }

        public void PushMessage(int kind, string text, int value) { notices.Push(kind, text, value); }
        public void PopMessage() { notices.Pop(); }
        public ClientMessage PeekMessage() { return notices.Peek(); }
        public int MessageCount() { return notices.Count(); }

        public string GetOpponentName() { return gameList.currentOpponentName; }
        public string GetOpponentDisplayName() { return gameList.currentOpponentDisplayName; }
        public string GetPreviousOpponentName() { return gameList.previousOpponentName; }
        public string GetPreviousOpponentDisplayName() { return gameList.previousOpponentDisplayName; }

        // Turns at most one pending notification into a message and an
        // immediate poll.
        public void ProcessPushNotifications()
        {
            pushInbox.SetBadgeNumber(gameList.gameCounts[0]);
            int n = pushInbox.Count();
            for (int i = 0; i < n; ++i)
            {
                string custom = pushInbox.CustomValue(i);
                string alert = pushInbox.Alert(i);
                int gameId = kNoGameId;
                string kind;
                if (string.IsNullOrEmpty(custom))
                    kind = WireFormat.KindDefault;
                else
                {
                    string[] parts = custom.Split(WireFormat.LineSeparator[0]);
                    kind = parts[0];
                    if (parts.Length > 1)
                        gameId = ParseInt(parts[1]) ?? kNoGameId;
                }
                if (kind == WireFormat.KindNews)
                    PushMessage(2, alert, 0);
                else if (kind == WireFormat.KindInvite)
                    PushMessage(3, alert, 0);
                else if (kind == WireFormat.KindGameOver)
                    PushMessage(5, alert, 0);
                else if (kind == WireFormat.KindYourTurn)
                {
                    if (!pushInbox.BeenSeen(i) && IsGameInList(0, gameId))
                        PushMessage(6, alert, 0);
                }
                if (kind == WireFormat.KindPoll || kind == WireFormat.KindNews || kind == WireFormat.KindInvite ||
                    kind == WireFormat.KindGameOver || kind == WireFormat.KindYourTurn ||
                    kind == WireFormat.KindNudge || kind == WireFormat.KindRemoved)
                {
                    pushInbox.Clear(i);
                    PollNow();
                    return;
                }
            }
        }

        // Ends the current operation early and goes back one screen; the
        // error code stays.
        public void Reset()
        {
            if (HasController())
            {
                appController.SetResultCountA(0);
                appController.SetResultValueA(0f);
            }
            gameList.Reset();
            SetState(ClientState.Idle);
            if (HasController())
                appController.GoBack();
        }

        public void Retry()
        {
            if (state == ClientState.CreateFailed)
            {
                errorCode = 0;
                SetState(ClientState.CreateWanted);
            }
            else if (state == ClientState.SubmitFailed)
            {
                errorCode = 0;
                SetState(ClientState.SubmitWanted);
            }
        }

        public bool ShouldFailNow()
        {
            if (!SysInfoLibPlugin.SI_IsConnectedToWeb())
            {
                Fail(5);
                return true;
            }
            return false;
        }

        // The tag marks a name only as its first three characters.
        public static bool HasAccountTag(string name)
        {
            return name != null && name.StartsWith(WireFormat.AccountTag, System.StringComparison.Ordinal);
        }

        public static string StripAccountTag(string name)
        {
            return HasAccountTag(name) ? name.Substring(WireFormat.AccountTag.Length) : name;
        }

        public int CandidateCount() { return opponents.CandidateCount(); }
        public string GetCandidateName(int index) { return opponents.GetCandidateName(index); }
        public int GetCandidateId(int index) { return opponents.GetCandidateId(index); }
        public int GetCandidateGameCount(int index) { return opponents.GetCandidateGameCount(index); }
        public void ChooseOpponent(int playerId) { opponents.ChooseOpponent(playerId); }
        public void ChooseCandidate(int index) { opponents.ChooseCandidate(index); }

        public string GetCandidateDisplayName(int index)
        {
            string name = GetCandidateName(index);
            return name != null ? StripAccountTag(name) : null;
        }

        public void ClearAll()
        {
            gameList.playerId = -1;
            gameList.lastPollGameCount = 0;
            gameList.gameCounts[0] = 0;
            gameList.gameCounts[1] = 0;
            gameList.Reset();
            gameList.signedIn = false;
            errorCode = 0;
            SetState(ClientState.Idle);
            accountBusy = false;
            requestFound = false;
            searching = false;
            requestFailed = false;
            gameActionDone = false;
            poll.Stop();
            poll.timer = 0f;
        }

        public void ResetGame() { gameList.Reset(); }

        public bool IsSecondFlagOnly() { return gameList.secondFlag && !gameList.gameEnded; }

        public bool IsCurrentGamePlayable()
        {
            if (!gameList.gameLoaded)
                return false;
            OnlineGameRecord[] games = Games(0);
            for (int i = 0; i < gameList.gameCounts[0] && i < games.Length; ++i)
                if (games[i] != null && games[i].gameId == gameList.currentGameId)
                    return !games[i].thirdFlag || gameList.gameEnded;
            return false;
        }

        public void ShowOnlineNoticeOnce()
        {
            if (gameList.noticeCounter > 0)
            {
                gameList.noticeCounter = 0;
                PopupBanner.ShowOnlineNotice(1);
            }
        }

        public float GetFloatA() { return gameList.gameRealA; }
        public float GetFloatB() { return gameList.gameRealB; }
        public float GetFloatC() { return gameList.gameRealC; }
    }
}
