using System.Globalization;
using MirelEngine;

namespace Vexil
{
    // The pending push notifications as the main menu sees them.
    public interface IMenuNotifications
    {
        int Count();
        string CustomValue(int index);
        bool BeenSeen(int index);
        void SetBeenSeen(int index);
        void Clear(int index);
        bool AlertOpen();
        int AlertResult();
        void AcknowledgeAlertResult();
        void ShowAlert(int index);
    }

    // The push service's notification list.
    public class PushServiceNotifications : IMenuNotifications
    {
        public int Count() { return PNSPlugin.PN_GetPushNotificationCount(); }
        public string CustomValue(int index) { return PNSPlugin.PN_GetNotificationCustomVal(index); }
        public bool BeenSeen(int index) { return PNSPlugin.PN_GetNotificationBeenSeen(index) == 1; }
        public void SetBeenSeen(int index) { PNSPlugin.PN_SetNotificationBeenSeen(index, 1); }
        public void Clear(int index) { PNSPlugin.PN_ClearNotification(index); }
        public bool AlertOpen() { return PNSPlugin.PN_AlertOpen() == 1; }
        public int AlertResult() { return PNSPlugin.PN_GetAlertResult(); }
        public void AcknowledgeAlertResult() { PNSPlugin.PN_AcknowledgeAlertResult(); }
        public void ShowAlert(int index) { PNSPlugin.PN_ShowAlert(index); }
    }

    // What reaches the player on the main menu from outside the game: a link
    // that opened the game, and push notifications, one a frame.
    public partial class MainMenuScreen
    {
        // Links that open the game: the marker, then a decimal number.
        public const string kCoinGiftLink = "vexil://giftcoins/";
        public const string kOpenGameLink = "vexil://opengame/?user=";
        public const string kInvitedLink = "vexil://invited/";
        public const string kUnlockLink = "vexil://unlockset/";
        public const string kSocialLink = "vexil://fb/";
        // A notification's custom value that gives coins: the marker, then
        // the number of coins.
        public const string kCoinGiftPush = "vexil-coins\n";
        // Custom values of the game server's pushes that lead to online play:
        // the kind, then a line separator and the game.
        public static readonly string[] kOnlinePushKinds = {
            WireFormat.KindPoll,   WireFormat.KindInvite, WireFormat.KindRemoved,
            WireFormat.KindGameOver, WireFormat.KindYourTurn, WireFormat.KindNudge,
        };
        // The reward box that a coin gift by link shows; its OK adds them.
        public const int kCoinGiftMessage = 24;
        public const int kLargestGift = 9999;

        public int PendingGift;
        public IMenuNotifications Notifications = new PushServiceNotifications();

        // The link that opened the game, if any: acted on and acknowledged,
        // whatever it holds, so that it is never taken twice.
        public void HandleOpenURL()
        {
            if (!SysInfoLibPlugin.SI_HaveOpenURLReq())
                return;
            string link = SysInfoLibPlugin.SI_GetOpenURLReq();
            SysInfoLibPlugin.SI_AcknowledgeOpenURLReq();
            ActOnLink(link);
        }

        // A number after the marker, or null when the link does not start
        // with it or what follows is not a plain decimal number.
        public static int? LinkNumber(string link, string marker)
        {
            if (link == null || !link.StartsWith(marker, System.StringComparison.Ordinal))
                return null;
            string digits = link.Substring(marker.Length);
            if (digits.Length == 0)
                return 0;
            int n;
            if (!int.TryParse(digits, NumberStyles.AllowLeadingSign, CultureInfo.InvariantCulture, out n))
                return null;
            return n;
        }

        // What a link does. Returns what it did, in a word.
        public string ActOnLink(string link)
        {
            int? n;
            if ((n = LinkNumber(link, kCoinGiftLink)) != null)
            {
                if (n.Value < 1 || n.Value > kLargestGift)
                    return "ignored";
                PendingGift = n.Value;
                ShowPopup(kCoinGiftMessage, "", FrontEndController.kPopupOk, 0, AnswerGiftBox);
                return "gift";
            }
            if ((n = LinkNumber(link, kOpenGameLink)) != null)
            {
                if (OnlineClient != null)
                    OnlineClient.SetPendingOpponentId(n.Value);
                NextAction = kActionOnline;
                StartOnlineSignIn(true);
                return "online";
            }
            if (LinkNumber(link, kInvitedLink) != null)
                return "invited";
            if ((n = LinkNumber(link, kUnlockLink)) != null)
            {
                // Only the first unlock can be given by a link.
                if (n.Value != 0)
                    return "ignored";
                ProfileManager.SetUnlocked(0, true);
                return "unlock";
            }
            if (link != null && link.StartsWith(kSocialLink, System.StringComparison.Ordinal))
                return "social";
            return "ignored";
        }

        // The OK of the reward box adds the gift, on release.
        private void AnswerGiftBox(PopupAnswer answer)
        {
            ProfileManager.coins += PendingGift;
            ProfileManager.changeCount += 1;
            PendingGift = 0;
        }

        // ---- the game centre's sign-in and the online-play suggestion ----

        // A player without a name who is signed in to the game centre plays
        // online under the game centre's alias, tagged as such.
        public void AdoptGameCentreName(bool adopt)
        {
            if (!adopt || !GCLibPlugin.GCLib_CheckSupported() || !string.IsNullOrEmpty(ProfileManager.accountName) ||
                !GCLibPlugin.GCLib_IsAuthenticated() || !GCLibPlugin.GCLib_IsLocalPlayerLoaded())
                return;
            string alias = GCLibPlugin.GCLib_GetLocalPlayerAlias();
            if (string.IsNullOrEmpty(alias) || !ProfileManager.SetAccountName(WireFormat.AccountTag + alias))
                return;
            ProfileManager.SetAccountPassword(null);
        }

