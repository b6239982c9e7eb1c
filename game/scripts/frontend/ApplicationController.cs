using System.Collections;
using System.Collections.Generic;
using MirelEngine;

namespace Vexil
{
    // The one script component that lives for the whole run, on the object
    // "ApplicationController" of the first level. It works out the display
    // metrics that every screen lays itself out with, brings the native
    // modules up over the first frames, keeps the screen history and the game
    // session across level loads, and carries the player between the front
    // end and the game (behind the loading splash).
    public partial class ApplicationController : MonoBehaviour
    {
        public const string kObjectName = "ApplicationController";

        // ---- class-wide metrics (the screens and in-game scripts read them) ----

        // Layout pixels to the 320 x 480 reference grid.
        public static Vector2 referenceScale = new Vector2(1f, 1f);
        public static float fontScale = 1f;
        // Positions of the 640 x 960 design grid to layout pixels.
        public static Vector2 layoutScale = new Vector2(0.5f, 0.5f);
        // Centres the 640 x 960 design on the tablet's 768 x 1024 screen.
        public static Vector2 layoutOffset = new Vector2(0f, 0f);
        public static float layoutMarginX = 0f;
        public static float textInsetWide = 8f, textInsetNarrow = 4f;
        public static int referenceWidth = 320;
        public static float lastRealTime, realDeltaTime;

        // The local two-player game's finishing order, written by the turn
        // state (entry 0 the winner).
        public static int[] finishingOrder = new int[4];

        // ---- per-instance state ----

        public int[] blockStyles = { 0, 0 };
        public int[] screenHistory;
        public GUISkin primarySkin, secondarySkin;
        public Font primaryFont, secondaryFont;
        public GameSession session = new GameSession();
        public int[] startupCounters;
        public Texture2D sharedTexture1, sharedTexture2, sharedTexture3, sharedTexture4, sharedTexture5,
            sharedTexture6, sharedTexture7;
        public int resolutionMode = 40;
        public int currentScreen;
        public int historyTop = -1;
        public int layoutWidth = 320, layoutHeight = 480;
        public int controlWidth = 150, controlHeight = 30;
        public int gameOption;
        public int resultCountA;
        public float resultValueA;
        public int resultCountB;
        public float resultValueB;
        public bool levelLoaded;
        public bool frontEndFlag;
        public bool postLoadPending;
        public int screenOption;
        public int historyCapacity = 10;

        // The pop-up banner's two pictures.
        public const string kBannerTopPath = "banner/top", kBannerBodyPath = "banner/body";
        public Texture2D bannerTopTexture, bannerBodyTexture;

        // In a level that holds the play field beside the controller (a
        // level built for play alone, with no front end) the game starts on
        // the first frame, as the splash would start it; a level whose own
        // scripts start play switch this off.
        public bool startFromSplash = true;

        // The seven shared textures, sharedTexture1 to sharedTexture7, by
        // resource name: the information display's badge and its stack of
        // layer icons, the results menu's two pictures, and the highlight
        // of a pressed button.
        public static readonly string[] kSharedTextureNames = {
            "hud/badge", "hud/stacktop", "hud/stackmiddle", "hud/stackbottom", "hud/resultspicture",
            "hud/resultssmallpicture", "hud/buttonglow"
        };
        // Fonts F1 to F4.
        public const string kFont1 = "hud/font", kFont2 = "fonts/small", kFont3 = "fonts/large",
                            kFont4 = "fonts/medium";

        private static ApplicationController s_Instance;
        private bool m_PlaysInOwnLevel;
        private bool m_SplashStandInDone;

        // ---- start-up ----

