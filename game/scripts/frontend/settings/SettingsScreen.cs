using MirelEngine;

namespace Vexil
{
    // One entry of a settings menu: its button and the page (or help topic)
    // it opens.
    public class MenuEntry
    {
        public GuiButton Button;
        public int Target;
    }

    // Where the settings pages' parts lie on the 640 x 960 design grid.
    public sealed class SettingsLayout
    {
        // Middle pieces of each page's panel: enough for the panel to hold
        // the page's rows (the main and help pages' entries are buttons that
        // stand on their own).
        public readonly int MainPanelMiddles = 2, SoundPanelMiddles = 3, OnlinePanelMiddles = 6;
        public readonly int NamesPanelMiddles = 4, HelpPanelMiddles = 2;
        // The sound page's rules: each under its row's slider, clear of the
        // captions above.
        public readonly int EffectsRuleY = 378, MusicRuleY = 510;

        // The pages on the 640 x 960 design grid (each value scaled by the
        // layout scale as it is placed). Every page: its header pictures,
        // the items its list holds at most (the names and help pages hold
        // fewer), the titles' left edge.
        public readonly int HeaderLeftX = 66, HeaderRightX = 241, HeaderY = 19;
        public readonly int PageItems = 15, ShortPageItems = 11;
        public readonly int TitleX = 152;
        // Label styles: the captions on the buttons' wood (light) and the
        // texts on the pale panel (dark), the panel's own captions too.
        public readonly int CaptionStyle = 2, TextStyle = 1;

        // Sound: a volume's slider runs to VolumeMax; a row's slider, its
        // value and its caption above it; the upper rule stands a little
        // right of the lower one.
        public readonly float VolumeMax = 100f;
        public readonly int EffectsSliderY = 323, EffectsValueY = 319, EffectsCaptionY = 260;
        public readonly int MusicSliderY = 456, MusicValueY = 452, MusicCaptionY = 393;
        public readonly int ValueWidth = 150, ValueHeight = 30, SoundCaptionWidth = 130, SoundCaptionHeight = 50;
        public readonly int UpperRuleShift = 5;

        // Online and privacy: a row a setting, its toggle (or the social
        // network's button) at the right, its caption in the middle and its
        // icon at the left.
        public readonly int ToggleX = 405, AnalyticsY = 350, SharingY = 482;
        public readonly int OnlineCaptionX = 200, OnlineCaptionWidth = 200, OnlineCaptionHeight = 80;
        public readonly int AnalyticsCaptionY = 315, SharingCaptionY = 460, SocialY = 590;
        public readonly int AnalyticsIconX = 52, AnalyticsIconY = 303, SharingIconX = 33, SharingIconY = 435;
        public readonly int SocialIconX = 75, SocialIconY = 585;
        public readonly int SocialButtonWidth = 178, SocialButtonHeight = 65;

        // Names: the name's caption and field, the address's caption and
        // field, one column inside the panel; the clear button under the
        // panel.
        public readonly int FieldX = 68, FieldWidth = 384, FieldHeight = 64;
        public readonly int NameCaptionY = 288, NameFieldY = 348, AddressCaptionY = 398, AddressFieldY = 448;
        public readonly int ClearX = 72, ClearY = 616, ClearWidth = 300, ClearHeight = 80;
    }

    // The options screen (screens 6 and 7): a small book of pages. The main
    // page lists five entries, each opening its page (sound, online and
    // privacy, player names, help topics, a page of text); every page has
    // the shared back button, which (like the device's back key) returns to
    // the main page or, from the main page, leaves the screen. Screen 7 opens
    // straight on the names page, and leaving that page leaves the screen.
    // Between two pages the back button shrinks away, and nothing of the old
    // page reacts until it has. The option pages are in
    // SettingsScreen.Pages.cs, the text page in SettingsScreen.Text.cs.
    public partial class SettingsScreen : ScreenBase
    {
        public static readonly SettingsLayout Layout = new SettingsLayout();

