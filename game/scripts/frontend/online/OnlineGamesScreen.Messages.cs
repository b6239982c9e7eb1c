using System.Collections;
using MirelEngine;

namespace Vexil
{
    // The online screen's requests to the client, the results the client
    // sends back by name, the queued challenges and notices, and the answers
    // to every message box the screen shows. A challenge takes one answer:
    // the box keeps it (and the spinner turns) until the list has been
    // refreshed after it.
    public partial class OnlineGamesScreen
    {
        // Message ids of the front end's table.
        public const int kConnectingMessage = 1, kServerProblemMessage = 8, kSearchMessage = 10, kRivalMessage = 11,
                         kResignMessage = 12, kNoticeMessage = 13, kChallengeMessage = 15, kNewGameMessage = 16,
                         kGameOverMessage = 17, kNudgeMessage = 19, kYourTurnMessage = 20, kEndedMessage = 21,
                         kGameLimitMessage = 22, kAccountProblemMessage = 26, kOpeningMessage = 28,
                         kInviteMessage = 29, kAccountMessage = 30, kNotPlayableMessage = 31,
                         kServerNoticeMessage = 32;
        // What the screen does next (PendingAction).
        public const int kActionIdle = 10, kActionRandom = 2, kActionNewGame = 5, kActionRematch = 8, kActionBack = 9;
        public const int kPlayScreen = 13;
        // The server's answer to a random search that found nobody yet: the
        // player waits in its queue and a later searcher starts the game.
        public const int kSearchQueuedCode = WireFormat.RefusalSearchQueued;
        // Message 10 stays at least 10 of its 30 seconds.
        public const float kSearchShownBy = 20f;

        public const string kNewGamePrefix = "", kNewGameSuffix = " has a move for you.";
        public const string kNudgePrefix = "Remind ", kNudgeSuffix = " to play?";
        public const string kRivalSuffix = " is now one of your rivals.";
        public const string kChallengeSuffix = " challenges you. Accept?";
        public const string kGameLimitPrefix = "You can have ", kGameLimitSuffix = " games going at once.";
        public const string kLimitSuffix = " has too many games going.";
        public const string kNotPlayableSuffix = " has not played yet.";
        public const string kRefusedSuffix = " cannot start a game now. Invite them by mail?";
        public const string kFoundPrefix = "Your opponent: ", kFoundSuffix = "";
        public const string kEndedSuffix = " Play again?";
        public const string kServerNoticePrefix = "", kServerNoticeSuffix = "";
        public const string kSearchText = "Looking for an opponent...";
        // The screen's own texts for the boxes whose texts in the front
        // end's table were written for other screens.
        public const string kSearchWaitText = "Looking for an opponent. Please wait...";
        public const string kResignText = "Resign? Your opponent wins.";
        public const string kAccountProblemText = "Your account could not be used. Please sign in again.";
        public const string kAccountPromptText = "Give your account a password, so that you can play on any device, "
                                                 + "and get 25 coins?";

        // The challenge the box holds was answered.
        public bool ChallengeAnswerPending()
        {
            return FrontEnd != null && FrontEnd.GetPopupId() == kChallengeMessage && (AnswerYes || AnswerNo);
        }

        // ---- requests ----

        // A game request on the client, then a poll, so that the list shows
        // what it did.
        private IEnumerator ThenPoll(IEnumerator request)
        {
            while (request.MoveNext())
                yield return request.Current;
            AsyncClient.PollNow();
        }

        private void StartOnClient(IEnumerator request)
        {
            AsyncClient.StartRequest(ThenPoll(request));
        }

        public void StartRandomSearch(bool withText)
        {
            AchievementTracker.Evaluate(29, 0);
            AsyncClient.SetFlowState(3);
            FrontEnd.ShowPopup(kSearchMessage, withText ? kSearchText : kSearchWaitText, FrontEndController.kPopupNotice, 0);
        }

        // The new-game panel's random option: a search while the player may
        // start another game, the game limit otherwise.
        public void ChooseRandomOpponent()
        {
            if (AsyncClient.GetActiveGameCount() < AsyncClient.MaxGames)
            {
                PendingAction = kActionRandom;
                StartRandomSearch(false);
            }
            else
                ShowGameLimit();
        }

        public void ResignGame(int gameId)
        {
            AchievementTracker.Evaluate(62, gameId);
            StartOnClient(AsyncClient.Resign(gameId));
            RefreshGames();
        }

        public void NudgeOpponent(int gameId)
        {
            AchievementTracker.Evaluate(63, 0);
            AsyncClient.Nudge(gameId);
        }

        public void DeclineChallenge(int gameId)
        {
            AchievementTracker.Evaluate(33, 0);
            StartOnClient(AsyncClient.Decline(gameId));
        }

