using System;
using System.Globalization;
using MirelEngine;

namespace Vexil
{
    // The front end's leaderboards (screen 5): one scrolling page with the
    // board selector (arrows and the emblem of the board's game kind), four
    // scope buttons (the world, this week, this device and the game centre's
    // own view), the player's own standing and, below, the ranked rows that the
    // leaderboard client loads and draws. The back button returns to the
    // screen before; the achievements button leaves for the achievements.
    //
    // Tab 0 shows board 1 (the target game's), tab 1 board 0 (the tower's);
    // the application controller keeps the tab between visits.
    // Where the leaderboard screen's parts lie on the 640 x 960 design grid
    // (x, y; each scaled by the layout scale as it is placed), their sizes,
    // styles and timing.
    public sealed class LeaderboardLayout
    {
        // The page scrolls over this many screen heights and holds at most
        // ListItems items; below the last row it keeps ListFoot free.
        public readonly float PageHeights = 5.45f, ListFoot = 250f;
        public readonly int ListItems = 33;
        // The two panels: the upper one holding the scopes and the own line,
        // the lower one (five middle pieces) the rows; the rows' panel is
        // drawn as its tile repeated down to the last row.
        public readonly int PanelX = 26, UpperPanelY = 183, LowerPanelY = 440, LowerPanelMiddles = 5;
        public readonly int TitleX = 12, TitleY = 10;
        // The heading badge over the rows' panel and its lean.
        public readonly int BadgeX = 16, BadgeY = 415;
        public readonly float BadgeLean = 4.4f;
        // The board selector at the top right (kept to the screen's right
        // edge in the centred layout): its arrows and the two emblems.
        public readonly int PreviousX = 407, NextX = 556, ArrowY = 61, TowerEmblemX = 419, TargetEmblemX = 459,
                            EmblemY = 12;
        public readonly float PreviousDelay = 0.1f, NextDelay = 0.18f, EmblemDelay = 0.22f;
        // The back and achievements buttons at the bottom corners (the
        // achievements button pulses while a notice is due).
        public readonly int BackX = 4, BackY = 865, AchievementsX = 526, AchievementsY = 808;
        public readonly float CornerDelay = 0.423f, PulseAmount = 0.2f, PulsePeriod = 0.45f;
        // The four scope buttons in a row, their delays, and their captions
        // (one line, or two: top and bottom), drawn smaller.
        public readonly int[] ScopeX = { 103, 228, 352, 475 };
        public readonly int ScopeY = 169;
        public readonly float[] ScopeDelays = { 0.223f, 0.283f, 0.3f, 0.323f };
        public readonly float CaptionY = 165f, CaptionTopY = 154f, CaptionBottomY = 176f;
        public readonly Vector2 CaptionScale = new Vector2(0.8f, 0.8f);
        // The player's own standing: rank, name and score lines across the
        // upper panel (the name indented by NameInset on each side) with a
        // rule under the rank.
        public readonly int RankY = 235, NameX = 66, NameY = 280, ScoreY = 320, LineHeight = 60, NameInset = 40;
        public readonly int RuleX = 68, RuleY = 291, RuleWidth = 506, RuleHeight = 4;
        // The rows' area.
        public readonly int RowsY = 500, RowsWidth = 300, RowsHeight = 600;
        // Buttons pop in at PopInSpeed from PopInScale.
        public readonly float PopInSpeed = 12f;
        public readonly Vector2 PopInScale = new Vector2(0.1f, 0.1f);
        // Label styles: plain and, for the chosen scope and the name, bold.
        public readonly int PlainStyle = 1, BoldStyle = 2;
    }

    public class LeaderboardScreen : ScreenBase
    {
        public static readonly LeaderboardLayout Layout = new LeaderboardLayout();
        public static readonly string[] kTextureNames = {
            "FrontEnd/LeaderboardTitle", "FrontEnd/SetupLeftArrow", "FrontEnd/SetupRightArrow",
            "FrontEnd/GameAEmblem",      "FrontEnd/GameBEmblem",    "FrontEnd/LeaderboardAchievements",
            "FrontEnd/LeaderboardTab",   "FrontEnd/Highlight",      "FrontEnd/MedalFirst",
            "FrontEnd/MedalSecond",      "FrontEnd/MedalThird",
        };

