using System;
using MirelEngine;

namespace Vexil
{
    // The settings screen's option pages: sound (two volume sliders), online
    // and privacy (the analytics and score-sharing toggles and the social
    // network's log-in), player names (name and e-mail address with a clear
    // button) and the help topics (a menu of seven topics, each a
    // full-screen picture).
    public partial class SettingsScreen
    {
        public const string kEffectsCaption = "Effects", kMusicCaption = "Music", kVolumeSuffix = "%";
        public const string kOnText = "On", kOffText = "Off";
        public const string kAnalyticsCaption = "Share usage data", kSharingCaption = "Send scores",
                            kSocialCaption = "Social network";
        public const string kLoggedInText = "Log out", kLoggedOutText = "Log in";
        public const int kNoticeMessage = 13, kSignOutMessage = 40;
        public const string kSocialLoginFailedText = "No social network to log in to.";
        public const string kNamesTitle = "Names", kNameCaption = "Your name", kSecondCaption = "Your e-mail";
        // The clear button says what the social button says when logged in.
        public const string kClearText = kLoggedInText;
        // Help topics, in menu order, with their texts and pictures.
        public const int kTowerTopic = 8, kPullingTopic = 9, kTargetTopic = 10, kPushingTopic = 11, kStackingTopic = 12,
                         kScoringTopic = 13, kOnlineTopic = 14;
        public const int kFirstPictureTopic = kTowerTopic, kLastPictureTopic = kOnlineTopic;
        // The achievement conditions that reading the tower's and the target
        // game's topics meets.
        public const int kTowerHelpCondition = 49, kTargetHelpCondition = 50;
        public static readonly int[] kHelpTopics = { kTowerTopic,    kPullingTopic, kPushingTopic, kStackingTopic,
                                                     kTargetTopic,   kScoringTopic, kOnlineTopic };
        public static readonly string[] kHelpTopicTexts = {
            "The tower", "Pulling blocks", "Pushing blocks", "Stacking on top", "Target game", "Scoring targets",
            "Playing online" };
        public const string kHelpPictureName = "Settings/Help";

        // Sound page.
        public GuiImageStrip SoundPanel;
        public GuiIconLabel SoundTitle;
        public GuiImage SoundHeaderLeft, SoundHeaderRight;
        public GuiSlider EffectsSlider;
        public GuiLabel EffectsValue;
        public GuiImage UpperDivider;
        public GuiLabel EffectsCaption;
        public GuiSlider MusicSlider;
        public GuiLabel MusicValue;
        public GuiImage LowerDivider;
        public GuiLabel MusicCaption;

        // Online page.
        public GuiImageStrip OnlinePanel;
        public GuiIconLabel OnlineTitle;
        public GuiImage OnlineHeaderLeft, OnlineHeaderRight;
        public GuiToggle AnalyticsToggle;
        public GuiLabel AnalyticsCaption;
        public GuiImage AnalyticsIcon;
        public GuiToggle SharingToggle;
        public GuiLabel SharingCaption;
        public GuiImage SharingIcon;
        public GuiButton SocialButton;
        public bool SocialLoginWatched;
        public GuiLabel SocialCaption;
        public GuiImage SocialIcon;

        // Names page.
        public string NameText = "";
        public string SecondNameText = "";
        public GuiLabel[] NameLabels;
        public GuiImageStrip NamesPanel;
        public GuiImage NamesHeaderLeft, NamesHeaderRight;
        public GuiIconLabel NamesTitle;
        public GuiButton ClearButton;

        // Help page.
        public GuiImageStrip HelpPanel;
        public GuiImage HelpHeaderLeft, HelpHeaderRight;
        public GuiImage HelpPicture;
        public Texture2D HelpPictureTexture;

        // What every page but the text page starts with: the back button, the
        // two-tile panel and the two header pictures; and a new list.
        private GuiImageStrip BeginPage(int capacity, int panelMiddles, out GuiImage headerLeft,
                                        out GuiImage headerRight)
        {
            BackButton = GuiMetrics.CreateCornerButton(BackButtonTexture);
            GuiImageStrip panel = NewPanel(panelMiddles);
            SettingsLayout l = Layout;
            headerLeft = TextureImage(l.HeaderLeftX, l.HeaderY, HeaderLeftTexture);
            headerRight = TextureImage(l.HeaderRightX, l.HeaderY, HeaderRightTexture);
            List = new GuiScrollList(0f, 0f, ScreenWidth, ScreenHeight, capacity);
            return panel;
        }

