using System.Globalization;
using MirelEngine;

namespace Vexil
{
    // Where the online games list's parts lie on the 640 x 960 design grid
    // (each value scaled by the layout scale as it is placed), their sizes,
    // styles and timing.
    public sealed class OnlineGamesLayout
    {
        // The title's two pictures at the top left (the left one leans).
        public readonly Vector2 TitleLeft = new Vector2(34f, 22f), TitleRight = new Vector2(171f, 24f);
        public readonly float TitleLeftLean = -10f;
        // The back button at the bottom left; the new-game button at the top
        // right (it pulses while there is no game); the sections' edit
        // buttons, each EditDrop below its section's top.
        public readonly Vector2 Back = new Vector2(4f, 865f);
        public readonly float BackDelay = 0.423f;
        public readonly Vector2 NewGame = new Vector2(472f, 32f);
        public readonly float PulseAmount = 0.2f, PulsePeriod = 0.45f;
        public readonly Rect YourTurnEdit = new Rect(485f, 199f, 130f, 72f);
        public readonly Rect TheirTurnEdit = new Rect(485f, 399f, 130f, 72f);
        public readonly float EditDrop = 40f;
        public readonly int ListButtonStyle = 2;
        // Buttons pop in at PopInSpeed from PopInScale; a row's buttons
        // from RowPopInScale.
        public readonly float PopInSpeed = 12f, RowPopInScale = 0.01f;
        public readonly Vector2 PopInScale = new Vector2(0.1f, 0.1f);

        // The player's header: name, points (caption, level bar and the
        // points over it, PointsScale of a name line high), level and
        // record, down the left of the panel's column.
        public readonly Vector2 EmptyHint = new Vector2(123f, 183f);
        public readonly float HeaderX = 26f, NameY = 183f, PointsY = 233f, LevelY = 268f, RecordY = 298f;
        public readonly float BarX = 61f, BarWidth = 320f, PointsScale = 0.6f, BarFill = 1f;
        public readonly int NameStyle = 2, DetailStyle = 5;
        // Alignments: the name, level and record at the upper left, the
        // caption at the middle left, the points in the middle.
        public const int UpperLeft = 0;

        // The sections' panels (their column's left edge) and their badges'
        // places; the list holds at most ListItems items and ItemsPerGame
        // for each game a section can hold.
        public readonly float PanelX = 26f;
        public readonly float YourTurnBadgeX = 104f, TheirTurnBadgeX = 264f, FinishedBadgeX = 152f;
        public readonly int ListItems = 26, ItemsPerGame = 36;

        // The rows: the header of a section, a row's pitch (a finished
        // game's row is taller), the gap under a row, a row's left edge and
        // line height, the gap between sections and how far a badge rises
        // over its panel; the rows move right by EditIndent in edit mode
        // and their resign buttons slide in from IndentSlide indents away.
        public readonly float HeaderHeight = 120f, RowPitch = 146f, FinishedRowPitch = 186f, NameHeight = 46f;
        public readonly float RowGap = 10f, RowLeft = 50f, RowLineHeight = 60f, SectionGap = 65f, TitleRise = 19f;
        public readonly float EditIndent = 84f, IndentSlide = 10f;
        public readonly int RowLines = 5;
    }

    // The list page: the player header, the three sections of entry cards
    // (your turn, their turn, finished), their sizing and stacking, the
    // alternating score lines, edit mode and the taps.
    public partial class OnlineGamesScreen
    {
        public const string kSectionYourTurn = "Your move", kSectionTheirTurn = "Their move", kSectionFinished = "Finished";
        public const string kLevelPrefix = "Level ", kLevelSeparator = ": ", kPointsSeparator = " / ";
        public const string kPointsCaption = "Points";
        public const string kRecordWon = "Won ", kRecordLost = "   Lost ";
        public const string kRivalRecordCaption = "Rival ";
        public const string kSearchTitle = "Looking for an opponent", kSearchStatus = "Please wait...";
        // A tower below the starting height shows the starting height.
        public const int kLowestTower = 18;
        public const float kFramePanelTiltYours = 4.4f, kFramePanelTiltTheirs = -4.4f;
        public static readonly OnlineGamesLayout Layout = new OnlineGamesLayout();
        // The client's game lists; the page's frames and badges are numbered
        // one past them.
        public const int kYourTurnList = 0, kTheirTurnList = 1, kFinishedList = 2, kFrameCount = 5;
        // Edit mode: off, or one section's resign buttons coming in, shown
        // and going (the their-turn section's three past the your-turn's).
        public const int kEditOff = 0, kEditEntering = 1, kEditShown = 2, kEditLeaving = 3, kEditSectionStep = 3;

        public static string Decimal(int value)
        {
            return value.ToString(CultureInfo.InvariantCulture);
        }

        private static float W(Texture t)
        {
            return (t != null ? t.width : 0) * ApplicationController.layoutScale.x;
        }

        private static float H(Texture t)
        {
            return (t != null ? t.height : 0) * ApplicationController.layoutScale.y;
        }