        public const string kHeadingText = "Leaderboards";
        // The heading names the game whose board is shown, so that the
        // emblem button that switches boards shows what it did.
        public static readonly string[] kTabHeadings = { "Target scores", "Tower scores" };
        public const string kScope0Caption = "World";
        public const string kScope1CaptionTop = "This";
        public const string kScope1CaptionBottom = "Week";
        public const string kScope2Caption = "Device";
        public const string kGameCentreCaptionTop = "Game";
        public const string kGameCentreCaptionBottom = "Centre";
        public const string kOwnLinePrefix = "Best: ";
        public const string kOwnLineMiddle = " layers in ";
        public const string kFirstSuffix = "st", kSecondSuffix = "nd", kThirdSuffix = "rd", kGeneralSuffix = "th";

        public const int kEscapeKey = 27;
        public const int kAchievementsScreen = 12;
        public const int kAchievementsExitEvent = 52;

        // Button indices.
        public const int kBack = 0, kAchievements = 1, kPreviousTab = 2, kNextTab = 3, kGameAEmblem = 4,
                         kGameBEmblem = 5, kScope0 = 6, kScope1 = 7, kScope2 = 8, kGameCentre = 9, kButtonCount = 10;
        // The scopes (the game centre's own view is no scope of the list).
        public const int kWorldScope = 0, kWeekScope = 1, kDeviceScope = 2, kScopeButtons = 4;
        // The tabs and the boards they show.
        public const int kTargetTab = 0, kTowerTab = 1, kTowerBoard = 0, kTargetBoard = 1;

        // What the screen asks of the game centre, unless a test puts its own
        // in place: whether its view can be opened (supported and signed in)
        // and the opening of a board's view.
        public static Func<bool> gameCentreAvailable;
        public static Action<int> showGameCentreBoard;

        static LeaderboardScreen()
        {
            ResetClassState();
        }

        // The game centre's own answers.
        public static void ResetClassState()
        {
            gameCentreAvailable = () => GCLibPlugin.GCLib_CheckSupported() && GCLibPlugin.GCLib_IsAuthenticated();
            showGameCentreBoard = GCLibPlugin.GCLib_ShowLeaderboard;
        }

        public ApplicationController Controller;
        public int[] Tabs = { 0, 1 };
        public GuiImageStrip[] Panels;
        public GuiButton[] Buttons;
        public GuiImage TitleImage;
        public GuiLabel ScopeCaption2;
        public GuiLabel ScopeCaption0;
        public GuiLabel ScopeCaption1Top, ScopeCaption1Bottom;
        public GuiLabel GameCentreCaptionTop, GameCentreCaptionBottom;
        public GuiScrollList List;
        public GuiImage PanelTile;
        public GuiImage PanelBottom;
        public GuiImage PanelRepeatTile;
        // What the list panel's tiles draw with (null: blended, one by one)
        // and the run of tiles they are drawn from where it fits.
        public Material PanelTileMaterial;
        public Texture PanelTileRun;
        public int PanelTileRunSlices;
        public GuiIconLabel Heading;
        public GuiImage OwnRowDivider;
        public GuiLabel StatusLabel;
        public GuiLabel OwnRankLabel;
        public GuiLabel OwnScoreLabel;
        public LeaderboardClient Client;
        public Texture2D TitleTexture, LeftArrowTexture, RightArrowTexture, GameAEmblemTexture, GameBEmblemTexture,
            AchievementsTexture, TabTexture, HighlightTexture, FirstPlaceTexture, SecondPlaceTexture,
            ThirdPlaceTexture;
        public Texture2D PanelTopTexture, PanelTileTexture, PanelBottomTexture, PanelBadgeTexture, BackButtonTexture;
        public Rect BackHome;
        public Rect AchievementsHome;
        public bool Closing;
        public bool GameCentreAvailable;
        public int Tab;
        public int TabIndex;
        public bool LeaveBack;

        // ---- start ----