        private GuiSlider NewSlider(int x, int y, float value)
        {
            Rect r = RectForTexture(x, y, SliderTrackTexture);
            return new GuiSlider(r.x, r.y, r.width, r.height, value, 0f, Layout.VolumeMax, SliderTrackTexture,
                                 KnobTexture);
        }

        private GuiToggle NewToggle(int x, int y, bool on)
        {
            Rect r = RectForTexture(x, y, ToggleTrackTexture);
            return new GuiToggle(r.x, r.y, r.width, r.height, on, kOnText, kOffText, ToggleTrackTexture, KnobTexture);
        }

        // ---- sound ----

        // The nearest whole number (halves to the even one) and the unit.
        public static string VolumeText(float volume)
        {
            return ((int)Math.Round((double)volume, MidpointRounding.ToEven)).ToString() + kVolumeSuffix;
        }

        public virtual void BuildSoundPage()
        {
            SettingsLayout l = Layout;
            SoundPanel = BeginPage(l.PageItems, l.SoundPanelMiddles, out SoundHeaderLeft, out SoundHeaderRight);
            SoundTitle = NewTitle(SoundTitleX, kSoundText);
            EffectsSlider = NewSlider(SoundColumnX, l.EffectsSliderY, ProfileManager.soundVolume);
            EffectsValue = NewLabel(SoundValueX, l.EffectsValueY, l.ValueWidth, l.ValueHeight,
                                    VolumeText(ProfileManager.soundVolume), l.TextStyle, false);
            UpperDivider = TextureImage(SoundDividerX + l.UpperRuleShift, l.EffectsRuleY, UpperDividerTexture);
            EffectsCaption = NewLabel(SoundColumnX, l.EffectsCaptionY, l.SoundCaptionWidth, l.SoundCaptionHeight,
                                      kEffectsCaption, l.TextStyle, false);
            MusicSlider = NewSlider(SoundColumnX, l.MusicSliderY, ProfileManager.musicVolume);
            MusicValue = NewLabel(SoundValueX, l.MusicValueY, l.ValueWidth, l.ValueHeight,
                                  VolumeText(ProfileManager.musicVolume), l.TextStyle, false);
            LowerDivider = TextureImage(SoundDividerX, l.MusicRuleY, LowerDividerTexture);
            MusicCaption = NewLabel(SoundColumnX, l.MusicCaptionY, l.SoundCaptionWidth, l.SoundCaptionHeight,
                                    kMusicCaption, l.TextStyle, false);
            EffectsValue.Alignment = MusicValue.Alignment = GuiLabel.kMiddleLeft;
            EffectsCaption.Alignment = MusicCaption.Alignment = GuiLabel.kMiddleLeft;
            foreach (GuiWidget item in new GuiWidget[] { SoundPanel, SoundTitle, BackButton, SoundHeaderRight,
                                                         SoundHeaderLeft, EffectsCaption, EffectsSlider, EffectsValue,
                                                         UpperDivider, MusicCaption, MusicSlider, MusicValue,
                                                         LowerDivider })
                List.AddItem(item);
        }

        public virtual void EnterSoundPage()
        {
            Appear();
        }

        // The volumes follow the sliders; the profile counts a change only
        // in a frame in which a volume changed, so that an open page does
        // not have the profile saved over and over.
        public virtual void UpdateSoundPage()
        {
            BackButton.ApplyShowStep();
            List.HandleInput(Pointer);
            float effects = EffectsSlider.GetValue();
            if (effects != ProfileManager.soundVolume)
            {
                ProfileManager.soundVolume = effects;
                ProfileManager.changeCount += 1;
            }
            EffectsValue.Text = VolumeText(ProfileManager.soundVolume);
            float music = MusicSlider.GetValue();
            if (music != ProfileManager.musicVolume)
            {
                ProfileManager.musicVolume = music;
                ProfileManager.changeCount += 1;
            }
            MusicValue.Text = VolumeText(ProfileManager.musicVolume);
            if (List.IsMoving())
                return;
            BackRule(kMainPage);
        }

        // ---- online and privacy ----