        void Awake()
        {
            s_Instance = this;
            Object.DontDestroyOnLoad(this.gameObject);
            if (primarySkin != null)
                Object.DontDestroyOnLoad(primarySkin);
            if (secondarySkin != null)
                Object.DontDestroyOnLoad(secondarySkin);
            AchievementTracker.CreateEventPages();
            LoadSharedTextures();
            bannerTopTexture = LoadTexture(kBannerTopPath);
            bannerBodyTexture = LoadTexture(kBannerBodyPath);
            resolutionMode = ResolutionModeForWidth(Screen.currentResolution.width);
            // The screens of a level loaded with the controller lay
            // themselves out before the start-up sequence gets to the layout:
            // they find it in place.
            ApplyResolutionMode();
            gameOption = 2;
            ApplySelectedVariant();
            GameAudio.LoadMusic();
            m_PlaysInOwnLevel = GameObject.Find(BlockPicker.kPlayFieldObject) != null;
            if (m_PlaysInOwnLevel)
            {
                // A level that holds play has loaded with the controller: a
                // classic game unless its scripts choose another.
                BeginSoloSessionB();
                currentScreen = kGameScreen;
                GameAudio.LoadGameSounds();
            }
            StartCoroutine("StartupSequence");
        }

        public static int ResolutionModeForWidth(int width)
        {
            return width == 320 ? 40 : width == 640 ? 41 : width == 768 ? 42 : 44;
        }

        // The display class of the running controller (40 before there is one).
        public static int GetResolutionMode()
        {
            return s_Instance != null ? s_Instance.resolutionMode : 40;
        }

        public IEnumerator StartupSequence()
        {
            int platform = SysInfoLibPlugin.SI_GetPlatform();
            if (platform == 12 || platform == 13)
                Application.targetFrameRate = 60;
            SelectFonts();
            CLLibPlugin.CL_Init();
            yield return null;

            if (GCLibPlugin.GCLib_CheckSupported())
            {
                GCLibPlugin.GCLib_Init();
                yield return null;
                RegisterGameCentreDefinitions();
                GCLibPlugin.GCLib_AuthenticateUser();
                yield return null;
            }

            SocialLibPlugin.SL_Init();
            // The menu's scripts are compiled before its level wakes them.
            if (!m_PlaysInOwnLevel)
                FrontEndPreloader.CompileMenuScripts();
            yield return null;

            ResetHistory();
            ApplyResolutionMode();
            // The main menu's pictures come in before its level, and one is
            // drawn beside the screen in this frame: its first frame then
            // draws them without reading them or the driver's first set-up.
            if (!m_PlaysInOwnLevel)
                FrontEndPreloader.LoadMenuPictures();
            yield return null;

            levelLoaded = false;
            frontEndFlag = false;
            startupCounters = new int[4];
            screenOption = 0;
            MotLibPlugin.MotLib_Init();
            if (!MotLibPlugin.MotLib_IsFullMotionSupported())
            {
                ProfileManager.fullMotionEnabled = false;
                ProfileManager.changeCount += 1;
            }
            ProfileManager.clearedAtStartup = false;
            ProfileManager.changeCount += 1;
            if (m_PlaysInOwnLevel)
            {
                // The game is already here: there is no front end to open.
                levelLoaded = true;
                ResetRealClock();
                yield break;
            }
            m_FrontEndLoadAtStart = true;
            GoToScreen(2);
            ResetRealClock();
        }

        // The front end's level, loaded at start: its first frame (the
        // level's load, its scripts' first calls and the runtime's wrappers
        // for them, the main menu's first layout and draws) runs whole but
        // leaves no pixels on the screen, which still shows the start-up, so
        // that the driver has made the drawing code for the menu's cameras
        // and GUI in their very states before the menu's first frame shows.
        // Only at start: on the way back from a game the screen shows play's
        // last picture, which a frame kept off the screen would leave
        // standing.
        private bool m_FrontEndLoadAtStart;

        void OnLevelWasLoaded(int level)
        {
            if (level != kFrontEndLevel || !m_FrontEndLoadAtStart)
                return;
            m_FrontEndLoadAtStart = false;
            Graphics.KeepFrameOffScreen();
        }

        // The game centre's boards and achievements, in the order their
        // indexes name them: the tower and the target board, then the
        // catalogue's achievements. The tablet build registers the same
        // identifiers: scores and achievements are reported by them.
        private static readonly string[] kLeaderboardIds = { "tower", "target" };