        // ---- build ----

        public void BuildInterface()
        {
            Vector2 s = ApplicationController.layoutScale;
            OnlineGamesLayout l = Layout;
            Root = new GuiRoot();
            TitleLeftImage = new GuiImage(l.TitleLeft.x * s.x, l.TitleLeft.y * s.y, W(TitleLeftTexture),
                                          H(TitleLeftTexture), TitleLeftTexture);
            TitleLeftImage.Angle = l.TitleLeftLean;
            TitleRightImage = new GuiImage(l.TitleRight.x * s.x, l.TitleRight.y * s.y, W(TitleRightTexture),
                                           H(TitleRightTexture), TitleRightTexture);
            Frames = new GuiImageStrip[kFrameCount];
            FrameTitles = new GuiIconLabel[kFrameCount];
            BackHome = new Rect(l.Back.x * s.x, l.Back.y * s.y + ApplicationController.layoutOffset.y,
                                W(BackButtonTexture), H(BackButtonTexture));
            BackButton = new GuiButton(BackHome.x, BackHome.y, BackHome.width, BackHome.height, BackHome.x, BackHome.y,
                                       BackHome.width, BackHome.height, 0f, "", 0, BackButtonTexture, l.PopInSpeed,
                                       l.BackDelay, l.PopInScale);
            BackButton.MoveTo(new Vector2(BackHome.x, BackHome.y));
            Rect newGame = new Rect(l.NewGame.x, l.NewGame.y, W(NewGameTexture) / s.x, H(NewGameTexture) / s.y);
            NewGameButton = ListButton(newGame, NewGameTexture);
            YourTurnEditButton = ListButton(l.YourTurnEdit, EditTexture);
            TheirTurnEditButton = ListButton(l.TheirTurnEdit, EditTexture);
            PendingAction = kActionIdle;
            Leaving = false;
            ScoreLineTimer = ScoreLineSeconds;
            ShowScores = false;
            EditMode = kEditOff;
            EditIndent = l.EditIndent * s.x;
            BuildGameList();
        }

        // A button of the list at its design place and size.
        private GuiButton ListButton(Rect r, Texture texture)
        {
            Vector2 s = ApplicationController.layoutScale;
            OnlineGamesLayout l = Layout;
            float x = r.x, y = r.y, w = r.width, h = r.height;
            return new GuiButton(x * s.x, y * s.y, w * s.x, h * s.y, x * s.x, y * s.y, w * s.x, h * s.y, 0f, "",
                                 l.ListButtonStyle, texture, l.PopInSpeed, 0f, l.PopInScale);
        }

        private GuiImageStrip SectionFrame(float y, int tiles)
        {
            GuiImageStrip frame = new GuiImageStrip(Layout.PanelX * ApplicationController.layoutScale.x, y,
                                                    W(PanelTopTexture), H(PanelTopTexture), tiles, 0f, PanelTopTexture,
                                                    PanelTileTexture, PanelBottomTexture, true);
            // Where the tiles are drawn texel for pixel from their run
            // picture, they are written without blending (the material
            // writes the picture's own colours; through the GUI's blending
            // they would come out a level apart here and there).
            if (PanelTileRunSlices > 0)
            {
                frame.SetTileMaterial(OpaquePictureMaterial);
                frame.SetTileRun(PanelTilesSmallTexture, PanelTileRunSlices);
            }
            frame.SetVisible(false);
            return frame;
        }

        private GuiIconLabel SectionTitle(float x, float y, float tilt, string text)
        {
            GuiIconLabel title = new GuiIconLabel(x, y, W(PanelBadgeTexture), H(PanelBadgeTexture), tilt,
                                                  PanelBadgeTexture, text);
            title.SetVisible(false);
            return title;
        }

        private int TilesFor(float content)
        {
            float tile = H(PanelTileTexture);
            return tile > 0f ? Mathf.Max(1, (int)(content / tile)) : 1;
        }

