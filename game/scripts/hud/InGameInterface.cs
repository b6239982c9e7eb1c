using System.Globalization;
using MirelEngine;

namespace Vexil
{
    // The touch interface over the play field while a tower game runs (game
    // types 31, 32 and 33): a strip of atlas sprites drawn as one quad mesh
    // on the HUD camera (the counter panel, the pause button, the
    // motion-camera switch, the screenshot button, a stack of three sprites
    // and a two-digit layer counter), the game clock and a status line. The
    // HUD set-up adds it to the HUD object. Every frame it keeps its
    // elements in step with the game and turns taps on its quads into
    // actions; the back and menu keys open the pause panel.
    //
    // The multi-player overlays plug into the frame step through the partial
    // methods UpdateOverlays and SwayStack; without them those steps do
    // nothing.
    public partial class InGameInterface : MonoBehaviour
    {
        public const int kQuadCount = 15;
        public const float kDepth = 5f;
        // The keys that open the pause panel: escape (the hardware back key)
        // and menu.
        public const int kBackKey = 27, kMenuKey = 319;
        // Game states in which neither keys nor taps react.
        public const int kSettlingState = 4, kReplayState = 15;
        public const int kPushingState = 5;
        // Achievement events: the motion-camera switch, the record marker shown.
        public const int kMotionSwitchEvent = 46, kRecordMarkerEvent = 66;
        // Device types without a screenshot button.
        private static readonly int[] kNoScreenshotPlatforms = { 0, 1, 4, 5, 6, 13 };
        public const string kClockCaption = "00:00";
        public const string kStatusCaption = "Status";
        public const string kWaitingCaption = "Waiting";
        public const string kCounterCaption = "0";
        public const string kPromptCaption = "Your move";
        public const string kPanelTopCaption = "Send a message";
        public const string kPanelBottomCaption = "or write one";
        public const string kReceivedCaption = "Message";
        public const string kPlaceholderText = "Write here";
        public const string kPromptButtonPaths0 = "Hud/PromptYes", kPromptButtonPaths1 = "Hud/PromptNo";
        public const string kBannerPath = "Hud/TurnBanner";

        public static int hudLayer = 9;
        public static Camera hudCamera;
        public static InfoTextDisplay infoDisplay;

        public ApplicationController appController;
        public AsyncPlayClient asyncClient;
        public GameplayController gameplayController;
        public TowerBuilder towerBuilder;
        public PointerInput pointerInput;
        public GameClock gameClock;
        public DeviceAttitudeReader attitudeReader;
        public QuadMesh hudMesh;
        public bool[] quadVisible;
        public TextQuad clockText, statusText, detailText, promptText, waitingText, counterText, panelTopText,
            panelBottomText, receivedText;
        public ImageQuad[] promptButtons;
        public Texture2D[] promptButtonTextures;
        public ImageQuad bannerQuad;
        public Texture2D bannerTexture;
        public Texture2D[] pictureTextures;
        public ImageQuad[] pictureQuads;
        public Texture2D writeButtonTexture, skipButtonTexture;
        public ImageQuad writeButtonQuad, skipButtonQuad;
        public Texture2D receivedPicture;
        public ImageQuad receivedPictureQuad;
        public string placeholderText;
        public string messageText;
        public int pictureCount;
        public int gridColumns;
        public int gridRows;
        public Rect gridRect;
        public bool panelOpen;
        public int shownLayerCount;
        public int shownSecond;
        public int statusState, overlayState;
        public float[] swayPhases;
        public float swayBaseX;
        public Vector3 bubbleCentre;
        public bool promptOpen, waitingShown;
        public float dotsPhase;
        public float bannerTime;
        // The quad under pointer 0 when it went down and when it came up; -1
        // none. Both go back to -1 after every release, so that a release
        // acts only on the press of its own touch.
        public int pressedQuad = -1, releasedQuad = -1;

