using System.Collections;
using MirelEngine;

namespace Vexil
{
    // The online games screen (screen 3): the player's name, level and
    // record at the top, then three sections of entry cards: the games whose
    // move is the player's, those waiting for the opponent and the finished
    // ones. A card's play button opens its game, a finished card's asks for
    // a rematch; rows can be resigned in edit mode, opponents nudged and
    // added as rivals; challenges and the client's notices come up in the
    // front end's message box. The list page and its rows are in
    // OnlineGamesScreen.List.cs, the requests, results and messages in
    // OnlineGamesScreen.Messages.cs. The achievement banner draws itself.
    public partial class OnlineGamesScreen : ScreenBase
    {
        // Pictures, in the order they are loaded.
        public static readonly string[] kTextureNames = {
            "FrontEnd/OnlineRival",     "FrontEnd/OnlineSearchRow", "FrontEnd/OnlineOptions", "FrontEnd/OnlineSocial",
            "FrontEnd/OnlineResign",    "FrontEnd/OnlineShade",     "FrontEnd/OnlineSend",    "FrontEnd/OnlinePlay",
            "FrontEnd/OnlineNewGame",   "FrontEnd/OnlineNudge",     "FrontEnd/OnlineEdit",    "FrontEnd/OnlineDone",
            "FrontEnd/OnlineEmptyHint", "FrontEnd/OnlineTitleLeft", "FrontEnd/OnlineTitleRight",
        };
        // The front end's shared panel, tab and back button.
        public const string kPanelTopName = "FrontEnd/PanelTop", kPanelTileName = "FrontEnd/OnlinePanelTile",
                            kPanelBottomName = "FrontEnd/PanelBottom", kPanelBadgeName = "FrontEnd/PanelBadge",
                            kBackButtonName = "FrontEnd/BackButton";
        // The panels' middle tiles as the 320 x 480 view draws them, texel
        // for pixel, several under each other; what the tiles (opaque all
        // over) draw with.
        public const string kPanelTilesSmallName = "FrontEnd/OnlinePanelTilesSmall";
        public const string kOpaquePictureName = "FrontEnd/OpaquePicture";

        // The profile's flags of this screen: the account prompt was shown;
        // the server's notice was acknowledged.
        public const int kPlayedOnlineStat = 15;
        public const int kAccountPromptGames = 6;
        public const int kAccountPromptCoins = 25;

        public ApplicationController Controller;
        public AsyncPlayClient AsyncClient;
        public Texture2D TitleLeftTexture, EmptyHintTexture, TitleRightTexture, ShadeTexture, NudgeTexture, EditTexture,
            DoneTexture, RivalTexture, SearchRowTexture, OptionAtlasTexture, SocialOptionTexture, ResignTexture,
            SendTexture, PlayTexture, NewGameTexture;
        public Texture2D PanelTopTexture, PanelTileTexture, PanelBottomTexture, PanelBadgeTexture, BackButtonTexture;
        // The tiles' run picture, and how many tiles it holds where they are
        // drawn at its size (0: the tiles are drawn one by one).
        public Texture2D PanelTilesSmallTexture;
        public int PanelTileRunSlices;
        public Material OpaquePictureMaterial;
        public GuiImage EmptyHint;
        // Whether the list is empty enough for the hint to start a game.
        public bool EmptyHintWanted;
        public GuiLabel PlayerNameLabel, RecordLabel, LevelLabel, PointsLabel, PointsCaptionLabel;
        public GuiLevelBar LevelBar;
        public GuiButton NewGameButton, BackButton, YourTurnEditButton, TheirTurnEditButton;
        public GuiImage TitleLeftImage, TitleRightImage;
        public GuiSpinner Spinner;
        public GuiGameEntry SearchRow;
        public GuiGameEntry[] YourTurnRows, TheirTurnRows, FinishedRows;
        public GuiImageStrip[] Frames;
        public GuiIconLabel[] FrameTitles;
        public GuiScrollList GameList;
        public int EditMode;
        public int PendingAction;
        public bool NewGamePanelOpen;
        public NewGamePanel NewGame;
        public int YourTurnCount, TheirTurnCount, FinishedCount;
        public bool Leaving;
        public Rect BackHome;
        public Vector2 BackTarget;
        public bool AnswerYes, AnswerNo;
        public int SelectedGameId;
        public float ScoreLineTimer;
        public bool ShowScores;
        public float HeaderHeight, SearchRowShift, RowPitch, FinishedRowPitch, NameHeight, RowGap, RowLeft,
            RowLineHeight, SectionGap, TitleRise, EditIndent;