        private static void RegisterGameCentreDefinitions()
        {
            foreach (string board in kLeaderboardIds)
                GCLibPlugin.GCLib_AddLeaderboardDefinition(board);
            for (int i = 0; i < ProfileManager.achievementCount; ++i)
                GCLibPlugin.GCLib_AddAchievementDefinition(ProfileManager.GetAchievementName(i));
        }

        public void LoadSharedTextures()
        {
            sharedTexture7 = LoadTexture(kSharedTextureNames[6]);
            sharedTexture1 = LoadTexture(kSharedTextureNames[0]);
            sharedTexture2 = LoadTexture(kSharedTextureNames[1]);
            sharedTexture3 = LoadTexture(kSharedTextureNames[2]);
            sharedTexture4 = LoadTexture(kSharedTextureNames[3]);
            sharedTexture5 = LoadTexture(kSharedTextureNames[4]);
            sharedTexture6 = LoadTexture(kSharedTextureNames[5]);
        }

        public void SelectFonts()
        {
            int platform = SysInfoLibPlugin.SI_GetPlatform();
            int width = Screen.currentResolution.width, height = Screen.height;
            string primary = kFont1, secondary = kFont2;
            float wide = 8f, narrow = 4f;
            if (platform == 12)
            {
            }
            else if (platform == 13)
            {
                if (height >= 1024)
                {
                    primary = kFont3; secondary = kFont1; wide = 16f; narrow = 10f;
                }
                else if (height >= 768)
                {
                    primary = kFont4; secondary = kFont1; wide = 12f; narrow = 8f;
                }
            }
            else if (platform == 11)
            {
                wide = 16f;
                narrow = 8f;
                if (width >= 640)
                {
                    primary = kFont3; secondary = kFont1;
                }
                else if (width >= 480)
                {
                    primary = kFont4; secondary = kFont1;
                }
            }
            else if (width >= 640)
            {
                primary = kFont3; secondary = kFont1; wide = 16f; narrow = 8f;
            }
            else if (width >= 480)
            {
                primary = kFont4; secondary = kFont4; wide = 12f; narrow = 12f;
            }
            primaryFont = LoadFont(primary);
            secondaryFont = primary == secondary ? primaryFont : LoadFont(secondary);
            textInsetWide = wide;
            textInsetNarrow = narrow;
        }

        public void ApplyResolutionMode()
        {
            int width, height;
            if (resolutionMode == 40)
            {
                width = 320; height = 480; fontScale = 1f;
            }
            else if (resolutionMode == 41)
            {
                width = 640; height = 960; fontScale = 1f;
            }
            else if (resolutionMode == 42)
            {
                width = 768; height = 1024; fontScale = 1.125f;
            }
            else if (resolutionMode == 44)
            {
                width = Screen.width; height = Screen.height; fontScale = 1f;
            }
            else
            {
                // Not a display class: the layout stays as it was.
                width = layoutWidth; height = layoutHeight;
            }
            if (width <= 0 || height <= 0)
                return;
            layoutWidth = width;
            layoutHeight = height;
            referenceScale = new Vector2(320f / width, 480f / height);
            layoutScale = new Vector2(width / 640f, height / 960f);
            if (resolutionMode == 42)
            {
                layoutOffset = new Vector2(64f, 32f);
                layoutScale = new Vector2(1f, 1f);
            }
            else
                layoutOffset = new Vector2(0f, 0f);
        }

        // The controller's GUI pass, run for every GUI event.
        void OnGUI()
        {
            FrontEndPreloader.DrawFirstPicture();
            ApplySkins();
        }

        public void ApplySkins()
        {
            if (primarySkin != null)
                GUI.skin = primarySkin;
            if (resolutionMode == 40)
            {
                controlWidth = 150; controlHeight = 30;
            }
            else if (resolutionMode == 42)
            {
                controlWidth = 360; controlHeight = 72;
            }
            else
            {
                controlWidth = 300; controlHeight = 60;
            }
            if (primarySkin != null)
                primarySkin.font = primaryFont;
            if (secondarySkin != null)
                secondarySkin.font = secondaryFont;
            if (resolutionMode == 40 || resolutionMode == 41 || resolutionMode == 42)
                ApplyResolutionMode();
        }

