using MirelEngine;

namespace Vexil
{
    // The new-game panel on the online games screen: its options page (the
    // address book, the friends list, the social network, a random opponent
    // and the address page) with the screen's back button, stepped and
    // drawn by the screen while its panel is open.
    public partial class NewGamePanel
    {
        public const string kContactsCaption = "Invite from contacts", kFriendsCaption = "Recent opponents",
                            kSocialCaption = "Invite a social friend", kEmailCaption = "Find by e-mail address",
                            kRandomCaption = "Play a random opponent";
        // The random option is darkened while a search is open.
        public static readonly Color kSearchOpenTint = new Color(0.45f, 0.45f, 0.45f, 1f);
        public const string kAddressHeading = "Your friend's e-mail address:", kSendCaption = "Send";

        public OnlineGamesScreen Screen;
        public GuiButton ContactsOption, FriendsOption, SocialOption, EmailOption, RandomOption;
        public SocialInvitation Social;
        // The address page: its heading, the field the address is typed
        // into (the e-mail keyboard opens on a tap) and its Send button.
        public bool AddressPageOpen;
        public GuiLabel AddressHeading, AddressLabel;
        public GuiButton SendButton;
        // The offer to invite by mail (message 29) is the panel's own.
        public bool InviteOfferShown;
        // The address field's box: a white face inside a rim of the field
        // style's text colour, so that the empty field shows where to tap.
        public static Texture2D FieldBoxTexture;
        public static readonly Color kFieldFace = new Color(1f, 1f, 1f, 0.85f);
        public const float kFieldRim = 2f;

        // The panel over the screen's list, its options popping in.
        public const string kOptionTextureName = "FrontEnd/ButtonFace";

        public static NewGamePanel OpenOn(OnlineGamesScreen screen)
        {
            Texture optionTexture = (Texture)Resources.Load(kOptionTextureName, typeof(Texture2D));
            NewGamePanel panel = new NewGamePanel(new OnlineNewGameHost(screen));
            panel.Screen = screen;
            panel.Social = SocialInvitation.WithFriendsPanel();
            Vector2 s = ApplicationController.layoutScale, o = ApplicationController.layoutOffset;
            panel.ContactsOption = Option(o, s, 265f, kContactsCaption, optionTexture);
            panel.FriendsOption = Option(o, s, 385f, kFriendsCaption, optionTexture);
            panel.RandomOption = Option(o, s, 505f, kRandomCaption, optionTexture);
            panel.SocialOption = Option(o, s, 625f, kSocialCaption, optionTexture);
            panel.EmailOption = Option(o, s, 745f, kEmailCaption, optionTexture);
            panel.AddressHeading = new GuiLabel(o.x + 80f * s.x, o.y + 300f * s.y, 480f * s.x, 64f * s.y, kAddressHeading,
                                                2, false);
            panel.AddressHeading.Alignment = GuiLabel.kMiddleLeft;
            panel.AddressLabel = new GuiLabel(o.x + 80f * s.x, o.y + 380f * s.y, 480f * s.x, 64f * s.y, "", 1, true);
            panel.AddressLabel.SetUseKeyboard(true);
            panel.SendButton = Option(o, s, 480f, kSendCaption, optionTexture);
            return panel;
        }

        private static GuiButton Option(Vector2 o, Vector2 s, float y, string caption, Texture texture)
        {
            return new GuiButton(o.x + 80f * s.x, o.y + y * s.y, 480f * s.x, 110f * s.y, o.x + 80f * s.x, o.y + y * s.y,
                                 480f * s.x, 110f * s.y, 0f, caption, 2, texture, 12f, 0f, new Vector2(0.1f, 0.1f));
        }

        private GuiButton[] Options()
        {
            return new GuiButton[] { ContactsOption, FriendsOption, RandomOption, SocialOption, EmailOption };
        }

        // A random search is open while the list shows its row: the random
        // option then neither feels a press nor answers one.
        private bool SearchOpen()
        {
            return Screen != null && Screen.SearchRow != null && Screen.SearchRow.IsVisible();
        }

        // One frame: the native screens' results, the social flow, the
        // page's press feedback and, on a release, the option, field or
        // button it was on. free: no message box stands and nothing moves.
        public void Step(SmallDataRecord ps, bool free)
        {
            Tick();
            // The friend chooser takes the release while it shows: a tap that
            // confirms a friend must not reach the options under it.
            bool chooser = Social.FriendsPanelShown;
            Social.Step(ps);
            string socialFailure = Social.TakeFailure();
            if (socialFailure != null)
                Host.ShowMessage(kNoticeMessage, socialFailure, FrontEndController.kPopupOk, 0);
            if (AddressPageOpen)
            {
                StepAddressPage(ps, free);
                return;
            }
            bool searchOpen = SearchOpen();
            foreach (GuiButton option in Options())
            {
                option.HandleInput(ps, !free || (option == RandomOption && searchOpen));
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
                else if (!searchOpen && RandomOption.HandlePointer(ps.position, true))
                    Screen.ChooseRandomOpponent();
                else if (SocialOption.HandlePointer(ps.position, true))
                    Social.Start();
                else if (EmailOption.HandlePointer(ps.position, true))
                    OpenAddressPage();
            }
            ps.Reset();
        }

        public void OpenAddressPage()
        {
            InviteAddress = "";
            AddressLabel.SetText("");
            AddressPageOpen = true;
        }

        // Back to the options page: the field lets go of its keyboard, so
        // that nothing typed after it reaches the hidden field and the page
        // opens again on an empty field.
        public void CloseAddressPage()
        {
            AddressPageOpen = false;
            AddressLabel.Keyboard = null;
            AddressLabel.KeyboardOpen = false;
        }