        public void BuildGameList()
        {
            Vector2 s = ApplicationController.layoutScale, o = ApplicationController.layoutOffset;
            int max = AsyncClient.MaxGames;
            YourTurnCount = TheirTurnCount = FinishedCount = 0;
            YourTurnRows = new GuiGameEntry[max];
            TheirTurnRows = new GuiGameEntry[max];
            FinishedRows = new GuiGameEntry[max];
            OnlineGamesLayout l = Layout;
            EmptyHint = new GuiImage(l.EmptyHint.x * s.x, l.EmptyHint.y * s.y, W(EmptyHintTexture), H(EmptyHintTexture),
                                     EmptyHintTexture);
            EmptyHint.SetVisible(false);
            float f = W(PanelTopTexture);
            float pointsHeight = l.PointsScale * NameHeight;
            PlayerNameLabel =
                HeaderLabel(l.HeaderX * s.x, l.NameY * s.y, f, NameHeight, l.NameStyle, OnlineGamesLayout.UpperLeft);
            PointsCaptionLabel = HeaderLabel(l.HeaderX * s.x, l.PointsY * s.y, f, pointsHeight, l.DetailStyle,
                                             GuiLabel.kMiddleLeft);
            LevelBar = new GuiLevelBar(o.x + l.BarX * s.x, o.y + l.PointsY * s.y, l.BarWidth * s.x, pointsHeight,
                                       l.BarFill);
            LevelBar.SetVisible(false);
            PointsLabel = HeaderLabel(l.BarX * s.x, l.PointsY * s.y, l.BarWidth * s.x, pointsHeight, l.DetailStyle,
                                      GuiLabel.kMiddleCentre);
            const int upperLeft = OnlineGamesLayout.UpperLeft;
            LevelLabel = HeaderLabel(l.HeaderX * s.x, l.LevelY * s.y, f, NameHeight, l.DetailStyle, upperLeft);
            RecordLabel = HeaderLabel(l.HeaderX * s.x, l.RecordY * s.y, f, NameHeight, l.DetailStyle, upperLeft);

            const int yours = kYourTurnList + 1, theirs = kTheirTurnList + 1, finished = kFinishedList + 1;
            float y1 = l.RecordY * s.y + SectionGap;
            Frames[yours] = SectionFrame(y1, TilesFor((RowPitch + RowGap) * max));
            FrameTitles[yours] = SectionTitle(l.YourTurnBadgeX * s.x, y1 - TitleRise, kFramePanelTiltYours,
                                              kSectionYourTurn);
            YourTurnEditButton.MoveTo(new Vector2(YourTurnEditButton.Area.x, y1 + l.EditDrop * s.y));
            YourTurnEditButton.SetVisible(false);
            float y2 = y1 + Frames[yours].GetTotalHeight() + SectionGap;
            Frames[theirs] = SectionFrame(y2, TilesFor((RowPitch + RowGap) * max));
            FrameTitles[theirs] = SectionTitle(l.TheirTurnBadgeX * s.x, y2 - TitleRise, kFramePanelTiltTheirs,
                                               kSectionTheirTurn);
            TheirTurnEditButton.MoveTo(new Vector2(TheirTurnEditButton.Area.x, y2 + l.EditDrop * s.y));
            TheirTurnEditButton.SetVisible(false);
            float y3 = y2 + Frames[theirs].GetTotalHeight() + SectionGap;
            Frames[finished] = SectionFrame(y3, TilesFor((FinishedRowPitch + RowGap) * max));
            FrameTitles[finished] = SectionTitle(l.FinishedBadgeX * s.x, y3 - TitleRise, kFramePanelTiltYours,
                                                 kSectionFinished);

            GameList = new GuiScrollList(0f, 0f, Screen.width, Screen.height, l.ListItems + l.ItemsPerGame * max);
            foreach (GuiWidget item in new GuiWidget[] {
                         TitleRightImage, TitleLeftImage, PlayerNameLabel, LevelLabel, PointsCaptionLabel, LevelBar,
                         PointsLabel, RecordLabel, Frames[yours], FrameTitles[yours], Frames[theirs],
                         FrameTitles[theirs], Frames[finished], FrameTitles[finished], NewGameButton,
                         YourTurnEditButton, TheirTurnEditButton, EmptyHint })
                GameList.AddItem(item);
            SearchRow = Row(Frames[yours], y1 + HeaderHeight, false, false, false, false, SearchRowTexture, 1f);
            SearchRow.Title.SetTextFitted(kSearchTitle);
            SearchRow.Status.SetTextFitted(kSearchStatus);
            SearchRow.AddTo(GameList);
            for (int i = 0; i < max; ++i)
            {
                YourTurnRows[i] = Row(Frames[yours], y1 + i * RowPitch + HeaderHeight, false, false, true, true,
                                      RivalTexture, l.RowPopInScale);
                YourTurnRows[i].AddTo(GameList);
            }
            for (int i = 0; i < max; ++i)
            {
                TheirTurnRows[i] = Row(Frames[theirs], y2 + i * RowPitch + HeaderHeight, false, true, false, true,
                                       RivalTexture, l.RowPopInScale);
                TheirTurnRows[i].AddTo(GameList);
            }
            for (int i = 0; i < max; ++i)
            {
                FinishedRows[i] = Row(Frames[finished], y3 + i * RowPitch + HeaderHeight, true, false, true, true,
                                      RivalTexture, l.RowPopInScale);
                FinishedRows[i].AddTo(GameList);
            }
        }

        private static GuiLabel HeaderLabel(float x, float y, float w, float h, int style, int alignment)
        {
            GuiLabel label = new GuiLabel(x, y, w, h, "", style, false);
            label.Alignment = alignment;
            return label;
        }

        private GuiGameEntry Row(GuiImageStrip frame, float top, bool result, bool nudge, bool play, bool resign,
                                 Texture action, float startScale)
        {
            Vector2 s = ApplicationController.layoutScale, o = ApplicationController.layoutOffset;
            GuiGameEntry row = new GuiGameEntry();
            row.Build(frame.Area.x, frame.Area.y, frame.Area.width, frame.Area.height, top, RowLeft, RowPitch, RowGap,
                      RowLineHeight, HeaderHeight, Layout.DetailStyle, result, nudge, play, resign, s.x, s.y, o.x, o.y,
                      action, PlayTexture, ResignTexture, NudgeTexture, ShadeTexture, Layout.PopInSpeed, startScale,
                      startScale);
            return row;
        }

