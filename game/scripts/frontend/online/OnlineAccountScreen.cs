using MirelEngine;

namespace Vexil
{
    // What the account screen asks of the social network: its session and
    // the player's name and e-mail address there. The player's module
    // answers; tests put their own in its place.
    public class AccountPlatform
    {
        public virtual bool LoggedIn()
        {
            return SocialLibPlugin.SL_IsLoggedIntoFacebook();
        }

        // A log-in started and not yet ended (it ends at once where no
        // social network is set up).
        public virtual bool LoggingIn()
        {
            return SocialLibPlugin.SL_IsLoggingIntoFacebook();
        }

        public virtual bool HaveDetails()
        {
            return SocialLibPlugin.SL_HaveFacebookDetails();
        }

        public virtual string Name()
        {
            return SocialLibPlugin.SL_GetFacebookName();
        }

        public virtual string Email()
        {
            return SocialLibPlugin.SL_GetFacebookEmail();
        }

        public virtual void LogIn()
        {
            SocialLibPlugin.SL_LoginToFacebook();
        }
    }

    // Where the account screen's parts stand, in the layout's units (the
    // 640 x 960 design, scaled by the layout's scale).
    public sealed class OnlineAccountLayout
    {
        // The title's corner picture (it leans) and emblem at the top left.
        public readonly Vector2 Corner = new Vector2(111f, 24f), Emblem = new Vector2(24f, 28f);
        public readonly float CornerLean = -10f;
        // The panel, its two tiles (one a field) or the taller tiles under
        // the suggested names; its title badge, wider than its picture by
        // TitleWidthShare, and the badge's lean.
        public readonly Vector2 Panel = new Vector2(26f, 188f);
        public readonly int PanelTiles = 2;
        public readonly float FieldTileHeight = 166f, ChoiceTileHeight = 260f;
        public readonly Vector2 Title = new Vector2(152f, 164f);
        public readonly float TitleWidthShare = 1.2f, TitleLean = -4.4f;
        // The back button at the bottom left; the confirm button centred at
        // ConfirmTop. Buttons pop in at PopInSpeed from PopInScale after
        // their delay.
        public readonly int BackLeft = 4, BackTop = 865;
        public readonly float ConfirmTop = 618f;
        public readonly float PopInSpeed = 12f, PopInDelay = 0.423f;
        public readonly Vector2 PopInScale = new Vector2(0.1f, 0.1f);
        // The two fields, each under its caption, all of one size.
        public readonly Rect NameCaption = new Rect(122f, 320f, 384f, 64f), Name = new Rect(122f, 384f, 384f, 64f);
        public readonly Rect SecondCaption = new Rect(122f, 452f, 384f, 64f), Second = new Rect(122f, 520f, 384f, 64f);
        // Label styles: a field's text, a caption (and an active button's
        // text), a greyed button's text.
        public readonly int FieldStyle = 1, CaptionStyle = 2, ActiveStyle = 2, GreyedStyle = 1;
        // The suggested names: buttons of ChoiceSize centred from ChoiceTop,
        // one every ChoicePitch, each with a rule SeparatorTop lower, inset
        // from the panel's sides and SeparatorHeight high; the buttons
        // show at once at full size.
        public readonly Vector2 ChoiceSize = new Vector2(300f, 36f);
        public readonly float ChoiceTop = 290f, ChoicePitch = 100f, SeparatorTop = 360f;
        public readonly float SeparatorInset = 50f, SeparatorHeight = 4f;
        public readonly Vector2 ChoiceScale = new Vector2(1f, 1f);
    }