        // Pages (Page, RequestedPage).
        public const int kMainPage = 0, kLeavePage = 1, kSoundPage = 3, kOnlinePage = 4, kNamesPage = 5,
                         kHelpPage = 6, kTextPage = 7;
        public const int kEscapeKey = 27;
        public const float kAppearDelay = 0.423f;
        public const float kOddEntryAngle = -2.436943f, kEvenEntryAngle = -1.319999f;
        public const float kEntryJitter = 8f;

        // The twelve pictures of the screen, in the order they are loaded.
        public static readonly string[] kTextureNames = {
            "Settings/HeaderLeft",  "Settings/SocialIcon",    "Settings/HeaderRight",
            "Settings/SliderTrack", "Settings/ToggleTrack",   "Settings/Knob",
            "Settings/Entry",       "Settings/UpperDivider",  "Settings/LowerDivider",
            "Settings/AnalyticsIcon", "Settings/SharingIcon", "Settings/TextTitle",
        };
        public const string kPanelTopName = "FrontEnd/PanelTop", kPanelTileName = "FrontEnd/PanelTile",
                            kPanelBottomName = "FrontEnd/PanelBottom", kPanelBadgeName = "FrontEnd/PanelBadge",
                            kBackButtonName = "FrontEnd/BackButton";

        // The main page's entries: texts by entry index (the sound and online
        // texts are their pages' titles too).
        public const string kSoundText = "Sound", kOnlineText = "Online & privacy", kNamesText = "Your name",
                            kHelpText = "How to play", kTextText = "About Vexil";
        public static readonly int[] kMainTargets = { kSoundPage, kOnlinePage, kNamesPage, kHelpPage, kTextPage };
        public static readonly string[] kMainTexts = { kSoundText, kOnlineText, kNamesText, kHelpText, kTextText };

        public ApplicationController Controller;
        public Texture2D HeaderLeftTexture, SocialIconTexture, HeaderRightTexture, SliderTrackTexture,
            ToggleTrackTexture, KnobTexture, EntryTexture, UpperDividerTexture, LowerDividerTexture,
            AnalyticsIconTexture, SharingIconTexture, TextTitleTexture;
        // The front end's shared pictures.
        public Texture2D PanelTopTexture, PanelTileTexture, PanelBottomTexture, PanelBadgeTexture, BackButtonTexture;
        public MenuEntry[] Entries;
        public GuiButton BackButton;
        public GuiImageStrip MainPanel;
        public GuiImage MainHeaderLeft, MainHeaderRight;
        public GuiScrollList List;

        public int Page;
        public int RequestedPage;
        public Rect PanelRect;
        public bool Transitioning;
        public int EntryCount;
        public int SoundTitleX = 152, SoundDividerX = 56, SoundColumnX = 155, SoundValueX = 515;
        public int HelpTopic = kHelpPage;

        // ---- start ----

        protected override void OpenScreen()
        {
            AsyncPlayClient client;
            FrontEnd = FrontEndController.ForScreen(this, "The settings screen", out Controller, out client);
            if (FrontEnd == null)
                return;
            if (!FrontEnd.PrepareScreen("The settings screen"))
                return;
            LoadTextures();
            Init();
        }