        protected override void OpenScreen()
        {
            AsyncPlayClient client;
            FrontEnd = FrontEndController.ForScreen(this, "The leaderboard screen", out Controller, out client);
            if (FrontEnd == null)
                return;
            if (!FrontEnd.PrepareScreen("The leaderboard screen"))
                return;
            LoadTextures();
            BuildGui();
            // The new score is seen here; the new achievement waits for the
            // achievements screen, and keeps the achievements button pulsing.
            ProfileManager.ClearNewScoreNotice();
        }

        public void LoadTextures()
        {
            Texture2D[] t = new Texture2D[kTextureNames.Length];
            for (int i = 0; i < t.Length; ++i)
                t[i] = FrontEndController.LoadTexture(kTextureNames[i]);
            TitleTexture = t[0];
            LeftArrowTexture = t[1];
            RightArrowTexture = t[2];
            GameAEmblemTexture = t[3];
            GameBEmblemTexture = t[4];
            AchievementsTexture = t[5];
            TabTexture = t[6];
            HighlightTexture = t[7];
            FirstPlaceTexture = t[8];
            SecondPlaceTexture = t[9];
            ThirdPlaceTexture = t[10];
            PanelTopTexture = FrontEndController.LoadTexture(GameSetupScreen.kPanelTopName);
            PanelTileTexture = FrontEndController.LoadTexture(GameSetupScreen.kPanelTileName);
            PanelBottomTexture = FrontEndController.LoadTexture(GameSetupScreen.kPanelBottomName);
            PanelBadgeTexture = FrontEndController.LoadTexture(GameSetupScreen.kPanelBadgeName);
            BackButtonTexture = FrontEndController.LoadTexture(GameSetupScreen.kBackButtonName);
        }

        // ---- geometry ----

        private static Vector2 S
        {
            get { return ApplicationController.layoutScale; }
        }

        private static float W(Texture t)
        {
            return t != null ? t.width : 0f;
        }

        private static float H(Texture t)
        {
            return t != null ? t.height : 0f;
        }

        private static Rect ForTexture(int x, int y, Texture t)
        {
            return t != null ? GuiMetrics.ScaledRectForTexture(x, y, t) : GuiMetrics.ScaledRect(x, y, 0, 0);
        }

        private static GuiButton NewButton(Rect r, Texture texture, float delay)
        {
            return new GuiButton(r.x, r.y, r.width, r.height, r.x, r.y, r.width, r.height, 0f, "", 0, texture,
                                 Layout.PopInSpeed, delay, Layout.PopInScale);
        }

        private GuiLabel NewCaption(GuiButton button, float y, string text)
        {
            GuiLabel label = new GuiLabel(button.Area.x, y * S.y, button.Area.width, button.Area.height, text,
                                          Layout.PlainStyle, false);
            label.SetScale(Layout.CaptionScale);
            List.AddItem(label);
            return label;
        }

        // ---- build ----