        public InGameInterface()
        {
            quadVisible = new bool[16];
            for (int i = 0; i <= 14; ++i)
                quadVisible[i] = i != 6 && i != 7;
            pictureCount = 6;
            gridColumns = 3;
            gridRows = pictureCount / gridColumns;
            placeholderText = kPlaceholderText;
        }

        // ---- the strip's sprites ----

        private static Vector2 Size(int sprite)
        {
            return InfoTextDisplay.atlasHalfSizes[sprite];
        }

        private void PlaceLeft(int quad, int sprite, float right, float top, float scale)
        {
            Vector2 s = Size(sprite) * scale;
            QuadBuilder.SetQuadLeft(hudMesh, quad, new Vector3(right - s.x, top - s.y, kDepth), new Vector3(s.x, s.y, 0f));
        }

        private void PlaceRight(int quad, int sprite, float right, float top)
        {
            Vector2 s = Size(sprite);
            QuadBuilder.SetQuadRight(hudMesh, quad, new Vector3(right - s.x, top - s.y, kDepth), new Vector3(s.x, s.y, 0f));
        }

        private void PlaceCentred(int quad, float x, float y, int sizeSprite)
        {
            Vector2 s = Size(sizeSprite);
            QuadBuilder.SetQuadCentred(hudMesh, quad, new Vector3(x, y, kDepth), new Vector3(s.x, s.y, 0f));
        }

        private void SetSprite(int quad, int sprite)
        {
            QuadBuilder.SetUvFromTexture(hudMesh, quad, InfoTextDisplay.atlasRects[sprite]);
        }

        private static bool IsOnline(ApplicationController app)
        {
            return app != null && app.IsDuoModeB();
        }

        private static bool IsMultiPlayer(ApplicationController app)
        {
            return app != null && (app.IsDuoModeB() || app.IsDuoModeA());
        }

        private TextQuad MakeText(string text)
        {
            return QuadBuilder.CreateTextQuad(text, hudLayer);
        }

        private static void Place(TextQuad quad, float x, float y, float z)
        {
            quad.gameObject.transform.position = QuadBuilder.ToScreenFraction(new Vector3(x, y, z));
        }

        private static void Place(ImageQuad quad, float x, float y, float z)
        {
            quad.gameObject.transform.position = QuadBuilder.ToScreenFraction(new Vector3(x, y, z));
        }

        private ImageQuad MakeImage(Texture2D texture)
        {
            Vector2 scale = ApplicationController.layoutScale;
            return QuadBuilder.CreateImageQuad(texture, hudLayer, scale.x, scale.y);
        }

        private static Texture2D LoadTexture(string path)
        {
            return (Texture2D)Resources.Load(path);
        }

        // ---- start-up ----

