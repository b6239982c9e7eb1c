using MirelEngine;

namespace Vexil
{
    // The picker's rows once a tab is loaded: the recent opponents' status
    // lines turning every few seconds between facts of the player's record
    // against them, the friends' names on their platform, removing a recent
    // opponent in edit mode, and starting a new game from a row with the
    // online client's answer.
    public partial class OpponentPickerScreen
    {
        public const string kOverLimit = "Over ";
        public const string kGameNoun = " game";
        public const string kPlural = "s";
        public const string kPlayedText = " played";
        public const string kStreakText = " wins in a row";
        public const string kAgeText = "Last played ";
        public const string kWonText = " won";
        public const string kLostText = " lost";
        public const string kPlatformPrefix = "Known as ";
        public const string kFullSuffix = " has too many games going";
        public const string kUnreachableSuffix = " cannot play just now";
        public const string kUnexpectedText = "The new game could not be started. Please try again later.";
        public const string kAccountProblemText = OnlineAccountScreen.kAccountProblemText;

        // Message ids of the front end's table that this screen shows.
        public const int kLeavingMessage = 1, kServerProblemMessage = 8, kOpponentFullMessage = 22,
                         kAccountProblemMessage = 26, kStartingMessage = 28, kUnreachableMessage = 33,
                         kRequestFailedMessage = 16;

        // The status phases turn at 0.3 a second over five phases.
        public const float kStatusRate = 0.3f;
        public const int kCountCap = 100, kStreakCap = 5;

        // A new game was asked for and its answer has not come.
        public bool AwaitingGame;

        // Starts loading the play level for the new game; tests take the
        // start in hand.
        public static System.Action<ApplicationController> loadGameLevel;

        public void UpdateStatusTexts(int index)
        {
            OpponentSource s = Sources[index];
            if (s.Count < 1 || s.Rows == null)
                return;
            s.StatusTimer += FrameSeconds() * kStatusRate;
            int phase = (int)System.Math.Floor(s.StatusTimer);
            if (s.Kind == OpponentSource.kRecent)
            {
                for (int i = 0; i < s.Count && i < s.Rows.Length; ++i)
                {
                    s.StatusTexts[i] = StatusText(s.OpponentIds[i], phase);
                    s.Rows[i].StatusLabel.SetText(s.StatusTexts[i]);
                }
            }
            else if (s.PlatformNames != null)
            {
                for (int i = 0; i < s.Count && i < s.Rows.Length; ++i)
                {
                    if (s.PlatformNames[i] == s.Names[i])
                        continue;
                    s.StatusTexts[i] = kPlatformPrefix + s.PlatformNames[i];
                    s.Rows[i].StatusLabel.SetText(s.StatusTexts[i]);
                }
            }
            if (s.StatusTimer >= 5f)
                s.StatusTimer -= 5f;
        }

        // The status line of an opponent in a phase: the fact numbered as
        // the phase when it applies, else the nearest applying fact above
        // it, else the nearest below; empty when none applies.
        public string StatusText(int id, int phase)
        {
            int wins = ProfileManager.GetFriendWins(id), losses = ProfileManager.GetFriendLosses(id);
            int streak = ProfileManager.GetFriendStreak(id);
            string age = GameAgeText(id);
            string[] facts = {
                wins + losses > 0 ? CountText(wins + losses, kPlayedText) : null,
                streak > 0 ? (streak > kStreakCap ? kOverLimit : "") + System.Math.Min(streak, kStreakCap) + kStreakText
                           : null,
                !string.IsNullOrEmpty(age) ? kAgeText + age : null,
                wins > 0 ? CountText(wins, kWonText) : null,
                losses > 0 ? CountText(losses, kLostText) : null,
            };
            int chosen = -1;
            for (int f = 4; f >= 0; --f)
            {
                if (f < phase && chosen >= 0)
                    break;
                if (facts[f] == null)
                    continue;
                chosen = f;
                if (f == phase)
                    break;
            }
            return chosen >= 0 ? facts[chosen] : "";
        }

        private static string CountText(int n, string closing)
        {
            return (n > kCountCap ? kOverLimit : "") + System.Math.Min(n, kCountCap) + kGameNoun + (n >= 2 ? kPlural : "") +
                   closing;
        }

        // The age of the first listed game against the opponent, searching
        // the lists in order; empty when none is listed.
        private string GameAgeText(int id)
        {
            if (!HasClient())
                return "";
            int[] counts = { AsyncClient.CountMyTurnGames(), AsyncClient.CountTheirTurnGames(),
                             AsyncClient.CountFinishedGames() };
            for (int list = 0; list < 3; ++list)
                for (int j = 0; j < counts[list]; ++j)
                    if (AsyncClient.GetGameOpponentId(list, j) == id)
                        return AsyncClient.GetGameTimeAgo(list, j) ?? "";
            return "";
        }