        // ---- filling ----

        public void RefreshGames()
        {
            if (AsyncClient.IsPolling() || YourTurnRows == null)
                return;
            int max = YourTurnRows.Length;
            YourTurnCount = Mathf.Min(AsyncClient.GetGameCount(kYourTurnList), max);
            TheirTurnCount = Mathf.Min(AsyncClient.GetGameCount(kTheirTurnList), max);
            FinishedCount = Mathf.Min(AsyncClient.GetGameCount(kFinishedList), max);
            FillRows();
            bool searching = AsyncClient.IsSearchOpen();
            if (YourTurnCount < 1 && !searching)
                HideYourTurnSection();
            else
            {
                SizeFrame(kYourTurnList + 1);
                Frames[kYourTurnList + 1].SetVisible(true);
                FrameTitles[kYourTurnList + 1].SetVisible(true);
                if (YourTurnCount > 0 && EditMode == kEditOff)
                    YourTurnEditButton.SetVisible(true);
            }
            for (int i = YourTurnCount; i < max; ++i)
                YourTurnRows[i].SetVisible(false, false, false);
            if (TheirTurnCount < 1)
                HideTheirTurnSection();
            else
            {
                SizeFrame(kTheirTurnList + 1);
                Frames[kTheirTurnList + 1].SetVisible(true);
                FrameTitles[kTheirTurnList + 1].SetVisible(true);
                if (EditMode == kEditOff)
                    TheirTurnEditButton.SetVisible(true);
            }
            for (int i = TheirTurnCount; i < max; ++i)
                TheirTurnRows[i].SetVisible(false, false, false);
            if (FinishedCount < 1)
            {
                Frames[kFinishedList + 1].SetVisible(false);
                FrameTitles[kFinishedList + 1].SetVisible(false);
            }
            else
            {
                SizeFrame(kFinishedList + 1);
                Frames[kFinishedList + 1].SetVisible(true);
                FrameTitles[kFinishedList + 1].SetVisible(true);
            }
            for (int i = FinishedCount; i < max; ++i)
                FinishedRows[i].SetVisible(false, false, true);
            bool empty = AsyncClient.GetActiveGameCount() < 1 && !searching;
            NewGameButton.Pulsing = empty;
            if (empty)
            {
                NewGameButton.PulseAmount = Layout.PulseAmount;
                NewGameButton.PulsePeriod = Layout.PulsePeriod;
            }
            EmptyHintWanted = empty;
            EmptyHint.SetVisible(empty);
            UpdateScrollBounds();
            LayoutList();
            if (FrontEnd.GetPopupId() == kConnectingMessage)
                FrontEnd.HidePopup();
        }

        public string StatusText(int list, int i)
        {
            return kLevelPrefix + Decimal(AsyncClient.GetGameOpponentLevel(list, i)) + kLevelSeparator +
                   (AsyncClient.GetGameOpponentLevelName(list, i) ?? "");
        }

        private static int Score(int value)
        {
            return Mathf.Max(0, value);
        }

        public string OpponentName(int list, int i)
        {
            string name = AsyncClient.GetGameOpponentName(list, i);
            return string.IsNullOrEmpty(name) ? AsyncPlayClient.kDefaultLabel : AsyncPlayClient.StripAccountTag(name);
        }

        private void FillRow(GuiGameEntry row, int list, int i, string result, bool showLeft, bool showRight)
        {
            int opponent = AsyncClient.GetGameOpponentId(list, i);
            row.Fill(AsyncClient.GetGameId(list, i), OpponentName(list, i), opponent,
                     AsyncClient.GetGameAgeText(list, i) ?? "", result, Mathf.Max(kLowestTower,
                                                                                    AsyncClient.GetGameHeight(list, i)),
                     Score(AsyncClient.GetGameScoreA(list, i)), Score(AsyncClient.GetGameScoreB(list, i)),
                     StatusText(list, i), ProfileManager.IsFriend(opponent), showLeft, showRight);
        }

