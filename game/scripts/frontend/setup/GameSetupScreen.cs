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
    // Where the setup screen's parts lie on the 640 x 960 design grid (x
    // values move with the centred layout's margin, the right-hand buttons
    // keep to the screen's right edge), their tints and timing.
    public sealed class GameSetupLayout
    {
        // The buttons: their design places and the delays they pop in after;
        // they pop in at PopInSpeed from PopInScale.
        public readonly Vector2 Back = new Vector2(4f, 865f), Play = new Vector2(432f, 834f);
        public readonly float BackDelay = 0.423f, PlayDelay = 0.479f;
        // The leaderboard's picture and its icon stand below the panel's top
        // by the centred layout's vertical offset.
        public readonly Vector2 Board = new Vector2(270f, 400f), BoardIcon = new Vector2(426f, 352f);
        public readonly float BoardDelay = 0.22f;
        public readonly Vector2 AddPlayer = new Vector2(494f, 267f), RemovePlayer = new Vector2(494f, 377f);
        public readonly float PlayerButtonDelay = 0.319f;
        public readonly float PopInSpeed = 12f;
        public readonly Vector2 PopInScale = new Vector2(0.1f, 0.1f);
        // A pulsing leaderboard button: how much it grows and how often.
        public readonly float PulseAmount = 0.2f, PulsePeriod = 0.87f;

        // The panel (its middle pieces a tile high), its heading badge and
        // the badge's lean.
        public readonly Vector2 Panel = new Vector2(26f, 183f);
        public readonly float PanelTileHeight = 60f;
        public readonly int RecordPanelMiddles = 1, PlayerPanelMiddles = 2;
        public readonly Vector2 Heading = new Vector2(152f, 164f);
        public readonly float HeadingLean = -4.4f;
        // The game's emblem and title art over the panel: the target game's,
        // the tower game's and the two-player game's (its title leans).
        public readonly Vector2 TargetEmblem = new Vector2(248f, 9f), TargetTitle = new Vector2(67f, 9f);
        public readonly Vector2 TowerEmblem = new Vector2(26f, 28f), TowerTitle = new Vector2(110f, 28f);
        public readonly Vector2 PlayersEmblem = new Vector2(53f, 21f), PlayersTitle = new Vector2(110f, 28f);
        public readonly float PlayersTitleLean = -8f;

        // The record table inside the panel: a heading row and a record row
        // (holder, count, time) with the rule between them and the columns'
        // separators. The target game's count heading is a little narrower.
        public readonly Rect HolderHeading = new Rect(40f, 63f, 218f, 64f);
        public readonly Rect TowerCountHeading = new Rect(300f, 63f, 126f, 64f);
        public readonly Rect TargetCountHeading = new Rect(302f, 63f, 122f, 64f);
        public readonly Rect TimeHeading = new Rect(442f, 63f, 110f, 64f);
        public readonly Rect Holder = new Rect(40f, 117f, 218f, 64f);
        public readonly Rect Count = new Rect(286f, 117f, 156f, 64f);
        public readonly Rect Time = new Rect(430f, 117f, 156f, 64f);
        // The rule: its left inset (the right one the same), top and height.
        public readonly float RuleInset = 40f, RuleY = 117f, RuleHeight = 16f;
        public readonly float SeparatorX = 288f, SeparatorStep = 138f, SeparatorY = 77f;
        public readonly float SeparatorWidth = 16f, SeparatorHeight = 120f;
        public readonly int LabelStyle = 1;

        // A new record: the caption above the panel's table and the name
        // field over the record row, blinking in HighlightTint (its alpha
        // swings to HighlightAlpha and back at HighlightRate a second).
        public readonly float EntryCaptionY = 232f, EntryHeight = 64f;
        public readonly Rect EntryField = new Rect(40f, 117f, 508f, 64f);
        public readonly Color HighlightTint = new Color(0.0156f, 0.2314f, 0.0156f, 0.211764f);
        public readonly float HighlightAlpha = 0.211764f, HighlightRate = 0.2f;
        public readonly Rect HighlightTexel = new Rect(0.5f, 0.5f, 0f, 0f);

        // The two-player page's name fields, one under the other.
        public readonly int FieldX = 68, FieldY = 263, FieldStep = 54, FieldWidth = 384, FieldHeight = 50;
        // The placeholder's text sits a little right of the field's.
        public readonly float PlaceholderShift = 5f;
        // An add or remove button that cannot act is drawn greyed.
        public readonly Color Greyed = new Color(0.2314f, 0.2314f, 0.2314f, 0.211764f);

        // The variant selector under the panel.
        public readonly int StripX = 56, StripY = 550, StripWidth = 525, StripHeight = 242;
    }

    public partial class GameSetupScreen : ScreenBase
    {
        public static readonly GameSetupLayout Layout = new GameSetupLayout();
        // The buttons, by index.
        public const int kBackButton = 0, kPlayButton = 1, kBoardButton = 2, kBoardIconButton = 3, kAddButton = 4,
                         kRemoveButton = 5, kButtonCount = 6;
        // A two-player game has two to four players.
        public const int kFewestPlayers = 2;
        public const float kSecondsPerMinute = 60f;
        public const string kDefaultName = "Player";
        public const string kSecondPlaceholder = "Your name";
        public const string kNoRecordText = "-";
        public const string kLeadingZero = "0";
        // The smallest number of two digits: smaller ones take the zero.
        public const int kTwoDigits = 10;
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
            CoverBackground();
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
            return new GuiButton(x, y, w, h, x, y, w, h, 0f, "", 0, texture, Layout.PopInSpeed, delay,
                                 Layout.PopInScale);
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
            GameSetupLayout l = Layout;
            switch (index)
            {
            case kBackButton:
                Buttons[index] = NewButton((l.Back.x + Mx) * s.x, l.Back.y * s.y, BackButtonTexture, l.BackDelay);
                break;
            case kPlayButton:
                Buttons[index] = NewButton((l.Play.x + Mx) * s.x, l.Play.y * s.y, PlayTexture, l.PlayDelay);
                ToRightEdge(Buttons[index], (l.Play.x + Mx) * s.x);
                break;
            case kBoardButton:
                Buttons[index] =
                    NewButton((l.Board.x + Mx) * s.x, (l.Board.y + Oy) * s.y, LeaderboardTexture, l.BoardDelay);
                ToRightEdge(Buttons[index], (l.Board.x + Mx) * s.x);
                break;
            case kBoardIconButton:
                Buttons[index] = NewButton((l.BoardIcon.x + Mx) * s.x, (l.BoardIcon.y + Oy) * s.y,
                                           LeaderboardIconTexture, l.BoardDelay);
                ToRightEdge(Buttons[index], (l.BoardIcon.x + Mx) * s.x);
                break;
            case kAddButton:
                Buttons[index] =
                    NewButton((l.AddPlayer.x + Mx) * s.x, l.AddPlayer.y * s.y, AddPlayerTexture, l.PlayerButtonDelay);
                break;
            case kRemoveButton:
                Buttons[index] = NewButton((l.RemovePlayer.x + Mx) * s.x, l.RemovePlayer.y * s.y, RemovePlayerTexture,
                                           l.PlayerButtonDelay);
                break;
            }
        }

        // ---- build ----

        public void BuildGui()
        {
            Vector2 s = S;
            GameSetupLayout l = Layout;
            Root = new GuiRoot();
            Buttons = new GuiButton[kButtonCount];
            BuildPanel(l.RecordPanelMiddles);
            Panel.SetTileHeight(l.PanelTileHeight * s.y);
            Heading = new GuiIconLabel(Whole((l.Heading.x + Mx) * s.x), Whole(l.Heading.y * s.y), Tw(PanelBadgeTexture),
                                       Th(PanelBadgeTexture), l.HeadingLean, PanelBadgeTexture, "");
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
                RecordSeconds = (int)((RecordTime - RecordMinutes) * kSecondsPerMinute);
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
                Divider = new GuiImage(Panel.Area.x + l.RuleInset * s.x, Panel.Area.y + l.RuleY * s.y,
                                       Panel.Area.width - 2f * l.RuleInset * s.x, l.RuleHeight * s.y, DividerTexture);
                ColumnSeparators = new GuiImage[2];
                for (int i = 0; i < ColumnSeparators.Length; ++i)
                    ColumnSeparators[i] = new GuiImage(Panel.Area.x + (l.SeparatorX + i * l.SeparatorStep) * s.x,
                                                       Panel.Area.y + l.SeparatorY * s.y, l.SeparatorWidth * s.x,
                                                       l.SeparatorHeight * s.y, SeparatorTexture);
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
            Rect strip = GuiMetrics.ScaledRect(l.StripX, l.StripY, l.StripWidth, l.StripHeight);
            VariantStrip = new GuiButtonStrip(strip.x, strip.y, strip.width, strip.height, Controller != null
                                                  ? Controller.session.selectedVariant
                                                  : 0,
                                              VariantPageTextures, VariantCaptionTextures, VariantNoteTextures,
                                              VariantLockTexture, LeftArrowTexture, RightArrowTexture);
            if (solo)
            {
                if (Controller != null && Controller.GetGameOption() == 0)
                    FrontEnd.ShowPopup(kNoticeMessage, "", FrontEndController.kPopupNotice, 1);
                BuildButton(kBoardIconButton);
                BuildButton(kBoardButton);
                bool pulse = MainMenuScreen.LeaderboardNoticeDue();
                foreach (int i in new int[] { kBoardButton, kBoardIconButton })
                {
                    Buttons[i].Pulsing = pulse;
                    if (pulse)
                    {
                        Buttons[i].PulseAmount = l.PulseAmount;
                        Buttons[i].PulsePeriod = l.PulsePeriod;
                    }
                }
            }
            BuildButton(kBackButton);
            BuildButton(kPlayButton);
            Pointer = FrontEnd.GetPointerState();
            Pointer.Reset();
            Closing = false;
        }

        private void BuildPanel(int tiles)
        {
            Vector2 s = S;
            Panel = new GuiImageStrip(Whole((Layout.Panel.x + Mx) * s.x), Whole(Layout.Panel.y * s.y),
                                      Tw(PanelTopTexture), Th(PanelTopTexture), tiles, 0f, PanelTopTexture,
                                      PanelTileTexture, PanelBottomTexture, true);
            DrawTilesFromHalfRun(Panel);
        }

        // The kind-A (tower) and kind-B (target) pages differ only in their
        // pictures' places, the count heading and the board.
        public void BuildRecordPage(bool gameB)
        {
            Vector2 s = S;
            GameSetupLayout l = Layout;
            Texture emblem = gameB ? GameBEmblemTexture : GameAEmblemTexture;
            Texture title = gameB ? GameBTitleTexture : GameATitleTexture;
            Vector2 emblemAt = gameB ? l.TargetEmblem : l.TowerEmblem, titleAt = gameB ? l.TargetTitle : l.TowerTitle;
            KindEmblem = new GuiImage(Whole((emblemAt.x + Mx) * s.x), Whole(emblemAt.y * s.y), Tw(emblem), Th(emblem),
                                      emblem);
            TitleArt = new GuiImage(Whole((titleAt.x + Mx) * s.x), Whole(titleAt.y * s.y), Tw(title), Th(title), title);
            HeaderLabels = new GuiLabel[3];
            HeaderLabels[0] = PanelLabel(l.HolderHeading, "");
            HeaderLabels[1] = gameB ? PanelLabel(l.TargetCountHeading, kCountHeadingB)
                                    : PanelLabel(l.TowerCountHeading, kCountHeadingA);
            HeaderLabels[2] = PanelLabel(l.TimeHeading, kTimeHeading);
            RecordLabels = new GuiLabel[3];
            RecordLabels[0] = PanelLabel(l.Holder, "");
            RecordLabels[0].SetTextFitted(HolderName);
            RecordLabels[1] = PanelLabel(l.Count, RecordCountText);
            RecordLabels[2] = PanelLabel(l.Time, RecordTimeText);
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

        // A label of the record table, placed inside the panel.
        private GuiLabel PanelLabel(Rect r, string text)
        {
            Vector2 s = S;
            return new GuiLabel(Panel.Area.x + r.x * s.x, Panel.Area.y + r.y * s.y, r.width * s.x, r.height * s.y, text,
                                Layout.LabelStyle, false);
        }

        public void BuildTwoPlayerPage()
        {
            Vector2 s = S;
            GameSetupLayout l = Layout;
            NameFields = new GuiLabel[StaticStringList.Capacity];
            NamePlaceholders = new GuiLabel[StaticStringList.Capacity];
            for (int i = 0; i < StaticStringList.Capacity; ++i)
            {
                int y = l.FieldY + l.FieldStep * i;
                Rect field = GuiMetrics.ScaledRect(l.FieldX, y, l.FieldWidth, l.FieldHeight);
                NameFields[i] = new GuiLabel(field.x, field.y, field.width, field.height, "", l.LabelStyle, true);
                NameFields[i].UseKeyboard = true;
                NameFields[i].MaxLength = kNameLimit;
                Rect place =
                    GuiMetrics.ScaledRect((int)(l.FieldX + GuiMetrics.LabelPadding), y, l.FieldWidth, l.FieldHeight);
                NamePlaceholders[i] =
                    new GuiLabel(place.x, place.y, place.width, place.height, "", l.LabelStyle, false);
                NamePlaceholders[i].Area.x += l.PlaceholderShift;
                NamePlaceholders[i].Alignment = GuiLabel.kMiddleLeft;
            }
            BuildPanel(l.PlayerPanelMiddles);
            RefreshNameFields();
            BuildButton(kAddButton);
            BuildButton(kRemoveButton);
            KindEmblem = new GuiImage(Whole((l.PlayersEmblem.x + Mx) * s.x), Whole(l.PlayersEmblem.y * s.y),
                                      Tw(TwoPlayerEmblemTexture), Th(TwoPlayerEmblemTexture), TwoPlayerEmblemTexture);
            TitleArt = new GuiImage(Whole((l.PlayersTitle.x + Mx) * s.x), Whole(l.PlayersTitle.y * s.y),
                                    Tw(TwoPlayerTitleTexture), Th(TwoPlayerTitleTexture), TwoPlayerTitleTexture);
            TitleArt.Angle = l.PlayersTitleLean;
            if (Controller != null)
                Controller.SetScreenOption(1);
        }

        public void ShowRecordEntry(int count)
        {
            Vector2 s = S;
            GameSetupLayout l = Layout;
            string name = EnteredName;
            if (string.IsNullOrEmpty(name) || name == kDefaultName || name == kSecondPlaceholder)
                name = "";
            EntryCaption = new GuiLabel(Whole((l.Panel.x + Mx) * s.x), Whole(l.EntryCaptionY * s.y),
                                        Tw(PanelTopTexture), l.EntryHeight * s.y, kNewRecordCaption + count,
                                        l.LabelStyle, false);
            Rect f = l.EntryField;
            EntryField = new GuiLabel(Panel.Area.x + f.x * s.x, Panel.Area.y + f.y * s.y, f.width * s.x, f.height * s.y,
                                      name, l.LabelStyle, true);
            EntryField.UseKeyboard = true;
            EntryField.MaxLength = kNameLimit;
            EntryPlaceholder = new GuiLabel(EntryField.Area.x + GuiMetrics.LabelPadding, EntryField.Area.y,
                                            f.width * s.x, f.height * s.y, "", l.LabelStyle, false);
            EntryPlaceholder.Alignment = GuiLabel.kMiddleLeft;
            EntryPlaceholder.SetVisible(true);
            EntryPlaceholder.SetTextFitted(PlaceholderName);
            HighlightMaxAlpha = l.HighlightAlpha;
            HighlightColour = l.HighlightTint;
            HighlightRate = l.HighlightRate;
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
            int s = Mathf.FloorToInt((minutes - m) * kSecondsPerMinute);
            return (m < kTwoDigits ? kLeadingZero : "") + m + kMinuteSeparator + (s < kTwoDigits ? kLeadingZero : "") +
                   s;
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

        // The panel's middle tiles are opaque: the background is not drawn
        // under them.
        protected override GuiImageStrip CoveringStrip(int index)
        {
            return index == 0 ? Panel : null;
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
                Buttons[kBoardIconButton].Draw();
                Buttons[kBoardButton].Draw();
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
            Buttons[kBackButton].Draw();
            if (VariantStrip.IsPageAvailable(VariantStrip.GetPage()))
                Buttons[kPlayButton].Draw();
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
            GuiElementOutput.Current.DrawTexture(EntryField.Area, HighlightTexture, Layout.HighlightTexel,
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
            Color grey = Layout.Greyed;
            Rect whole = new Rect(0f, 0f, 1f, 1f);
            if (Names.GetCount() < StaticStringList.Capacity)
                Buttons[kAddButton].Draw();
            else if (IsRepaint() && AddPlayerTexture != null)
                GuiElementOutput.Current.DrawTexture(Buttons[kAddButton].Area, AddPlayerTexture, whole, grey, null);
            if (Names.GetCount() > kFewestPlayers)
                Buttons[kRemoveButton].Draw();
            else if (IsRepaint() && RemovePlayerTexture != null)
                GuiElementOutput.Current.DrawTexture(Buttons[kRemoveButton].Area, RemovePlayerTexture, whole, grey,
                                                     null);
        }
    }
}