        public void LoadTextures()
        {
            HeaderLeftTexture = FrontEndController.LoadTexture(kTextureNames[0]);
            SocialIconTexture = FrontEndController.LoadTexture(kTextureNames[1]);
            HeaderRightTexture = FrontEndController.LoadTexture(kTextureNames[2]);
            SliderTrackTexture = FrontEndController.LoadTexture(kTextureNames[3]);
            ToggleTrackTexture = FrontEndController.LoadTexture(kTextureNames[4]);
            KnobTexture = FrontEndController.LoadTexture(kTextureNames[5]);
            EntryTexture = FrontEndController.LoadTexture(kTextureNames[6]);
            UpperDividerTexture = FrontEndController.LoadTexture(kTextureNames[7]);
            LowerDividerTexture = FrontEndController.LoadTexture(kTextureNames[8]);
            AnalyticsIconTexture = FrontEndController.LoadTexture(kTextureNames[9]);
            SharingIconTexture = FrontEndController.LoadTexture(kTextureNames[10]);
            TextTitleTexture = FrontEndController.LoadTexture(kTextureNames[11]);
            PanelTopTexture = FrontEndController.LoadTexture(kPanelTopName);
            PanelTileTexture = FrontEndController.LoadTexture(kPanelTileName);
            PanelBottomTexture = FrontEndController.LoadTexture(kPanelBottomName);
            PanelBadgeTexture = FrontEndController.LoadTexture(kPanelBadgeName);
            BackButtonTexture = FrontEndController.LoadTexture(kBackButtonName);
        }

        public void Init()
        {
            Root = new GuiRoot();
            PanelRect = ScaledRect(26, 188, 590, 142);
            RequestedPage = kMainPage;
            Transitioning = false;
            HelpTopic = kHelpPage;
            Pointer = FrontEnd.GetPointerState();
            if (FrontEnd.IsSettingsShortcut())
                RequestedPage = kNamesPage;
            CopyWhileStill();
            ShowPage();
        }

        // ---- geometry ----

        public virtual Rect ScaledRect(int x, int y, int width, int height)
        {
            return GuiMetrics.ScaledRect(x, y, width, height);
        }

        // The scaled rectangle of a texture's size at (x, y); a missing
        // texture has no size.
        public virtual Rect RectForTexture(int x, int y, Texture texture)
        {
            return ScaledRect(x, y, texture != null ? texture.width : 0, texture != null ? texture.height : 0);
        }

        // The screen's size as the GUI elements see it.
        private static float ScreenWidth
        {
            get { return GuiElementOutput.Current.ScreenWidth(); }
        }

        private static float ScreenHeight
        {
            get { return GuiElementOutput.Current.ScreenHeight(); }
        }

        private static Vector2 S
        {
            get { return ApplicationController.layoutScale; }
        }

        private GuiImage TextureImage(int x, int y, Texture texture)
        {
            Rect r = RectForTexture(x, y, texture);
            return new GuiImage(r.x, r.y, r.width, r.height, texture);
        }

        private GuiImageStrip NewPanel(int tiles)
        {
            GuiImageStrip panel = new GuiImageStrip(PanelRect.x, PanelRect.y, PanelRect.width, PanelRect.height, tiles,
                                                    0f, PanelTopTexture, PanelTileTexture, PanelBottomTexture, true);
            DrawTilesFromHalfRun(panel);
            return panel;
        }

        // A page's title: the heading badge at (152, 164), turned by -4.4
        // degrees, with the title text.
        private GuiIconLabel NewTitle(int x, string text)
        {
            Rect r = RectForTexture(x, 164, PanelBadgeTexture);
            return new GuiIconLabel(r.x, r.y, r.width, r.height, -4.4f, PanelBadgeTexture, text);
        }

        private GuiLabel NewLabel(int x, int y, int width, int height, string text, int style, bool editable)
        {
            Rect r = ScaledRect(x, y, width, height);
            return new GuiLabel(r.x, r.y, r.width, r.height, text, style, editable);
        }

        // ---- pages ----

        public virtual void ShowPage()
        {
            Root.OnHide();
            Page = RequestedPage;
            Pointer.Reset();
            CoverBackground();
            switch (Page)
            {
            case kMainPage:
                BuildMainPage();
                EnterMainPage();
                break;
            case kSoundPage:
                BuildSoundPage();
                EnterSoundPage();
                break;
            case kOnlinePage:
                BuildOnlinePage();
                EnterOnlinePage();
                break;
            case kNamesPage:
                BuildNamesPage();
                FillNamesPage();
                break;
            case kHelpPage:
                BuildHelpPage();
                EnterHelpPage();
                break;
            case kTextPage:
                BuildTextPage();
                EnterTextPage();
                break;
            case kLeavePage:
                Pointer.Reset();
                Close();
                FrontEnd.ReturnToPreviousScreen();
                break;
            }
        }

