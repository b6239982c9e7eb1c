using MirelEngine;

namespace Vexil
{
    // The play scene's central script. At start it looks up every gameplay
    // component once and publishes them in statics, so that any script can
    // reach them through this class; it owns the game-phase state machine
    // (entering a state switches the responsible components on or off, and
    // the per-frame update drives the component that owns the current
    // phase); it refreshes the pointer table first in every frame; it runs
    // the turn flow of the four game modes; it opens and closes the
    // heads-up panels with time stopped; and it shows the badge panel of a
    // badge earned in the game until the next turn begins.
    public class GameplayController : MonoBehaviour
    {
        // The game phases. The numbers are stored in the online snapshot and
        // compared by other scripts; 13 and 14 are not used.
        public const int kIdle = 0, kForcedCollapse = 1, kReady = 2, kMessage = 3, kSettling = 4, kPushing = 5,
                         kReturning = 6, kPlacing = 7, kTilting = 8, kTurnSubmitted = 9, kCollapsing = 10,
                         kGameOver = 11, kResults = 12, kReplay = 15;

        public const string kHudObject = "Hud";
        public const float kGravity = -9.81f;
        public const float kLayerHeight = 0.58f;
        public const float kSettleStore = 1f, kSettleLimit = 10f;
        public const float kStillMotion = 0.4f, kMotionPreset = 4.6f;
        public const float kCollapseWait = 4f, kTiltLimit = 8f, kShieldHeadStart = 3f;
        public const float kPushPitch = 20f, kMotionRate = 60f;
        public const float kEntryBoost = 2.5f, kFrameBoost = 1.5f;
        // The forced collapse strengthens gravity every frame; beyond this
        // magnitude it would soon overflow to infinity and poison the physics.
        public const float kMaxGravity = 100f;
        // Below this time scale (a panel has stopped time) no phase runs.
        public const float kStoppedTimeScale = 0.1f;

        // Scene data: the prefab that the quad builder makes text quads of.
        public Object TextQuadPrefab;

        public float collapseTimer;
        public bool clockWasRunning;
        public int targetSaveSlot;
        public float settleTimer;

        // The registry, rewritten by every start.
        public static ApplicationController AppControl;
        public static AsyncPlayClient OnlineClient;
        public static PointerInput Pointer;
        public static CameraOrbit Orbit;
        public static DragViewAssist DragAssist;
        public static DeviceAttitudeReader Attitude;
        public static KeyboardCameraInput KeyboardCamera;
        public static TowerBuilder Builder;
        public static GameClock Clock;
        public static TowerBlock Block;
        public static BlockPicker Picker;
        public static TowerSaveState SaveState;
        public static TurnState Turns;
        public static RandomTargetMode TargetMode;
        public static HintOverlay Hint;
        public static QuadMarkerSpawner StartBanner;
        public static BlockPushController Pusher;
        public static BlockReturner Returner;
        public static BlockPlacer Placer;
        public static TiltGravity Tilt;
        public static int PreviousState;
        public static int State;
        public static int ResumeState;

        // The badge panel of the information display: shown when a badge is
        // earned in this game, cleared when the next turn begins.
        public static bool BadgePanelShown;
        private static int s_BadgesSeen;

