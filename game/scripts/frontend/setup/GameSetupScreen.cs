using MirelEngine;

namespace Vexil
{
    // The screen between the main menu and a local game (screen 8): for the
    // tower game (mode 31) and the target game (mode 30) the local record of
    // that game with, after a result that ranks, a field for the name stored
    // with it; for the two-player game (mode 32) two to four name fields.
    // Every page has the variant selector, play and back. Play stores the
    // chosen variant in the session and either opens the item shop (target
    // game) or loads the game; whichever way the screen is left, the record
    // of the game just played is saved first and the last results cleared.
    // The frame update and the exits are in GameSetupScreen.Leaving.cs.
    public partial class GameSetupScreen : ScreenBase
    {
        public const string kDefaultName = "Player";
        public const string kSecondPlaceholder = "Your name";
        public const string kNoRecordText = "-";
        public const string kLeadingZero = "0";
        public const string kMinuteSeparator = ":";
        public const string kRecordTitle = "Best game";
        public const string kTwoPlayerTitle = "Players";
        public const string kCountHeadingA = "Layers";
        public const string kCountHeadingB = "Score";
        public const string kTimeHeading = "Time";
        public const string kNewRecordCaption = "New record! ";
        public const string kNameFieldPrefix = "PlayerName";
        public const string kRecordFieldName = "RecordName";
        // The longest name a record or a player keeps.
        public const int kNameLimit = 20;
        public const int kNoticeMessage = 39;

        public static readonly string[] kTextureNames = {
            "FrontEnd/SetupLeftArrow",  "FrontEnd/SetupRightArrow", "FrontEnd/GameBEmblem",
            "FrontEnd/GameBTitle",      "FrontEnd/GameAEmblem",     "FrontEnd/GameATitle",
            "FrontEnd/SetupLeaderboard", "FrontEnd/SetupDivider",   "FrontEnd/SetupSeparator",
            "FrontEnd/TwoPlayerTitle",  "FrontEnd/AddPlayer",       "FrontEnd/RemovePlayer",
            "FrontEnd/TwoPlayerEmblem", "FrontEnd/SetupPlay",       "FrontEnd/VariantPage0",
            "FrontEnd/VariantPage1",    "FrontEnd/VariantCaption0", "FrontEnd/VariantCaption1",
            "FrontEnd/VariantNote",     "FrontEnd/VariantLock",     "FrontEnd/Highlight",
        };
        // The front end's shared pictures: the panel's top, tile and bottom,
        // the heading badge, the back button and the leaderboard icon.
        public const string kPanelTopName = "FrontEnd/PanelTop", kPanelTileName = "FrontEnd/PanelTile",
                            kPanelBottomName = "FrontEnd/PanelBottom", kPanelBadgeName = "FrontEnd/PanelBadge",
                            kBackButtonName = "FrontEnd/BackButton", kLeaderboardIconName = "FrontEnd/LeaderboardIcon";

        public ApplicationController Controller;
        public GuiButton[] Buttons;
        public GuiImageStrip Panel;
        public GuiButtonStrip VariantStrip;
        public GuiIconLabel Heading;
        public GuiLabel[] NameFields;
        public GuiLabel[] NamePlaceholders;
        public GuiImage KindEmblem;
        public GuiImage TitleArt;
        public GuiImage Divider;
        public GuiImage[] ColumnSeparators;
        public GuiLabel[] HeaderLabels;
        public GuiLabel[] RecordLabels;
        public string EnteredName;
        public string PlaceholderName;
        public GuiLabel EntryPlaceholder;
        public GuiLabel EntryField;
        public GuiLabel EntryCaption;
        public string HolderName;
        public string RecordCountText;
        public string RecordTimeText;
        public StaticStringList Names;
        public Texture2D LeftArrowTexture, RightArrowTexture, GameBEmblemTexture, GameBTitleTexture,
            GameAEmblemTexture, GameATitleTexture, LeaderboardTexture, DividerTexture, SeparatorTexture,
            TwoPlayerTitleTexture, AddPlayerTexture, RemovePlayerTexture, TwoPlayerEmblemTexture, PlayTexture,
            VariantLockTexture, HighlightTexture;
        public Texture2D[] VariantPageTextures = new Texture2D[2];
        public Texture2D[] VariantCaptionTextures = new Texture2D[2];
        public Texture2D[] VariantNoteTextures = new Texture2D[2];
        public Texture2D PanelTopTexture, PanelTileTexture, PanelBottomTexture, PanelBadgeTexture, BackButtonTexture,
            LeaderboardIconTexture;
        public int CloseAction;
        public bool Closing;
        public bool Blinking;
        public bool NewRecordA;
        public bool NewRecordB;
        public int RecordRankA;
        public int RecordRankB;
        public Color HighlightColour;
        public float HighlightRate;
        public float HighlightMaxAlpha;
        public int RecordCount;
        public float RecordTime;
        public int RecordMinutes;
        public int RecordSeconds;
        public int ButtonsAtRest;
        // The record name field has had the keyboard (the focus).
        public bool EntryFocused;

