using MirelEngine;

namespace Vexil
{
    // The new-game panel on the online games screen: its options page (the
    // address book, the friends list and the social network) with the
    // screen's back button, stepped and drawn by the screen while its panel
    // is open.
    public partial class NewGamePanel
    {
        public const string kContactsCaption = "Invite from contacts", kFriendsCaption = "Recent opponents",
                            kSocialCaption = "Invite a social friend";

        public OnlineGamesScreen Screen;
        public GuiButton ContactsOption, FriendsOption, SocialOption;
        public SocialInvitation Social;

        // The panel over the screen's list, its options popping in.
        public const string kOptionTextureName = "FrontEnd/ButtonFace";

        public static NewGamePanel OpenOn(OnlineGamesScreen screen)
        {
            Texture optionTexture = (Texture)Resources.Load(kOptionTextureName, typeof(Texture2D));
            NewGamePanel panel = new NewGamePanel(new OnlineNewGameHost(screen));
            panel.Screen = screen;
            panel.Social = SocialInvitation.WithFriendsPanel();
            Vector2 s = ApplicationController.layoutScale, o = ApplicationController.layoutOffset;
            panel.ContactsOption = Option(o, s, 300f, kContactsCaption, optionTexture);
            panel.FriendsOption = Option(o, s, 440f, kFriendsCaption, optionTexture);
            panel.SocialOption = Option(o, s, 580f, kSocialCaption, optionTexture);
            return panel;
        }

        private static GuiButton Option(Vector2 o, Vector2 s, float y, string caption, Texture texture)
        {
            return new GuiButton(o.x + 80f * s.x, o.y + y * s.y, 480f * s.x, 110f * s.y, o.x + 80f * s.x, o.y + y * s.y,
                                 480f * s.x, 110f * s.y, 0f, caption, 2, texture, 12f, 0f, new Vector2(0.1f, 0.1f));
        }

        private GuiButton[] Options()
        {
            return new GuiButton[] { ContactsOption, FriendsOption, SocialOption };
        }

        // One frame: the native screens' results, the social flow, the
        // options' press feedback and, on a release, the option or the back
        // button it was on. free: no message box stands and nothing moves.
        public void Step(SmallDataRecord ps, bool free)
        {
            Tick();
            // The friend chooser takes the release while it shows: a tap that
            // confirms a friend must not reach the options under it.
            bool chooser = Social.FriendsPanelShown;
            Social.Step(ps);
            foreach (GuiButton option in Options())
            {
                option.HandleInput(ps, !free);
                option.ApplyShowStep();
            }
            if (!free || !ps.wentUp)
                return;
            if (chooser)
            {
                if (Social.FriendsPanelShown && !Social.FriendsPanel.IsConfirming() &&
                    Screen.BackButton.HandlePointer(ps.position, true))
                    Social.Back();
                ps.Reset();
                return;
            }
            if (Screen.BackButton.HandlePointer(ps.position, true))
            {
                Social.Back();
                Screen.NewGamePanelOpen = false;
                foreach (GuiButton option in Options())
                    option.AnimState = 0;
            }
            else if (!AwaitingContact && !AwaitingMail)
            {
                if (ContactsOption.HandlePointer(ps.position, true))
                    OpenContacts();
                else if (FriendsOption.HandlePointer(ps.position, true))
                {
                    Screen.NewGamePanelOpen = false;
                    Screen.Close();
                    Screen.FrontEnd.OpenScreen(FrontEndController.kOpponentPickerScreen);
                }
                else if (SocialOption.HandlePointer(ps.position, true))
                    Social.Start();
            }
            ps.Reset();
        }

        public void Draw()
        {
            if (Social.FriendsPanelShown)
            {
                Social.Draw();
                return;
            }
            foreach (GuiButton option in Options())
                option.Draw();
        }

        // Over the screen's back button: the chooser's confirmation box.
        public void DrawOver()
        {
            Social.DrawConfirmation();
        }
    }

    // The online games screen as the new-game panel's host: the front end's
    // message box, the client's error code. The client has no lookup of
    // players by address yet: an address sent says the lookup failed.
    public class OnlineNewGameHost : INewGameHost
    {
        private readonly OnlineGamesScreen m_Screen;

        public OnlineNewGameHost(OnlineGamesScreen screen)
        {
            m_Screen = screen;
        }

        public void ShowMessage(int id, string text, int kind, int option)
        {
            m_Screen.FrontEnd.ShowPopup(id, text, kind, option);
        }
        public void CloseMessage()
        {
            m_Screen.FrontEnd.HidePopup();
        }
        public int GetMessageId() { return m_Screen.FrontEnd.IsPopupShown() ? m_Screen.FrontEnd.GetPopupId() : 0; }
        public float GetMessageTime() { return m_Screen.FrontEnd.GetPopupTimer(); }
        public int GetResolutionMode()
        {
            return m_Screen.Controller != null ? m_Screen.Controller.resolutionMode : 40;
        }
        public void FindOpponentByAddress(string address)
        {
            ShowMessage(NewGamePanel.kLookupFailed, null, FrontEndController.kPopupOk, 0);
        }
        public int GetErrorCode() { return m_Screen.AsyncClient.GetErrorCode(); }
        public void ClearError() { m_Screen.AsyncClient.ClearErrorCode(); }
        public int GetCandidateCount() { return 0; }
        public void SelectCandidate(int index) {}
        public string GetOpponentName() { return ""; }
        public void StartGameAgainstCandidate() {}
        public void ClosePanel() { m_Screen.NewGamePanelOpen = false; }
    }
}