        void Start()
        {
            GameObject application = GameObject.Find(TowerBuilder.kApplicationObject);
            AppControl = null;
            OnlineClient = null;
            if (application != null)
            {
                AppControl = (ApplicationController)application.GetComponent(typeof(ApplicationController));
                OnlineClient = (AsyncPlayClient)application.GetComponent(typeof(AsyncPlayClient));
            }
            Clock = (GameClock)GetComponent(typeof(GameClock));
            Builder = (TowerBuilder)GetComponent(typeof(TowerBuilder));
            SaveState = (TowerSaveState)GetComponent(typeof(TowerSaveState));
            Turns = (TurnState)GetComponent(typeof(TurnState));
            Block = (TowerBlock)GetComponent(typeof(TowerBlock));
            Picker = (BlockPicker)GetComponent(typeof(BlockPicker));
            StartBanner = (QuadMarkerSpawner)GetComponent(typeof(QuadMarkerSpawner));
            Pusher = (BlockPushController)GetComponent(typeof(BlockPushController));
            Returner = (BlockReturner)GetComponent(typeof(BlockReturner));
            Placer = (BlockPlacer)GetComponent(typeof(BlockPlacer));
            Tilt = (TiltGravity)GetComponent(typeof(TiltGravity));
            Tilt.targetGravityY = kGravity;
            Pointer = (PointerInput)GetComponent(typeof(PointerInput));
            TargetMode = (RandomTargetMode)GetComponent(typeof(RandomTargetMode));
            Hint = null;

            Camera main = Camera.main;
            GameObject eye = main.gameObject;
            Orbit = (CameraOrbit)eye.GetComponent(typeof(CameraOrbit));
            DragAssist = (DragViewAssist)eye.GetComponent(typeof(DragViewAssist));
            Attitude = (DeviceAttitudeReader)eye.GetComponent(typeof(DeviceAttitudeReader));
            Attitude.enabled = false;
            KeyboardCamera = (KeyboardCameraInput)eye.GetComponent(typeof(KeyboardCameraInput));

            ProfileManager.fullMotionEnabled = false;
            ProfileManager.changeCount += 1;
            Attitude.enabled = false;
            MotLibPlugin.MotLib_Stop();
            GameSnapshot.Init();

            StartBanner.enabled = false;
            Pusher.enabled = false;
            Placer.enabled = false;
            Tilt.enabled = false;
            Turns.enabled = false;
            TargetMode.enabled = false;

            QuadBuilder.textPrefab = (GameObject)TextQuadPrefab;
            HudSetup.SetUp();
            if (HasApp && (IsClassicGame() || IsLocalGame() || IsOnlineGame()))
                gameObject.AddComponent(typeof(TowerHeightMarker));
            Orbit.SetMode(1);
            State = kIdle;
            ResumeState = kIdle;
            PreviousState = kIdle;
            BadgePanelShown = false;
            s_BadgesSeen = AchievementTracker.badgesThisGame;
            Clock.Stop();
            Builder.Initialise();
        }

        // ---- game modes ----

        private static bool HasApp
        {
            get { return AppControl != null; }
        }

        private static bool IsTargetGame()
        {
            return AppControl.IsSoloModeA();
        }

        private static bool IsClassicGame()
        {
            return AppControl.IsSoloModeB();
        }

        private static bool IsLocalGame()
        {
            return AppControl.IsDuoModeA();
        }

        private static bool IsOnlineGame()
        {
            return AppControl.IsDuoModeB();
        }

        private static bool OpponentMoveDue()
        {
            return OnlineClient.HasCurrentGame() && OnlineClient.IsOpponentMoveWaiting();
        }

        // The side of the tower the turn is played from: layers alternate
        // their direction, so the side follows the top layer index.
        private static int CurrentSide()
        {
            return Builder.layerCount % 2;
        }

        // ---- per frame ----

        void Update()
        {
            Pointer.UpdatePointers();
            if (Time.timeScale < kStoppedTimeScale)
                return;
            Builder.UpdateTower();
            switch (State)
            {
            case kReady:
                StartBanner.CountDown();
                break;
            case kCollapsing:
                UpdateCollapsing();
                break;
            case kPushing:
                Pusher.UpdatePush();
                break;
            case kReturning:
                Returner.Step();
                break;
            case kPlacing:
                Placer.UpdatePlacement();
                break;
            case kTilting:
                Tilt.UpdateTilt();
                if (Tilt.elapsed > kTiltLimit)
                    EnterCollapsing();
                break;
            case kSettling:
                UpdateSettling();
                break;
            case kGameOver:
                UpdateGameOver();
                break;
            case kMessage:
                UpdateMessage();
                break;
            case kReplay:
                UpdateMoveReplay();
                break;
            case kForcedCollapse:
                ScaleGravity(kFrameBoost);
                break;
            }
            ShowEarnedBadge();
        }

