using MirelEngine;

namespace Vexil
{
    // Placeholder of the application controller: answers as a fresh
    // offline one-player tower game (type 31) on the default profile, with
    // the device code taken from a scene setting. It keeps the frame's real
    // time, the results that the play scene hands over, and stands in for
    // the start-up splash: unless told otherwise it starts play on its
    // first frame, as the splash does once it has gone.
    public class ApplicationController : MonoBehaviour
    {
        public int gameType = 31;
        // The device code that the system-information module reports.
        public int platformCode = 0;
        public bool sceneVariant = false;
        public int[] blockStyles = { 0, 1 };
        // The screen's size against the phone's screen the gestures were tuned on.
        public float screenScaleX = 1f, screenScaleY = 1f;
        // The resolution mode (40, 41, 42 or 44 by screen width; 43 holds
        // the push controller's grab box back).
        public int screenMode = 40;
        // Whether the splash's stand-in starts play (a test that drives play
        // itself switches it off in its copy of the level).
        public bool startFromSplash = true;
        public string[] playerNames = { "Player 1", "Player 2" };
        // The online-play host's root (an HTTPS address ending in "/"; empty:
        // none) and whether the web counts as reachable (-1: the platform says).
        public string asyncHostRoot = "";
        public int webReachability = -1;

        // The local multi-player game: the finishing order that the turn
        // state writes (entry 0 the winner), and the screen's width and GUI
        // row height in pixels that its turn caption is laid out by.
        public static int[] finishingOrder = new int[4];
        public int screenWidth = 320;
        public int screenHeight = 480;
        public int guiRowHeight = 30;

        // Two layout values of the resolution mode: the offset of labels and
        // the padding of texts in the game's GUI.
        public float GetLabelOffset()
        {
            return 0f;
        }

        public float GetTextPadding()
        {
            return 8f;
        }

        // 320 / screen width and 480 / screen height: screen pixels to the
        // 320 x 480 reference frame.
        public static Vector2 ReferenceRatio = new Vector2(1f, 1f);

        // The heads-up display's screen statics and shared textures, set at
        // start-up from the screen size: the resolution mode (40 for 320
        // pixels wide, 41 for 640, 42 for 768, 44 otherwise), 320 / width and
        // 480 / height, width / 640 and height / 960 ((1, 1) in mode 42), the
        // margin of mode 42, and the pictures of the icon stack and of a
        // pressed button (resources under "Hud/").
        public static int resolutionMode = 40;
        public static Vector2 referenceScale = new Vector2(1f, 1f);
        public static Vector2 imageScale = new Vector2(0.5f, 0.5f);
        public static Vector2 screenMargin = new Vector2(0f, 0f);
        public static int referenceWidth = 320;
        public Texture2D badgeTexture, stackTopTexture, stackMiddleTexture, stackBottomTexture, buttonGlowTexture;

        // The results of a game and of a turn.
        public int finalTopLayer, turnTopLayer, finalScore;
        public float finalTime, turnTime, finalTargetTime;

        private float m_RealDelta;
        private float m_LastRealTime = -1f;
        private bool m_SplashDone;

        void Awake()
        {
            AchievementTracker.CreateEventPages();
            SysInfoLibPlugin.platform = platformCode;
            SysInfoLibPlugin.asyncHostRoot = asyncHostRoot;
            SysInfoLibPlugin.webReachability = webReachability;
            int width = Screen.width, height = Screen.height;
            if (width > 0 && height > 0)
                ReferenceRatio = new Vector2(320f / width, 480f / height);
            SetScreenStatics(width, height);
            badgeTexture = (Texture2D)Resources.Load("Hud/Badge", typeof(Texture2D));
            stackTopTexture = (Texture2D)Resources.Load("Hud/StackTop", typeof(Texture2D));
            stackMiddleTexture = (Texture2D)Resources.Load("Hud/StackMiddle", typeof(Texture2D));
            stackBottomTexture = (Texture2D)Resources.Load("Hud/StackBottom", typeof(Texture2D));
            buttonGlowTexture = (Texture2D)Resources.Load("Hud/ButtonGlow", typeof(Texture2D));
            guiWidth = width;
            guiHeight = height;
            bannerTopTexture = (Texture2D)Resources.Load(kBannerTopPath, typeof(Texture2D));
            bannerBodyTexture = (Texture2D)Resources.Load(kBannerBodyPath, typeof(Texture2D));
            resultsPictureTexture = (Texture2D)Resources.Load(kResultsPicturePath, typeof(Texture2D));
            resultsSmallPictureTexture = (Texture2D)Resources.Load(kResultsSmallPicturePath, typeof(Texture2D));
        }

        // The level is the game level: it has loaded, the front end is left
        // and the game has started.
        void Start()
        {
            AchievementTracker.Evaluate(35, 0);
            AchievementTracker.Evaluate(0, 0);
            inLevel = true;
        }