    // The online account screen (screen 4): the account's name and its
    // second text (asked for as an e-mail address, kept as the account's
    // password: typed on the secure keyboard, drawn as dots, stored only as
    // the profile's digest), filled by hand or from the social network, and
    // sent to the game server to be checked, registered and signed in (the
    // request phases are in OnlineAccountScreen.Requests.cs). A taken name
    // comes back with suggestions, which replace the fields until one is
    // chosen.
    public partial class OnlineAccountScreen : ScreenBase
    {
        public static readonly string[] kTextureNames = {
            "FrontEnd/AccountCorner", "FrontEnd/AccountEmblem", "FrontEnd/AccountConfirm", "FrontEnd/PickerRule",
        };
        public const string kTitle = "Online account";
        public const string kNameCaption = "Your name";
        public const string kSecondCaption = "E-mail (your password)";
        public const string kConfirmText = "OK";
        // How the second text shows: one dot a character, never the text.
        public const char kSecretDot = '*';
        public const int kNameLimit = 32, kSecondLimit = 64;
        public const int kNameField = 0, kSecondField = 1;
        // The pictures' places in kTextureNames.
        public const int kCornerTexture = 0, kEmblemTexture = 1, kConfirmTexture = 2, kSeparatorTexture = 3;
        // How the screen closes: back to the screen before it, or not at
        // all (it stays until a request sends the player on).
        public const int kCloseToPrevious = 0, kCloseNot = 2;
        // The keyboard that the second text is typed on (addresses).
        public const int kAddressKeyboard = 2;
        public static readonly OnlineAccountLayout Layout = new OnlineAccountLayout();

        public ApplicationController Controller;
        public AsyncPlayClient AsyncClient;
        public string SecondNameText = "";
        public string NameText = "";
        public GuiLabel NameLabel;
        public GuiLabel SecondNameLabel;
        public GuiLabel NameCaption, SecondNameCaption;
        public GuiImageStrip AccountPanel;
        public GuiIconLabel AccountTitle;
        public GuiButton BackButton, ConfirmButton;
        public Texture2D CornerTexture, EmblemTexture, ConfirmTexture, SeparatorTexture;
        public Texture2D PanelTopTexture, PanelTileTexture, PanelBottomTexture, PanelBadgeTexture, BackButtonTexture;
        public GuiImage CornerImage, EmblemImage;
        public string HardwareId;
        public GuiButton[] ChoiceButtons;
        public GuiFramedImage[] ChoiceSeparators;
        public bool Registering, Checking, SigningIn;
        public bool NameMissing;
        public bool Leaving;
        public int CloseMode;
        public bool ChoiceListShown;
        public bool AwaitingSocialLogin;
        public bool MarkedName;
        public int HiddenCount;
        // The field the on-screen keyboard types into, -1 for none.
        public int FocusedField = -1;

        public static AccountPlatform platform;

        static OnlineAccountScreen()
        {
            ResetClassState();
        }

        // The platform's services, requests run by the online client.
        public static void ResetClassState()
        {
            platform = new AccountPlatform();
            startRequest = (client, request) => client.StartCoroutine_Auto(request);
        }

        // The online client lives on the persistent application object; it
        // is compared as a reference.
        private bool HasClient()
        {
            return !ReferenceEquals(AsyncClient, null);
        }

        // ---- start ----

        protected override void OpenScreen()
        {
            GameObject application = GameObject.Find(ApplicationController.kObjectName);
            if (application != null)
            {
                Controller = (ApplicationController)application.GetComponent(typeof(ApplicationController));
                AsyncClient = (AsyncPlayClient)application.GetComponent(typeof(AsyncPlayClient));
            }
            FrontEnd = (FrontEndController)GetComponent(typeof(FrontEndController));
            if (FrontEnd == null)
            {
                Debug.LogError("The online account screen has no front-end controller on its object");
                return;
            }
            if (Controller == null)
                Controller = FrontEnd.appController;
            if (!HasClient())
                AsyncClient = FrontEnd.onlineClient;
            if (!FrontEnd.PrepareScreen("The online account screen"))
                return;
            HardwareId = AsyncPlayClient.hardwareId();
            LoadTextures();
            Build();
            Begin();
        }

        // The marked name is checked at once; otherwise the social
        // network's details are offered.
        public void Begin()
        {
            MarkedName = false;
            if (AsyncPlayClient.HasAccountTag(NameText))
            {
                MarkedName = true;
                StartCheck();
            }
            else
                ShowBox(kSocialOfferMessage, kSocialOfferText, FrontEndController.kPopupTwoButtonsIcon);
        }