        // A badge earned since the last look shows the badge panel with the
        // newest badge's title, except once the game is over: the results
        // menu has the screen then.
        private void ShowEarnedBadge()
        {
            int earned = AchievementTracker.badgesThisGame;
            if (earned == s_BadgesSeen)
                return;
            bool more = earned > s_BadgesSeen;
            s_BadgesSeen = earned;
            if (!more || State == kGameOver || State == kResults || HudSetup.infoTextDisplay == null)
                return;
            string title = ProfileManager.AchievementTitle(AchievementTracker.lastBadgeThisGame);
            HudSetup.infoTextDisplay.ShowBadgePanel(title != null ? title : "");
            BadgePanelShown = true;
        }

        public static void ClearBadgePanel()
        {
            if (!BadgePanelShown)
                return;
            BadgePanelShown = false;
            if (HudSetup.infoTextDisplay == null)
                return;
            HudSetup.infoTextDisplay.HideInfoTexts();
            HudSetup.infoTextDisplay.HideIcons();
        }

        // Gravity's y multiplied by the factor (x and z kept), its magnitude
        // held at kMaxGravity.
        public static void ScaleGravity(float factor)
        {
            Vector3 g = Physics.gravity;
            g.y *= factor;
            float length = g.length;
            if (length > kMaxGravity)
                g = g * (kMaxGravity / length);
            Physics.gravity = g;
        }

        // ---- state operations ----

        public int GetState()
        {
            return State;
        }

        public void SetState(int next)
        {
            switch (State)
            {
            case kPushing:
                Pusher.enabled = false;
                break;
            case kPlacing:
                if (next != kTilting)
                    Placer.ResetView();
                break;
            case kTilting:
                Orbit.SetMode(1);
                break;
            }
            PreviousState = State;
            State = next;
            switch (next)
            {
            case kResults:
                ClearBadgePanel();
                DragAssist.enabled = false;
                KeyboardCamera.enabled = false;
                HudSetup.TearDown();
                HudSetup.AddInGameMenu();
                break;
            case kReady:
                StartBanner.PrepareStart(HasApp && IsOnlineGame() && OnlineClient != null && OpponentMoveDue());
                break;
            case kPushing:
                Pusher.enabled = true;
                Pusher.BeginPush();
                break;
            case kReturning:
                Returner.Begin();
                break;
            case kPlacing:
                Placer.PlaceOnTop();
                break;
            case kTilting:
                EnterTiltingState();
                break;
            case kCollapsing:
                EnterCollapsingState();
                break;
            case kSettling:
                settleTimer = 0f;
                Block.ReleaseAll();
                Block.FuseSettledLayers(0, Builder.layerCount - 2, 6);
                Builder.ClearLayer(Builder.layerCount - 1);
                break;
            case kReplay:
                BeginMoveReplay();
                break;
            case kTurnSubmitted:
                GameSnapshot.SetState(kTurnSubmitted);
                break;
            case kForcedCollapse:
                ScaleGravity(kEntryBoost);
                break;
            }
        }

        private void EnterTiltingState()
        {
            if (HasApp && IsOnlineGame())
            {
                GameSnapshot.SetState(PreviousState);
                if (OnlineClient.IsMyTurn())
                {
                    OnlineClient.SetGameEnded();
                    InGameInterface.ShowScore(OnlineClient.GetTallyA() + OnlineClient.GetTallyB());
                    GameSnapshot.StoreTower();
                }
            }
            if (HasApp && IsTargetGame())
            {
                TargetMode.EndPopup();
                if (!TargetMode.shieldPending)
                {
                    TargetMode.EndMode();
                    TargetMode.enabled = false;
                }
            }
            Tilt.BeginTilt();
        }