        public void BuildGui()
        {
            Vector2 s = S;
            Vector2 o = ApplicationController.layoutOffset;
            float mx = ApplicationController.layoutMarginX;
            LeaderboardLayout l = Layout;
            List = new GuiScrollList(0f, 0f, Screen.width, Screen.height * l.PageHeights, l.ListItems);
            Root = new GuiRoot();
            Buttons = new GuiButton[kButtonCount];
            Panels = new GuiImageStrip[2];
            if (PanelTopTexture != null && PanelTileTexture != null && PanelBottomTexture != null)
            {
                Rect top = ForTexture(l.PanelX, l.UpperPanelY, PanelTopTexture);
                Panels[0] = new GuiImageStrip(top.x, top.y, top.width, top.height, 0, 0f, PanelTopTexture,
                                              PanelTileTexture, PanelBottomTexture, true);
                List.AddItem(Panels[0]);
                Rect lower = ForTexture(l.PanelX, l.LowerPanelY, PanelTopTexture);
                Panels[1] = new GuiImageStrip(lower.x, lower.y, lower.width, lower.height, l.LowerPanelMiddles, 0f,
                                              PanelTopTexture, PanelTileTexture, PanelBottomTexture, false);
                List.AddItem(Panels[1]);
                Panels[1].SetVisible(false);
            }
            Rect title = ForTexture(l.TitleX, l.TitleY, TitleTexture);
            TitleImage = new GuiImage(title.x, title.y, title.width, title.height, TitleTexture);
            TitleImage.Area = title;
            List.AddItem(TitleImage);

            Buttons[kPreviousTab] =
                NewButton(ForTexture(l.PreviousX, l.ArrowY, LeftArrowTexture), LeftArrowTexture, l.PreviousDelay);
            Buttons[kGameAEmblem] = NewButton(ForTexture(l.TowerEmblemX, l.EmblemY, GameAEmblemTexture),
                                              GameAEmblemTexture, l.EmblemDelay);
            Buttons[kGameBEmblem] = NewButton(ForTexture(l.TargetEmblemX, l.EmblemY, GameBEmblemTexture),
                                              GameBEmblemTexture, l.EmblemDelay);
            Buttons[kNextTab] =
                NewButton(ForTexture(l.NextX, l.ArrowY, RightArrowTexture), RightArrowTexture, l.NextDelay);
            foreach (int i in new[] { kPreviousTab, kGameAEmblem, kGameBEmblem, kNextTab })
            {
                Buttons[i].MoveTo(new Vector2(Buttons[i].Area.x + 2f * o.x, Buttons[i].Area.y));
                List.AddItem(Buttons[i]);
            }

            BackHome = ForTexture(l.BackX, l.BackY, BackButtonTexture);
            BackHome.y += o.y;
            Buttons[kBack] = NewButton(BackHome, BackButtonTexture, l.CornerDelay);
            Buttons[kBack].MoveTo(new Vector2(BackHome.x, BackHome.y));
            AchievementsHome = ForTexture(l.AchievementsX, l.AchievementsY, AchievementsTexture);
            AchievementsHome.x += 2f * o.x;
            AchievementsHome.y += o.y;
            Buttons[kAchievements] = NewButton(AchievementsHome, AchievementsTexture, l.CornerDelay);
            Buttons[kAchievements].MoveTo(new Vector2(AchievementsHome.x, AchievementsHome.y));
            Buttons[kAchievements].Pulsing = MainMenuScreen.LeaderboardNoticeDue();
            if (Buttons[kAchievements].Pulsing)
            {
                Buttons[kAchievements].PulseAmount = l.PulseAmount;
                Buttons[kAchievements].PulsePeriod = l.PulsePeriod;
            }

            GameCentreAvailable = gameCentreAvailable();
            for (int k = 0; k < kScopeButtons; ++k)
            {
                Buttons[kScope0 + k] =
                    NewButton(ForTexture(l.ScopeX[k], l.ScopeY, TabTexture), TabTexture, l.ScopeDelays[k]);
                List.AddItem(Buttons[kScope0 + k]);
            }
            ScopeCaption0 = NewCaption(Buttons[kScope0], l.CaptionY, kScope0Caption);
            ScopeCaption1Top = NewCaption(Buttons[kScope1], l.CaptionTopY, kScope1CaptionTop);
            ScopeCaption1Bottom = NewCaption(Buttons[kScope1], l.CaptionBottomY, kScope1CaptionBottom);
            ScopeCaption2 = NewCaption(Buttons[kScope2], l.CaptionY, kScope2Caption);
            GameCentreCaptionTop = NewCaption(Buttons[kGameCentre], l.CaptionTopY, kGameCentreCaptionTop);
            GameCentreCaptionBottom = NewCaption(Buttons[kGameCentre], l.CaptionBottomY, kGameCentreCaptionBottom);
            Buttons[kGameCentre].SetVisible(GameCentreAvailable);
            GameCentreCaptionTop.SetVisible(GameCentreAvailable);
            GameCentreCaptionBottom.SetVisible(GameCentreAvailable);
            foreach (GuiLabel caption in Captions())
                caption.SetVisible(false);

            Rect tile = ForTexture(l.PanelX, l.LowerPanelY, PanelTileTexture);
            PanelTile = new GuiImage(tile.x, tile.y, tile.width, tile.height, PanelTileTexture);
            Rect bottom = ForTexture(l.PanelX, l.LowerPanelY + (int)H(PanelTileTexture), PanelBottomTexture);
            PanelBottom = new GuiImage(bottom.x, bottom.y, bottom.width, bottom.height, PanelBottomTexture);
            Rect repeat = ForTexture(l.PanelX, 0, PanelTileTexture);
            PanelRepeatTile = new GuiImage(repeat.x, repeat.y, repeat.width, repeat.height, PanelTileTexture);
            // The list panel's tiles are opaque: written without blending,
            // and the background is not drawn under them.
            PanelTileMaterial = OpaqueTileMaterial(PanelRepeatTile);
            if (PanelTileMaterial != null)
            {
                PanelTile.Material = PanelTileMaterial;
                PanelTileRun = HalfTileRun(PanelRepeatTile.Area, out PanelTileRunSlices);
                MenuBackground.coverSource = ListPanelCovers;
            }
            Rect badge = ForTexture(l.BadgeX, l.BadgeY, PanelBadgeTexture);
            Heading = new GuiIconLabel(badge.x, badge.y, badge.width, badge.height, l.BadgeLean, PanelBadgeTexture,
                                       kHeadingText);

            float panelWidth = W(PanelTopTexture);
            OwnRankLabel =
                NewLabel(GuiMetrics.ScaledRect(l.PanelX, l.RankY, (int)panelWidth, l.LineHeight), l.PlainStyle);
            OwnRankLabel.SetVisible(false);
            StatusLabel = NewLabel(
                GuiMetrics.ScaledRect(l.NameX, l.NameY, (int)panelWidth - 2 * l.NameInset, l.LineHeight), l.BoldStyle);
            OwnScoreLabel =
                NewLabel(GuiMetrics.ScaledRect(l.PanelX, l.ScoreY, (int)panelWidth, l.LineHeight), l.PlainStyle);
            OwnScoreLabel.SetVisible(false);
            Rect divider = GuiMetrics.ScaledRect(l.RuleX, l.RuleY, l.RuleWidth, l.RuleHeight);
            OwnRowDivider = new GuiImage(divider.x, divider.y, divider.width, divider.height, HighlightTexture);
            OwnRowDivider.SetTint(new Color(0f, 0f, 0f, 1f));
            OwnRowDivider.SetVisible(false);
            List.AddItem(PanelTile);
            List.AddItem(PanelBottom);
            List.AddItem(Heading);
            List.AddItem(StatusLabel);
            List.AddItem(OwnRankLabel);
            List.AddItem(OwnScoreLabel);
            List.AddItem(OwnRowDivider);

            Pointer = FrontEnd.GetPointerState();
            Tab = Controller != null ? Controller.GetScreenOption() : kTargetTab;
            if (Tab != kTowerTab)
                Tab = kTargetTab;
            TabIndex = Tab;
            Heading.Label.SetText(kTabHeadings[Tab]);
            int board = Tab == kTowerTab ? kTowerBoard : kTargetBoard;
            Rect area = GuiMetrics.ScaledRect(0, l.RowsY, l.RowsWidth, l.RowsHeight);
            Client = new LeaderboardClient(area.x - mx * s.x, area.y, area.width, area.height, board, 0,
                                           FirstPlaceTexture, SecondPlaceTexture, ThirdPlaceTexture);
            SetScope(0);
            List.AddItem(Client);
            Closing = false;
            LeaveBack = false;
        }