        public void LoadTextures()
        {
            CornerTexture = FrontEndController.LoadTexture(kTextureNames[kCornerTexture]);
            EmblemTexture = FrontEndController.LoadTexture(kTextureNames[kEmblemTexture]);
            ConfirmTexture = FrontEndController.LoadTexture(kTextureNames[kConfirmTexture]);
            SeparatorTexture = FrontEndController.LoadTexture(kTextureNames[kSeparatorTexture]);
            PanelTopTexture = FrontEndController.LoadTexture(GameSetupScreen.kPanelTopName);
            PanelTileTexture = FrontEndController.LoadTexture(GameSetupScreen.kPanelTileName);
            PanelBottomTexture = FrontEndController.LoadTexture(GameSetupScreen.kPanelBottomName);
            PanelBadgeTexture = FrontEndController.LoadTexture(GameSetupScreen.kPanelBadgeName);
            BackButtonTexture = FrontEndController.LoadTexture(GameSetupScreen.kBackButtonName);
        }

        private static int Tw(Texture t)
        {
            return t != null ? t.width : 0;
        }

        private static int Th(Texture t)
        {
            return t != null ? t.height : 0;
        }

        public void Build()
        {
            Vector2 s = ApplicationController.layoutScale;
            OnlineAccountLayout l = Layout;
            Root = new GuiRoot();
            CornerImage = new GuiImage(l.Corner.x * s.x, l.Corner.y * s.y, Tw(CornerTexture) * s.x,
                                       Th(CornerTexture) * s.y, CornerTexture);
            CornerImage.Angle = l.CornerLean;
            EmblemImage = new GuiImage(l.Emblem.x * s.x, l.Emblem.y * s.y, Tw(EmblemTexture) * s.x,
                                       Th(EmblemTexture) * s.y, EmblemTexture);
            AccountPanel = new GuiImageStrip(l.Panel.x * s.x, l.Panel.y * s.y, Tw(PanelTopTexture) * s.x,
                                             Th(PanelTopTexture) * s.y, l.PanelTiles, 0f, PanelTopTexture,
                                             PanelTileTexture, PanelBottomTexture, true);
            // The panel's two tiles hold the two fields.
            AccountPanel.SetTileHeight(Layout.FieldTileHeight * s.y);
            AccountTitle = new GuiIconLabel(l.Title.x * s.x, l.Title.y * s.y,
                                            l.TitleWidthShare * Tw(PanelBadgeTexture) * s.x, Th(PanelBadgeTexture) * s.y,
                                            l.TitleLean, PanelBadgeTexture, kTitle);
            Rect back = GuiMetrics.ScaledRect(l.BackLeft, l.BackTop, Tw(BackButtonTexture), Th(BackButtonTexture));
            BackButton = new GuiButton(back.x, back.y, back.width, back.height, back.x, back.y, back.width, back.height,
                                       0f, "", 0, BackButtonTexture, l.PopInSpeed, l.PopInDelay, l.PopInScale);
            BackButton.MoveTo(new Vector2(back.x, BackButton.Area.y));
            float layoutWidth = Controller != null ? Controller.layoutWidth : Screen.width;
            float cw = Tw(ConfirmTexture) * s.x, ch = Th(ConfirmTexture) * s.y;
            float cx = Centred(layoutWidth, cw), cy = l.ConfirmTop * s.y;
            ConfirmButton = new GuiButton(cx, cy, cw, ch, cx, cy, cw, ch, 0f, kConfirmText, l.ActiveStyle,
                                          ConfirmTexture, l.PopInSpeed, l.PopInDelay, l.PopInScale);
            ConfirmButton.MoveTo(new Vector2(cx, ConfirmButton.Area.y));
            NameText = ProfileManager.GetAccountName() ?? "";
            // The profile keeps only the digest of the second text: it is
            // never shown back, and a new one is typed to change it.
            SecondNameText = "";
            // The two fields take their texts from the screen's own keyboard
            // (the second on the secure one), in the dark look on the panel's
            // light body.
            NameLabel = Label(l.Name, NameText, l.FieldStyle);
            NameCaption = Label(l.NameCaption, kNameCaption, l.CaptionStyle);
            SecondNameLabel = Label(l.Second, "", l.FieldStyle);
            SecondNameCaption = Label(l.SecondCaption, kSecondCaption, l.CaptionStyle);
            NameLabel.ShowAsField(SettingsScreen.kNamePlaceholder);
            SecondNameLabel.ShowAsField(SettingsScreen.kAddressPlaceholder);
            Registering = Checking = SigningIn = NameMissing = Leaving = ChoiceListShown = AwaitingSocialLogin = false;
            CloseMode = kCloseNot;
            FocusedField = -1;
            if (HasClient())
                AsyncClient.ClearErrorCode();
            Pointer = FrontEnd.GetPointerState();
            Pointer.Reset();
            RefreshNameState();
        }