        void Start()
        {
            GameObject application = GameObject.Find(TowerBuilder.kApplicationObject);
            appController = (ApplicationController)application.GetComponent(typeof(ApplicationController));
            GameObject field = GameObject.Find(BlockPicker.kPlayFieldObject);
            gameplayController = (GameplayController)field.GetComponent(typeof(GameplayController));
            towerBuilder = (TowerBuilder)field.GetComponent(typeof(TowerBuilder));
            pointerInput = (PointerInput)field.GetComponent(typeof(PointerInput));
            gameClock = (GameClock)field.GetComponent(typeof(GameClock));
            attitudeReader = (DeviceAttitudeReader)Camera.main.gameObject.GetComponent(typeof(DeviceAttitudeReader));
            bool online = IsOnline(appController);

            clockText = MakeText(kClockCaption);
            statusText = MakeText(kStatusCaption);
            SetStatusText("");
            if (online)
            {
                waitingText = MakeText(kWaitingCaption);
                counterText = MakeText(kCounterCaption);
                detailText = MakeText("");
                promptText = MakeText(kPromptCaption);
                panelTopText = MakeText(kPanelTopCaption);
                panelBottomText = MakeText(kPanelBottomCaption);
                receivedText = MakeText(kReceivedCaption);
                foreach (TextQuad quad in new TextQuad[] { waitingText, promptText, panelTopText, panelBottomText,
                                                           receivedText })
                    quad.gameObject.active = false;
            }

            GameObject hud = GameObject.Find(GameplayController.kHudObject);
            hudCamera = (Camera)hud.GetComponent(typeof(Camera));
            infoDisplay = (InfoTextDisplay)hud.GetComponent(typeof(InfoTextDisplay));
            infoDisplay.ApplyTextStyle(clockText);
            infoDisplay.ApplyTextStyle(statusText);
            if (online)
                foreach (TextQuad quad in new TextQuad[] { waitingText, counterText, detailText, promptText, panelTopText,
                                                           panelBottomText, receivedText })
                    infoDisplay.ApplyTextStyle(quad);

            BuildStrip(online);

            if (online)
                SetUpOnline();
            Place(clockText, 224f, 446f, 4f);
            Place(statusText, 8f, 416f, 4f);
            shownLayerCount = towerBuilder.layerCount;
            shownSecond = -10;
            statusText.gameObject.active = false;
            if (IsMultiPlayer(appController))
                statusText.gameObject.active = true;
            if (System.Array.IndexOf(kNoScreenshotPlatforms, SysInfoLibPlugin.SI_GetPlatform()) >= 0)
                HideQuad(13);
            if (!MotLibPlugin.MotLib_IsFullMotionSupported())
                HideQuad(2);
            QuadBuilder.UpdateVertices(hudMesh);
            pressedQuad = -1;
            releasedQuad = -1;
        }

        // The mesh of 15 atlas quads: sprites, placements, and which start hidden.
        private void BuildStrip(bool online)
        {
            hudMesh = QuadBuilder.BuildQuadMesh(kQuadCount, infoDisplay.atlasMaterial);
            SetSprite(0, 0);
            SetSprite(1, 1);
            SetSprite(2, ProfileManager.fullMotionEnabled ? 8 : 7);
            for (int i = 3; i <= 5; ++i)
                SetSprite(i, i);
            SetSprite(6, 27);
            SetSprite(7, 34);
            bool multi = IsMultiPlayer(appController);
            if (multi)
            {
                for (int i = 8; i <= 10; ++i)
                    SetSprite(i, i - 5);
                SetSprite(11, 36);
            }
            SetSprite(12, 37);
            if (online)
                SetSprite(14, 6);
            else
                SetSprite(13, 9);

            PlaceLeft(0, 0, Size(0).x, 480f, 1f);
            PlaceRight(1, 1, 320f, 480f);
            PlaceRight(2, 8, 315f, 45f);
            PlaceLeft(3, 3, 76f, 464f, 1f);
            PlaceLeft(4, 4, 74f, 472f, 1f);
            PlaceLeft(5, 5, 72f, 480f, 1f);
            float s = QuadBuilder.horizontalScale;
            PlaceCentred(6, 72f / s, 460f, 29);
            PlaceCentred(7, 92f / s, 460f, 34);

            if (online)
            {
                PlaceLeft(14, 6, Size(6).x, Size(6).y, 1f);
                HideQuad(13);
            }
            else
            {
                PlaceLeft(13, 9, 45f, 45f, 1f);
                HideQuad(14);
            }
            if (multi)
            {
                swayBaseX = 120f;
                swayPhases = new float[3];
                for (int i = 2; i >= 0; --i)
                    swayPhases[i] = Random.Range(0f, 2f * (float)System.Math.PI);
                PlaceLeft(8, 3, swayBaseX, 34f, 1f);
                PlaceLeft(9, 4, swayBaseX, 42f, 1f);
                PlaceLeft(10, 5, swayBaseX, 50f, 1f);
                PlaceLeft(11, 36, 246f, 32f, 1.5f);
                for (int i = 8; i <= 11; ++i)
                    HideQuad(i);
            }
        }

