using MirelEngine;

namespace Vexil
{
    // What the new-game panel of the online games screen needs of the screen,
    // the front end's message box and the online client. The screen answers
    // for all three.
    public interface INewGameHost
    {
        void ShowMessage(int id, string text, int kind, int option);
        void CloseMessage();
        // The message shown (0 for none) and its countdown, 30 s down to 0.
        int GetMessageId();
        float GetMessageTime();
        int GetResolutionMode();
        // Starts the client's lookup of players by address; it ends with
        // OnOpponentLookupResult.
        void FindOpponentByAddress(string address);
        int GetErrorCode();
        void ClearError();
        int GetCandidateCount();
        void SelectCandidate(int index);
        string GetOpponentName();
        // A game against the selected candidate: the client's new-game
        // request and the play level.
        void StartGameAgainstCandidate();
        // Back to the list (the panel closes).
        void ClosePanel();
    }

    // The new-game panel's ways of finding an opponent by address: the address
    // typed on the address page and looked up on the server, with the choice
    // among the players found; the address book's picker; and the invitation
    // mail for a friend who does not play yet, written with the mail
    // composer. Both native screens are polled once a frame and their
    // results acknowledged once acted on.
    public partial class NewGamePanel
    {
        // The front end's messages.
        public const int kLookupNotice = 9, kNoticeMessage = 13, kMailUnavailable = 14, kGameLimit = 22, kCandidateList = 25,
                         kInviteOffer = 29, kCandidatePrompt = 34, kLookupFailed = 35;
        // The candidate prompt stands at least 3 of its 30 seconds.
        public const float kPromptShownUntil = 27f;
        public const int kFoundCandidateEvent = 28;
        // The panel's next step (the screen's deferred actions): 4 a lookup
        // runs, 10 back to the list, -1 nothing.
        public const int kLookupRunning = 4, kBackToList = 10;

        // The texts of the messages and the invitation mail.
        public const string kLookupPrefix = "Looking for ", kLookupSuffix = "...";
        public const string kPromptPrefix = "Found ";
        public const string kInvitePrefix = "Nobody plays with ", kInviteSuffix = " yet. Invite them by mail?";
        public const string kLimitSuffix = " cannot start another game now.";
        public const string kNoContactsText = "No address book on this device to invite from.";
        public const string kLinkSubject = "Play Vexil with me";
        public const string kLinkPrefix = "Play a tower with me in Vexil: vexil://invite?name=", kLinkSuffix = "";
        public const string kHtmlSubject = "An invitation to Vexil";
        public const string kHtml1 = "<html><body><p>Hello!</p>", kHtml2 = "<p><b>",
                            kHtml3 = "</b> invites you to a game of Vexil, the tower of wooden blocks.</p>",
                            kHtml4 = "<p>Get the game, then look for your friend's name ",
                            kHtml5 = "under Online games.</p>", kHtml6 = "</body></html>";

        public INewGameHost Host;
        public string InviteAddress = "";
        public bool AwaitingContact, AwaitingMail, AwaitingCandidatePrompt;
        public int PendingAction = -1;

        public NewGamePanel(INewGameHost host)
        {
            Host = host;
        }

        // ---- the address page ----

        // The Send button with the field's text: the address is looked up on
        // the server unless it is blank or nothing is left of it once the
        // characters an address may not hold are removed. True when a lookup
        // started; the field is cleared when the text was blank.
        public bool SendAddress(string typed, out bool clearField)
        {
            InviteAddress = typed;
            clearField = false;
            if (ProfileManager.IsBlank(InviteAddress))
            {
                InviteAddress = "";
                clearField = true;
            }
            string address = string.IsNullOrEmpty(InviteAddress) ? "" : CleanAddress(InviteAddress);
            if (address.Length == 0)
                return false;
            PendingAction = kLookupRunning;
            Host.ShowMessage(kLookupNotice, kLookupPrefix + address + kLookupSuffix, 1, 0);
            Host.FindOpponentByAddress(address);
            return true;
        }

        // The address without the characters that no address holds, and
        // without the spaces round it.
        public static string CleanAddress(string text)
        {
            return ProfileManager.StripCharSetB(text).Trim();
        }