        // A text of the screen at its layout place, from the middle left.
        private static GuiLabel Label(Rect area, string text, int style)
        {
            Vector2 s = ApplicationController.layoutScale;
            GuiLabel label =
                new GuiLabel(area.x * s.x, area.y * s.y, area.width * s.x, area.height * s.y, text, style, false);
            label.Alignment = GuiLabel.kMiddleLeft;
            return label;
        }

        // The left (or top) of a thing of the given size centred in a span.
        private static float Centred(float span, float size)
        {
            return span / 2f - size / 2f;
        }

        // ---- the two texts ----

        // The name without the characters a name may not hold (a marked
        // name as it is), the second text without those an address may not
        // hold; the confirm button is inactive while the name is empty.
        public void RefreshNameState()
        {
            if (!MarkedName)
                NameText = AccountNameCharacters(ProfileManager.StripCharSetA(NameText ?? ""));
            SecondNameText = ProfileManager.StripCharSetB(SecondNameText ?? "");
            NameLabel.SetText(NameText);
            SecondNameLabel.SetText(new string(kSecretDot, SecondNameText.Length));
            NameMissing = string.IsNullOrEmpty(NameText);
            ConfirmButton.Label.SetStyle(NameMissing ? Layout.GreyedStyle : Layout.ActiveStyle);
        }

        // A name keeps the characters the profile can store and the game
        // server can send back: printable ASCII without the replies'
        // separators and marker character.
        public static string AccountNameCharacters(string name)
        {
            System.Text.StringBuilder kept = new System.Text.StringBuilder(name.Length);
            foreach (char c in name)
                if (c >= ' ' && c < '\x7f' && c != '|' && c != '~' && c != ',')
                    kept.Append(c);
            return kept.ToString();
        }

        public void SetNameText(string text)
        {
            NameText = text ?? "";
            RefreshNameState();
        }

        public void SetSecondText(string text)
        {
            SecondNameText = text ?? "";
            RefreshNameState();
        }

        // The password as the requests carry it: the digest of what was
        // typed, or the profile's digest when nothing was.
        public string PasswordForRequests()
        {
            if (!string.IsNullOrEmpty(SecondNameText))
                return ProfileManager.PasswordDigest(SecondNameText);
            return ProfileManager.GetAccountPassword() ?? "";
        }

        private void OpenKeyboard(int field)
        {
            if (SysInfoLibPlugin.IsKeyboardOpen())
                SysInfoLibPlugin.CloseKeyboard();
            FocusedField = field;
            if (field == kNameField)
                SysInfoLibPlugin.OpenKeyboard(NameText, 0, "", false, false, false, false);
            else
                SysInfoLibPlugin.OpenKeyboard("", kAddressKeyboard, "", false, false, true, false);
        }

        // The keyboard's text goes into the focused field, cut to the
        // field's limit; Done closes it.
        public void UpdateKeyboard()
        {
            if (FocusedField < 0 || !SysInfoLibPlugin.IsKeyboardOpen())
                return;
            string text = SysInfoLibPlugin.GetKeyboardText();
            if (text != null)
            {
                int limit = FocusedField == kNameField ? kNameLimit : kSecondLimit;
                if (text.Length > limit)
                    text = text.Substring(0, limit);
                if (FocusedField == kNameField)
                    SetNameText(text);
                else
                    SetSecondText(text);
            }
            if (SysInfoLibPlugin.IsKeyboardDone())
            {
                SysInfoLibPlugin.CloseKeyboard();
                FocusedField = -1;
            }
        }

        // ---- frame ----

        protected override bool IsBuilt()
        {
            return FrontEnd != null && Root != null;
        }