        private static GuiLabel NewLabel(Rect r, int style)
        {
            GuiLabel label = new GuiLabel(r.x, r.y, r.width, r.height, "", style, false);
            label.Alignment = GuiLabel.kMiddleCentre;
            return label;
        }

        private GuiLabel[] Captions()
        {
            return new[] { ScopeCaption0, ScopeCaption1Top, ScopeCaption1Bottom, ScopeCaption2, GameCentreCaptionTop,
                           GameCentreCaptionBottom };
        }

        // ---- tabs and scopes ----

        public void SetTab(int tab)
        {
            Tab = tab;
            if (Heading != null)
                Heading.Label.SetText(kTabHeadings[tab == 1 ? 1 : 0]);
            if (Controller != null)
                Controller.SetScreenOption(tab);
            Client.SetBoard(tab == 1 ? 0 : 1);
        }

        public void SetScope(int scope)
        {
            LeaderboardLayout l = Layout;
            ScopeCaption2.SetStyle(scope == kDeviceScope ? l.BoldStyle : l.PlainStyle);
            ScopeCaption0.SetStyle(scope == kWorldScope ? l.BoldStyle : l.PlainStyle);
            ScopeCaption1Top.SetStyle(scope == kWeekScope ? l.BoldStyle : l.PlainStyle);
            ScopeCaption1Bottom.SetStyle(scope == kWeekScope ? l.BoldStyle : l.PlainStyle);
            Client.SetSource(scope);
        }