        // ---- the game kind of the session ----

        public bool IsGameA()
        {
            return Controller != null && Controller.IsSoloModeB();
        }

        public bool IsGameB()
        {
            return Controller != null && Controller.IsSoloModeA();
        }

        public bool IsTwoPlayerGame()
        {
            return Controller != null && Controller.IsDuoModeA();
        }

        // The finished game's result: the game writes either solo game's
        // into the first pair.
        public int LastCount()
        {
            return Controller != null ? Controller.GetResultCountA() : 0;
        }

        public float LastTime()
        {
            return Controller != null ? Controller.GetResultValueA() : 0f;
        }

        // ---- start ----

        protected override void OpenScreen()
        {
            AsyncPlayClient client;
            FrontEnd = FrontEndController.ForScreen(this, "The game setup screen", out Controller, out client);
            if (FrontEnd == null)
                return;
            if (!FrontEnd.PrepareScreen("The game setup screen"))
                return;
            LoadTextures();
            BuildGui();
        }

        public void LoadTextures()
        {
            LeftArrowTexture = FrontEndController.LoadTexture(kTextureNames[0]);
            RightArrowTexture = FrontEndController.LoadTexture(kTextureNames[1]);
            if (IsGameB())
            {
                GameBEmblemTexture = FrontEndController.LoadTexture(kTextureNames[2]);
                GameBTitleTexture = FrontEndController.LoadTexture(kTextureNames[3]);
            }
            else if (IsGameA())
            {
                GameAEmblemTexture = FrontEndController.LoadTexture(kTextureNames[4]);
                GameATitleTexture = FrontEndController.LoadTexture(kTextureNames[5]);
            }
            if (IsGameA() || IsGameB())
            {
                LeaderboardTexture = FrontEndController.LoadTexture(kTextureNames[6]);
                DividerTexture = FrontEndController.LoadTexture(kTextureNames[7]);
                SeparatorTexture = FrontEndController.LoadTexture(kTextureNames[8]);
            }
            else
            {
                TwoPlayerTitleTexture = FrontEndController.LoadTexture(kTextureNames[9]);
                AddPlayerTexture = FrontEndController.LoadTexture(kTextureNames[10]);
                RemovePlayerTexture = FrontEndController.LoadTexture(kTextureNames[11]);
                TwoPlayerEmblemTexture = FrontEndController.LoadTexture(kTextureNames[12]);
            }
            PlayTexture = FrontEndController.LoadTexture(kTextureNames[13]);
            VariantPageTextures[0] = FrontEndController.LoadTexture(kTextureNames[14]);
            VariantPageTextures[1] = FrontEndController.LoadTexture(kTextureNames[15]);
            VariantCaptionTextures[0] = FrontEndController.LoadTexture(kTextureNames[16]);
            VariantCaptionTextures[1] = FrontEndController.LoadTexture(kTextureNames[17]);
            VariantNoteTextures[0] = FrontEndController.LoadTexture(kTextureNames[18]);
            VariantNoteTextures[1] = VariantNoteTextures[0];
            VariantLockTexture = FrontEndController.LoadTexture(kTextureNames[19]);
            HighlightTexture = FrontEndController.LoadTexture(kTextureNames[20]);
            PanelTopTexture = FrontEndController.LoadTexture(kPanelTopName);
            PanelTileTexture = FrontEndController.LoadTexture(kPanelTileName);
            PanelBottomTexture = FrontEndController.LoadTexture(kPanelBottomName);
            PanelBadgeTexture = FrontEndController.LoadTexture(kPanelBadgeName);
            BackButtonTexture = FrontEndController.LoadTexture(kBackButtonName);
            LeaderboardIconTexture = FrontEndController.LoadTexture(kLeaderboardIconName);
        }

        // ---- geometry ----