        public static string WonText;
        public static string LostText;
        public static int ScoreLineSeconds;

        static OnlineGamesScreen()
        {
            ResetClassState();
        }

        // The finished games' result texts and how long the rivals' rows
        // show one line before the next.
        public static void ResetClassState()
        {
            WonText = "You won";
            LostText = "You lost";
            ScoreLineSeconds = 5;
        }

        // ---- start ----

        protected override void OpenScreen()
        {
            Time.timeScale = 1f;
            GameObject application = GameObject.Find(ApplicationController.kObjectName);
            if (application != null)
            {
                Controller = (ApplicationController)application.GetComponent(typeof(ApplicationController));
                AsyncClient = (AsyncPlayClient)application.GetComponent(typeof(AsyncPlayClient));
            }
            FrontEnd = (FrontEndController)GetComponent(typeof(FrontEndController));
            if (FrontEnd == null || AsyncClient == null)
            {
                Debug.LogError("The online games screen needs the front-end controller and the online client");
                return;
            }
            BeginOnline();
            if (!FrontEnd.PrepareScreen("The online games screen"))
                return;
            PendingAction = -1;
            NewGamePanelOpen = false;
            SearchRow = null;
            SetMetrics();
            LoadTextures();
            BuildInterface();
            RefreshGames();
            Vector2 s = ApplicationController.layoutScale;
            Spinner = new GuiSpinner((Screen.width - 80f * s.x) / 2f, Screen.height - 80f * s.y, 80f * s.x);
            OfferAccountOnce();
            MenuBackground.coverSource = PanelCovers;
        }

        // Without push alerts the player hears of nothing: the list is
        // asked for at once.
        public void BeginOnline()
        {
            if (!AsyncClient.PushAlertsEnabled())
                AsyncClient.PollNow();
        }

        public void SetMetrics()
        {
            Vector2 s = ApplicationController.layoutScale, o = ApplicationController.layoutOffset;
            OnlineGamesLayout l = Layout;
            HeaderHeight = l.HeaderHeight * s.y;
            SearchRowShift = 0f;
            RowPitch = l.RowPitch * s.y;
            FinishedRowPitch = l.FinishedRowPitch * s.y;
            NameHeight = l.NameHeight * s.y;
            RowGap = l.RowGap * s.y;
            RowLeft = o.x + l.RowLeft * s.x;
            RowLineHeight = l.RowLineHeight * s.y;
            SectionGap = l.SectionGap * s.y;
            TitleRise = l.TitleRise * s.y;
            EditIndent = l.EditIndent * s.x;
        }

        // Once per profile, after six online games: an account without a
        // password is offered one.
        public void OfferAccountOnce()
        {
            if (ProfileManager.GetFlag2() || ProfileManager.GetStat(kPlayedOnlineStat) < kAccountPromptGames)
                return;
            if (string.IsNullOrEmpty(ProfileManager.GetAccountPassword()))
                FrontEnd.ShowPopup(kAccountMessage, kAccountPromptText, FrontEndController.kPopupTwoButtons, 1);
            ProfileManager.SetFlag2(true);
        }