        // The online game's texts, prompt buttons, bubble and turn banner.
        private void SetUpOnline()
        {
            GameObject application = GameObject.Find(TowerBuilder.kApplicationObject);
            asyncClient = (AsyncPlayClient)application.GetComponent(typeof(AsyncPlayClient));
            bubbleCentre = new Vector3(215f, 42f, 0f);
            PlaceLeft(12, 37, 215f, 42f, 1f);
            Place(waitingText, 120f, 220f, 4f);
            Place(panelTopText, 90f, 370f, 4f);
            Place(panelBottomText, 70f, 175f, 4f);
            Place(promptText, 8f, 412f, 4f);
            promptText.gameObject.active = false;
            promptButtonTextures = new Texture2D[] { LoadTexture(kPromptButtonPaths0), LoadTexture(kPromptButtonPaths1) };
            promptButtons = new ImageQuad[2];
            for (int i = 0; i < 2; ++i)
            {
                promptButtons[i] = MakeImage(promptButtonTextures[i]);
                Place(promptButtons[i], i == 0 ? 55f : 200f, 223f, 5f);
                promptButtons[i].gameObject.active = false;
            }
            bannerTime = 0f;
            HideQuad(12);
            statusState = 0;
            overlayState = 0;
            promptOpen = false;
            waitingShown = false;
            dotsPhase = 0f;
            bannerTexture = LoadTexture(kBannerPath);
            bannerQuad = MakeImage(bannerTexture);
            Place(bannerQuad, 160f - bannerTexture.width / 4, 240f, 5f);
            bannerQuad.gameObject.active = false;
            SetOnlineCounter(asyncClient.GetFirstResultValue() + asyncClient.GetSecondResultValue());
            Place(counterText, 25f / QuadBuilder.horizontalScale, 22f, 4f);
        }

        // ---- operations ----

        public void HideQuad(int i)
        {
            if (!quadVisible[i])
                return;
            QuadBuilder.MirrorQuad(hudMesh, i);
            quadVisible[i] = false;
        }

        public void ShowQuad(int i)
        {
            if (quadVisible[i])
                return;
            QuadBuilder.MirrorQuad(hudMesh, i);
            quadVisible[i] = true;
        }

        public void ToggleQuad(int i)
        {
            QuadBuilder.MirrorQuad(hudMesh, i);
            quadVisible[i] = !quadVisible[i];
        }

        public void SetStatusText(string text)
        {
            statusText.guiText.text = text;
        }

        public void ShowLayerDigits()
        {
            int tens = shownLayerCount / 10;
            int units = shownLayerCount - 10 * tens;
            QuadBuilder.SetUvFromTexture(hudMesh, 6, InfoTextDisplay.atlasRects[26 + tens]);
            QuadBuilder.SetUvFromTexture(hudMesh, 7, InfoTextDisplay.atlasRects[26 + units]);
            QuadBuilder.UpdateVertices(hudMesh);
        }

        public void UpdateMotionIcon()
        {
            if (!ProfileManager.fullMotionEnabled)
            {
                SetSprite(2, 7);
                gameplayController.DisableDeviceMotion();
            }
            else
            {
                SetSprite(2, 8);
                PlaceRight(2, 8, 315f, 45f);
                ProfileManager.SetFlag0(true);
                gameplayController.EnableDeviceMotion();
            }
            QuadBuilder.UpdateVertices(hudMesh);
        }

        // The count the stack sprites were last set for (-1 before the
        // first), and what the status line shows.
        public int stackCount = -1;

        public void SetStackCount(int count)
        {
            stackCount = count;
            switch (count)
            {
            case 0:
            case 3:
                ShowQuad(3);
                ShowQuad(4);
                ShowQuad(5);
                break;
            case 1:
                ShowQuad(3);
                HideQuad(4);
                HideQuad(5);
                break;
            case 2:
                ShowQuad(3);
                ShowQuad(4);
                HideQuad(5);
                break;
            }
            QuadBuilder.UpdateVertices(hudMesh);
        }