        private void EnterCollapsingState()
        {
            Clock.Stop();
            collapseTimer = 0f;
            if (HasApp && IsTargetGame() && TargetMode.shieldPending)
                collapseTimer += kShieldHeadStart;
            if (HasApp && IsOnlineGame() && OnlineClient.IsMyTurn() && PreviousState != kTilting)
            {
                GameSnapshot.SetState(kCollapsing);
                OnlineClient.SetGameEnded();
                GameSnapshot.StoreTower();
            }
        }

        // The move replay sequencer of an online game plugs in here: its
        // start (with the layers released before its camera starts) and its
        // per-frame step, which ends by entering ForcedCollapse or calling
        // NextTurn.
        // The received move is replayed before the turn is played; the
        // sequencer releases the layer groups itself.
        private void BeginMoveReplay()
        {
            CameraSequencer.CacheComponents();
            CameraSequencer.Begin();
        }

        private void UpdateMoveReplay()
        {
            if (!CameraSequencer.UpdateSequence())
                return;
            if (CameraSequencer.EndsInCollapse)
            {
                SetState(kForcedCollapse);
                // The opponent's move felled the tower: the game is over and
                // its results wait for the tap that confirms the end (the
                // client goes from the level's readiness to 17, not 8).
                if (HasApp && IsOnlineGame())
                    OnlineClient.SetGamePhase(7);
            }
            else
            {
                NextTurn();
                // The opponent's move is shown: the player's turn begins.
                if (HasApp && IsOnlineGame())
                    OnlineClient.SetGamePhase(7);
            }
        }

        public void EnterReady()
        {
            SetState(kReady);
        }

        public void EnterPushing()
        {
            SetState(kPushing);
        }

        public void EnterPlacing()
        {
            SetState(kPlacing);
        }

        public void EnterTilting()
        {
            SetState(kTilting);
        }

        public void EnterCollapsing()
        {
            SetState(kCollapsing);
        }

        public void ShowMessageThenResume(int state)
        {
            ResumeState = state;
            SetState(kMessage);
        }

        // ---- phases ----

        private void ResetGravity()
        {
            Vector3 g = Physics.gravity;
            g.y = kGravity;
            Physics.gravity = g;
            Tilt.targetGravityY = kGravity;
        }

        public void UpdateCollapsing()
        {
            collapseTimer += Time.deltaTime;
            Tilt.UpdateTilt();
            if (collapseTimer <= kCollapseWait)
                return;
            collapseTimer = 0f;
            if (HasApp && IsLocalGame())
            {
                if (Turns.EliminateCurrentPlayer())
                {
                    ResetGravity();
                    RestoreTower();
                    EndTurn();
                }
                else
                    SetState(kGameOver);
                return;
            }
            if (HasApp && IsTargetGame())
            {
                if (TargetMode.shieldPending)
                {
                    ResetGravity();
                    RestoreTower();
                    EnterPushing();
                    TargetMode.ConsumeShield();
                }
                else
                {
                    TargetMode.enabled = false;
                    SetState(kGameOver);
                }
                return;
            }
            if (HasApp && IsOnlineGame() && !OnlineClient.gameEnded)
                InGameInterface.ShowTurnEnd();
            SetState(kGameOver);
        }

        public void UpdateSettling()
        {
            bool early = settleTimer < kSettleStore;
            settleTimer += AppControl.GetRealDeltaTime();
            if (early && settleTimer >= kSettleStore)
                SaveState.CaptureState(1);
            if (Builder.wobble < kStillMotion || settleTimer > kSettleLimit)
                EndTurn();
        }

        public void UpdateMessage()
        {
            if (!Pointer.WasReleased(0))
                return;
            InfoTextDisplay.HideMessage();
            InfoTextDisplay.HideBackdrop();
            SetState(ResumeState);
            Clock.Resume();
        }