        // ---- texts ----

        // A rank with its ordinal suffix: 1st, 2nd, 3rd, 4th; only 11th to
        // 13th themselves take the general suffix, so 111 reads "111st". The
        // last digit keeps the number's sign: a negative one (-1, -12) takes
        // no suffix, while -10 ends in 0 and takes the general one.
        public static string OrdinalText(int n)
        {
            string text = n.ToString(CultureInfo.InvariantCulture);
            int r = n % 10;
            if (r < 0)
                return text;
            if (r >= 1 && r <= 3)
                return text + (n < 10 || n > 20 ? (r == 1 ? kFirstSuffix : r == 2 ? kSecondSuffix : kThirdSuffix)
                                                : kGeneralSuffix);
            return text + kGeneralSuffix;
        }

        // The player's own line: on the tower's board the layers and the
        // time, on the other the score grouped by threes.
        public static string OwnLine(int board, int count, float time)
        {
            string countText = count.ToString(CultureInfo.InvariantCulture);
            if (board != 0)
                return LeaderboardClient.GroupDigits(countText);
            return kOwnLinePrefix + countText + kOwnLineMiddle
                   + LeaderboardClient.FormatValue(time.ToString("R", CultureInfo.InvariantCulture));
        }

        // ---- frame ----

        private bool Present(int i)
        {
            return Buttons[i] != null && (i != kGameCentre || GameCentreAvailable);
        }

        protected override bool IsBuilt()
        {
            return FrontEnd != null && Buttons != null;
        }

        protected override void StepScreen()
        {
            Pointer = FrontEnd.GetPointerState();
            ProfileManager.UpdateNoticeTimers();
            // Started when either notice is due, the pulse lasts only while
            // both notices' timers still run.
            if (!(ProfileManager.GetNewScoreTimer() > 0f && ProfileManager.GetNewAchievementTimer() > 0f))
                Buttons[kAchievements].Pulsing = false;
            Root.OnPointer(Pointer);
            if (Closing)
            {
                UpdateClosing();
                return;
            }
            List.BeginFrame(Pointer);
            List.UpdateScroll(Pointer);
            bool moving = List.IsMoving();
            int rank = Client.GetOwnRank();
            string ownLine = OwnLine(Client.GetBoard(), Client.GetOwnScore(), Client.GetOwnTime());

            if (!moving)
            {
                Buttons[kBack].GlideTo(new Vector2(BackHome.x, BackHome.y));
                Buttons[kAchievements].GlideTo(new Vector2(AchievementsHome.x, AchievementsHome.y));
            }
            else
            {
                Buttons[kBack].GlideTo(new Vector2(BackHome.x - BackHome.width, BackHome.y));
                Buttons[kAchievements].GlideTo(
                    new Vector2(AchievementsHome.x + AchievementsHome.width, AchievementsHome.y));
            }
            for (int i = 0; i < Buttons.Length; ++i)
            {
                if (!Present(i))
                    continue;
                Buttons[i].HandleInput(Pointer, moving);
                Buttons[i].ApplyShowStep();
            }
            Client.HandleInput(Pointer, moving);

            if ((Pointer.wentUp || Pointer.isDown) && !moving)
            {
                foreach (int i in new[] { kPreviousTab, kNextTab, kGameBEmblem, kGameAEmblem, kScope2, kScope0,
                                          kScope1, kGameCentre, kBack, kAchievements })
                {
                    if ((i == kPreviousTab && TabIndex <= 0) || (i == kNextTab && TabIndex >= 1) || !Present(i))
                        continue;
                    Buttons[i].HandlePointer(Pointer.position, Pointer.wentUp);
                }
            }
            else
            {
                foreach (GuiButton b in Buttons)
                    if (b != null)
                        b.Touched = false;
            }

            if (Pointer.wentUp && !moving)
                HandleRelease();
            else if (Input.GetKeyUp((KeyCode)kEscapeKey))
                StartClose(true);

            StatusLabel.SetTextFitted(Client.GetOwnName());
            OwnScoreLabel.SetTextFitted(ownLine);
            OwnRankLabel.SetTextFitted(OrdinalText(rank));
            OwnScoreLabel.SetVisible(rank > 0);
            OwnRankLabel.SetVisible(rank > 0);
            OwnRowDivider.SetVisible(rank > 0);
            ScopeCaption2.SetVisible(Buttons[kScope2].IsIdle());
            ScopeCaption0.SetVisible(Buttons[kScope0].IsIdle());
            ScopeCaption1Top.SetVisible(Buttons[kScope1].IsIdle());
            ScopeCaption1Bottom.SetVisible(Buttons[kScope1].IsIdle());
            if (GameCentreAvailable)
            {
                GameCentreCaptionTop.SetVisible(Buttons[kGameCentre].IsIdle());
                GameCentreCaptionBottom.SetVisible(Buttons[kGameCentre].IsIdle());
            }
            Buttons[kGameBEmblem].SetVisible(Tab == 0);
            Buttons[kGameAEmblem].SetVisible(Tab == 1);
            Buttons[kPreviousTab].SetVisible(TabIndex > 0);
            Buttons[kNextTab].SetVisible(TabIndex < 1);
        }