        // The back button shrinks away; the page is shown once it has.
        public virtual void RequestPage(int page)
        {
            RequestedPage = page;
            Transitioning = true;
            BackButton.SetHiding(true);
        }

        private void Appear()
        {
            BackButton.StartAppear(kAppearDelay, new Vector2(0.01f, 0.01f));
        }

        public virtual void EnterMainPage()
        {
            Appear();
        }

        // ---- frame ----

        protected override bool IsBuilt()
        {
            return Root != null;
        }

        protected override void StepScreen()
        {
            Pointer = FrontEnd.GetPointerState();
            Root.OnPointer(Pointer);
            if (Transitioning)
            {
                Root.OnClose();
                BackButton.ApplyHideStep();
                List.HandleInput(Pointer);
                if (Page == kTextPage)
                    BackButton.HandleInput(Pointer, false);
                if (BackButton.IsIdle())
                {
                    Transitioning = false;
                    ShowPage();
                }
                return;
            }
            if (FrontEnd.IsPopupShown())
            {
                UpdatePopup();
                return;
            }
            switch (Page)
            {
            case kMainPage: UpdateMainPage(); break;
            case kSoundPage: UpdateSoundPage(); break;
            case kOnlinePage: UpdateOnlinePage(); break;
            case kNamesPage: UpdateNamesPage(); break;
            case kHelpPage: UpdateHelpPage(); break;
            case kTextPage: UpdateTextPage(); break;
            }
        }

        // The back key went up in this frame.
        public static bool BackKeyReleased()
        {
            return Input.GetKeyUp((KeyCode)kEscapeKey);
        }

        // The back button released on, or the back key: the pointer record
        // is cleared and the page's back target requested.
        private bool BackRequested()
        {
            return BackButton.HandlePointer(Pointer.position, Pointer.wentUp) || BackKeyReleased();
        }

        private void BackRule(int target)
        {
            if (!BackRequested())
                return;
            if (target != kLeavePage)
                Pointer.Reset();
            RequestPage(target);
        }

        public virtual void UpdateMainPage()
        {
            BackButton.ApplyShowStep();
            List.HandleInput(Pointer);
            if (List.IsMoving())
                return;
            // Every entry released on asks for its page: the last one wins.
            for (int i = 0; i < EntryCount; ++i)
                if (Entries[i].Button.HandlePointer(Pointer.position, Pointer.wentUp))
                    RequestPage(Entries[i].Target);
            BackRule(kLeavePage);
        }

        // ---- main page ----

        public virtual void BuildMainPage()
        {
            Entries = new MenuEntry[15];
            EntryCount = 0;
            BackButton = GuiMetrics.CreateCornerButton(BackButtonTexture);
            MainPanel = NewPanel(Layout.MainPanelMiddles);
            MainHeaderLeft = TextureImage(66, 19, HeaderLeftTexture);
            MainHeaderRight = TextureImage(241, 19, HeaderRightTexture);
            List = new GuiScrollList(0f, 0f, ScreenWidth, ScreenHeight, 19);
            List.AddItem(MainPanel);
            List.AddItem(BackButton);
            List.AddItem(MainHeaderRight);
            List.AddItem(MainHeaderLeft);
            for (int i = 0; i < kMainTargets.Length; ++i)
                AddMenuEntry(kMainTargets[i], kMainTexts[i], List);
        }