        public virtual void BuildOnlinePage()
        {
            SettingsLayout l = Layout;
            OnlinePanel = BeginPage(l.PageItems, l.OnlinePanelMiddles, out OnlineHeaderLeft, out OnlineHeaderRight);
            OnlineTitle = NewTitle(l.TitleX, kOnlineText);
            AnalyticsToggle = NewToggle(l.ToggleX, l.AnalyticsY, ProfileManager.analyticsEnabled);
            AnalyticsCaption = OnlineCaption(l.AnalyticsCaptionY, kAnalyticsCaption);
            AnalyticsIcon = TextureImage(l.AnalyticsIconX, l.AnalyticsIconY, AnalyticsIconTexture);
            SharingToggle = NewToggle(l.ToggleX, l.SharingY, ProfileManager.onlineScoresEnabled);
            SharingCaption = OnlineCaption(l.SharingCaptionY, kSharingCaption);
            SharingIcon = TextureImage(l.SharingIconX, l.SharingIconY, SharingIconTexture);
            Rect b = ScaledRect(l.ToggleX, l.SocialY, l.SocialButtonWidth, l.SocialButtonHeight);
            // The caption's light letters stand on the entries' wood, as the
            // names page's button does; on the bare panel they could hardly
            // be read.
            SocialButton = new GuiButton(b.x, b.y, b.width, b.height, b.x, b.y, b.width, b.height, 0f, "",
                                         l.CaptionStyle, EntryTexture, 0f, 0f, new Vector2(1f, 1f));
            SocialCaption = OnlineCaption(l.SocialY, kSocialCaption);
            SocialIcon = TextureImage(l.SocialIconX, l.SocialIconY, SocialIconTexture);
            AnalyticsCaption.Alignment = SharingCaption.Alignment = SocialCaption.Alignment = GuiLabel.kMiddleLeft;
            foreach (GuiWidget item in new GuiWidget[] { OnlinePanel, OnlineTitle, BackButton, OnlineHeaderRight,
                                                         OnlineHeaderLeft, AnalyticsToggle, AnalyticsCaption,
                                                         AnalyticsIcon, SharingToggle, SharingCaption, SharingIcon,
                                                         SocialButton, SocialCaption, SocialIcon })
                List.AddItem(item);
        }

        private GuiLabel OnlineCaption(int y, string text)
        {
            SettingsLayout l = Layout;
            return NewLabel(l.OnlineCaptionX, y, l.OnlineCaptionWidth, l.OnlineCaptionHeight, text, l.TextStyle, false);
        }

        public virtual void EnterOnlinePage()
        {
            Appear();
        }

        public virtual void UpdateOnlinePage()
        {
            BackButton.ApplyShowStep();
            List.HandleInput(Pointer);
            if (AnalyticsToggle.IsOn() != ProfileManager.analyticsEnabled)
                ProfileManager.SetAnalyticsEnabled(AnalyticsToggle.IsOn());
            if (SharingToggle.IsOn() != ProfileManager.onlineScoresEnabled)
                ProfileManager.SetOnlineScoresEnabled(SharingToggle.IsOn());
            bool loggedIn = SocialLibPlugin.SL_IsLoggedIntoFacebook();
            // A log-in that ends without a session says why.
            if (SocialLoginWatched && !SocialLibPlugin.SL_IsLoggingIntoFacebook())
            {
                SocialLoginWatched = false;
                if (!loggedIn)
                    ShowPopup(kNoticeMessage, kSocialLoginFailedText, FrontEndController.kPopupOk, 0, AnswerNotice);
            }
            SocialButton.SetText(loggedIn ? kLoggedInText : kLoggedOutText);
            SocialButton.HandleInput(Pointer, false);
            if (List.IsMoving())
                return;
            if (Pointer.wentDown || Pointer.isDown)
            {
                SocialButton.HandlePointer(Pointer.position, false);
                BackButton.HandlePointer(Pointer.position, false);
                return;
            }
            if (!Pointer.wentUp)
                return;
            if (SocialButton.HandlePointer(Pointer.position, true))
            {
                if (loggedIn)
                    SocialLibPlugin.SL_LogoutOfFacebook();
                else
                {
                    SocialLibPlugin.SL_LoginToFacebook();
                    SocialLoginWatched = true;
                }
            }
            BackRule(kMainPage);
        }

        // ---- names ----

