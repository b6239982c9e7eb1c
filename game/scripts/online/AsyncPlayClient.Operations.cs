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
            SetState(0);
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
            SetState(20);
            AchievementTracker.Evaluate(kSelectGameEvent, 0);
        }

        private static bool SetContains(int[] set, int id)
        {
            foreach (int slot in set)
                if (slot == id)
                    return true;
            return false;
        }

        private static void SetAdd(int[] set, int id)
        {
            for (int i = 0; i < set.Length; ++i)
            {
                if (set[i] == -1)
                {
                    set[i] = id;
                    return;
                }
            }
        }

        private static void SetRemove(int[] set, int id)
        {
            for (int i = 0; i < set.Length; ++i)
            {
                if (set[i] == id)
                {
                    set[i] = -1;
                    return;
                }
            }
        }

        public bool IsNudged(int id) { return SetContains(nudgedGames, id); }
        public void AddNudged(int id) { SetAdd(nudgedGames, id); }
        public void RemoveNudged(int id) { SetRemove(nudgedGames, id); }
        public bool IsAnnounced(int id) { return SetContains(announcedGames, id); }
        public void AddAnnounced(int id) { SetAdd(announcedGames, id); }
        public void RemoveAnnounced(int id) { SetRemove(announcedGames, id); }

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

        public void PushMessage(int kind, string text, int value)
        {
            if (messages == null || messageTop >= messageCapacity - 1 || messageTop >= messages.Length - 1)
                return;
            ++messageTop;
            ClientMessage message = messages[messageTop];
            message.kind = kind;
            message.text = text;
            message.value = value;
        }

        public void PopMessage()
        {
            if (messageTop <= -1)
                return;
            ClientMessage message = messages[messageTop];
            message.kind = 0;
            message.text = "";
            message.value = 0;
            --messageTop;
        }

        public ClientMessage PeekMessage()
        {
            return messageTop > -1 ? messages[messageTop] : emptyMessage;
        }

        public int MessageCount() { return messageTop + 1; }

        public int SuggestionCount() { return suggestedNames != null ? suggestedNames.Length : 0; }

        public string GetSuggestion(int index)
        {
            return suggestedNames != null && index >= 0 && index < suggestedNames.Length ? suggestedNames[index] : null;
        }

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
            SetState(0);
            if (HasController())
                appController.GoBack();
        }

        public void Retry()
        {
            if (state == 11)
            {
                errorCode = 0;
                SetState(9);
            }
            else if (state == 15)
            {
                errorCode = 0;
                SetState(13);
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

        public int CandidateCount() { return candidateNames != null ? candidateNames.Length : 0; }

        public string GetCandidateName(int index)
        {
            return candidateNames != null && index >= 0 && index < candidateNames.Length ? candidateNames[index] : null;
        }

        public int GetCandidateId(int index)
        {
            return candidateIds != null && index >= 0 && index < candidateIds.Length ? candidateIds[index] : 0;
        }

        public int GetCandidateGameCount(int index)
        {
            return candidateGameCounts != null && index >= 0 && index < candidateGameCounts.Length
                       ? candidateGameCounts[index]
                       : 0;
        }

        public void ChooseOpponent(int playerId)
        {
            gameList.currentOpponentId = playerId;
            gameList.gameLoaded = false;
            gameList.gameRealC = 1f;
            requestFound = false;
            SetState(1);
        }

        public void ChooseCandidate(int index)
        {
            if (candidateNames == null || candidateIds == null || candidateGameCounts == null || index < 0 ||
                index >= candidateNames.Length || index >= candidateIds.Length || index >= candidateGameCounts.Length)
                return;
            gameList.gameLoaded = false;
            gameList.gameRealC = 1f;
            gameList.currentOpponentId = candidateIds[index];
            gameList.previousOpponentName = gameList.currentOpponentName;
            gameList.currentOpponentName = candidateNames[index];
            gameList.previousOpponentDisplayName = gameList.currentOpponentDisplayName;
            gameList.currentOpponentDisplayName = StripAccountTag(candidateNames[index]);
            if (candidateGameCounts[index] < maxGamesPerList)
                requestFound = false;
            else
                errorCode = 9;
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
            SetState(0);
            accountBusy = false;
            requestFound = false;
            searching = false;
            requestFailed = false;
            gameActionDone = false;
            StopPoll();
            pollTimer = 0f;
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