        public void AcceptChallenge(int gameId)
        {
            AchievementTracker.Evaluate(32, 0);
            StartOnClient(AsyncClient.Accept(gameId));
        }

        // ---- challenges and notices ----

        public void ProcessServerNotices()
        {
            bool shown = FrontEnd.IsPopupShown();
            int id = FrontEnd.GetPopupId();
            if (!shown && id != kChallengeMessage)
            {
                // The last challenge is asked first; the others follow.
                for (int i = 0; i < YourTurnCount; ++i)
                {
                    if (!AsyncClient.IsGameChallenge(0, i))
                        continue;
                    SelectedGameId = YourTurnRows[i].EntryId;
                    AnswerYes = AnswerNo = false;
                    FrontEnd.ShowPopup(kChallengeMessage, OpponentName(0, i) + kChallengeSuffix,
                                       FrontEndController.kPopupTwoButtons, 0);
                }
            }
            else if (id == kChallengeMessage)
            {
                if (AsyncClient.GetListUpdated())
                {
                    RefreshGames();
                    AsyncClient.ClearListUpdated();
                    if (AnswerYes || AnswerNo)
                        FrontEnd.HidePopup();
                }
            }
            else if (id == kEndedMessage && (AnswerYes || AnswerNo))
            {
                RefreshGames();
                FrontEnd.HidePopup();
            }
            if (AsyncClient.GetNoticeCount() <= 0 || FrontEnd.IsPopupShown())
                return;
            ClientMessage notice = AsyncClient.PeekNotice();
            switch (notice.kind)
            {
            case 3: FrontEnd.ShowPopup(kNoticeMessage, notice.text, FrontEndController.kPopupOk, 0); break;
            case 5: FrontEnd.ShowPopup(kGameOverMessage, notice.text, FrontEndController.kPopupOk, 0); break;
            case 6: FrontEnd.ShowPopup(kYourTurnMessage, notice.text, FrontEndController.kPopupOk, 0); break;
            case 7:
                FrontEnd.ShowPopup(kServerNoticeMessage,
                                   kServerNoticePrefix + AsyncClient.GetNoticeText() + kServerNoticeSuffix,
                                   FrontEndController.kPopupOk, 0);
                break;
            case 4:
                SelectedGameId = notice.value;
                AnswerYes = AnswerNo = false;
                FrontEnd.ShowPopup(kEndedMessage, notice.text + kEndedSuffix, FrontEndController.kPopupTwoButtons, 1);
                break;
            }
            AsyncClient.PopNotice();
        }

        // ---- the message box ----

        public void HandleMessageBox()
        {
            if (!FrontEnd.IsPopupShown())
                return;
            int kind = FrontEnd.GetPopupButtons();
            if (!Pointer.wentUp)
            {
                // Press feedback only.
                if (kind == FrontEndController.kPopupTwoButtons || kind == FrontEndController.kPopupOk)
                    FrontEnd.ReadPopupAnswer(Pointer);
                return;
            }
            int id = FrontEnd.GetPopupId();
            if (id == kSearchMessage)
            {
                if (FrontEnd.GetPopupTimer() < kSearchShownBy || FrontEnd.PopupOkClicked(Pointer))
                    FrontEnd.HidePopup();
                Pointer.Reset();
                return;
            }
            if (kind == FrontEndController.kPopupOk && FrontEnd.PopupOkClicked(Pointer))
            {
                FrontEnd.HidePopup();
                if (id == kServerNoticeMessage)
                    ProfileManager.SetFlag9(true);
                if (id == kServerProblemMessage || id == kAccountProblemMessage)
                {
                    Close();
                    FrontEnd.ReturnToMainMenu();
                }
            }
            else if (kind == FrontEndController.kPopupTwoButtons)
                AnswerTwoButtons(id);
            Pointer.Reset();
        }