        // The client's answer to the lookup.
        public void OnOpponentLookupResult(bool ok)
        {
            PendingAction = kBackToList;
            if (ok && Host.GetErrorCode() == 0)
            {
                if (Host.GetMessageId() == kCandidateList)
                    return;
                Host.SelectCandidate(0);
                Host.ShowMessage(kCandidatePrompt, kPromptPrefix + Host.GetOpponentName(), 1, 0);
                AwaitingCandidatePrompt = true;
            }
            else if (!ok && Host.GetErrorCode() == 4)
            {
                Host.ClosePanel();
                Host.ShowMessage(kInviteOffer, kInvitePrefix + InviteAddress + kInviteSuffix, 3, 1);
            }
            else if (!ok && Host.GetErrorCode() == 6)
            {
                Host.ShowMessage(kLookupFailed, null, 2, 0);
                Host.ClearError();
            }
            else if (Host.GetErrorCode() == 9)
            {
                ShowGameLimit();
            }
        }

        // Every frame: the prompt of a found player hands over to the choice
        // once it has stood for 3 seconds.
        public void Tick()
        {
            if (Host.GetMessageId() == kCandidatePrompt && AwaitingCandidatePrompt &&
                Host.GetMessageTime() < kPromptShownUntil)
            {
                AwaitingCandidatePrompt = false;
                ChooseCandidate();
            }
            if (AwaitingContact)
                PollContactPicker();
            if (AwaitingMail)
                PollMailComposer();
        }

        public void ChooseCandidate()
        {
            int n = Host.GetCandidateCount();
            if (n >= 2)
            {
                Host.ShowMessage(kCandidateList, null, 5, 2);
            }
            else if (n == 1)
            {
                AchievementTracker.Evaluate(kFoundCandidateEvent, 0);
                StartGameWithCandidate();
            }
        }

        // An entry of the candidate list chosen.
        public void PickCandidate(int index)
        {
            if (index < 0 || index >= Host.GetCandidateCount())
                return;
            AchievementTracker.Evaluate(kFoundCandidateEvent, 0);
            Host.SelectCandidate(index);
            StartGameWithCandidate();
        }

        public void StartGameWithCandidate()
        {
            int code = Host.GetErrorCode();
            if (code == 0)
                Host.StartGameAgainstCandidate();
            else if (code == 9)
                ShowGameLimit();
        }

        private void ShowGameLimit()
        {
            Host.ShowMessage(kGameLimit, Host.GetOpponentName() + kLimitSuffix, 2, 0);
            Host.ClearError();
        }

        // ---- the address book and the invitation mail ----

        public void OpenContacts()
        {
            CLLibPlugin.CL_TriggerOpenContacts();
            AwaitingContact = true;
        }

        // A picked address is invited by mail at once, with no lookup.
        public void PollContactPicker()
        {
            int r = CLLibPlugin.CL_GetTriggerOpenContactsResult();
            if (r == 2 || r == 4 || r == 5)
            {
                CLLibPlugin.CL_AcknowledgeTriggerOpenContactsResult();
                AwaitingContact = false;
                // The picker could not open (no address book, or one that
                // cannot be read): the option says so rather than doing
                // nothing. A picker the player left is no failure.
                if (r == 2)
                    Host.ShowMessage(kNoticeMessage, kNoContactsText, FrontEndController.kPopupOk, 0);
            }
            else if (r == 3)
            {
                InviteAddress = CLLibPlugin.CL_GetTriggerOpenContactsValue() ?? "";
                CLLibPlugin.CL_AcknowledgeTriggerOpenContactsResult();
                AwaitingContact = false;
                ComposeInvitationMail();
            }
        }

        public void PollMailComposer()
        {
            int r = CLLibPlugin.CL_GetTriggerComposeMailResult();
            if (CLLibPlugin.ComposeMailEnded(r))
            {
                Host.CloseMessage();
                CLLibPlugin.CL_AcknowledgeTriggerComposeMailResult();
                AwaitingMail = false;
            }
        }

        // The invitation to InviteAddress: a link that carries the player's
        // name on a screen of none of the standard sizes, an HTML mail
        // otherwise (the name HTML-escaped there).
        public void ComposeInvitationMail()
        {
            string subject, body;
            string name = ProfileManager.GetDisplayName() ?? "";
            if (Host.GetResolutionMode() == 44)
            {
                subject = kLinkSubject;
                body = kLinkPrefix + WWW.EscapeUrlText(name) + kLinkSuffix;
            }
            else
            {
                subject = kHtmlSubject;
                body = kHtml1 + kHtml2 + ScreenshotShare.EscapeHtml(name) + kHtml3 + kHtml4 + kHtml5 + kHtml6;
            }
            if (!CLLibPlugin.CL_IsComposeMailSupported() || !CLLibPlugin.CL_CanComposeMail())
            {
                Host.ShowMessage(kMailUnavailable, null, 2, 0);
                return;
            }
            CLLibPlugin.CL_TriggerComposeMail(InviteAddress, null, null, subject, body, true, null, null, null);
            AwaitingMail = true;
        }
    }
}