        public void UpdateGameOver()
        {
            if (IsClassicGame())
            {
                AppControl.SetResultCountA(Builder.layerCount);
                AppControl.SetResultValueA(Clock.GetTotalMinutes());
            }
            else if (IsTargetGame())
            {
                AppControl.SetResultCountA(TargetMode.totalScore);
                AppControl.SetResultValueA(Clock.GetTotalMinutes());
            }
            if (IsOnlineGame())
            {
                if (OnlineClient.resultText != null || OnlineClient.gameEnded)
                    SetState(kResults);
            }
            else
                SetState(kResults);
        }

        // ---- turn flow ----

        public void BeginFromSplash()
        {
            if (HasApp && IsOnlineGame() && OnlineClient != null && OpponentMoveDue())
                GameSnapshot.Load(GameSnapshot.kFileName);
            EnterReady();
        }

        public void StartPlay()
        {
            targetSaveSlot = 0;
            if (HasApp && IsLocalGame())
            {
                Turns.BeginGame(AppControl.GetSessionPlayerCount());
                Clock.Reset();
                Clock.Resume();
            }
            if (HasApp && IsTargetGame())
            {
                TargetMode.BeginMode();
                TargetMode.enabled = true;
            }
            if (HasApp && IsClassicGame())
            {
                Clock.Reset();
                Clock.Resume();
            }
            if (HasApp && IsOnlineGame())
            {
                if (OnlineClient.HasCurrentGame() && OnlineClient.IsOpponentMoveWaiting())
                {
                    Clock.Stop();
                    Clock.SetFromMinutes(OnlineClient.GetElapsedMinutes());
                    SetState(kReplay);
                }
                else if (OnlineClient.HasCurrentGame() && OnlineClient.gameEnded)
                {
                    // The opponent ended the game (resigned) and left no
                    // move: there is no turn to play, only its result, which
                    // waits for the tap that confirms the end (the client
                    // goes from the level's readiness to 17).
                    OnlineClient.SetGamePhase(7);
                    SetState(kGameOver);
                }
                else if (OnlineClient.HasCurrentGame())
                {
                    NextTurn();
                    OnlineClient.SetGamePhase(7);
                }
                else
                    NextTurn();
            }
            else
            {
                NextTurn();
                if (!ProfileManager.GetFlag7() && !(HasApp && IsLocalGame()))
                {
                    if (Hint == null)
                    {
                        GameObject hud = GameObject.Find(kHudObject);
                        if (hud != null)
                            Hint = (HintOverlay)hud.AddComponent(typeof(HintOverlay));
                    }
                    if (Hint != null)
                    {
                        Hint.Resume();
                        Hint.Begin();
                    }
                }
            }
            KeyboardCamera.enabled = true;
        }

        public void NextTurn()
        {
            ClearBadgePanel();
            if (IsClassicGame())
                HudSetup.ShowSide(CurrentSide());
            if (IsOnlineGame())
            {
                HudSetup.ShowSide(CurrentSide());
                GameSnapshot.Record.State = 0;
                SaveState.CaptureState(0);
                AppControl.SetResultCountB(Builder.layerCount);
                EnterPushing();
                AchievementTracker.Evaluate(31, 0);
                return;
            }
            if (IsLocalGame())
            {
                // The tower as the turn begins, for a collapse to go back to.
                SaveState.CaptureState(0);
                string name = AppControl.GetPlayerName(Turns.currentPlayer);
                InfoTextDisplay.ShowMessage(name);
                InGameInterface.ShowPlayer(name);
                ShowMessageThenResume(kPushing);
                return;
            }
            EnterPushing();
        }

        public void ConfirmMove()
        {
            if (HasApp && (IsOnlineGame() || IsLocalGame()))
            {
                if (IsOnlineGame())
                    InGameInterface.ShowScore(OnlineClient.GetTallyA() + OnlineClient.GetTallyB()
                                              + OnlineClient.GetTallyC());
                SetState(kSettling);
                Builder.wobble = kMotionPreset;
                GameSnapshot.Record.State = 3;
            }
            else
                EndTurn();
            AchievementTracker.Evaluate(2, 0);
        }