        // ---- removal ----

        public void RemoveOpponent(int source, int row)
        {
            OpponentSource s = Sources[source];
            if (row < 0 || row >= s.Count)
                return;
            ProfileManager.RemoveFriend(s.OpponentIds[row]);
            AchievementTracker.Evaluate(26, 0);
            for (int i = row; i < s.Count - 1; ++i)
            {
                s.Rows[i].CopyTextsFrom(s.Rows[i + 1]);
                s.Names[i] = s.Names[i + 1];
                if (s.PlatformNames != null)
                    s.PlatformNames[i] = s.PlatformNames[i + 1];
                s.StatusTexts[i] = s.StatusTexts[i + 1];
                s.OpponentIds[i] = s.OpponentIds[i + 1];
                s.PlatformIndexes[i] = s.PlatformIndexes[i + 1];
            }
            s.Count -= 1;
            s.Rows[s.Count].SetVisible(false, false);
            if (s.Count < 1)
                EditMode = kEditOff;
            s.Changed = true;
        }

        // ---- a new game ----

        public void StartGame(int row)
        {
            OpponentSource s = Current();
            s.ChosenRow = row;
            AwaitingGame = true;
            if (HasClient())
                AsyncClient.ChooseOpponent(s.OpponentIds[row]);
            ShowBox(kStartingMessage, "", FrontEndController.kPopupNotice);
        }

        // The online client's answer to the opponent chosen for a new game
        // (its details request, AsyncPlayClient.kDetailsListenerMessage).
        public void OnNewGameResult(bool ok)
        {
            if (!AwaitingGame || Closed)
                return;
            AwaitingGame = false;
            int code = HasClient() ? AsyncClient.GetErrorCode() : 5;
            if (ok && code == 0)
            {
                AchievementTracker.Evaluate(27, 0);
                if (Controller != null)
                {
                    Controller.SetGameOption(2);
                    loadGameLevel(Controller);
                }
                return;
            }
            switch (code)
            {
            case 5:
                ShowBox(kServerProblemMessage, "", FrontEndController.kPopupOk);
                break;
            case 9:
                ShowBox(kOpponentFullMessage, AsyncClient.GetOpponentDisplayName() + kFullSuffix,
                        FrontEndController.kPopupOk);
                break;
            case 4:
                OpponentSource s = Current();
                string shown = s.Rows != null && s.ChosenRow < s.Rows.Length ? s.Rows[s.ChosenRow].NameLabel.Text : "";
                ShowBox(kUnreachableMessage, shown + kUnreachableSuffix, FrontEndController.kPopupOk);
                break;
            case 12:
                ShowBox(kAccountProblemMessage, kAccountProblemText, FrontEndController.kPopupOk);
                break;
            default:
                // An answer this screen has no box for would leave the
                // waiting notice up for good.
                Debug.LogWarning("The new game was refused with code " + code);
                ShowBox(kRequestFailedMessage, kUnexpectedText, FrontEndController.kPopupOk);
                break;
            }
            if (HasClient())
                AsyncClient.ClearErrorCode();
        }

        // A new game whose answer never comes fails as the server's silence
        // does, once its notice has been up for the request time-out.
        private void CheckNewGameWait()
        {
            if (!AwaitingGame || FrontEnd == null || FrontEnd.GetPopupId() != kStartingMessage ||
                FrontEnd.GetPopupTimer() > FrontEndController.kPopupSeconds - AsyncPlayClient.requestTimeout)
                return;
            AwaitingGame = false;
            if (HasClient())
            {
                AsyncClient.ResetToIdle();
                AsyncClient.ClearErrorCode();
            }
            ShowBox(kServerProblemMessage, "", FrontEndController.kPopupOk);
        }

        public void UpdateMessageBox()
        {
            CheckNewGameWait();
            if (FrontEnd == null || !FrontEnd.IsPopupShown())
                return;
            // The screen's own boxes have an OK only (the new-game panel
            // answers its two-button offer itself).
            if (FrontEnd.GetPopupButtons() != FrontEndController.kPopupOk ||
                FrontEnd.ReadPopupAnswer(Pointer) != PopupAnswer.Ok || !Pointer.wentUp)
                return;
            int id = FrontEnd.GetPopupId();
            FrontEnd.HidePopup();
            Pointer.Reset();
            if (id == kServerProblemMessage || id == kAccountProblemMessage)
            {
                Close();
                FrontEnd.ReturnToMainMenu();
            }
        }
    }
}