        public void HideStatus()
        {
            HideQuad(3);
            QuadBuilder.UpdateVertices(hudMesh);
            statusText.gameObject.active = false;
            if (IsOnline(appController))
                promptText.gameObject.active = false;
        }

        // The online counter: the whole part of the value, moved left once it
        // needs three digits (and never back).
        public void SetOnlineCounter(float value)
        {
            if (!IsOnline(appController) || counterText == null)
                return;
            if (value > 99f)
                Place(counterText, 15f, 22f, 4f);
            counterText.guiText.text = Mathf.FloorToInt(value).ToString(CultureInfo.InvariantCulture);
        }

        private static void Remove(TextQuad quad)
        {
            quad.gameObject.active = false;
            Destroy(quad.gameObject);
            Destroy(quad.guiText);
        }

        // Takes down the texts this interface made and the interface itself;
        // the mesh is no longer drawn once the component has gone.
        public void Dismantle()
        {
            enabled = false;
            Remove(clockText);
            Remove(statusText);
            if (IsOnline(appController))
            {
                Remove(counterText);
                Remove(promptText);
                foreach (TextQuad quad in new TextQuad[] { panelTopText, panelBottomText, receivedText })
                {
                    quad.gameObject.active = false;
                    Destroy(quad.gameObject);
                }
                panelTopText = null;
                panelBottomText = null;
                receivedText = null;
            }
            Destroy(this);
        }

        // ---- the frame ----

        // The multi-player overlays' frame step and the swaying stack's.
        partial void UpdateOverlays();
        partial void SwayStack();

        private bool IsPanelOpen()
        {
            return gameplayController.IsButtonPanelOpen() || gameplayController.IsShareScreenOpen()
                   || gameplayController.IsHintShown();
        }

        // Whether the game may pause now is the gameplay controller's to say;
        // the first game's tutorial does not hold it back, since it runs for
        // the whole of that game.
        private bool IsPauseBlocked()
        {
            return !gameplayController.CanOpenButtonPanel();
        }

        void Update()
        {
            if (ProfileManager.fullMotionEnabled != attitudeReader.enabled)
                UpdateMotionIcon();
            if (shownLayerCount != towerBuilder.layerCount)
            {
                shownLayerCount = towerBuilder.layerCount;
                ShowLayerDigits();
            }
            int second = (int)gameClock.GetTotalSeconds();
            if (second != shownSecond && !waitingShown && !panelOpen && !promptOpen)
            {
                clockText.guiText.text = gameClock.FormatTime();
                shownSecond = second;
            }
            Graphics.DrawMesh(hudMesh.mesh, Matrix4x4.identity, hudMesh.material, hudLayer, hudCamera);

            Vector3 p = pointerInput.GetPosition(0);
            Vector2 reference = ApplicationController.referenceScale;
            p.x *= reference.x;
            p.y *= reference.y;
            int state = gameplayController.GetState();
            bool shareStood = HandleShareScreenInput();
            bool takesInput = !shareStood && !promptOpen && !waitingShown && !panelOpen && state != kSettlingState
                              && state != kReplayState;
            // Keys first (the pointer is not looked at in a frame whose key
            // opened the panel): the back and menu keys pause where the HUD
            // takes input and resume from the pause panel whenever it is open.
            bool pauseKey = Input.GetKeyUp((KeyCode)kBackKey) || Input.GetKeyUp((KeyCode)kMenuKey);
            if (!shareStood && pauseKey && (takesInput || gameplayController.IsButtonPanelOpen()))
                gameplayController.TogglePause();
            else if (takesInput)
                HandleInput(p, state);

            if (quadVisible[2] && !ProfileManager.GetFlag0())
            {
                Vector2 s = Size(8);
                QuadBuilder.SetQuadCentred(hudMesh, 2, new Vector3(315f - s.x / 2f, 45f - s.y / 2f, kDepth),
                                           new Vector3(s.x, s.y, 0f));
                QuadBuilder.UpdateVertices(hudMesh);
            }
            UpdateOverlays();
            SwayStack();
            infoDisplay.UpdateHint(p);
        }