        public void LoadTextures()
        {
            Texture2D[] t = new Texture2D[kTextureNames.Length];
            for (int i = 0; i < t.Length; ++i)
                t[i] = FrontEndController.LoadTexture(kTextureNames[i]);
            RivalTexture = t[0];
            SearchRowTexture = t[1];
            OptionAtlasTexture = t[2];
            SocialOptionTexture = t[3];
            ResignTexture = t[4];
            ShadeTexture = t[5];
            SendTexture = t[6];
            PlayTexture = t[7];
            NewGameTexture = t[8];
            NudgeTexture = t[9];
            EditTexture = t[10];
            DoneTexture = t[11];
            EmptyHintTexture = t[12];
            TitleLeftTexture = t[13];
            TitleRightTexture = t[14];
            PanelTopTexture = FrontEndController.LoadTexture(kPanelTopName);
            PanelTileTexture = FrontEndController.LoadTexture(kPanelTileName);
            PanelBottomTexture = FrontEndController.LoadTexture(kPanelBottomName);
            PanelBadgeTexture = FrontEndController.LoadTexture(kPanelBadgeName);
            BackButtonTexture = FrontEndController.LoadTexture(kBackButtonName);
            PanelTilesSmallTexture = FrontEndController.LoadTexture(kPanelTilesSmallName);
            PanelTileRunSlices = SlicesTexelForPixel(PanelTileTexture, PanelTilesSmallTexture);
            OpaquePictureMaterial = (Material)ApplicationController.LoadResource(kOpaquePictureName, typeof(Material));
        }

        // How many of the design's picture, drawn at the layout's size, the
        // run picture holds under each other texel for pixel; 0 when it is
        // not that size.
        public static int SlicesTexelForPixel(Texture design, Texture run)
        {
            if (design == null || run == null)
                return 0;
            Vector2 s = ApplicationController.layoutScale;
            float w = design.width * s.x, h = design.height * s.y;
            if (w != run.width || h < 1f || h != Mathf.Floor(h) || run.height % (int)h != 0)
                return 0;
            return run.height / (int)h;
        }

        // ---- frame ----

        protected override bool IsBuilt()
        {
            return Root != null;
        }

        protected override void StepScreen()
        {
            Root.OnPointer(Pointer);
            int pending = AsyncClient.GetGameToOpen();
            if (pending != 0)
            {
                // An opponent named by an opened link: a new game against
                // them, and nothing else in this frame.
                FrontEnd.OpenScreen(kPlayScreen);
                AsyncClient.SetOpponentText("");
                AsyncClient.SetOpponentId(pending);
                AsyncClient.StartNewGame(pending);
                AsyncClient.SetGameToOpen(0);
                return;
            }
            ProcessServerNotices();
            if (Leaving)
            {
                Root.OnClose();
                UpdateLeaving();
                return;
            }
            if (PendingAction == kActionNewGame)
            {
                PendingAction = kActionIdle;
                if (AsyncClient.GetActiveGameCount() < AsyncClient.MaxGames)
                    OpenNewGamePanel();
                else
                    ShowGameLimit();
            }
            Pointer = FrontEnd.GetPointerState();
            switch (EditMode)
            {
            case kEditEntering: StepEnterEdit(kYourTurnList); return;
            case kEditLeaving: StepLeaveEdit(kYourTurnList); return;
            case kEditSectionStep + kEditEntering: StepEnterEdit(kTheirTurnList); return;
            case kEditSectionStep + kEditLeaving: StepLeaveEdit(kTheirTurnList); return;
            }
            if (!NewGamePanelOpen)
            {
                AnimateList(!FrontEnd.IsPopupShown());
                HandleListInput();
                UpdateScoreLines(GuiElementOutput.Current.FrameTime());
            }
            else if (NewGame != null)
                NewGame.Step(Pointer, !FrontEnd.IsPopupShown() && !GameList.IsMoving());
            if (NewGame != null)
                NewGame.StepMessages(Pointer, NewGamePanelOpen);
            HandleMessageBox();
            Spinner.SetVisible(AsyncClient.IsPolling() || ChallengeAnswerPending());
            Spinner.Animate(Pointer);
            HandleErrorCode();
        }

        // The new-game panel is another part of the front end's work; the
        // button asks for it.
        public virtual void OpenNewGamePanel()
        {
            NewGame = NewGamePanel.OpenOn(this);
            NewGamePanelOpen = true;
        }

        public void HandleErrorCode()
        {
            switch (AsyncClient.GetErrorCode())
            {
            case 0:
                break;
            case 5:
                FrontEnd.ShowPopup(kServerProblemMessage, "", FrontEndController.kPopupOk, 0);
                AsyncClient.ClearErrorCode();
                break;
            case 12:
                AsyncClient.ClearErrorCode();
                FrontEnd.ShowPopup(kAccountProblemMessage, kAccountProblemText, FrontEndController.kPopupOk, 0);
                break;
            default:
                AsyncClient.ClearErrorCode();
                break;
            }
        }