        // The next entry, one entry height below the last, centred on the
        // layout; all but the middle entry of the menu are tilted, and the
        // odd ones shifted by a random amount.
        public virtual void AddMenuEntry(int target, string text, GuiScrollList list)
        {
            int i = EntryCount;
            MenuEntry entry = new MenuEntry();
            entry.Target = target;
            Vector2 s = S;
            float w = (EntryTexture != null ? EntryTexture.width : 0) * s.x;
            float h = (EntryTexture != null ? EntryTexture.height : 0) * s.y;
            float layoutWidth = Controller != null ? Controller.layoutWidth : ScreenWidth;
            float offsetX = Controller != null ? Controller.GetLayoutOffsetX() : 0f;
            float x = layoutWidth / 2f - w / 2f - offsetX;
            float y = 230f * s.y + h * i;
            entry.Button = new GuiButton(x, y, w, h, x, y, w, h, 0f, text, 1, EntryTexture, 0f, 0f, new Vector2(1f, 1f));
            if (i != Entries.Length / 2)
            {
                float d = Random.Range(-kEntryJitter, kEntryJitter) * s.x;
                if (i % 2 == 1)
                {
                    entry.Button.Image.Angle = kOddEntryAngle;
                    entry.Button.Area.x += d;
                    entry.Button.Image.Area.x += d;
                }
                else
                    entry.Button.Image.Angle = kEvenEntryAngle;
            }
            Entries[i] = entry;
            list.AddItem(entry.Button);
            EntryCount = i + 1;
        }

        // ---- drawing ----

        protected override bool DrawsEveryPass
        {
            get { return true; }
        }

        // The main page stands still while no popup is up, its list rests and
        // its buttons have come in with none pressed: then what it draws
        // follows from the list's scroll and each button's pose (the panel
        // and the headers move only with the list).
        protected override int StillKey(int[] into)
        {
            if (Page != kMainPage || Transitioning || List == null || List.IsMoving() || FrontEnd.IsPopupShown() ||
                3 + 10 * (EntryCount + 1) > into.Length)
                return -1;
            int n = 0;
            into[n++] = Page;
            into[n++] = KeyOf(List.Offset.x);
            into[n++] = KeyOf(List.Offset.y);
            if (!AddButtonKey(BackButton, into, ref n))
                return -1;
            for (int i = 0; i < EntryCount; ++i)
                if (!AddButtonKey(Entries[i].Button, into, ref n))
                    return -1;
            return n;
        }

        // The shown page's panel (every page draws its list whole, the panel
        // first, scrolled with it).
        protected override GuiImageStrip CoveringStrip(int index)
        {
            if (index != 0 || List == null)
                return null;
            for (int i = 0; i < List.ItemCount; ++i)
            {
                GuiImageStrip strip = List.Items[i] as GuiImageStrip;
                if (strip != null && (strip == MainPanel || strip == SoundPanel || strip == OnlinePanel ||
                                      strip == NamesPanel || strip == HelpPanel || strip == TextPanel))
                    return strip;
            }
            return null;
        }

        protected override void DrawPass(bool repaint)
        {
            DrawScreen();
        }

        public void DrawScreen()
        {
            if (Controller != null && Controller.primarySkin != null)
                GUI.skin = Controller.primarySkin;
            Root.OnAttach(ApplicationController.referenceWidth, Controller != null ? Controller.GetCurrentScreen() : 0);
            if (List != null)
                List.Draw();
            if (Page == kNamesPage)
                CopyNamesBack();
            if (Page == kTextPage)
                BackButton.Draw();
            FrontEnd.DrawPopup();
        }

        // ---- leaving ----

        public virtual void Close()
        {
            HeaderLeftTexture = SocialIconTexture = HeaderRightTexture = SliderTrackTexture = ToggleTrackTexture = null;
            KnobTexture = EntryTexture = UpperDividerTexture = LowerDividerTexture = AnalyticsIconTexture = null;
            SharingIconTexture = TextTitleTexture = null;
            HelpPictureTexture = null;
            LeaveScreen();
        }
    }
}