        public void FillRows()
        {
            string announced = null;
            for (int i = 0; i < YourTurnCount; ++i)
            {
                FillRow(YourTurnRows[i], kYourTurnList, i, null, EditMode == kEditShown, false);
                if (AsyncClient.TakeGameNewFlag(kYourTurnList, i))
                    announced = OpponentName(kYourTurnList, i);
            }
            for (int i = 0; i < TheirTurnCount; ++i)
            {
                FillRow(TheirTurnRows[i], kTheirTurnList, i, null, EditMode == kEditSectionStep + kEditShown, true);
                if (AsyncClient.TakeGameNewFlag(kTheirTurnList, i))
                    announced = OpponentName(kTheirTurnList, i);
            }
            if (announced != null)
                FrontEnd.ShowPopup(kNewGameMessage, kNewGamePrefix + announced + kNewGameSuffix,
                                   FrontEndController.kPopupOk, 0);
            int own = AsyncClient.GetPlayerId();
            for (int i = 0; i < FinishedCount; ++i)
                FillRow(FinishedRows[i], kFinishedList, i,
                        AsyncClient.GetGameWinner(kFinishedList, i) == own ? WonText : LostText, false, false);
            UpdatePlayerHeader();
            if (AsyncClient.IsSearchOpen())
                SearchRow.SetVisible(true, false, false);
            else
                SearchRow.SetVisible(false, false, false);
        }

        public void UpdatePlayerHeader()
        {
            PlayerNameLabel.SetTextFitted(ProfileManager.GetDisplayName() ?? "");
            int level = AsyncClient.GetPlayerLevel();
            int points = AsyncClient.GetPlayerPoints(), start = AsyncClient.GetLevelStartPoints(),
                next = AsyncClient.GetNextLevelPoints();
            string levelText = "", pointsText = "";
            if (level >= 1)
            {
                levelText = kLevelPrefix + Decimal(level) + kLevelSeparator + AsyncClient.GetPlayerLevelName();
                pointsText = Decimal(points) + (next > 0 ? kPointsSeparator + Decimal(next) : "");
                PointsCaptionLabel.SetText(kPointsCaption);
            }
            else
                PointsCaptionLabel.SetText("");
            LevelLabel.SetTextFitted(levelText);
            PointsLabel.SetTextFitted(pointsText);
            RecordLabel.SetTextFitted(kRecordWon + Decimal(AsyncClient.GetPlayerWins()) + kRecordLost +
                                      Decimal(AsyncClient.GetPlayerLosses()));
            LevelBar.SetFraction(LevelFraction(points, start, next));
            LevelBar.SetVisible(level >= 1);
        }

        // How far the player is through the level, in [0, 1]; a level
        // without a span shows full.
        public static float LevelFraction(int points, int start, int next)
        {
            if (next <= start)
                return 1f;
            return Mathf.Clamp((points - start) / (float)(next - start), 0f, 1f);
        }

        // Every ScoreLineSeconds the rivals' rows switch between the games'
        // scores and the records against them: the rows keep the scores
        // they were filled with until the first switch (which shows scores
        // again), so that records first show after two periods.
        public void UpdateScoreLines(float frameTime)
        {
            ScoreLineTimer -= frameTime;
            if (ScoreLineTimer > 0f)
                return;
            ScoreLineTimer = ScoreLineSeconds;
            ShowScores = !ShowScores;
            foreach (GuiGameEntry[] rows in new GuiGameEntry[][] { YourTurnRows, TheirTurnRows, FinishedRows })
            {
                foreach (GuiGameEntry row in rows)
                {
                    if (!row.IsVisible() || !ProfileManager.IsFriend(row.Tag))
                        continue;
                    if (ShowScores)
                        row.SetScoreLine("", row.ScoreA, row.ScoreB, 0, false, false);
                    else
                        row.SetScoreLine(kRivalRecordCaption, ProfileManager.GetFriendWins(row.Tag),
                                         ProfileManager.GetFriendLosses(row.Tag), ProfileManager.GetFriendStreak(row.Tag),
                                         true, true);
                }
            }
        }

        // ---- sections ----

        public void SizeFrame(int k)
        {
            float content;
            if (k == kYourTurnList + 1)
                content = (RowPitch + RowGap) * YourTurnCount + HeaderHeight + (AsyncClient.IsSearchOpen() ? RowPitch : 0f);
            else if (k == kTheirTurnList + 1)
                content = (RowPitch + RowGap) * TheirTurnCount + HeaderHeight;
            else
                content = (FinishedRowPitch + RowGap) * FinishedCount;
            Frames[k].Rebuild(PanelTopTexture, PanelTileTexture, PanelBottomTexture, TilesFor(content));
        }

        public void HideYourTurnSection()
        {
            YourTurnEditButton.SetVisible(false);
            if (TheirTurnCount > 0)
            {
                if (InEdit(kYourTurnList) && EditMode != kEditLeaving)
                    EditMode = kEditOff;
                TheirTurnEditButton.SetVisible(true);
            }
            if (!SearchRow.IsVisible())
            {
                Frames[kYourTurnList + 1].SetVisible(false);
                FrameTitles[kYourTurnList + 1].SetVisible(false);
                LayoutList();
            }
        }

        public void HideTheirTurnSection()
        {
            Frames[kTheirTurnList + 1].SetVisible(false);
            FrameTitles[kTheirTurnList + 1].SetVisible(false);
            TheirTurnEditButton.SetVisible(false);
            if (YourTurnCount > 0)
            {
                if (InEdit(kTheirTurnList) && EditMode != kEditSectionStep + kEditLeaving)
                    EditMode = kEditOff;
                YourTurnEditButton.SetVisible(true);
            }
            LayoutList();
        }