        protected override void StepScreen()
        {
            Root.OnPointer(Pointer);
            if (!Leaving)
            {
                Pointer = FrontEnd.GetPointerState();
                UpdateKeyboard();
                if (ChoiceListShown)
                    UpdateNameChoice();
                else
                    UpdateInput();
            }
            if (Closed)
                return;
            // A log-in that never ends (refused, cancelled, no network) gives
            // the fields back to the keyboard once its notice has been up for
            // the requests' time-out.
            if (AwaitingSocialLogin && FrontEnd.GetPopupId() == kSocialLoginMessage &&
                FrontEnd.GetPopupTimer() <= kTimedOut)
            {
                AwaitingSocialLogin = false;
                FrontEnd.HidePopup();
            }
            // A log-in that ended without a session (no social network set
            // up, or the player cancelled it) says so at once, with a button.
            if (AwaitingSocialLogin && !platform.LoggingIn() && !platform.LoggedIn())
            {
                AwaitingSocialLogin = false;
                ShowBox(kSocialLoginFailedMessage, kSocialLoginFailedText, FrontEndController.kPopupOk);
            }
            if (AwaitingSocialLogin && platform.LoggedIn() && platform.HaveDetails())
            {
                SetSecondText(platform.Email());
                SetNameText(platform.Name());
                AwaitingSocialLogin = false;
                int id = FrontEnd.GetPopupId();
                if (id == kSocialLoginMessage || id == kSocialOfferMessage)
                    FrontEnd.HidePopup();
            }
            if (Leaving)
            {
                Root.OnClose();
                HiddenCount = 0;
                Pointer.wentUp = false;
                GuiButton[] leaving = { BackButton, ConfirmButton };
                foreach (GuiButton button in leaving)
                {
                    button.SetHiding(true);
                    button.HandleInput(Pointer, false);
                    button.ApplyHideStep();
                    if (button.AnimState == 0)
                        ++HiddenCount;
                }
                if (HiddenCount >= leaving.Length && CloseMode == kCloseToPrevious)
                {
                    Close();
                    FrontEnd.ReturnToPreviousScreen();
                    return;
                }
            }
            else
            {
                foreach (GuiButton button in new GuiButton[] { BackButton, ConfirmButton })
                {
                    button.HandleInput(Pointer, false);
                    button.ApplyShowStep();
                }
            }
            UpdateRequests();
        }

        public void UpdateInput()
        {
            Vector3 p = Pointer.position;
            bool boxShown = FrontEnd.IsPopupShown();
            PopupAnswer answer = PopupAnswer.None;
            if ((Pointer.wentDown || Pointer.isDown) && !boxShown)
            {
                BackButton.HandlePointer(p, false);
                SecondNameLabel.HandleTap(p, false);
                if (!NameMissing)
                    ConfirmButton.HandlePointer(p, false);
            }
            else
                answer = FrontEnd.ReadPopupAnswer(Pointer);
            if (!Pointer.wentUp)
                return;
            if (!boxShown)
            {
                Pointer.wentUp = false;
                if (SecondNameLabel.HitTest(p))
                    OpenKeyboard(kSecondField);
                else if (NameLabel.HitTest(p) && !MarkedName)
                    OpenKeyboard(kNameField);
                if (BackButton.HandlePointer(p, true))
                {
                    CloseMode = 0;
                    Leaving = true;
                    CloseKeyboardIfOpen();
                }
                if (NameMissing)
                    return;
                if (ConfirmButton.HandlePointer(p, true))
                {
                    CloseKeyboardIfOpen();
                    StartCheck();
                }
                return;
            }
            AnswerBox(answer);
        }

        private void CloseKeyboardIfOpen()
        {
            if (FocusedField >= 0 && SysInfoLibPlugin.IsKeyboardOpen())
                SysInfoLibPlugin.CloseKeyboard();
            FocusedField = -1;
        }

        // A release while a box shows reaches only the box: the button it
        // was released on answers the box the screen showed last.
        private void AnswerBox(PopupAnswer answer)
        {
            if (answer == PopupAnswer.None)
                return;
            int id = FrontEnd.GetPopupId();
            Pointer.Reset();
            // The released button shows unpressed again.
            FrontEnd.ReadPopupAnswer(Pointer);
            switch (answer)
            {
            case PopupAnswer.First:
                if (id == kSuggestionsMessage)
                {
                    BuildNameChoices();
                    FrontEnd.HidePopup();
                }
                else if (id == kSocialOfferMessage)
                {
                    AwaitingSocialLogin = true;
                    if (!platform.LoggedIn())
                    {
                        ShowBox(kSocialLoginMessage, kSocialLoginText, FrontEndController.kPopupNotice);
                        platform.LogIn();
                    }
                }
                break;
            case PopupAnswer.Second:
                FrontEnd.HidePopup();
                break;
            case PopupAnswer.Ok:
                Leaving = false;
                FrontEnd.HidePopup();
                if (id == kServerProblemMessage || id == kAccountProblemMessage)
                {
                    Close();
                    FrontEnd.ReturnToMainMenu();
                }
                else if (id == kMarkedNameMessage)
                    ShowBox(kSocialOfferMessage, kSocialOfferText, FrontEndController.kPopupTwoButtonsIcon);
                break;
            }
        }