        // The game centre as the notice asks it: there at all, and its
        // sign-in's result (2 while it runs).
        public static System.Func<bool> gameCentreSupported;
        public static System.Func<int> gameCentreSignInResult;

        // While the game centre signs the player in, a notice says so; it
        // goes when the sign-in has an answer.
        public void UpdateGameCentreNotice()
        {
            if (!gameCentreSupported())
                return;
            if (gameCentreSignInResult() == 2)
            {
                if (!FrontEnd.IsPopupShown())
                    FrontEnd.ShowPopup(kGameCentreBusyMessage, "", FrontEndController.kPopupNotice, 0);
            }
            else if (FrontEnd.IsPopupShown() && FrontEnd.GetPopupId() == kGameCentreBusyMessage)
                FrontEnd.HidePopup();
        }

        // The online-play question's two buttons. Either answer counts as an
        // online game in the profile, so the question is asked once.
        private bool AnswerOnlineQuestion()
        {
            if (FrontEnd.GetPopupButtons() != FrontEndController.kPopupTwoButtons ||
                FrontEnd.GetPopupId() != kOnlineQuestionMessage)
                return false;
            PopupAnswer answer = FrontEnd.ReadPopupAnswer(Pointer);
            if (answer == PopupAnswer.Second)
            {
                Pointer.Reset();
                FrontEnd.HidePopup();
                ProfileManager.SetStat(2, ProfileManager.GetStat(2) + 1);
                if (OnlineClient != null)
                    OnlineClient.SetOnlinePlayAccepted(false);
                return true;
            }
            if (answer == PopupAnswer.First)
            {
                ProfileManager.SetStat(2, ProfileManager.GetStat(2) + 1);
                if (OnlineClient != null)
                    OnlineClient.SetOnlinePlayAccepted(true);
                NextAction = kActionOnline;
                StartOnlineSignIn(true);
                return true;
            }
            return false;
        }

        // A player who has played a few local games and never online is
        // asked, every 5 seconds while no box stands, whether the server
        // has an opponent for this device.
        public void UpdateOnlineSuggestion()
        {
            if (FrontEnd.IsPopupShown() || ProfileManager.stats == null || ProfileManager.stats.Length < 4)
                return;
            int total = ProfileManager.GetStat(1) + ProfileManager.GetStat(0) + ProfileManager.GetStat(3);
            SuggestTimer -= GuiElementOutput.Current.FrameTime();
            if (SuggestTimer > 0f || ProfileManager.GetStat(2) >= 1 || total <= 2 || OnlineClient == null)
                return;
            OnlineClient.SetFlowState(22);
            SuggestTimer = SuggestInterval;
        }

        // The client's message when its check for a matched opponent ends.
        public void OnOnlineDeviceOpponentFound(bool found)
        {
            OnOnlineRequestDone(found);
        }

        // A found opponent and no error: the question. The error is cleared
        // either way, so that no other screen reports it.
        public void OnOnlineRequestDone(bool ok)
        {
            if (OnlineClient == null || Closed)
                return;
            if (OnlineClient.GetErrorCode() == 0 && ok)
                FrontEnd.ShowPopup(kOnlineQuestionMessage, "", FrontEndController.kPopupTwoButtons, 0);
            OnlineClient.ClearErrorCode();
        }

        // 0 other, 1 no custom value, 2 coin gift, 3 online play.
        public static int NotificationKind(string custom)
        {
            if (string.IsNullOrEmpty(custom))
                return 1;
            if (custom.StartsWith(kCoinGiftPush, System.StringComparison.Ordinal))
                return 2;
            foreach (string kind in kOnlinePushKinds)
                if (custom == kind || custom.StartsWith(kind + WireFormat.LineSeparator, System.StringComparison.Ordinal))
                    return 3;
            return 0;
        }

        // At most one notification is acted on a frame, and none while a
        // box shows. Online-play notices wait until
        // they are seen unless every pending one is of that kind.
        public void UpdateNotifications()
        {
            IMenuNotifications pn = Notifications;
            if (pn == null || FrontEnd.IsPopupShown())
                return;
            int count = pn.Count();
            if (count <= 0)
                return;
            bool allGames = true;
            for (int i = 0; i < count && allGames; ++i)
                allGames = NotificationKind(pn.CustomValue(i)) == 3;
            for (int i = 0; i < count; ++i)
            {
                string custom = pn.CustomValue(i);
                int kind = NotificationKind(custom);
                bool seen = pn.BeenSeen(i);
                if (kind == 3 && !seen && !allGames)
                    continue;
                if (seen)
                {
                    pn.Clear(i);
                    if (kind == 2)
                    {
                        int? coins = LinkNumber(custom, kCoinGiftPush);
                        if (coins != null && coins.Value > 0 && coins.Value <= kLargestGift)
                        {
                            ProfileManager.coins += coins.Value;
                            ProfileManager.changeCount += 1;
                        }
                    }
                    else if (kind == 3)
                    {
                        NextAction = kActionOnline;
                        StartOnlineSignIn(true);
                    }
                    return;
                }
                int result = pn.AlertResult();
                if (result != -1)
                {
                    if (result == 0)
                        pn.Clear(i);
                    else
                        pn.SetBeenSeen(i);
                    pn.AcknowledgeAlertResult();
                    return;
                }
                if (!pn.AlertOpen())
                {
                    pn.ShowAlert(i);
                    return;
                }
            }
        }
    }
}