        // ---- per frame ----

        void Update()
        {
            Tick();
            if (m_PlaysInOwnLevel && startFromSplash && !m_SplashStandInDone)
            {
                m_SplashStandInDone = true;
                GameObject field = GameObject.Find(BlockPicker.kPlayFieldObject);
                GameplayController gameplay =
                    field != null ? (GameplayController)field.GetComponent(typeof(GameplayController)) : null;
                if (gameplay != null)
                    gameplay.BeginFromSplash();
            }
        }

        void Start()
        {
            if (m_PlaysInOwnLevel)
            {
                AchievementTracker.Evaluate(35, 0);
                AchievementTracker.Evaluate(0, 0);
                postLoadPending = true;
            }
        }

        public void Tick()
        {
            TickRealClock();
            if (postLoadPending)
                AchievementTracker.AdvanceEventPage();
        }

        public void ResetRealClock()
        {
            lastRealTime = Time.realtimeSinceStartup;
            realDeltaTime = 0f;
        }

        public void TickRealClock()
        {
            realDeltaTime = Time.realtimeSinceStartup - lastRealTime;
            lastRealTime = Time.realtimeSinceStartup;
        }

        public float GetRealDeltaTime()
        {
            return realDeltaTime;
        }

        // ---- pause, quit and the native side's messages ----

        void OnApplicationPause(bool paused)
        {
            OnPauseChanged(paused);
        }

        // The profile is saved when the application pauses and when it
        // quits; a return to the front (a resume, not the cold start) counts
        // as a launch.
        public void OnPauseChanged(bool paused)
        {
            if (paused)
                ProfileManager.SaveIfChanged();
            else
                ReportLaunch();
        }

        // The launch statistics: a file the player cannot read or write is
        // logged, and the game goes on.
        public static void ReportLaunch()
        {
            try
            {
                SysInfoLibPlugin.ReportLaunchStatistics();
            }
            catch (System.Exception error)
            {
                Debug.LogWarning("Launch statistics: " + error.Message);
            }
        }

        void OnApplicationQuit()
        {
            ShutdownModules();
        }

        public void ShutdownModules()
        {
            ProfileManager.SaveIfChanged();
            CLLibPlugin.CL_Shutdown();
            if (GCLibPlugin.GCLib_CheckSupported())
                GCLibPlugin.GCLib_Shutdown();
            SocialLibPlugin.SL_Shutdown();
        }

        // The social module's message when the player accepts the rating
        // prompt. Only the controller credits the reward.
        public void RespondToMessage(string text)
        {
            if (text != "GiveRatingCoins")
                return;
            ProfileManager.coins += 50;
            ProfileManager.changeCount += 1;
        }

        // ---- getters of the class-wide values ----

        public float GetLayoutMarginX()
        {
            return layoutMarginX;
        }

        public float GetLayoutOffsetX()
        {
            return layoutOffset.x;
        }

        public float GetLayoutOffsetY()
        {
            return layoutOffset.y;
        }

        public Vector2 GetLayoutOffset()
        {
            return layoutOffset;
        }

        public float GetTextInsetWide()
        {
            return textInsetWide;
        }

        public float GetTextInsetNarrow()
        {
            return textInsetNarrow;
        }

        // ---- resources: a name that does not resolve leaves its field
        // empty and is reported once ----

        private static readonly HashSet<string> s_Missing = new HashSet<string>();

        public static Object LoadResource(string name, System.Type type)
        {
            Object found = Resources.Load(name, type);
            if (found == null && s_Missing.Add(type.Name + ":" + name))
                Debug.Log("Resource '" + name + "' (" + type.Name + ") is not in the data folder");
            return found;
        }

        private static Texture2D LoadTexture(string name)
        {
            return (Texture2D)LoadResource(name, typeof(Texture2D));
        }

        private static Font LoadFont(string name)
        {
            return (Font)LoadResource(name, typeof(Font));
        }
    }
}