        private float ListTop()
        {
            bool empty = AsyncClient.GetActiveGameCount() < 1 && !AsyncClient.IsSearchOpen();
            return empty ? EmptyHint.Area.y + EmptyHint.Area.height + SectionGap
                         : PlayerNameLabel.Area.y + PlayerNameLabel.Area.height + 2f * SectionGap;
        }

        private bool InEdit(int section)
        {
            int first = section * kEditSectionStep + kEditEntering;
            return EditMode >= first && EditMode < first + kEditSectionStep;
        }

        // Stacks the shown sections from the header down.
        public void LayoutList()
        {
            Vector2 s = ApplicationController.layoutScale;
            float y = ListTop();
            for (int k = kYourTurnList + 1; k <= kFinishedList + 1; ++k)
            {
                GuiImageStrip frame = Frames[k];
                if (!frame.Visible)
                    continue;
                frame.MoveTo(new Vector2(frame.Area.x, y));
                FrameTitles[k].MoveTo(new Vector2(FrameTitles[k].Area.x, y - TitleRise));
                float x = frame.Area.x + RowLeft;
                if (k == kYourTurnList + 1)
                {
                    YourTurnEditButton.MoveTo(new Vector2(YourTurnEditButton.Area.x, y + Layout.EditDrop * s.y));
                    SearchRowShift = 0f;
                    if (SearchRow.IsVisible())
                    {
                        SearchRowShift = RowPitch;
                        SearchRow.Layout(x, y + HeaderHeight, s.x, s.y, RowLineHeight, RowPitch, RowGap, 0f);
                    }
                    LayoutRows(YourTurnRows, YourTurnCount, kYourTurnList, y + HeaderHeight + SearchRowShift);
                }
                else if (k == kTheirTurnList + 1)
                {
                    TheirTurnEditButton.MoveTo(new Vector2(TheirTurnEditButton.Area.x, y + Layout.EditDrop * s.y));
                    LayoutRows(TheirTurnRows, TheirTurnCount, kTheirTurnList, y + HeaderHeight);
                }
                else
                {
                    for (int i = 0; i < FinishedCount; ++i)
                        FinishedRows[i].Layout(x, y + i * FinishedRowPitch + HeaderHeight, s.x, s.y, RowLineHeight,
                                               FinishedRowPitch, RowGap, 0f);
                }
                y = frame.Area.y + frame.GetTotalHeight() + SectionGap;
            }
        }

        private void LayoutRows(GuiGameEntry[] rows, int count, int section, float top)
        {
            Vector2 s = ApplicationController.layoutScale;
            GuiImageStrip frame = Frames[section + 1];
            bool indent = InEdit(section);
            for (int i = 0; i < count; ++i)
                rows[i].Layout(frame.Area.x + RowLeft + (indent ? EditIndent : 0f), top + i * RowPitch, s.x, s.y,
                               RowLineHeight, RowPitch, RowGap, indent ? Layout.IndentSlide * EditIndent : 0f);
        }

        public void UpdateScrollBounds()
        {
            float h = AsyncClient.GetActiveGameCount() < 1 && !AsyncClient.IsSearchOpen()
                          ? EmptyHint.Area.y + EmptyHint.Area.height + SectionGap
                          : PlayerNameLabel.Area.y + 2f * SectionGap;
            for (int k = kYourTurnList + 1; k <= kFinishedList + 1; ++k)
                if (Frames[k].Visible)
                    h += Frames[k].GetTotalHeight() + SectionGap;
            if (YourTurnCount < 1 && TheirTurnCount < 1)
                h += SectionGap;
            GameList.SetBounds(0f, 0f, Screen.width, Mathf.Max(h + 2f * SectionGap - GameList.Offset.y, Screen.height));
        }

        // ---- the page's frame ----

        // The rows whose buttons take input: the filled your-turn rows and
        // every their-turn and finished row.
        private System.Collections.Generic.IEnumerable<GuiGameEntry> ActiveRows()
        {
            for (int i = 0; i < YourTurnCount; ++i)
                yield return YourTurnRows[i];
            foreach (GuiGameEntry row in TheirTurnRows)
                yield return row;
            foreach (GuiGameEntry row in FinishedRows)
                yield return row;
        }