        private static Vector2 S
        {
            get { return ApplicationController.layoutScale; }
        }

        private static float Ox
        {
            get { return ApplicationController.layoutOffset.x; }
        }

        private static float Oy
        {
            get { return ApplicationController.layoutOffset.y; }
        }

        private static float Mx
        {
            get { return ApplicationController.layoutMarginX; }
        }

        private static float Tw(Texture t)
        {
            return t != null ? t.width * S.x : 0f;
        }

        private static float Th(Texture t)
        {
            return t != null ? t.height * S.y : 0f;
        }

        private static float Whole(float value)
        {
            return (float)(int)value;
        }

        private GuiButton NewButton(float x, float y, Texture texture, float delay)
        {
            x = Whole(x);
            y = Whole(y);
            float w = Whole(Tw(texture)), h = Whole(Th(texture));
            return new GuiButton(x, y, w, h, x, y, w, h, 0f, "", 0, texture, 12f, delay, new Vector2(0.1f, 0.1f));
        }

        // In the centred layout the right-hand buttons keep to the screen's
        // right edge: their design x moved right by twice the offset.
        private static void ToRightEdge(GuiButton button, float x)
        {
            button.MoveTo(new Vector2(Whole(x) + 2f * Ox, button.Area.y));
        }

        private void BuildButton(int index)
        {
            Vector2 s = S;
            switch (index)
            {
            case 0:
                Buttons[0] = NewButton((4 + Mx) * s.x, 865 * s.y, BackButtonTexture, 0.423f);
                break;
            case 1:
                Buttons[1] = NewButton((432 + Mx) * s.x, 834 * s.y, PlayTexture, 0.479f);
                ToRightEdge(Buttons[1], (432 + Mx) * s.x);
                break;
            case 2:
                Buttons[2] = NewButton((270 + Mx) * s.x, (400 + Oy) * s.y, LeaderboardTexture, 0.22f);
                ToRightEdge(Buttons[2], (270 + Mx) * s.x);
                break;
            case 3:
                Buttons[3] = NewButton((426 + Mx) * s.x, (352 + Oy) * s.y, LeaderboardIconTexture, 0.22f);
                ToRightEdge(Buttons[3], (426 + Mx) * s.x);
                break;
            case 4:
                Buttons[4] = NewButton((494 + Mx) * s.x, 267 * s.y, AddPlayerTexture, 0.319f);
                break;
            case 5:
                Buttons[5] = NewButton((494 + Mx) * s.x, 377 * s.y, RemovePlayerTexture, 0.319f);
                break;
            }
        }

        // ---- build ----

