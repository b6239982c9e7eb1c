using System.Globalization;
using MirelEngine;

namespace Vexil
{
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
            Root = new GuiRoot();
            TitleLeftImage = new GuiImage(34f * s.x, 22f * s.y, W(TitleLeftTexture), H(TitleLeftTexture), TitleLeftTexture);
            TitleLeftImage.Angle = -10f;
            TitleRightImage =
                new GuiImage(171f * s.x, 24f * s.y, W(TitleRightTexture), H(TitleRightTexture), TitleRightTexture);
            Frames = new GuiImageStrip[5];
            FrameTitles = new GuiIconLabel[5];
            BackHome = new Rect(4f * s.x, 865f * s.y + ApplicationController.layoutOffset.y, W(BackButtonTexture),
                                H(BackButtonTexture));
            BackButton = new GuiButton(BackHome.x, BackHome.y, BackHome.width, BackHome.height, BackHome.x, BackHome.y,
                                       BackHome.width, BackHome.height, 0f, "", 0, BackButtonTexture, 12f, 0.423f,
                                       new Vector2(0.1f, 0.1f));
            BackButton.MoveTo(new Vector2(BackHome.x, BackHome.y));
            NewGameButton = ListButton(472f, 32f, W(NewGameTexture) / s.x, H(NewGameTexture) / s.y, NewGameTexture);
            YourTurnEditButton = ListButton(485f, 199f, 130f, 72f, EditTexture);
            TheirTurnEditButton = ListButton(485f, 399f, 130f, 72f, EditTexture);
            PendingAction = kActionIdle;
            Leaving = false;
            ScoreLineTimer = ScoreLineSeconds;
            ShowScores = false;
            EditMode = 0;
            EditIndent = 84f * s.x;
            BuildGameList();
        }

        private GuiButton ListButton(float x, float y, float w, float h, Texture texture)
        {
            Vector2 s = ApplicationController.layoutScale;
            return new GuiButton(x * s.x, y * s.y, w * s.x, h * s.y, x * s.x, y * s.y, w * s.x, h * s.y, 0f, "", 2,
                                 texture, 12f, 0f, new Vector2(0.1f, 0.1f));
        }

        private GuiImageStrip SectionFrame(float y, int tiles)
        {
            GuiImageStrip frame = new GuiImageStrip(26f * ApplicationController.layoutScale.x, y, W(PanelTopTexture),
                                                    H(PanelTopTexture), tiles, 0f, PanelTopTexture, PanelTileTexture,
                                                    PanelBottomTexture, true);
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
            EmptyHint = new GuiImage(123f * s.x, 183f * s.y, W(EmptyHintTexture), H(EmptyHintTexture), EmptyHintTexture);
            EmptyHint.SetVisible(false);
            float f = W(PanelTopTexture);
            PlayerNameLabel = HeaderLabel(26f * s.x, 183f * s.y, f, NameHeight, 2, 0);
            PointsCaptionLabel = HeaderLabel(26f * s.x, 233f * s.y, f, 0.6f * NameHeight, 5, 3);
            LevelBar = new GuiLevelBar(o.x + 61f * s.x, o.y + 233f * s.y, 320f * s.x, 0.6f * NameHeight, 1f);
            LevelBar.SetVisible(false);
            PointsLabel = HeaderLabel(61f * s.x, 233f * s.y, 320f * s.x, 0.6f * NameHeight, 5, 4);
            LevelLabel = HeaderLabel(26f * s.x, 268f * s.y, f, NameHeight, 5, 0);
            RecordLabel = HeaderLabel(26f * s.x, 298f * s.y, f, NameHeight, 5, 0);

            float y1 = 298f * s.y + SectionGap;
            Frames[1] = SectionFrame(y1, TilesFor((RowPitch + RowGap) * max));
            FrameTitles[1] = SectionTitle(104f * s.x, y1 - TitleRise, kFramePanelTiltYours, kSectionYourTurn);
            YourTurnEditButton.MoveTo(new Vector2(YourTurnEditButton.Area.x, y1 + 40f * s.y));
            YourTurnEditButton.SetVisible(false);
            float y2 = y1 + Frames[1].GetTotalHeight() + SectionGap;
            Frames[2] = SectionFrame(y2, TilesFor((RowPitch + RowGap) * max));
            FrameTitles[2] = SectionTitle(264f * s.x, y2 - TitleRise, kFramePanelTiltTheirs, kSectionTheirTurn);
            TheirTurnEditButton.MoveTo(new Vector2(TheirTurnEditButton.Area.x, y2 + 40f * s.y));
            TheirTurnEditButton.SetVisible(false);
            float y3 = y2 + Frames[2].GetTotalHeight() + SectionGap;
            Frames[3] = SectionFrame(y3, TilesFor((FinishedRowPitch + RowGap) * max));
            FrameTitles[3] = SectionTitle(152f * s.x, y3 - TitleRise, kFramePanelTiltYours, kSectionFinished);

            GameList = new GuiScrollList(0f, 0f, Screen.width, Screen.height, 26 + 36 * max);
            foreach (GuiWidget item in new GuiWidget[] {
                         TitleRightImage, TitleLeftImage, PlayerNameLabel, LevelLabel, PointsCaptionLabel, LevelBar,
                         PointsLabel, RecordLabel, Frames[1], FrameTitles[1], Frames[2], FrameTitles[2], Frames[3],
                         FrameTitles[3], NewGameButton, YourTurnEditButton, TheirTurnEditButton, EmptyHint })
                GameList.AddItem(item);
            SearchRow = Row(Frames[1], y1 + HeaderHeight, false, false, false, false, SearchRowTexture, 1f);
            SearchRow.Title.SetTextFitted(kSearchTitle);
            SearchRow.Status.SetTextFitted(kSearchStatus);
            SearchRow.AddTo(GameList);
            for (int i = 0; i < max; ++i)
            {
                YourTurnRows[i] = Row(Frames[1], y1 + i * RowPitch + HeaderHeight, false, false, true, true,
                                      RivalTexture, 0.01f);
                YourTurnRows[i].AddTo(GameList);
            }
            for (int i = 0; i < max; ++i)
            {
                TheirTurnRows[i] = Row(Frames[2], y2 + i * RowPitch + HeaderHeight, false, true, false, true,
                                       RivalTexture, 0.01f);
                TheirTurnRows[i].AddTo(GameList);
            }
            for (int i = 0; i < max; ++i)
            {
                FinishedRows[i] = Row(Frames[3], y3 + i * RowPitch + HeaderHeight, true, false, true, true,
                                      RivalTexture, 0.01f);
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
                      RowLineHeight, HeaderHeight, 5, result, nudge, play, resign, s.x, s.y, o.x, o.y, action,
                      PlayTexture, ResignTexture, NudgeTexture, ShadeTexture, 12f, startScale, startScale);
            return row;
        }

        // ---- filling ----

        public void RefreshGames()
        {
            if (AsyncClient.IsPolling() || YourTurnRows == null)
                return;
            int max = YourTurnRows.Length;
            YourTurnCount = Mathf.Min(AsyncClient.GetGameCount(0), max);
            TheirTurnCount = Mathf.Min(AsyncClient.GetGameCount(1), max);
            FinishedCount = Mathf.Min(AsyncClient.GetGameCount(2), max);
            FillRows();
            bool searching = AsyncClient.IsSearchOpen();
            if (YourTurnCount < 1 && !searching)
                HideYourTurnSection();
            else
            {
                SizeFrame(1);
                Frames[1].SetVisible(true);
                FrameTitles[1].SetVisible(true);
                if (YourTurnCount > 0 && EditMode == 0)
                    YourTurnEditButton.SetVisible(true);
            }
            for (int i = YourTurnCount; i < max; ++i)
                YourTurnRows[i].SetVisible(false, false, false);
            if (TheirTurnCount < 1)
                HideTheirTurnSection();
            else
            {
                SizeFrame(2);
                Frames[2].SetVisible(true);
                FrameTitles[2].SetVisible(true);
                if (EditMode == 0)
                    TheirTurnEditButton.SetVisible(true);
            }
            for (int i = TheirTurnCount; i < max; ++i)
                TheirTurnRows[i].SetVisible(false, false, false);
            if (FinishedCount < 1)
            {
                Frames[3].SetVisible(false);
                FrameTitles[3].SetVisible(false);
            }
            else
            {
                SizeFrame(3);
                Frames[3].SetVisible(true);
                FrameTitles[3].SetVisible(true);
            }
            for (int i = FinishedCount; i < max; ++i)
                FinishedRows[i].SetVisible(false, false, true);
            bool empty = AsyncClient.GetActiveGameCount() < 1 && !searching;
            NewGameButton.Pulsing = empty;
            if (empty)
            {
                NewGameButton.PulseAmount = 0.2f;
                NewGameButton.PulsePeriod = 0.45f;
            }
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
                FillRow(YourTurnRows[i], 0, i, null, EditMode == 2, false);
                if (AsyncClient.TakeGameNewFlag(0, i))
                    announced = OpponentName(0, i);
            }
            for (int i = 0; i < TheirTurnCount; ++i)
            {
                FillRow(TheirTurnRows[i], 1, i, null, EditMode == 5, true);
                if (AsyncClient.TakeGameNewFlag(1, i))
                    announced = OpponentName(1, i);
            }
            if (announced != null)
                FrontEnd.ShowPopup(kNewGameMessage, kNewGamePrefix + announced + kNewGameSuffix,
                                   FrontEndController.kPopupOk, 0);
            int own = AsyncClient.GetPlayerId();
            for (int i = 0; i < FinishedCount; ++i)
                FillRow(FinishedRows[i], 2, i, AsyncClient.GetGameWinner(2, i) == own ? WonText : LostText, false,
                        false);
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
            if (k == 1)
                content = (RowPitch + RowGap) * YourTurnCount + HeaderHeight + (AsyncClient.IsSearchOpen() ? RowPitch : 0f);
            else if (k == 2)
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
                if (EditMode == 1 || EditMode == 2)
                    EditMode = 0;
                TheirTurnEditButton.SetVisible(true);
            }
            if (!SearchRow.IsVisible())
            {
                Frames[1].SetVisible(false);
                FrameTitles[1].SetVisible(false);
                LayoutList();
            }
        }

        public void HideTheirTurnSection()
        {
            Frames[2].SetVisible(false);
            FrameTitles[2].SetVisible(false);
            TheirTurnEditButton.SetVisible(false);
            if (YourTurnCount > 0)
            {
                if (EditMode == 4 || EditMode == 5)
                    EditMode = 0;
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
            return section == 0 ? EditMode >= 1 && EditMode <= 3 : EditMode >= 4 && EditMode <= 6;
        }

        // Stacks the shown sections from the header down.
        public void LayoutList()
        {
            Vector2 s = ApplicationController.layoutScale;
            float y = ListTop();
            for (int k = 1; k <= 3; ++k)
            {
                GuiImageStrip frame = Frames[k];
                if (!frame.Visible)
                    continue;
                frame.MoveTo(new Vector2(frame.Area.x, y));
                FrameTitles[k].MoveTo(new Vector2(FrameTitles[k].Area.x, y - TitleRise));
                float x = frame.Area.x + RowLeft;
                if (k == 1)
                {
                    YourTurnEditButton.MoveTo(new Vector2(YourTurnEditButton.Area.x, y + 40f * s.y));
                    SearchRowShift = 0f;
                    if (SearchRow.IsVisible())
                    {
                        SearchRowShift = RowPitch;
                        SearchRow.Layout(x, y + HeaderHeight, s.x, s.y, RowLineHeight, RowPitch, RowGap, 0f);
                    }
                    LayoutRows(YourTurnRows, YourTurnCount, 0, y + HeaderHeight + SearchRowShift);
                }
                else if (k == 2)
                {
                    TheirTurnEditButton.MoveTo(new Vector2(TheirTurnEditButton.Area.x, y + 40f * s.y));
                    LayoutRows(TheirTurnRows, TheirTurnCount, 1, y + HeaderHeight);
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
                               RowLineHeight, RowPitch, RowGap, indent ? 10f * EditIndent : 0f);
        }

        public void UpdateScrollBounds()
        {
            float h = AsyncClient.GetActiveGameCount() < 1 && !AsyncClient.IsSearchOpen()
                          ? EmptyHint.Area.y + EmptyHint.Area.height + SectionGap
                          : PlayerNameLabel.Area.y + 2f * SectionGap;
            for (int k = 1; k <= 3; ++k)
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
                ToggleEdit(0);
                return;
            }
            if (Clicked(TheirTurnEditButton, Pointer))
            {
                ToggleEdit(1);
                return;
            }
            for (int i = 0; i < YourTurnCount; ++i)
            {
                GuiGameEntry row = YourTurnRows[i];
                if (Clicked(row.Button(GuiGameEntry.kRightAltSlot), Pointer))
                {
                    SelectedGameId = row.EntryId;
                    FrontEnd.ShowPopup(kOpeningMessage, "", FrontEndController.kPopupNotice, 0);
                    AsyncClient.StartRequest(AsyncClient.OpenGame(row.EntryId, AsyncClient.GetGameOpenFlag(0, i)));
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
                if (AsyncClient.GetGameWinner(2, i) == own)
                    ProfileManager.RecordFriendWin(opponent);
                else
                    ProfileManager.RecordFriendLoss(opponent);
            }
            AchievementTracker.Evaluate(25, 0);
        }

        // ---- edit mode: the resign buttons of one active section ----

        private GuiGameEntry[] SectionRows(int section)
        {
            return section == 0 ? YourTurnRows : TheirTurnRows;
        }

        public void ToggleEdit(int section)
        {
            int bas = section == 0 ? 0 : 3;
            GuiButton edit = section == 0 ? YourTurnEditButton : TheirTurnEditButton;
            if (EditMode == 0)
            {
                EditMode = bas + 1;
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
            else if (EditMode == bas + 2)
            {
                EditMode = bas + 3;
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
                EditMode = section == 0 ? 2 : 5;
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
            EditMode = 0;
            LayoutList();
            int otherCount = section == 0 ? TheirTurnCount : YourTurnCount;
            if (otherCount > 0)
                (section == 0 ? TheirTurnEditButton : YourTurnEditButton).SetVisible(true);
        }
    }
}