        public void EndTurn()
        {
            Builder.UpdateTopLayer();
            TowerBuilder.balanceCursor = Builder.layerCount;
            if (HasApp && IsOnlineGame())
            {
                GameSnapshot.Record.State = 3;
                AppControl.SetResultCountB(Builder.layerCount);
                AppControl.SetResultValueB(Clock.GetTotalMinutes());
                OnlineClient.SetGamePhase(12);
                InGameInterface.ShowTurnEnd();
                SetState(kTurnSubmitted);
                return;
            }
            if (HasApp && IsLocalGame())
            {
                Turns.AdvanceTurn();
                NextTurn();
                return;
            }
            if (HasApp && IsTargetGame())
            {
                SaveState.CaptureState(targetSaveSlot);
                targetSaveSlot = 1 - targetSaveSlot;
                if (Builder.layerCount == 18 && CurrentSide() == 1)
                    SaveState.CaptureState(targetSaveSlot);
                NextTurn();
                return;
            }
            NextTurn();
        }

        public void RestoreTower()
        {
            Physics.gravity = new Vector3(0f, Physics.gravity.y, Physics.gravity.z);
            Physics.gravity = new Vector3(Physics.gravity.x, kGravity, Physics.gravity.z);
            Physics.gravity = new Vector3(Physics.gravity.x, Physics.gravity.y, 0f);
            SceneLighting.HideOverlay();
            Picker.Deselect();
            Block.ReleaseAll();
            Block.ReleaseEveryLayer();
            Builder.RemoveDragWatchers();
            Builder.RemoveLooseBlocks();
            if (HasApp && IsTargetGame())
            {
                SaveState.RestoreState(targetSaveSlot);
                TargetMode.historyCount = Builder.layers[Builder.layerCount].blockCount;
            }
            else
                SaveState.RestoreState(0);
            // The restored layers keep their blocks; only their bodies'
            // state (layer bodies, fused runs) starts afresh.
            for (int j = 0; j < Builder.layers.Length; ++j)
                Builder.ClearLayer(j);
            Block.FuseLayers(0, Builder.layerCount, Builder.layerCount);
            Builder.UpdateTopLayer();
            Builder.ReapplyAllLayerFriction();
            // The balance sweep starts afresh: what it summed of the fallen
            // tower would tilt the restored one.
            Builder.ResetBalance();
            TowerBuilder.balanceCursor = Builder.layerCount;
            Orbit.targetCentre = new Vector3(0f, Builder.layerCount * kLayerHeight - 2f, 0f);
            Orbit.SetMode(1);
            Picker.Deselect();
        }

        // Leaves play: the tower is taken down (its blocks parked, inactive)
        // before the level goes. The blocks are not destroyed here: the
        // level's unloading takes them, and destroying the blocks of fused
        // layers while the physics runs on leaves the physics kit an actor
        // of a destroyed body, which the next contact report reaches.
        public void Restart()
        {
            DisableDeviceMotion();
            HudSetup.TearDown();
            State = kIdle;
            Builder.ResetTower();
            SceneLighting.DestroySceneObjects();
            if (Hint != null)
            {
                Hint.Finish();
                Hint = null;
            }
        }

        // ---- panels ----

        // Play left for another application (a window losing the focus, the
        // phone's home button) comes back to the pause panel: the game
        // stands still visibly until the player resumes it, the first game's
        // tutorial too. Nothing opens over another panel, the results or a
        // falling tower (whose end the panel would hold up).
        void OnApplicationPause(bool paused)
        {
            if (!paused || !CanOpenButtonPanel())
                return;
            if (State == kIdle || State == kGameOver || State == kResults || State == kTurnSubmitted)
                return;
            OpenButtonPanel();
        }