        public void BuildGui()
        {
            Vector2 s = S;
            Root = new GuiRoot();
            Buttons = new GuiButton[6];
            BuildPanel(1);
            Panel.SetTileHeight(60 * s.y);
            Heading = new GuiIconLabel(Whole((152 + Mx) * s.x), Whole(164 * s.y), Tw(PanelBadgeTexture),
                                       Th(PanelBadgeTexture), -4.4f, PanelBadgeTexture, "");
            Names = new StaticStringList();
            Names.Prepare();
            HolderName = "";
            bool solo = !IsTwoPlayerGame();
            if (solo)
            {
                int board = IsGameB() ? 1 : 0;
                HolderName = GetRecordHolderName(board);
                PMLeaderboardEntry record = ProfileManager.bestScores[board];
                RecordCount = record.score;
                RecordTime = record.time;
                RecordMinutes = (int)RecordTime;
                RecordSeconds = (int)((RecordTime - RecordMinutes) * 60f);
                // A board without a result shows the no-record text; a result
                // under a second is still a result. A new profile's board
                // holds its threshold in no time, which no game played has
                // given: that is no result either.
                if (RecordCount == 0 || (RecordCount == ProfileManager.scoreThresholds[board] && RecordTime == 0f))
                {
                    RecordCountText = kNoRecordText;
                    RecordTimeText = kNoRecordText;
                }
                else
                {
                    RecordCountText = RecordCount.ToString();
                    RecordTimeText = FormatMinutes(RecordTime);
                }
                PlaceholderName = GetRecordHolderName(board);
                EnteredName = HolderName;
                Divider = new GuiImage(Panel.Area.x + 40 * s.x, Panel.Area.y + 117 * s.y, Panel.Area.width - 80 * s.x,
                                       16 * s.y, DividerTexture);
                ColumnSeparators = new GuiImage[2];
                ColumnSeparators[0] = new GuiImage(Panel.Area.x + 288 * s.x, Panel.Area.y + 77 * s.y, 16 * s.x,
                                                   120 * s.y, SeparatorTexture);
                ColumnSeparators[1] = new GuiImage(Panel.Area.x + (288 + 138) * s.x, Panel.Area.y + 77 * s.y, 16 * s.x,
                                                   120 * s.y, SeparatorTexture);
            }
            else if (GCLibPlugin.GCLib_CheckSupported() && GCLibPlugin.GCLib_IsAllPlayerDataLoaded() &&
                     GCLibPlugin.GCLib_GetAuthenticationResult() == 1)
            {
                HolderName = GCLibPlugin.GCLib_GetLocalPlayerAlias();
                if (!string.IsNullOrEmpty(HolderName))
                    Names.SetName(0, HolderName);
            }
            if (IsTwoPlayerGame())
            {
                Heading.Label.SetText(kTwoPlayerTitle);
                BuildTwoPlayerPage();
            }
            else if (IsGameA())
            {
                Heading.Label.SetText(kRecordTitle);
                BuildRecordPage(false);
            }
            else
            {
                Heading.Label.SetText(kRecordTitle);
                BuildRecordPage(true);
            }
            Rect strip = GuiMetrics.ScaledRect(56, 550, 525, 242);
            VariantStrip = new GuiButtonStrip(strip.x, strip.y, strip.width, strip.height, Controller != null
                                                  ? Controller.session.selectedVariant
                                                  : 0,
                                              VariantPageTextures, VariantCaptionTextures, VariantNoteTextures,
                                              VariantLockTexture, LeftArrowTexture, RightArrowTexture);
            if (solo)
            {
                if (Controller != null && Controller.GetGameOption() == 0)
                    FrontEnd.ShowPopup(kNoticeMessage, "", FrontEndController.kPopupNotice, 1);
                BuildButton(3);
                BuildButton(2);
                bool pulse = MainMenuScreen.LeaderboardNoticeDue();
                foreach (int i in new int[] { 2, 3 })
                {
                    Buttons[i].Pulsing = pulse;
                    if (pulse)
                    {
                        Buttons[i].PulseAmount = 0.2f;
                        Buttons[i].PulsePeriod = 0.87f;
                    }
                }
            }
            BuildButton(0);
            BuildButton(1);
            Pointer = FrontEnd.GetPointerState();
            Pointer.Reset();
            Closing = false;
        }

        private void BuildPanel(int tiles)
        {
            Vector2 s = S;
            Panel = new GuiImageStrip(Whole((26 + Mx) * s.x), Whole(183 * s.y), Tw(PanelTopTexture),
                                      Th(PanelTopTexture), tiles, 0f, PanelTopTexture, PanelTileTexture,
                                      PanelBottomTexture, true);
        }

        // The kind-A (tower) and kind-B (target) pages differ only in their
        // pictures' places, the count heading and the board.
        public void BuildRecordPage(bool gameB)
        {
            Vector2 s = S;
            Texture emblem = gameB ? GameBEmblemTexture : GameAEmblemTexture;
            Texture title = gameB ? GameBTitleTexture : GameATitleTexture;
            KindEmblem = new GuiImage(Whole(((gameB ? 248 : 26) + Mx) * s.x), Whole((gameB ? 9 : 28) * s.y), Tw(emblem),
                                      Th(emblem), emblem);
            TitleArt = new GuiImage(Whole(((gameB ? 67 : 110) + Mx) * s.x), Whole((gameB ? 9 : 28) * s.y), Tw(title),
                                    Th(title), title);
            HeaderLabels = new GuiLabel[3];
            HeaderLabels[0] = PanelLabel(40, 63, 218, 64, "");
            HeaderLabels[1] = gameB ? PanelLabel(302, 63, 122, 64, kCountHeadingB)
                                    : PanelLabel(300, 63, 126, 64, kCountHeadingA);
            HeaderLabels[2] = PanelLabel(442, 63, 110, 64, kTimeHeading);
            RecordLabels = new GuiLabel[3];
            RecordLabels[0] = PanelLabel(40, 117, 218, 64, "");
            RecordLabels[0].SetTextFitted(HolderName);
            RecordLabels[1] = PanelLabel(286, 117, 156, 64, RecordCountText);
            RecordLabels[2] = PanelLabel(430, 117, 156, 64, RecordTimeText);
            if (Controller != null)
                Controller.SetScreenOption(gameB ? 0 : 1);
            int board = gameB ? 1 : 0;
            int rank = ProfileManager.ClassifyScore(board, LastCount(), LastTime());
            bool flag = rank > 0;
            if (gameB)
            {
                RecordRankB = rank;
                NewRecordB = flag;
            }
            else
            {
                RecordRankA = rank;
                NewRecordA = flag;
            }
            Blinking = flag;
            if (flag)
                ShowRecordEntry(LastCount());
        }