        public void AnimateList(bool scrollAllowed)
        {
            BackButton.HandleInput(Pointer, GameList.IsMoving());
            BackButton.ApplyShowStep();
            if (scrollAllowed)
                GameList.UpdateScroll(Pointer);
            if (!GameList.IsMoving())
            {
                BackTarget = new Vector2(BackHome.x, BackHome.y);
                BackButton.HandleInput(Pointer, GameList.IsMoving());
                BackButton.GlideTo(BackTarget);
            }
            else
            {
                // The back button slides out while the list scrolls, and a
                // scroll never ends as a click.
                BackTarget = new Vector2(BackHome.x - BackHome.width, BackHome.y);
                BackButton.GlideTo(BackTarget);
                foreach (GuiButton button in new GuiButton[] { BackButton, NewGameButton, YourTurnEditButton,
                                                               TheirTurnEditButton })
                    button.Touched = false;
                foreach (GuiGameEntry row in ActiveRows())
                    foreach (GuiButton button in row.Buttons)
                        if (button != null)
                            button.Touched = false;
            }
            foreach (GuiButton button in new GuiButton[] { NewGameButton, YourTurnEditButton, TheirTurnEditButton })
            {
                button.HandleInput(Pointer, GameList.IsMoving());
                button.ApplyShowStep();
            }
            foreach (GuiGameEntry row in ActiveRows())
            {
                for (int slot = 0; slot < row.Buttons.Length; ++slot)
                {
                    GuiButton button = row.Buttons[slot];
                    if (button == null || slot == GuiGameEntry.kLeftSlot)
                        continue;
                    button.HandleInput(Pointer, GameList.IsMoving());
                    button.ApplyShowStep();
                }
            }
        }

        private static bool Press(GuiButton button, SmallDataRecord ps)
        {
            return button != null && button.HandlePointer(ps.position, false);
        }

        private static bool Clicked(GuiButton button, SmallDataRecord ps)
        {
            return button != null && button.HandlePointer(ps.position, true);
        }

        // Taps count on release, only while the list rests and no message
        // box is up.
        public void HandleListInput()
        {
            if (GameList.IsMoving() || FrontEnd.IsPopupShown())
                return;
            if (Pointer.wentDown || Pointer.isDown)
            {
                foreach (GuiButton button in new GuiButton[] { YourTurnEditButton, TheirTurnEditButton, NewGameButton,
                                                               BackButton })
                    Press(button, Pointer);
                for (int i = 0; i < YourTurnCount; ++i)
                    foreach (int slot in new int[] { GuiGameEntry.kRightAltSlot, GuiGameEntry.kLeftSlot,
                                                     GuiGameEntry.kActionSlot })
                        Press(YourTurnRows[i].Button(slot), Pointer);
                foreach (GuiGameEntry row in TheirTurnRows)
                    foreach (int slot in new int[] { GuiGameEntry.kLeftSlot, GuiGameEntry.kActionSlot,
                                                     GuiGameEntry.kRightSlot })
                        Press(row.Button(slot), Pointer);
                return;
            }
            if (!Pointer.wentUp)
                return;
            TapList();
            Pointer.Reset();
        }

        private void TapList()
        {
            if (Clicked(BackButton, Pointer))
            {
                Leaving = true;
                PendingAction = kActionBack;
                return;
            }
            if (Clicked(NewGameButton, Pointer))
            {
                PendingAction = kActionNewGame;
                NewGameButton.Pulsing = false;
                return;
            }
            if (Clicked(YourTurnEditButton, Pointer))
            {
                ToggleEdit(kYourTurnList);
                return;
            }
            if (Clicked(TheirTurnEditButton, Pointer))
            {
                ToggleEdit(kTheirTurnList);
                return;
            }
            for (int i = 0; i < YourTurnCount; ++i)
            {
                GuiGameEntry row = YourTurnRows[i];
                if (Clicked(row.Button(GuiGameEntry.kRightAltSlot), Pointer))
                {
                    SelectedGameId = row.EntryId;
                    FrontEnd.ShowPopup(kOpeningMessage, "", FrontEndController.kPopupNotice, 0);
                    AsyncClient.StartRequest(
                        AsyncClient.OpenGame(row.EntryId, AsyncClient.GetGameOpenFlag(kYourTurnList, i)));
                    return;
                }
                if (Clicked(row.Button(GuiGameEntry.kLeftSlot), Pointer))
                {
                    AskResign(row.EntryId);
                    return;
                }
                if (Clicked(row.Button(GuiGameEntry.kActionSlot), Pointer))
                {
                    AddRival(row.EntryId);
                    return;
                }
            }
            foreach (GuiGameEntry row in TheirTurnRows)
            {
                if (Clicked(row.Button(GuiGameEntry.kRightSlot), Pointer))
                {
                    SelectedGameId = row.EntryId;
                    AnswerYes = AnswerNo = false;
                    FrontEnd.ShowPopup(kNudgeMessage, kNudgePrefix + AsyncClient.GetOpponentNameByGame(row.EntryId) +
                                                          kNudgeSuffix, FrontEndController.kPopupTwoButtons, 0);
                }
                if (Clicked(row.Button(GuiGameEntry.kLeftSlot), Pointer))
                {
                    AskResign(row.EntryId);
                    return;
                }
                if (Clicked(row.Button(GuiGameEntry.kActionSlot), Pointer))
                {
                    AddRival(row.EntryId);
                    return;
                }
            }
            foreach (GuiGameEntry row in FinishedRows)
            {
                if (Clicked(row.Button(GuiGameEntry.kRightAltSlot), Pointer))
                {
                    if (AsyncClient.GetActiveGameCount() < AsyncClient.MaxGames)
                    {
                        PendingAction = kActionRematch;
                        FrontEnd.ShowPopup(kOpeningMessage, "", FrontEndController.kPopupNotice, 0);
                        AsyncClient.StartNewGame(row.Tag);
                    }
                    else
                        ShowGameLimit();
                    return;
                }
                if (Clicked(row.Button(GuiGameEntry.kActionSlot), Pointer))
                {
                    AddRival(row.EntryId);
                    return;
                }
            }
        }