        // Whether the game may pause now, asked by everything that opens the
        // pause panel (the HUD's pause button, the back and menu keys, the
        // application leaving): not over the pause panel itself or the share
        // panel, and not while the tower tilts or falls.
        public bool CanOpenButtonPanel()
        {
            return HudSetup.hudButtonPanel != null && !IsButtonPanelOpen() && !IsShareScreenOpen() && State != kTilting
                   && State != kCollapsing;
        }

        // The back and menu keys, read by the HUD alone: they close the pause
        // panel when it is open and else open it where the game may pause.
        public void TogglePause()
        {
            if (IsButtonPanelOpen())
                HudSetup.hudButtonPanel.ResumeByKey();
            else if (CanOpenButtonPanel())
                OpenButtonPanel();
        }

        // Pausing stops time and the clock; the game state stays as it is.
        public void OpenButtonPanel()
        {
            if (!CanOpenButtonPanel())
                return;
            if (!IsClassicGame() && IsTargetGame())
                TargetMode.EndPopup();
            HudSetup.ShowButtonPanel();
            DragAssist.enabled = false;
            KeyboardCamera.enabled = false;
            StopTime();
        }

        public void CloseButtonPanel()
        {
            if (!IsButtonPanelOpen())
                return;
            HudSetup.hudButtonPanel.HidePanel();
            KeyboardCamera.enabled = true;
            RestartTime();
        }

        public void CloseInGameMenu()
        {
            if (HudSetup.inGameMenu == null || !HudSetup.inGameMenu.enabled)
                return;
            HudSetup.inGameMenu.Hide();
            Time.timeScale = 1f;
            HudSetup.SetUp();
            if (clockWasRunning)
                Clock.Resume();
        }

        // A screenshot share: the share panel captures the next frame and
        // shows itself; time stands still until it closes. Nothing while one
        // runs, or while the panel refuses (a capture still pending).
        public void OpenShareScreen()
        {
            ScreenshotShare share = HudSetup.screenshotShare;
            if (share == null || share.enabled)
                return;
            share.BeginShare();
            if (!share.enabled)
                return;
            if (DragAssist != null)
                DragAssist.enabled = false;
            StopTime();
        }

        public void CloseShareScreen()
        {
            ScreenshotShare share = HudSetup.screenshotShare;
            if (share == null || !share.enabled)
                return;
            share.HideShare();
            // However it ended (the close button, the back key, a capture
            // still pending), the next share starts afresh.
            ScreenshotShare.shareState = 0;
            RestartTime();
        }

        private void StopTime()
        {
            // The ring of the tap that paused would stand still over the
            // panel for as long as time does: it ends with the pause.
            if (Pusher != null)
                Pusher.tapRingActive = false;
            clockWasRunning = Clock.IsRunning();
            Clock.Stop();
            Time.timeScale = 0f;
        }

        private void RestartTime()
        {
            Time.timeScale = 1f;
            if (clockWasRunning)
                Clock.Resume();
        }

        public bool IsButtonPanelOpen()
        {
            return HudSetup.hudButtonPanel != null && HudSetup.hudButtonPanel.enabled;
        }

        public bool IsShareScreenOpen()
        {
            return HudSetup.screenshotShare != null && HudSetup.screenshotShare.enabled;
        }

        public bool IsHintShown()
        {
            return Hint != null && Hint.enabled;
        }

        // ---- device motion ----

        public void EnableDeviceMotion()
        {
            if (MotLibPlugin.MotLib_IsFullMotionSupported())
                MotLibPlugin.MotLib_StartFullMotion(kMotionRate);
            Attitude.CaptureReference();
            Attitude.enabled = true;
        }

        public void DisableDeviceMotion()
        {
            Attitude.enabled = false;
            MotLibPlugin.MotLib_Stop();
            if (State == kPushing)
                Orbit.targetPitch = kPushPitch;
        }
    }
}