        private GuiLabel PanelLabel(int x, int y, int w, int h, string text)
        {
            Vector2 s = S;
            return new GuiLabel(Panel.Area.x + x * s.x, Panel.Area.y + y * s.y, w * s.x, h * s.y, text, 1, false);
        }

        public void BuildTwoPlayerPage()
        {
            Vector2 s = S;
            NameFields = new GuiLabel[StaticStringList.Capacity];
            NamePlaceholders = new GuiLabel[StaticStringList.Capacity];
            for (int i = 0; i < StaticStringList.Capacity; ++i)
            {
                Rect field = GuiMetrics.ScaledRect(68, 263 + 54 * i, 384, 50);
                NameFields[i] = new GuiLabel(field.x, field.y, field.width, field.height, "", 1, true);
                NameFields[i].UseKeyboard = true;
                NameFields[i].MaxLength = kNameLimit;
                Rect place = GuiMetrics.ScaledRect((int)(68 + GuiMetrics.LabelPadding), 263 + 54 * i, 384, 50);
                NamePlaceholders[i] = new GuiLabel(place.x, place.y, place.width, place.height, "", 1, false);
                NamePlaceholders[i].Area.x += 5f;
                NamePlaceholders[i].Alignment = GuiLabel.kMiddleLeft;
            }
            BuildPanel(2);
            RefreshNameFields();
            BuildButton(4);
            BuildButton(5);
            KindEmblem = new GuiImage(Whole((53 + Mx) * s.x), Whole(21 * s.y), Tw(TwoPlayerEmblemTexture),
                                      Th(TwoPlayerEmblemTexture), TwoPlayerEmblemTexture);
            TitleArt = new GuiImage(Whole((110 + Mx) * s.x), Whole(28 * s.y), Tw(TwoPlayerTitleTexture),
                                    Th(TwoPlayerTitleTexture), TwoPlayerTitleTexture);
            TitleArt.Angle = -8f;
            if (Controller != null)
                Controller.SetScreenOption(1);
        }

        public void ShowRecordEntry(int count)
        {
            Vector2 s = S;
            string name = EnteredName;
            if (string.IsNullOrEmpty(name) || name == kDefaultName || name == kSecondPlaceholder)
                name = "";
            EntryCaption = new GuiLabel(Whole((26 + Mx) * s.x), Whole(232 * s.y), Tw(PanelTopTexture), 64 * s.y,
                                        kNewRecordCaption + count, 1, false);
            EntryField = new GuiLabel(Panel.Area.x + 40 * s.x, Panel.Area.y + 117 * s.y, 508 * s.x, 64 * s.y, name, 1,
                                      true);
            EntryField.UseKeyboard = true;
            EntryField.MaxLength = kNameLimit;
            EntryPlaceholder = new GuiLabel(EntryField.Area.x + GuiMetrics.LabelPadding, EntryField.Area.y,
                                            508 * s.x, 64 * s.y, "", 1, false);
            EntryPlaceholder.Alignment = GuiLabel.kMiddleLeft;
            EntryPlaceholder.SetVisible(true);
            EntryPlaceholder.SetTextFitted(PlaceholderName);
            HighlightMaxAlpha = 0.211764f;
            HighlightColour = new Color(0.0156f, 0.2314f, 0.0156f, 0.211764f);
            HighlightRate = 0.2f;
        }

        // The record holder's name; a board without one takes the signed-in
        // game-centre player's alias, else the default name.
        public string GetRecordHolderName(int board)
        {
            string name = ProfileManager.bestScores[board].name;
            if (string.IsNullOrEmpty(name) && GCLibPlugin.GCLib_CheckSupported() &&
                GCLibPlugin.GCLib_IsAuthenticated() && GCLibPlugin.GCLib_IsLocalPlayerLoaded())
                name = GCLibPlugin.GCLib_GetLocalPlayerAlias();
            if (string.IsNullOrEmpty(name))
                name = kDefaultName;
            return name;
        }

