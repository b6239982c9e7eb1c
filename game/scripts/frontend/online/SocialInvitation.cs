namespace Vexil
{
    // The friend chooser the invitation shows over the new-game panel: a
    // list of the player's social-network friends with a confirmation box.
    public interface ISocialFriendChooser
    {
        void UpdatePanel(SmallDataRecord pointer);
        // The confirmed friend's index, -1 until one is confirmed.
        int GetSelectedFriend();
        bool IsConfirming();
        // Over the new-game panel, then its box over the back button.
        void Draw();
        void DrawConfirmation();
        // Gives back the friends' pictures.
        void Release();
    }

    // The new-game panel's social-network option: the player logs in when
    // needed, picks a friend in the chooser, confirms, and an invitation is
    // posted to that friend's wall with the game's store link. Nothing goes
    // to the game's own server. The screen calls Start when the option is
    // chosen and Step every frame.
    public class SocialInvitation
    {
        public const int kInvitationEvent = 24;
        public const string kMessagePrefix = "", kMessageSuffix = " invites you to a game of Vexil!";
        public const string kNamePrefix = "Vexil for ";
        public const string kPicture = "https://vexil.invalid/icon.png";
        public const string kConfirmTemplate = "Invite " + SocialFriendsPanel.kNamePlaceholder + " to a game?";
        // Why the option ended without a chooser, for the panel to say.
        public const string kNoLoginText = "No social network to log in to: nobody was invited.";
        public const string kNoFriendsText = "None of your friends on the social network can be invited now.";

        // Makes the chooser (confirm on select, the confirmation template).
        public System.Func<bool, string, ISocialFriendChooser> MakeChooser;
        public bool AwaitingSocialLogin;
        public bool FriendsPanelShown;
        public ISocialFriendChooser FriendsPanel;
        public int Posts;
        // Set when the option ended with nothing to choose from (no log-in,
        // no friend, no connection); the panel takes it (TakeFailure) and
        // says it in a message.
        public string Failure;

        public SocialInvitation(System.Func<bool, string, ISocialFriendChooser> makeChooser)
        {
            MakeChooser = makeChooser;
        }

        // The chooser the game shows: the friends panel over the social
        // module.
        public static SocialInvitation WithFriendsPanel()
        {
            return new SocialInvitation((confirm, template) => new SocialFriendsPanel(confirm, template));
        }

        // The chooser over the panel; the options page is not drawn then.
        public void Draw()
        {
            if (FriendsPanelShown)
                FriendsPanel.Draw();
        }

        // The chooser's confirmation box, over everything else the screen draws.
        public void DrawConfirmation()
        {
            if (FriendsPanelShown)
                FriendsPanel.DrawConfirmation();
        }

        // The option chosen (while no chooser shows): the log-in starts when
        // the player is not logged in yet.
        public void Start()
        {
            AwaitingSocialLogin = true;
            if (!SocialLibPlugin.SL_IsLoggedIntoFacebook())
                SocialLibPlugin.SL_LoginToFacebook();
        }

        public void Step(SmallDataRecord pointer)
        {
            if (AwaitingSocialLogin)
            {
                bool logging = SocialLibPlugin.SL_IsLoggingIntoFacebook(),
                     loggedIn = SocialLibPlugin.SL_IsLoggedIntoFacebook();
                if (!logging && !loggedIn)
                {
                    AwaitingSocialLogin = false;
                    Failure = kNoLoginText;
                }
                else if (!FriendsPanelShown && loggedIn && SocialLibPlugin.SL_HaveFacebookFriends())
                {
                    if (SocialLibPlugin.SL_GetFacebookFriendCount() > 0 && SysInfoLibPlugin.SI_IsConnectedToWeb())
                    {
                        FriendsPanel = MakeChooser(true, kConfirmTemplate);
                        FriendsPanelShown = FriendsPanel != null;
                    }
                    if (!FriendsPanelShown)
                        Failure = kNoFriendsText;
                    AwaitingSocialLogin = false;
                }
            }
            if (!FriendsPanelShown)
                return;
            FriendsPanel.UpdatePanel(pointer);
            int friend = FriendsPanel.GetSelectedFriend();
            if (friend == -1)
                return;
            SocialLibPlugin.SL_PostToUsersFacebook(SocialLibPlugin.SL_GetFacebookFriendID(friend),
                                                   kMessagePrefix + ProfileManager.GetDisplayName() + kMessageSuffix,
                                                   kNamePrefix + SysInfoLibPlugin.GetPlatformLabel(),
                                                   SysInfoLibPlugin.SI_GetAppPurchaseLink(), kPicture, null, null);
            ++Posts;
            DropChooser();
            AchievementTracker.Evaluate(kInvitationEvent, 0);
        }

        // The failure to say, once.
        public string TakeFailure()
        {
            string failure = Failure;
            Failure = null;
            return failure;
        }

        // The panel's back button: the chooser closes unless its confirmation
        // box is open; the wait for a log-in ends either way. True when the
        // chooser closed.
        public bool Back()
        {
            AwaitingSocialLogin = false;
            Failure = null;
            if (!FriendsPanelShown || FriendsPanel.IsConfirming())
                return false;
            DropChooser();
            return true;
        }

        // The chooser goes with its pictures.
        private void DropChooser()
        {
            if (FriendsPanel != null)
                FriendsPanel.Release();
            FriendsPanel = null;
            FriendsPanelShown = false;
        }
    }
}