        // The first button the release lands on acts.
        private void HandleRelease()
        {
            Vector3 p = Pointer.position;
            if (TabIndex > 0 && Buttons[kPreviousTab].HandlePointer(p, true))
            {
                TabIndex -= 1;
                SetTab(Tabs[TabIndex]);
            }
            else if (TabIndex < 1 && Buttons[kNextTab].HandlePointer(p, true))
            {
                TabIndex += 1;
                SetTab(Tabs[TabIndex]);
            }
            else if (Tab == 0 && Buttons[kGameBEmblem].HandlePointer(p, true))
            {
                TabIndex = Array.IndexOf(Tabs, 1);
                SetTab(1);
            }
            else if (Tab == 1 && Buttons[kGameAEmblem].HandlePointer(p, true))
            {
                TabIndex = Array.IndexOf(Tabs, 0);
                SetTab(0);
            }
            else if (Buttons[kScope2].HandlePointer(p, true))
                SetScope(kDeviceScope);
            else if (Buttons[kScope0].HandlePointer(p, true))
                SetScope(0);
            else if (Buttons[kScope1].HandlePointer(p, true))
                SetScope(1);
            else if (GameCentreAvailable && Buttons[kGameCentre].HandlePointer(p, true))
                showGameCentreBoard(Tab == 0 ? 1 : 0);
            else if (Buttons[kBack].HandlePointer(p, true))
                StartClose(true);
            else if (Buttons[kAchievements].HandlePointer(p, true))
                StartClose(false);
        }

        // ---- leaving ----

        public void StartClose(bool back)
        {
            LeaveBack = back;
            Closing = true;
            for (int i = 0; i < Buttons.Length; ++i)
                if (Present(i))
                    Buttons[i].SetHiding(true);
        }

        private void UpdateClosing()
        {
            Root.OnClose();
            foreach (GuiLabel caption in Captions())
                caption.SetVisible(false);
            bool idle = true;
            for (int i = 0; i < Buttons.Length; ++i)
            {
                if (!Present(i))
                    continue;
                Buttons[i].HandleInput(Pointer, false);
                Buttons[i].ApplyHideStep();
                if (!Buttons[i].IsIdle())
                    idle = false;
            }
            if (idle)
                FinishClose();
        }