        public void UpdateLeaving()
        {
            foreach (GuiButton button in AllButtons())
            {
                button.SetHiding(true);
                button.HandleInput(Pointer, false);
                button.ApplyHideStep();
            }
            if (PendingAction == kActionBack)
            {
                AsyncClient.ResetSession();
                Close();
                FrontEnd.ReturnToPreviousScreen();
            }
        }

        // Every built button of the rows and the list page.
        private System.Collections.Generic.IEnumerable<GuiButton> AllButtons()
        {
            foreach (GuiGameEntry[] rows in new GuiGameEntry[][] { YourTurnRows, TheirTurnRows, FinishedRows })
                foreach (GuiGameEntry row in rows)
                    foreach (GuiButton button in row.Buttons)
                        if (button != null)
                            yield return button;
            foreach (GuiButton button in new GuiButton[] { YourTurnEditButton, TheirTurnEditButton, NewGameButton,
                                                           BackButton })
                if (button != null)
                    yield return button;
        }

        // Drops the pictures and the component; the level bar's own
        // textures go with it.
        public void Close()
        {
            RivalTexture = SearchRowTexture = OptionAtlasTexture = SocialOptionTexture = ResignTexture = null;
            ShadeTexture = SendTexture = PlayTexture = NewGameTexture = NudgeTexture = EditTexture = null;
            DoneTexture = EmptyHintTexture = TitleLeftTexture = TitleRightTexture = null;
            PanelTilesSmallTexture = null;
            if (LevelBar != null)
                LevelBar.Release();
            if (Spinner != null)
                Spinner.Release();
            StopCovering();
            LeaveScreen();
        }

        void OnDestroy()
        {
            StopCovering();
        }

        private void StopCovering()
        {
            if (MenuBackground.coverSource != null && MenuBackground.coverSource.Target == (object)this)
                MenuBackground.coverSource = null;
        }

        // ---- drawing ----

        // The background's pixels that this frame's GUI pass covers with
        // the panels' opaque middle tiles: those of the shown sections while
        // the list is drawn (see DrawScreen).
        public int PanelCovers(Rect[] into)
        {
            if (Closed || Root == null || GameList == null || NewGamePanelOpen || !enabled || Frames == null)
                return 0;
            int count = 0;
            for (int k = 1; k <= 3 && count < into.Length; ++k)
            {
                Rect pixels;
                if (Frames[k] != null && Frames[k].GetTilePixels(out pixels))
                    into[count++] = pixels;
            }
            return count;
        }

        protected override void DrawPass(bool repaint)
        {
            Root.OnAttach(ApplicationController.referenceWidth, Controller != null ? Controller.GetCurrentScreen() : 0);
            DrawScreen();
        }

        public void DrawScreen()
        {
            // The title pictures are items of the list and scroll with it:
            // the list draws them. Only while the list is hidden (the
            // new-game panel over it) are they drawn here, under the panel's
            // shade. Drawn twice, their soft edges would blend twice.
            bool listShown = GameList != null && !NewGamePanelOpen;
            if (!listShown)
            {
                TitleRightImage.Draw();
                TitleLeftImage.Draw();
            }
            // The list holds no text field: its texts and pictures are drawn
            // in the repaint event only, the layout event has nothing to
            // lay out for them.
            if (listShown && GuiWidget.IsRepaint())
            {
                // The hint to start a game stands where a notice's box
                // reaches: it gives way while a notice stands.
                EmptyHint.SetVisible(EmptyHintWanted && !FrontEnd.IsPopupShown());
                GameList.Draw();
                Spinner.Draw();
            }
            else if (NewGame != null && NewGamePanelOpen)
                NewGame.Draw();
            BackButton.Draw();
            if (NewGame != null && NewGamePanelOpen)
                NewGame.DrawOver();
            if (FrontEnd.IsPopupShown())
                FrontEnd.DrawPopup();
        }
    }
}
