using MirelEngine;

namespace Vexil
{
    // The opponent picker (screen 10): three tabs over one panel, each a
    // list of possible opponents (recent opponents from the profile, social
    // network friends and game-centre friends who play, found through the
    // game server), a row per opponent with a status line and a play
    // button, and an edit mode in which recent opponents can be removed.
    // A play tap asks the online client for a new game against that
    // opponent; the back button leaves.
    //
    // This file holds the screen's data, its construction, the tab choice,
    // the GUI pass and closing; the loading of the lists is in
    // OpponentPickerScreen.Loading.cs, the rows' status lines, removal and
    // the new game in OpponentPickerScreen.Rows.cs, the frame update with
    // its input and edit mode in OpponentPickerScreen.Input.cs.
    public partial class OpponentPickerScreen : ScreenBase
    {
        // Texture resources, in the order they are loaded.
        public static readonly string[] kTextureNames = {
            "FrontEnd/PickerRemove",    "FrontEnd/PickerPlay",       "FrontEnd/PickerEdit",
            "FrontEnd/PickerDone",      "FrontEnd/PickerRule",       "FrontEnd/PickerTabRecent",
            "FrontEnd/PickerTabFriends", "FrontEnd/PickerTabGameCentre",
        };
        public const string kHeading = "Opponents";
        public const string kLoadingText = "Looking for players...";
        public const string kEmptyText = "Nobody to play here yet";

        public ApplicationController Controller;
        public AsyncPlayClient AsyncClient;
        public GuiImageStrip PanelStrip;
        public GuiButton EditButton;
        public GuiIconLabel TitleLabel;
        public GuiButton RecentTab;
        public GuiButton FriendsTab;
        public GuiButton GameCentreTab;
        public GuiButton BackButton;
        public GuiScrollList PageList;
        public Texture2D RemoveTexture, PlayTexture, EditTexture, DoneTexture, SeparatorTexture, RecentTabTexture,
            FriendsTabTexture, GameCentreTabTexture;
        // The shared panel and back-button pictures of the front end.
        public Texture2D PanelTopTexture, PanelTileTexture, PanelBottomTexture, PanelBadgeTexture, BackButtonTexture;
        public GuiLabel InfoLabel;
        public OpponentSource[] Sources;
        public int EditMode;
        public float RowHeight;
        public float RowWidth;
        public float RowLeft;
        public Rect BackHome;
        public Vector2 BackPosition;
        public bool Closing;
        public Vector2 RowButtonStartScale = new Vector2(0.1f, 0.1f);
        public float RowButtonSpeed = 12f;
        public int CurrentSource = -1;

        // Edit mode: off, popping in, on, popping out.
        public const int kEditOff = 0, kEditEntering = 1, kEditOn = 2, kEditLeaving = 3;

        // The social network and the game centre; tests give their own.
        public static PickerPlatform platform;

        static OpponentPickerScreen()
        {
            ResetClassState();
        }

        // The platform's social network and game centre, the engine's web
        // requests and level loading.
        public static void ResetClassState()
        {
            platform = new PickerPlatform();
            requestRunning = r => r != null && !r.isDone && r.error == null;
            loadGameLevel = controller => controller.StartCoroutine_Auto(controller.LoadGameLevel());
        }

        public OpponentPickerScreen()
        {
            ComputeRowMetrics();
        }

        private void ComputeRowMetrics()
        {
            Vector2 s = ApplicationController.layoutScale;
            RowHeight = 130f * s.y;
            RowWidth = 500f * s.x;
            RowLeft = ApplicationController.layoutOffset.x + 50f * s.x;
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
            FrontEnd = FrontEndController.ForScreen(this, "The opponent picker", out Controller, out AsyncClient);
            if (FrontEnd == null)
                return;
            if (!FrontEnd.PrepareScreen("The opponent picker"))
                return;
            LoadTextures();
            Begin();
        }

        // Sources, elements and the first tab; the textures are in place.
        public void Begin()
        {
            ComputeRowMetrics();
            Sources = new OpponentSource[] { new OpponentSource(0), new OpponentSource(1), new OpponentSource(2) };
            BuildInterface();
            CurrentSource = -1;
            SelectSource(0);
        }