        public const string kNamePlaceholder = "Tap here to type";
        public const string kAddressPlaceholder = "Tap here to type";

        public virtual void BuildNamesPage()
        {
            SettingsLayout l = Layout;
            NamesPanel = BeginPage(l.ShortPageItems, l.NamesPanelMiddles, out NamesHeaderLeft, out NamesHeaderRight);
            // The two fields first, then their captions.
            NameLabels = new GuiLabel[4];
            NameLabels[2] = NamesRow(l.NameCaptionY, kNameCaption, l.TextStyle, false);
            NameLabels[0] = NamesRow(l.NameFieldY, NameText, l.TextStyle, true);
            NameLabels[3] = NamesRow(l.AddressCaptionY, kSecondCaption, l.TextStyle, false);
            NameLabels[1] = NamesRow(l.AddressFieldY, SecondNameText, l.TextStyle, true);
            foreach (GuiLabel label in NameLabels)
                label.Alignment = GuiLabel.kMiddleLeft;
            NameLabels[0].ShowAsField(kNamePlaceholder);
            NameLabels[1].ShowAsField(kAddressPlaceholder);
            NamesTitle = NewTitle(l.TitleX, kNamesTitle);
            Rect c = ScaledRect(l.ClearX, l.ClearY, l.ClearWidth, l.ClearHeight);
            ClearButton = new GuiButton(c.x, c.y, c.width, c.height, c.x, c.y, c.width, c.height, 0f, kClearText,
                                        l.CaptionStyle, EntryTexture, 0f, 0f, new Vector2(1f, 1f));
            foreach (GuiWidget item in new GuiWidget[] { NamesPanel, NamesTitle, NamesHeaderRight, NamesHeaderLeft,
                                                         BackButton, NameLabels[0], NameLabels[1], NameLabels[2],
                                                         NameLabels[3], ClearButton })
                List.AddItem(item);
        }

        private GuiLabel NamesRow(int y, string text, int style, bool editable)
        {
            SettingsLayout l = Layout;
            return NewLabel(l.FieldX, y, l.FieldWidth, l.FieldHeight, text, style, editable);
        }

        // A blank text is the empty one; null is empty too.
        private static string Unblank(string text)
        {
            return text == null || ProfileManager.IsBlank(text) ? "" : text;
        }

        public virtual void FillNamesPage()
        {
            NameText = Unblank(ProfileManager.displayName);
            SecondNameText = Unblank(ProfileManager.accountExtra);
            NameText = ProfileManager.StripCharSetA(NameText);
            SecondNameText = ProfileManager.StripCharSetB(SecondNameText);
            NameLabels[0].SetText(NameText);
            NameLabels[1].SetText(SecondNameText);
            Appear();
        }

        // The labels keep what the player typed; the filtered copies are
        // what is stored.
        private void CopyNamesBack()
        {
            if (NameLabels == null)
                return;
            NameText = ProfileManager.StripCharSetA(NameLabels[0].GetText()) ?? "";
            SecondNameText = ProfileManager.StripCharSetB(NameLabels[1].GetText()) ?? "";
        }

        // The name to store: marked as the game centre's when it is the
        // signed-in game-centre player's alias in any letter case.
        public static string StoredName(string name)
        {
            if (GCLibPlugin.GCLib_CheckSupported() && GCLibPlugin.GCLib_IsAuthenticated())
            {
                string alias = GCLibPlugin.GCLib_GetLocalPlayerAlias();
                if (alias != null && alias.ToLowerInvariant() == name.ToLowerInvariant())
                    return ProfileManager.kAccountTag + name;
            }
            return name;
        }

        public virtual void UpdateNamesPage()
        {
            BackButton.ApplyShowStep();
            List.HandleInput(Pointer);
            ClearButton.HandleInput(Pointer, false);
            if (!List.IsMoving())
            {
                if (Pointer.wentDown || Pointer.isDown)
                    ClearButton.HandlePointer(Pointer.position, false);
                else if (Pointer.wentUp && ClearButton.HandlePointer(Pointer.position, true))
                    ShowPopup(kSignOutMessage, "", FrontEndController.kPopupTwoButtons, 0, AnswerSignOut);
            }
            if (!BackRequested())
                return;
            NameText = Unblank(NameText);
            SecondNameText = Unblank(SecondNameText);
            ProfileManager.SetAccountName(StoredName(NameText));
            ProfileManager.SetAccountExtra(SecondNameText.ToLowerInvariant());
            if (SecondNameText.Length == 0)
                ProfileManager.SetFlag3(false);
            Pointer.Reset();
            RequestPage(FrontEnd.IsSettingsShortcut() ? kLeavePage : kMainPage);
        }