        // While the share panel stands it takes the pointer itself; the back
        // and menu keys close it, and do nothing else. True while it stood
        // this frame.
        private bool HandleShareScreenInput()
        {
            if (!gameplayController.IsShareScreenOpen())
                return false;
            if (Input.GetKeyUp((KeyCode)kBackKey) || Input.GetKeyUp((KeyCode)kMenuKey))
            {
                gameplayController.CloseShareScreen();
                pressedQuad = -1;
            }
            return true;
        }

        // A press, then a release: a tap acts when it goes down and comes up
        // on the same quad.
        private void HandleInput(Vector3 p, int state)
        {
            if (pointerInput.WasPressed(0))
            {
                pressedQuad = QuadBuilder.HitTestQuads(hudMesh, p);
                return;
            }
            if (!pointerInput.WasReleased(0))
                return;
            releasedQuad = QuadBuilder.HitTestQuads(hudMesh, p);
            int tapped = releasedQuad == pressedQuad ? releasedQuad : -1;
            pressedQuad = -1;
            releasedQuad = -1;
            if (tapped >= 0 && TapQuad(tapped, state))
                pointerInput.Consume(0);
        }

        // The action of a tap on a quad; false when it did nothing.
        private bool TapQuad(int quad, int state)
        {
            switch (quad)
            {
            case 1:
                if (IsPauseBlocked())
                    return false;
                gameplayController.OpenButtonPanel();
                return true;
            case 13:
                if (IsPanelOpen() || SysInfoLibPlugin.SI_ScreenshotRequested())
                    return false;
                gameplayController.OpenShareScreen();
                return true;
            case 2:
                if (IsPanelOpen())
                    return false;
                ProfileManager.fullMotionEnabled = !ProfileManager.fullMotionEnabled;
                ProfileManager.changeCount += 1;
                AchievementTracker.Evaluate(kMotionSwitchEvent, 0);
                UpdateMotionIcon();
                return true;
            case 0:
            case 3:
            case 4:
            case 5:
            case 6:
            case 7:
                return ToggleRecordMarker(state);
            }
            return false;
        }

        private bool ToggleRecordMarker(int state)
        {
            if (state != kPushingState || IsPanelOpen())
                return false;
            GameObject field = GameObject.Find(BlockPicker.kPlayFieldObject);
            TowerHeightMarker marker = (TowerHeightMarker)field.GetComponent(typeof(TowerHeightMarker));
            if (marker == null || Time.timeScale <= GameplayController.kStoppedTimeScale)
                return false;
            if (!marker.enabled)
            {
                int layers = towerBuilder.layerCount;
                marker.Show(ProfileManager.GetRivalScore(0, layers), ProfileManager.GetRivalName(0, layers));
                AchievementTracker.Evaluate(kRecordMarkerEvent, 0);
            }
            else
                marker.Hide();
            return true;
        }

        // ---- calls of the gameplay controller ----

        // The online counter.
        public static void ShowScore(float score)
        {
            InGameInterface shown = HudSetup.inGameInterface;
            if (shown != null)
                shown.SetOnlineCounter(score);
        }

        // After the player's move and after a fall in the online game: the
        // picture-message panel.
        public static void ShowTurnEnd()
        {
            InGameInterface shown = HudSetup.inGameInterface;
            if (shown != null && IsOnline(shown.appController))
                shown.OpenPicturePanel();
        }

        // The current player's name on the status line.
        public static void ShowPlayer(string name)
        {
            InGameInterface shown = HudSetup.inGameInterface;
            if (shown != null)
                shown.SetStatusText(name);
        }
    }
}