        public void LoadTextures()
        {
            Texture2D[] t = new Texture2D[kTextureNames.Length];
            for (int i = 0; i < t.Length; ++i)
                t[i] = FrontEndController.LoadTexture(kTextureNames[i]);
            RemoveTexture = t[0];
            PlayTexture = t[1];
            EditTexture = t[2];
            DoneTexture = t[3];
            SeparatorTexture = t[4];
            RecentTabTexture = t[5];
            FriendsTabTexture = t[6];
            GameCentreTabTexture = t[7];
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

        private GuiButton NewButton(float x, float y, float w, float h, int style, Texture texture, float delay,
                                    Vector2 startScale)
        {
            return new GuiButton(x, y, w, h, x, y, w, h, 0f, "", style, texture, RowButtonSpeed, delay, startScale);
        }

        public void BuildInterface()
        {
            Vector2 s = ApplicationController.layoutScale;
            float hx = ApplicationController.layoutMarginX;
            PageList = null;
            Root = new GuiRoot();
            PanelStrip = new GuiImageStrip((26f + hx) * s.x, 220f * s.y, Tw(PanelTopTexture) * s.x,
                                           Th(PanelTopTexture) * s.y, 1, 0f, PanelTopTexture, PanelTileTexture,
                                           PanelBottomTexture, true);
            PageList = new GuiScrollList(hx * s.x, 0f, Screen.width, PanelStrip.GetTotalHeight(), 7);
            PageList.AddItem(PanelStrip);
            Vector2 one = new Vector2(1f, 1f);
            RecentTab = NewButton((130f + hx) * s.x, 120f * s.y, 130f * s.x, 164f * s.y, 2, RecentTabTexture, 0f, one);
            PageList.AddItem(RecentTab);
            FriendsTab = NewButton((280f + hx) * s.x, 120f * s.y, 130f * s.x, 164f * s.y, 2, FriendsTabTexture, 0f, one);
            PageList.AddItem(FriendsTab);
            GameCentreTab =
                NewButton((430f + hx) * s.x, 120f * s.y, 130f * s.x, 164f * s.y, 2, GameCentreTabTexture, 0f, one);
            PageList.AddItem(GameCentreTab);
            TitleLabel = new GuiIconLabel((160f + hx) * s.x, 4f * s.y, Tw(PanelBadgeTexture) * s.x,
                                          Th(PanelBadgeTexture) * s.y, -1f, PanelBadgeTexture, kHeading);
            PageList.AddItem(TitleLabel);
            EditButton = NewButton((485f + hx) * s.x, PanelStrip.Area.y + 65f * s.y, 130f * s.x, 72f * s.y, 2,
                                   EditTexture, 0f, one);
            EditButton.SetVisible(false);
            PageList.AddItem(EditButton);
            BackHome = BackButtonTexture != null ? GuiMetrics.ScaledRectForTexture(4, 789, BackButtonTexture)
                                                 : GuiMetrics.ScaledRect(4, 789, 0, 0);
            BackHome.y += Controller != null ? Controller.GetLayoutOffsetY() : 0f;
            BackButton = new GuiButton(BackHome.x, BackHome.y, BackHome.width, BackHome.height, BackHome.x, BackHome.y,
                                       BackHome.width, BackHome.height, 0f, "", 0, BackButtonTexture, RowButtonSpeed,
                                       0.423f, RowButtonStartScale);
            BackButton.MoveTo(new Vector2(BackHome.x, BackHome.y));
            BackPosition = new Vector2(BackHome.x, BackHome.y);
            InfoLabel = new GuiLabel(PanelStrip.Area.x, 340f * s.y, PanelStrip.Area.width, RowHeight, "", 2, false);
            InfoLabel.Alignment = GuiLabel.kMiddleCentre;
            PageList.AddItem(InfoLabel);
            EditMode = kEditOff;
            Closing = false;
            // One game-centre friend does not make the tab worth showing; the
            // choice is made here only.
            if (!platform.GameCentreTabShown())
                GameCentreTab.SetVisible(false);
            Pointer = FrontEnd != null ? FrontEnd.GetPointerState() : new SmallDataRecord();
        }

        // ---- tabs ----

        public void SelectSource(int index)
        {
            if (index == CurrentSource || index < 0 || index >= Sources.Length)
                return;
            CurrentSource = index;
            OpponentSource source = Sources[index];
            source.Changed = true;
            if (source.State != OpponentSource.kIdle)
                return;
            if (source.Kind == OpponentSource.kSocial)
                platform.StartSocialLogIn();
            source.State = OpponentSource.kFinding;
        }

        public OpponentSource Current()
        {
            return Sources != null && CurrentSource >= 0 ? Sources[CurrentSource] : null;
        }

        // ---- drawing ----

        protected override void DrawPass(bool repaint)
        {
            DrawScreen();
        }

        public void DrawScreen()
        {
            Root.OnAttach(ApplicationController.referenceWidth, Controller != null ? Controller.GetCurrentScreen() : 0);
            // The current tab lies on the panel, the other two beneath it.
            GuiButton[] tabs = { RecentTab, FriendsTab, GameCentreTab };
            for (int i = 0; i < tabs.Length; ++i)
                if (i != CurrentSource)
                    tabs[i].Draw();
            PanelStrip.Draw();
            if (CurrentSource >= 0)
                tabs[CurrentSource].Draw();
            TitleLabel.Draw();
            EditButton.Draw();
            InfoLabel.Draw();
            OpponentSource source = Current();
            if (source != null && source.State == OpponentSource.kReady && source.List != null)
                source.List.Draw();
            BackButton.Draw();
            if (FrontEnd != null && FrontEnd.IsPopupShown())
                FrontEnd.DrawPopup();
        }

        // ---- closing ----

        // Drops the textures and the lists with any request still in
        // flight, and the component itself.
        public void Close()
        {
            RemoveTexture = PlayTexture = null;
            if (Sources != null)
                foreach (OpponentSource source in Sources)
                {
                    source.DropRequest();
                    source.Names = null;
                    source.StatusTexts = null;
                    source.OpponentIds = null;
                }
            EditTexture = DoneTexture = SeparatorTexture = RecentTabTexture = FriendsTabTexture = null;
            GameCentreTabTexture = null;
            InfoLabel = null;
            BackButton = null;
            PageList = null;
            LeaveScreen();
        }

        void OnDestroy()
        {
            if (Sources != null)
                foreach (OpponentSource source in Sources)
                    source.DropRequest();
        }
    }
}