        // Log out, confirmed: the names and the address are forgotten and
        // the device no longer signs in by itself.
        public void SignOut()
        {
            NameText = "";
            SecondNameText = "";
            NameLabels[0].SetText("");
            NameLabels[1].SetText("");
            ProfileManager.SetAccountName("");
            ProfileManager.SetAccountExtra("");
            ProfileManager.SetFlag3(false);
        }

        // The page's popup (a confirmation or a notice) takes the taps
        // while it is up: a release that answers it is handed to its answer
        // (the screen base hides the popup first), any other release is
        // used up.
        public void UpdatePopup()
        {
            if (Pointer.wentUp)
                Pointer.Reset();
        }

        // A notice: its OK only closes it. The release that answered it
        // reaches nothing under the popup.
        private void AnswerNotice(PopupAnswer answer)
        {
            Pointer.Reset();
        }

        // The sign-out box: its first button (yes) signs out, either closes it.
        private void AnswerSignOut(PopupAnswer answer)
        {
            if (answer == PopupAnswer.First)
                SignOut();
            Pointer.Reset();
        }

        // ---- help ----

        public virtual void BuildHelpPage()
        {
            LoadHelpPicture(HelpTopic);
            HelpPanel =
                BeginPage(Layout.ShortPageItems, Layout.HelpPanelMiddles, out HelpHeaderLeft, out HelpHeaderRight);
            List.AddItem(HelpPanel);
            List.AddItem(HelpHeaderRight);
            List.AddItem(HelpHeaderLeft);
            Entries = new MenuEntry[kHelpTopics.Length];
            EntryCount = 0;
            if (HelpTopic == kHelpPage)
            {
                for (int i = 0; i < kHelpTopics.Length; ++i)
                    AddMenuEntry(kHelpTopics[i], kHelpTopicTexts[i], List);
            }
            else
            {
                HelpPicture = new GuiImage(0f, 0f, ScreenWidth, ScreenHeight, HelpPictureTexture);
                HelpPicture.Area = new Rect(0f, 0f, ScreenWidth, ScreenHeight);
                List.AddItem(HelpPicture);
            }
            List.AddItem(BackButton);
        }

        // Topics 8 to 14 each have a picture; the menu (6) has none.
        public virtual void LoadHelpPicture(int topic)
        {
            HelpPictureTexture = null;
            if (topic >= kFirstPictureTopic && topic <= kLastPictureTopic)
                HelpPictureTexture = FrontEndController.LoadTexture(kHelpPictureName + topic);
            Resources.UnloadUnusedAssets();
        }

        public virtual void EnterHelpPage()
        {
            Appear();
        }

        // The achievement condition a help topic tells when it opens (0 for
        // none).
        public static int HelpCondition(int topic)
        {
            switch (topic)
            {
            case kPullingTopic:
            case kPushingTopic:
            case kStackingTopic: return kTowerHelpCondition;
            case kTargetTopic:
            case kScoringTopic:
            case kOnlineTopic: return kTargetHelpCondition;
            default: return 0;
            }
        }

        public virtual void UpdateHelpPage()
        {
            BackButton.HandleInput(Pointer, List.IsMoving());
            BackButton.ApplyShowStep();
            List.HandleInput(Pointer);
            if (List.IsMoving())
                return;
            for (int i = 0; i < EntryCount; ++i)
            {
                if (!Entries[i].Button.HandlePointer(Pointer.position, Pointer.wentUp))
                    continue;
                HelpTopic = Entries[i].Target;
                RequestPage(kHelpPage);
                int condition = HelpCondition(HelpTopic);
                if (condition != 0)
                    AchievementTracker.Evaluate(condition, 0);
            }
            if (!BackRequested())
                return;
            Pointer.Reset();
            if (HelpTopic == kHelpPage)
                RequestPage(kMainPage);
            else
            {
                HelpTopic = kHelpPage;
                RequestPage(kHelpPage);
            }
        }
    }
}