        // ---- suggested names ----

        public void BuildNameChoices()
        {
            Vector2 s = ApplicationController.layoutScale;
            OnlineAccountLayout l = Layout;
            ChoiceListShown = true;
            float b = l.SeparatorInset * s.x;
            int n = HasClient() ? AsyncClient.SuggestionCount() : 0;
            ChoiceButtons = new GuiButton[n];
            ChoiceSeparators = new GuiFramedImage[n];
            AccountPanel.SetTileHeight(Layout.ChoiceTileHeight * s.y);
            float layoutWidth = Controller != null ? Controller.layoutWidth : Screen.width;
            for (int i = 0; i < n; ++i)
            {
                float w = l.ChoiceSize.x * s.x, h = l.ChoiceSize.y * s.y;
                float x = Centred(layoutWidth, w), y = (l.ChoiceTop + l.ChoicePitch * i) * s.y;
                ChoiceButtons[i] = new GuiButton(x, y, w, h, x, y, w, h, 0f, AsyncClient.GetSuggestion(i) ?? "",
                                                 l.ActiveStyle, null, l.PopInSpeed, 0f, l.ChoiceScale);
                ChoiceButtons[i].Label.Alignment = GuiLabel.kMiddleCentre;
                float ruleY = (l.SeparatorTop + l.ChoicePitch * i) * s.y;
                ChoiceSeparators[i] = new GuiFramedImage(AccountPanel.Area.x + b, ruleY, AccountPanel.Area.width - 2f * b,
                                                         l.SeparatorHeight * s.y, SeparatorTexture);
                ChoiceSeparators[i].SetTint(new Color(0f, 0f, 0f, 1f));
            }
        }

        public void UpdateNameChoice()
        {
            Vector3 p = Pointer.position;
            if (Pointer.wentDown || Pointer.isDown)
            {
                BackButton.HandlePointer(p, false);
                foreach (GuiButton choice in ChoiceButtons)
                    choice.HandlePointer(p, false);
            }
            if (!Pointer.wentUp)
                return;
            if (BackButton.HandlePointer(p, true))
            {
                ChoiceListShown = false;
                return;
            }
            foreach (GuiButton choice in ChoiceButtons)
            {
                if (!choice.HandlePointer(p, true))
                    continue;
                // A chosen name is used as it stands.
                NameText = choice.Label.Text ?? "";
                NameLabel.SetText(NameText);
                NameMissing = string.IsNullOrEmpty(NameText);
                ConfirmButton.Label.SetStyle(NameMissing ? Layout.GreyedStyle : Layout.ActiveStyle);
                ChoiceListShown = false;
                AccountPanel.SetTileHeight(Layout.FieldTileHeight * ApplicationController.layoutScale.y);
                return;
            }
        }

        // ---- drawing ----

        protected override bool DrawsEveryPass
        {
            get { return true; }
        }

        protected override void DrawPass(bool repaint)
        {
            DrawScreen();
        }

        public void DrawScreen()
        {
            Root.OnAttach(ApplicationController.referenceWidth, Controller != null ? Controller.GetCurrentScreen() : 0);
            AccountPanel.Draw();
            EmblemImage.Draw();
            CornerImage.Draw();
            AccountTitle.Draw();
            if (ChoiceListShown)
            {
                for (int i = 0; i < ChoiceButtons.Length; ++i)
                {
                    ChoiceButtons[i].Draw();
                    ChoiceSeparators[i].Draw();
                }
            }
            else
            {
                NameCaption.Draw();
                SecondNameCaption.Draw();
                NameLabel.Draw();
                SecondNameLabel.Draw();
                ConfirmButton.Draw();
            }
            BackButton.Draw();
            if (FrontEnd.IsPopupShown())
                FrontEnd.DrawPopup();
        }

        public void Close()
        {
            CloseKeyboardIfOpen();
            CornerTexture = EmblemTexture = ConfirmTexture = SeparatorTexture = null;
            LeaveScreen();
        }
    }
}