        private void AskResign(int gameId)
        {
            SelectedGameId = gameId;
            AnswerYes = AnswerNo = false;
            FrontEnd.ShowPopup(kResignMessage, kResignText, FrontEndController.kPopupTwoButtons, 0);
        }

        public void ShowGameLimit()
        {
            FrontEnd.ShowPopup(kGameLimitMessage, kGameLimitPrefix + Decimal(AsyncClient.MaxGames) + kGameLimitSuffix,
                               FrontEndController.kPopupOk, 1);
        }

        // The opponent becomes a rival: their add buttons go at once, and
        // the rival's record is credited with the shown finished games.
        public void AddRival(int gameId)
        {
            int opponent = AsyncClient.GetOpponentIdByGame(gameId);
            if (opponent == -1 || ProfileManager.IsFriend(opponent))
                return;
            FrontEnd.ShowPopup(kRivalMessage, AsyncClient.GetOpponentNameByGame(gameId) + kRivalSuffix,
                               FrontEndController.kPopupOk, 0);
            foreach (GuiGameEntry[] rows in new GuiGameEntry[][] { YourTurnRows, TheirTurnRows, FinishedRows })
                foreach (GuiGameEntry row in rows)
                    if (row.Tag == opponent && row.Button(GuiGameEntry.kActionSlot) != null)
                        row.Buttons[GuiGameEntry.kActionSlot].SetVisible(false);
            ProfileManager.AddFriend(opponent);
            int own = AsyncClient.GetPlayerId();
            for (int i = FinishedCount - 1; i >= 0; --i)
            {
                if (FinishedRows[i].Tag != opponent || !FinishedRows[i].IsVisible())
                    continue;
                if (AsyncClient.GetGameWinner(kFinishedList, i) == own)
                    ProfileManager.RecordFriendWin(opponent);
                else
                    ProfileManager.RecordFriendLoss(opponent);
            }
            AchievementTracker.Evaluate(25, 0);
        }

        // ---- edit mode: the resign buttons of one active section ----

        private GuiGameEntry[] SectionRows(int section)
        {
            return section == kYourTurnList ? YourTurnRows : TheirTurnRows;
        }

        public void ToggleEdit(int section)
        {
            int bas = section * kEditSectionStep;
            GuiButton edit = section == kYourTurnList ? YourTurnEditButton : TheirTurnEditButton;
            if (EditMode == kEditOff)
            {
                EditMode = bas + kEditEntering;
                edit.Image.SetTexture(DoneTexture);
                GuiImageStrip frame = Frames[section + 1];
                LayoutRows(SectionRows(section), section == 0 ? YourTurnCount : TheirTurnCount, section,
                           frame.Area.y + HeaderHeight + (section == 0 ? SearchRowShift : 0f));
                foreach (GuiGameEntry row in SectionRows(section))
                {
                    GuiButton resign = row.Button(GuiGameEntry.kLeftSlot);
                    if (row.IsVisible())
                        resign.SetVisible(true);
                    resign.AnimState = 0;
                    resign.AnimTime = 0f;
                    resign.SetHiding(false);
                }
                (section == 0 ? TheirTurnEditButton : YourTurnEditButton).SetVisible(false);
            }
            else if (EditMode == bas + kEditShown)
            {
                EditMode = bas + kEditLeaving;
                edit.Image.SetTexture(EditTexture);
                foreach (GuiGameEntry row in SectionRows(section))
                    row.Button(GuiGameEntry.kLeftSlot).SetHiding(true);
            }
        }

        public void StepEnterEdit(int section)
        {
            bool done = true;
            foreach (GuiGameEntry row in SectionRows(section))
            {
                GuiButton resign = row.Button(GuiGameEntry.kLeftSlot);
                resign.HandleInput(Pointer, GameList.IsMoving());
                resign.ApplyShowStep();
                done &= resign.AnimState == GuiButton.kRestState;
            }
            if (done)
                EditMode = section * kEditSectionStep + kEditShown;
        }

        public void StepLeaveEdit(int section)
        {
            bool done = true;
            foreach (GuiGameEntry row in SectionRows(section))
            {
                GuiButton resign = row.Button(GuiGameEntry.kLeftSlot);
                resign.HandleInput(Pointer, GameList.IsMoving());
                resign.ApplyHideStep();
                done &= resign.AnimState == 0;
            }
            if (!done)
                return;
            EditMode = kEditOff;
            LayoutList();
            int otherCount = section == 0 ? TheirTurnCount : YourTurnCount;
            if (otherCount > 0)
                (section == 0 ? TheirTurnEditButton : YourTurnEditButton).SetVisible(true);
        }
    }
}