        private void StepAddressPage(SmallDataRecord ps, bool free)
        {
            AddressLabel.UpdateKeyboard();
            SendButton.HandleInput(ps, !free);
            SendButton.ApplyShowStep();
            if (!free)
                return;
            if (ps.wentDown || ps.isDown)
            {
                SendButton.HandlePointer(ps.position, false);
                AddressLabel.HandleTap(ps.position, false);
            }
            if (!ps.wentUp)
                return;
            AddressLabel.HandleTap(ps.position, true);
            if (Screen.BackButton.HandlePointer(ps.position, true))
                CloseAddressPage();
            else if (SendButton.HandlePointer(ps.position, true))
            {
                bool clearField;
                SendAddress(AddressLabel.GetText(), out clearField);
                if (clearField)
                    AddressLabel.SetText("");
            }
            ps.Reset();
        }

        // Every frame of the screen, before its own message-box handling:
        // the native screens are polled while the panel is closed too (the
        // mail offered after a failed look-up), and the answers to the
        // panel's own boxes are taken: the offer to invite by mail and the
        // list of the players found.
        public void StepMessages(SmallDataRecord ps, bool panelOpen)
        {
            if (!panelOpen)
                Tick();
            FrontEndController frontEnd = Screen.FrontEnd;
            int id = frontEnd.IsPopupShown() ? frontEnd.GetPopupId() : 0;
            if (id != kInviteOffer)
                InviteOfferShown = false;
            if (id == 0 || !ps.wentUp)
                return;
            if (id == kInviteOffer && InviteOfferShown)
            {
                PopupAnswer answer = frontEnd.ReadPopupAnswer(ps);
                if (answer == PopupAnswer.None)
                    return;
                InviteOfferShown = false;
                frontEnd.HidePopup();
                if (answer == PopupAnswer.First)
                    ComposeInvitationMail();
                ps.Reset();
            }
            else if (id == kCandidateList)
            {
                for (int i = 0; i < Host.GetCandidateCount(); ++i)
                {
                    if (!frontEnd.PopupListClicked(ps, i))
                        continue;
                    frontEnd.HidePopup();
                    PickCandidate(i);
                    ps.Reset();
                    return;
                }
            }
        }

        public static void DrawFieldBox(Rect area)
        {
            Event current = Event.current;
            if (current != null && current.type != EventType.Repaint)
                return;
            if (FieldBoxTexture == null)
            {
                FieldBoxTexture = new Texture2D(2, 2, 3, false);
                FieldBoxTexture.SetPixels(new Color[] { Color.white, Color.white, Color.white, Color.white }, 0);
                FieldBoxTexture.Apply();
            }
            Rect whole = new Rect(0f, 0f, 1f, 1f);
            GuiElementOutput output = GuiElementOutput.Current;
            output.DrawTexture(area, FieldBoxTexture, whole, GuiMetrics.FieldStyleAlt.normal.textColor, null);
            output.DrawTexture(new Rect(area.x + kFieldRim, area.y + kFieldRim, area.width - 2f * kFieldRim,
                                        area.height - 2f * kFieldRim),
                               FieldBoxTexture, whole, kFieldFace, null);
        }

        public void Draw()
        {
            if (Social.FriendsPanelShown)
            {
                Social.Draw();
                return;
            }
            if (AddressPageOpen)
            {
                AddressHeading.Draw();
                DrawFieldBox(AddressLabel.Area);
                AddressLabel.Draw();
                SendButton.Draw();
                return;
            }
            bool searchOpen = SearchOpen();
            foreach (GuiButton option in Options())
            {
                if (option == RandomOption && searchOpen)
                    option.DrawTinted(kSearchOpenTint);
                else
                    option.Draw();
            }
        }

        // Over the screen's back button: the chooser's confirmation box.
        public void DrawOver()
        {
            Social.DrawConfirmation();
        }
    }

    // The online games screen as the new-game panel's host: the front end's
    // message box, the client's look-up by address, its candidates and
    // its error code.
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
            if (m_Screen.NewGame != null)
                m_Screen.NewGame.InviteOfferShown = id == NewGamePanel.kInviteOffer;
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
        // The request runs on the client, which tells the screen by name
        // (OnOpponentLookupResult) when it ends.
        public void FindOpponentByAddress(string address)
        {
            m_Screen.AsyncClient.StartRequest(m_Screen.AsyncClient.FindOpponentByAddress(address));
        }
        public int GetErrorCode() { return m_Screen.AsyncClient.GetErrorCode(); }
        public void ClearError() { m_Screen.AsyncClient.ClearErrorCode(); }
        public int GetCandidateCount() { return m_Screen.AsyncClient.CandidateCount(); }
        public void SelectCandidate(int index) { m_Screen.AsyncClient.ChooseCandidate(index); }
        public string GetOpponentName() { return m_Screen.AsyncClient.GetOpponentDisplayName() ?? ""; }
        // Play opens and the client asks for the chosen player's details;
        // the screen loads the game once they are in (OnNewGameResult).
        public void StartGameAgainstCandidate()
        {
            Debug.Log("Online play: a new game against " + GetOpponentName() + " (player " +
                      m_Screen.AsyncClient.gameList.currentOpponentId + ")");
            m_Screen.FrontEnd.OpenScreen(OnlineGamesScreen.kPlayScreen);
            m_Screen.AsyncClient.SetState(1);
        }
        public void ClosePanel() { m_Screen.NewGamePanelOpen = false; }
    }
}