        // Minutes as "mm:ss", each part at least two digits.
        public static string FormatMinutes(float minutes)
        {
            int m = Mathf.FloorToInt(minutes);
            int s = Mathf.FloorToInt((minutes - m) * 60f);
            return (m < 10 ? kLeadingZero : "") + m + kMinuteSeparator + (s < 10 ? kLeadingZero : "") + s;
        }

        public int GetPlayerCount()
        {
            return Names.GetCount();
        }

        public void CommitNameFields()
        {
            for (int i = 0; i < StaticStringList.Capacity; ++i)
            {
                string text = NameFields[i].GetText();
                if (ProfileManager.IsBlank(text))
                    text = "";
                if (!string.IsNullOrEmpty(text))
                    Names.SetName(i, text);
            }
        }

        public void RefreshNameFields()
        {
            for (int i = 0; i < StaticStringList.Capacity; ++i)
            {
                string name = Names.GetName(i);
                NameFields[i].SetText(name == StaticStringList.DefaultName(i) ? "" : name);
                NamePlaceholders[i].SetText(name);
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
            KindEmblem.Draw();
            TitleArt.Draw();
            Panel.Draw();
            Heading.Draw();
            if (!IsTwoPlayerGame())
            {
                Buttons[3].Draw();
                Buttons[2].Draw();
                if (!NewRecordA && !NewRecordB)
                {
                    Divider.Draw();
                    ColumnSeparators[0].Draw();
                    ColumnSeparators[1].Draw();
                    foreach (GuiLabel l in HeaderLabels)
                        l.Draw();
                    foreach (GuiLabel l in RecordLabels)
                        l.Draw();
                }
                else
                    DrawRecordEntry();
            }
            else
                DrawNamePage();
            VariantStrip.Draw();
            Buttons[0].Draw();
            if (VariantStrip.IsPageAvailable(VariantStrip.GetPage()))
                Buttons[1].Draw();
            if (FrontEnd.IsPopupShown())
                FrontEnd.DrawPopup();
        }

        private void DrawRecordEntry()
        {
            EntryCaption.Draw();
            EntryField.Draw();
            EnteredName = EntryField.GetText();
            EntryPlaceholder.Draw();
            if (EntryFocused)
            {
                Blinking = false;
                EntryPlaceholder.SetVisible(false);
            }
            if (!Blinking || !IsRepaint() || HighlightTexture == null)
                return;
            float alpha = HighlightColour.a + HighlightRate * GuiElementOutput.Current.FrameTime();
            if (alpha > 0f && alpha >= HighlightMaxAlpha)
            {
                HighlightRate = -HighlightRate;
                alpha = HighlightMaxAlpha;
            }
            else if (alpha <= 0f)
            {
                HighlightRate = -HighlightRate;
                alpha = 0f;
            }
            HighlightColour.a = alpha;
            GuiElementOutput.Current.DrawTexture(EntryField.Area, HighlightTexture, new Rect(0.5f, 0.5f, 0f, 0f),
                                                 HighlightColour, null);
        }

        private static bool IsRepaint()
        {
            Event current = Event.current;
            return current == null || current.type == EventType.Repaint;
        }

        public void DrawNamePage()
        {
            for (int i = 0; i < Names.GetCount(); ++i)
            {
                NameFields[i].Draw();
                string text = NameFields[i].GetText();
                if (ProfileManager.IsBlank(text))
                    text = "";
                if (!string.IsNullOrEmpty(text))
                    Names.SetName(i, text);
                NamePlaceholders[i].Visible = string.IsNullOrEmpty(text) && FocusedField != i;
                NamePlaceholders[i].Draw();
            }
            Color grey = new Color(0.2314f, 0.2314f, 0.2314f, 0.211764f);
            Rect whole = new Rect(0f, 0f, 1f, 1f);
            if (Names.GetCount() < 4)
                Buttons[4].Draw();
            else if (IsRepaint() && AddPlayerTexture != null)
                GuiElementOutput.Current.DrawTexture(Buttons[4].Area, AddPlayerTexture, whole, grey, null);
            if (Names.GetCount() >= 3)
                Buttons[5].Draw();
            else if (IsRepaint() && RemovePlayerTexture != null)
                GuiElementOutput.Current.DrawTexture(Buttons[5].Area, RemovePlayerTexture, whole, grey, null);
        }
    }
}