        private void AnswerTwoButtons(int id)
        {
            // A challenge takes one answer; a second tap sends nothing.
            if (id == kChallengeMessage && (AnswerYes || AnswerNo))
                return;
            PopupAnswer answer = FrontEnd.ReadPopupAnswer(Pointer);
            bool yes = answer == PopupAnswer.First;
            bool no = answer == PopupAnswer.Second;
            AnswerYes = yes;
            AnswerNo = no;
            if (yes)
            {
                switch (id)
                {
                case kEndedMessage:
                    FrontEnd.ShowPopup(kOpeningMessage, "", FrontEndController.kPopupNotice, 0);
                    for (int i = 0; i < YourTurnCount; ++i)
                    {
                        if (YourTurnRows[i].EntryId != SelectedGameId)
                            continue;
                        AsyncClient.StartRequest(
                            AsyncClient.OpenGame(SelectedGameId, AsyncClient.GetGameOpenFlag(0, i)));
                        break;
                    }
                    break;
                case kNudgeMessage:
                    FrontEnd.HidePopup();
                    NudgeOpponent(SelectedGameId);
                    break;
                case kResignMessage:
                    FrontEnd.HidePopup();
                    ResignGame(SelectedGameId);
                    break;
                case kChallengeMessage: AcceptChallenge(SelectedGameId); break;
                case kInviteMessage:
                    // The opponent refused the new game: the invitation mail
                    // goes to a friend of the player's choosing.
                    FrontEnd.HidePopup();
                    if (NewGame == null)
                        NewGame = NewGamePanel.OpenOn(this);
                    NewGame.ComposeInvitationMail();
                    break;
                case kAccountMessage:
                    ProfileManager.SetCoins(ProfileManager.GetCoins() + kAccountPromptCoins);
                    FrontEnd.HidePopup();
                    Close();
                    FrontEnd.OpenScreen(FrontEndController.kSettingsNamesScreen);
                    break;
                default: FrontEnd.HidePopup(); break;
                }
            }
            else if (no)
            {
                switch (id)
                {
                case kEndedMessage: AsyncClient.StartGameFollowUp(SelectedGameId); break;
                case kChallengeMessage: DeclineChallenge(SelectedGameId); break;
                default: FrontEnd.HidePopup(); break;
                }
            }
        }

        // ---- results the client sends by name ----

        // The game list was replaced by a poll.
        public void OnGameListChanged()
        {
            RefreshGames();
        }

        // The opened game is loaded (or failed): play it when it is the
        // player's move.
        public void OnGameOpened()
        {
            if (Closed)
                return;
            if (!AsyncClient.IsOpenedGameWaiting())
            {
                if (AsyncClient.GetErrorCode() == 0 && AsyncClient.IsGameLoaded())
                {
                    FrontEnd.HidePopup();
                    FrontEnd.OpenScreen(kPlayScreen);
                    AsyncClient.SetState(5);
                }
                return;
            }
            FrontEnd.ShowPopup(kNotPlayableMessage, AsyncClient.GetOpponentNameByGame(SelectedGameId) + kNotPlayableSuffix,
                               FrontEndController.kPopupOk, 0);
            AsyncClient.ClearOpenedGame();
        }

        // The new-game panel's look-up of an address has ended.
        public void OnOpponentLookupResult(bool ok)
        {
            if (!Closed && NewGame != null)
                NewGame.OnOpponentLookupResult(ok);
        }

        // The random search has ended: an opponent found (the game is made
        // on the server) is announced; the search box closes otherwise.
        public void OnRandomMatchResult(bool ok)
        {
            if (Closed)
                return;
            PendingAction = kActionIdle;
            int code = AsyncClient.GetErrorCode();
            if (code == 0 && !ok)
            {
                NewGamePanelOpen = false;
                FrontEnd.HidePopup();
            }
            else if (code == 0)
            {
                FrontEnd.ShowPopup(kNewGameMessage, kFoundPrefix + AsyncClient.GetOpponentDisplayName() + kFoundSuffix,
                                   FrontEndController.kPopupOk, 0);
                NewGamePanelOpen = false;
            }
            else if (code == kSearchQueuedCode)
            {
                NewGamePanelOpen = false;
                FrontEnd.HidePopup();
            }
            else if (code == 9)
            {
                FrontEnd.ShowPopup(kGameLimitMessage, AsyncClient.GetOpponentDisplayName() + kLimitSuffix,
                                   FrontEndController.kPopupOk, 0);
                AsyncClient.ClearErrorCode();
            }
            RefreshGames();
        }

        // The chosen opponent's details (a rematch): play starts, the game
        // is made on the server with the first turn.
        public void OnNewGameResult(bool ok)
        {
            if (Closed)
                return;
            int code = AsyncClient.GetErrorCode();
            if (ok && code == 0)
            {
                if (PendingAction == kActionRematch)
                    AchievementTracker.Evaluate(30, 0);
                FrontEnd.HidePopup();
                FrontEnd.OpenScreen(kPlayScreen);
                if (Controller != null)
                    Controller.StartCoroutine_Auto(Controller.LoadGameLevel());
            }
            else if (code == 9)
            {
                FrontEnd.ShowPopup(kGameLimitMessage, AsyncClient.GetOpponentDisplayName() + kLimitSuffix,
                                   FrontEndController.kPopupOk, 0);
                AsyncClient.ClearErrorCode();
            }
            else if (code == 0)
                FrontEnd.ShowPopup(kInviteMessage, AsyncClient.GetOpponentDisplayName() + kRefusedSuffix,
                                   FrontEndController.kPopupTwoButtons, 1);
            PendingAction = kActionIdle;
        }
    }
}