        void Update()
        {
            Tick();
            float now = Time.realtimeSinceStartup;
            m_RealDelta = m_LastRealTime < 0f ? 0f : now - m_LastRealTime;
            m_LastRealTime = now;
            if (startFromSplash && !m_SplashDone)
            {
                m_SplashDone = true;
                GameObject field = GameObject.Find(BlockPicker.kPlayFieldObject);
                GameplayController gameplay =
                    field != null ? (GameplayController)field.GetComponent(typeof(GameplayController)) : null;
                if (gameplay != null)
                    gameplay.BeginFromSplash();
            }
        }

        // The profile is saved when the application pauses and when it quits.
        void OnApplicationPause(bool paused)
        {
            if (paused)
                ProfileManager.SaveIfChanged();
        }

        void OnApplicationQuit()
        {
            ProfileManager.SaveIfChanged();
        }

        public static void SetScreenStatics(int width, int height)
        {
            if (width <= 0 || height <= 0)
                return;
            resolutionMode = width == 320 ? 40 : width == 640 ? 41 : width == 768 ? 42 : 44;
            referenceScale = new Vector2(320f / width, 480f / height);
            imageScale = resolutionMode == 42 ? new Vector2(1f, 1f) : new Vector2(width / 640f, height / 960f);
            screenMargin = resolutionMode == 42 ? new Vector2(64f, 32f) : new Vector2(0f, 0f);
        }

        // The real (unscaled) seconds of the last frame.
        public float GetRealDeltaTime()
        {
            return m_RealDelta;
        }

        public bool IsTargetGame()
        {
            return gameType == 30;
        }

        public bool IsClassicGame()
        {
            return gameType == 31;
        }

        public bool IsLocalMultiplayerGame()
        {
            return gameType == 32;
        }

        public bool IsOnlineGame()
        {
            return gameType == 33;
        }

        // What the online client needs of the controller.
        public int resultCountA;
        public float resultValueA;

        public bool IsDuoModeB()
        {
            return IsOnlineGame();
        }

        public void SetResultCountA(int value)
        {
            resultCountA = value;
        }

        public void SetResultValueA(float value)
        {
            resultValueA = value;
        }

        public System.Collections.IEnumerator LoadGameLevel()
        {
            yield break;
        }

        public int GetPlayerCount()
        {
            return playerNames.Length;
        }

        public string GetPlayerName(int index)
        {
            return index >= 0 && index < playerNames.Length ? playerNames[index] : null;
        }

        public void SetFinalTopLayer(int top)
        {
            finalTopLayer = top;
        }

        public void SetTurnTopLayer(int top)
        {
            turnTopLayer = top;
        }

        public void SetFinalTime(float minutes)
        {
            finalTime = minutes;
        }

        public void SetTurnTime(float minutes)
        {
            turnTime = minutes;
        }

        public void SetFinalScore(int score)
        {
            finalScore = score;
        }

        public void SetFinalTargetTime(float minutes)
        {
            finalTargetTime = minutes;
        }

        public int[] GetBlockStyles()
        {
            return blockStyles;
        }

        // The scene variant that the session's selected variant gives; the
        // session does not exist yet: variant 0.
        public int GetSceneVariant()
        {
            return 0;
        }

        public bool UseSceneVariant()
        {
            return sceneVariant;
        }

        // Leaving a game for the front end (the pause panel's quit): the
        // menu level does not exist yet, so the calls are recorded.
        public int goHomeCalls, goBackCalls;

        public void GoBack()
        {
            ++goBackCalls;
            HudCalls.Record("GoBack");
        }

        // ---- level flow and what the achievement tracker and the banners
        // need of the controller ----

        public const string kBannerTopPath = "Banner/top", kBannerBodyPath = "Banner/body";
        public GUISkin guiSkin;
        public Font bannerFont;
        public int guiWidth = 320, guiHeight = 480;
        public Texture2D bannerTopTexture, bannerBodyTexture;
        public const string kResultsPicturePath = "Hud/ResultsPicture", kResultsSmallPicturePath = "Hud/ResultsSmallPicture";
        public Texture2D resultsPictureTexture, resultsSmallPictureTexture;
        // Set while a game level runs; the tracker's event pages turn over
        // every frame of it.
        public bool inLevel;
        public int entryState = 2;
        public int homeRequests;

        // The per-frame step of the level flow.
        public void Tick()
        {
            if (inLevel)
                AchievementTracker.AdvanceEventPage();
        }

        public void SetEntryState(int state)
        {
            entryState = state;
        }

        // Leaves play for the front end. There is no front end yet, and the
        // game level cannot go on without its tower: the player quits at the
        // end of the frame.
        public void GoHome()
        {
            ++goHomeCalls;
            HudCalls.Record("GoHome");
            inLevel = false;
            AchievementTracker.Evaluate(1, 0);
            AchievementTracker.Evaluate(34, 0);
            ++homeRequests;
            Application.Quit();
        }
    }
}