        public void FinishClose()
        {
            Closing = false;
            if (!LeaveBack)
            {
                Close();
                FrontEnd.OpenScreen(kAchievementsScreen);
                AchievementTracker.Evaluate(kAchievementsExitEvent, 0);
            }
            else
            {
                Close();
                FrontEnd.ReturnToPreviousScreen();
            }
        }

        public void Close()
        {
            TitleTexture = LeftArrowTexture = RightArrowTexture = GameAEmblemTexture = GameBEmblemTexture = null;
            AchievementsTexture = TabTexture = HighlightTexture = null;
            FirstPlaceTexture = SecondPlaceTexture = ThirdPlaceTexture = null;
            PanelTopTexture = PanelTileTexture = PanelBottomTexture = PanelBadgeTexture = BackButtonTexture = null;
            LeaveScreen();
        }

        // ---- drawing ----

        protected override void DrawPass(bool repaint)
        {
            if (Controller != null && Controller.primarySkin != null)
                GUI.skin = Controller.primarySkin;
            DrawScreen();
        }

        // Where the list panel's repeated tiles start and end in this frame
        // (screen pixels, y down): they grow with the loaded rows.
        private void RepeatedTiles(out float first, out float end)
        {
            float top = PanelTile.Area.y + PanelTile.Area.height;
            first = Mathf.Max(top, Client.GetScrolledTop());
            end = first;
            float step = PanelRepeatTile.Area.height;
            float last = Mathf.Max(top, Client.GetScrolledBottom());
            if (step > 0f)
                end = first + Mathf.Ceil((last - first) / step) * step;
        }

        // The background's pixels that the list panel's opaque tiles cover in
        // this frame: its first tile, where the list shows it, and the
        // repeated ones.
        public int ListPanelCovers(Rect[] into)
        {
            if (Closed || !IsBuilt() || PanelTileMaterial == null || into.Length < 2)
                return 0;
            int count = 0;
            if (PanelTile.Visible)
                into[count++] = PanelTile.Area;
            float first, end;
            RepeatedTiles(out first, out end);
            if (end > first)
                into[count++] = new Rect(PanelRepeatTile.Area.x, first, PanelRepeatTile.Area.width, end - first);
            return count;
        }

        public void DrawScreen()
        {
            float y, end;
            RepeatedTiles(out y, out end);
            float step = PanelRepeatTile.Area.height;
            Rect tile = PanelRepeatTile.Area;
            int left = step > 0f ? (int)Mathf.Floor((end - y) / step + 0.5f) : 0;
            float bottom = y + left * step;
            // Tiles wholly off the screen draw nothing: those above it are
            // passed over, and drawing stops below it.
            if (left > 0 && y + step <= 0f)
            {
                int above = Mathf.Min(left, (int)Mathf.Floor(-y / step));
                y += above * step;
                left -= above;
            }
            float screenHeight = GuiElementOutput.Current.ScreenHeight();
            // From the run, as many tiles at once as it holds.
            while (left > 0 && y < screenHeight)
            {
                int tiles = PanelTileRun != null ? Mathf.Min(PanelTileRunSlices, left) : 1;
                if (tiles > 1)
                {
                    float share = tiles / (float)PanelTileRunSlices;
                    Rect run = new Rect(tile.x, y, tile.width, tiles * step);
                    GuiImage.DrawTexture(true, run, run, PanelTileRun, new Rect(0f, 1f - share, 1f, share),
                                         PanelRepeatTile.Tint, 0f, PanelTileMaterial);
                }
                else
                    GuiImage.DrawTexture(true, tile, new Rect(tile.x, y, tile.width, step), PanelRepeatTile.Texture,
                                         PanelRepeatTile.UvRect, PanelRepeatTile.Tint, 0f, PanelTileMaterial);
                y += tiles * step;
                left -= tiles;
            }
            PanelBottom.Area.y = bottom;
            List.Bounds.height = Mathf.Max(Client.GetListBottom() + Layout.ListFoot * S.y, Screen.height);
            Root.OnAttach(ApplicationController.referenceWidth, Controller != null ? Controller.GetCurrentScreen() : 0);
            List.Draw();
            Buttons[kBack].Draw();
            Buttons[kAchievements].Draw();
        }
    }
}
