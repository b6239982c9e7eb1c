using System;
using System.Collections.Generic;
using MirelEngine;

namespace Vexil
{
    // The front end (level 1): one object carries this controller with the
    // pointer input, the GUI metrics and the menu background. The controller
    // shows one screen at a time by adding a fresh component of that screen's
    // class to its own object, keeps the application controller's screen
    // history in step, publishes the styles, layout values and button
    // resources that the GUI elements read, hands every screen the same
    // pointer record once a frame and carries the popup dialog.
    //
    // Screens find the controller on their own object when they start and
    // navigate only through it; a screen that leaves destroys its own
    // component first.
    public partial class FrontEndController : MonoBehaviour
    {
        // The front end's object: the online-play client's listener.
        public const string kObjectName = "FrontEnd";

        // ---- level data ----

        public Material buttonMaterialA, buttonMaterialB;
        // Label styles 0 to 5, in the order of GuiMetrics' six styles.
        public GUIStyle[] frontEndStyles;
        public SmallDataRecord pointerState = new SmallDataRecord();

        // ---- found or set at initialisation ----

        public ApplicationController appController;
        public AsyncPlayClient onlineClient;
        public PointerInput pointerInput;
        public GuiMetrics guiMetrics;
        public MenuBackground menuBackground;
        public int settingsStartPage;
        public Vector2[] pressScaleKeys = new Vector2[4];
        public bool initialised;
        // The screen code shown last (with or without a component).
        public int shownScreen;

        // The frame whose pointer state the record holds.
        private int m_PointerFrame = -1;
        // A touch that belongs to a popup: pressed while one was up, or so
        // soon after a tap closed one that it is the second tap of a double
        // tap. Once no popup shows, the screens see nothing of it, so that
        // a hurried OK does not also press what lay under the box.
        public const float kPopupTapGuard = 0.25f;
        private bool m_PopupTouch;
        private float m_PopupTappedAway = -1000f;
        // Polls the pointer input for a frame; tests feed their own touches.
        public Action pollPointers;

        // ---- screens ----

        // Screen codes shared with the application controller's history.
        public const int kMarkerScreen = 1, kMainMenuScreen = 2, kOnlineGamesScreen = 3, kOnlineAccountScreen = 4,
                         kLeaderboardScreen = 5, kSettingsScreen = 6, kSettingsNamesScreen = 7,
                         kGameSetupScreen = 8, kItemShopScreen = 9, kOpponentPickerScreen = 10,
                         kAchievementsScreen = 12;

        // The screen component of each code that has one in this build.
        private static readonly Dictionary<int, Type> s_ScreenComponents = new Dictionary<int, Type> {
            { kMarkerScreen, typeof(MenuMarkerScript) },
            { kMainMenuScreen, typeof(MainMenuScreen) },
            { kOnlineAccountScreen, typeof(OnlineAccountScreen) },
            { kOnlineGamesScreen, typeof(OnlineGamesScreen) },
            { kGameSetupScreen, typeof(GameSetupScreen) },
            { kItemShopScreen, typeof(ItemShopScreen) },
            { kOpponentPickerScreen, typeof(OpponentPickerScreen) },
            { kSettingsScreen, typeof(SettingsScreen) },
            { kSettingsNamesScreen, typeof(SettingsScreen) },
            { kAchievementsScreen, typeof(AchievementsScreen) },
            { kLeaderboardScreen, typeof(LeaderboardScreen) },
        };

        // The class a code's screen is made of, or none.
        public static Type ScreenComponent(int screen)
        {
            Type type;
            return s_ScreenComponents.TryGetValue(screen, out type) ? type : null;
        }

        // The background variant of a screen code: 0 for the main menu, 1
        // for every other screen, -1 (keep the one shown) for codes that are
        // no screen of the front end (0, 11, the game's 13 and others).
        public static int BackgroundVariant(int screen)
        {
            if (screen == kMainMenuScreen)
                return 0;
            if (screen >= kMarkerScreen && screen <= kAchievementsScreen && screen != 11)
                return 1;
            return -1;
        }

        // ---- engine messages ----

        void OnLevelWasLoaded(int level)
        {
            if (level == ApplicationController.kFrontEndLevel)
                Initialise();
        }

        void OnDestroy()
        {
            if (onlineClient != null)
                onlineClient.listener = null;
        }

        // ---- initialisation ----

        public void Initialise()
        {
            GameObject application = GameObject.Find(ApplicationController.kObjectName);
            if (application != null)
            {
                appController = (ApplicationController)application.GetComponent(typeof(ApplicationController));
                onlineClient = (AsyncPlayClient)application.GetComponent(typeof(AsyncPlayClient));
            }
            else
                Debug.LogError("The front end found no '" + ApplicationController.kObjectName + "' object");
            if (onlineClient != null)
                onlineClient.listener = GameObject.Find(kObjectName);
            pointerInput = (PointerInput)GetComponent(typeof(PointerInput));
            if (pointerInput != null)
                pointerInput.Allocate();
            pointerState.Reset();
            guiMetrics = (GuiMetrics)GetComponent(typeof(GuiMetrics));
            PublishLayoutValues();
            menuBackground = (MenuBackground)GetComponent(typeof(MenuBackground));
            if (menuBackground != null)
                menuBackground.Initialise();
            if (GetComponent(typeof(FrontEndPreloader)) == null)
                gameObject.AddComponent(typeof(FrontEndPreloader));
            HidePopup();
            pressScaleKeys[0] = new Vector2(0.01f, 0.01f);
            pressScaleKeys[1] = new Vector2(1f, 1f);
            pressScaleKeys[2] = new Vector2(1.01f, 0.93f);
            pressScaleKeys[3] = new Vector2(0.93f, 1.01f);
            PublishButtonResources();
            LoadPopupTextures();
            initialised = true;
            OpenScreen(appController != null ? appController.GetCurrentScreen() : ApplicationController.kNoScreen);
        }

        // ---- navigation ----

        // Unused assets are let go every this many screen changes, not on
        // each: a pass is a full collection of the engine's objects and the
        // managed heap, a hitch in the frame that opens the screen, and
        // little is freed between two screens (the front end's pictures
        // stay preloaded; a level load collects by itself). What a left
        // screen made is held at most this many changes.
        public const int kScreenChangesPerUnload = 8;
        public static int screenChangesSinceUnload;

        public static void ReleaseUnusedAssetsNowAndThen()
        {
            if (++screenChangesSinceUnload < kScreenChangesPerUnload)
                return;
            screenChangesSinceUnload = 0;
            Resources.UnloadUnusedAssets();
        }

        public void ShowScreen(int screen)
        {
            Time.timeScale = 1f;
            PublishButtonResources();
            ReleaseUnusedAssetsNowAndThen();
            shownScreen = screen;
            int variant = BackgroundVariant(screen);
            if (variant >= 0 && menuBackground != null)
                menuBackground.SetMaterialVariant(variant);
            if (screen == kSettingsScreen)
                settingsStartPage = 0;
            else if (screen == kSettingsNamesScreen)
                settingsStartPage = 5;
            Type component = ScreenComponent(screen);
            if (component == null)
            {
                if (variant >= 0)
                    Debug.Log("The front end has no screen " + screen + " yet: nothing opens");
                return;
            }
            Behaviour added = (Behaviour)gameObject.AddComponent(component);
            if (added != null)
                added.enabled = true;
        }

        // What a screen's Start finds first: the front end on the screen's
        // own object, the application controller and the online client (from
        // the application object, else the front end's own). Null, with one
        // error line naming the screen, when the object has no front end.
        public static FrontEndController ForScreen(Component screen, string name, out ApplicationController app,
                                                   out AsyncPlayClient client)
        {
            app = null;
            client = null;
            GameObject application = GameObject.Find(ApplicationController.kObjectName);
            if (application != null)
            {
                app = (ApplicationController)application.GetComponent(typeof(ApplicationController));
                client = (AsyncPlayClient)application.GetComponent(typeof(AsyncPlayClient));
            }
            FrontEndController frontEnd = (FrontEndController)screen.GetComponent(typeof(FrontEndController));
            if (frontEnd == null)
            {
                Debug.LogError(name + " has no front-end controller on its object");
                return null;
            }
            if (app == null)
                app = frontEnd.appController;
            if (client == null)
                client = frontEnd.onlineClient;
            return frontEnd;
        }

        public void OpenScreen(int screen)
        {
            if (appController != null)
                appController.PushScreen(screen);
            ShowScreen(screen);
        }

        public void OpenScreenWithHistory(int[] history, int screen)
        {
            if (appController != null && history != null)
                appController.SetHistory(history);
            ShowScreen(screen);
        }

        public void ReturnToPreviousScreen()
        {
            ShowScreen(appController != null ? appController.PopScreen() : ApplicationController.kNoScreen);
        }

        // The history emptied, the main menu its only screen. Popping the
        // last entry leaves that screen current, and opening the menu would
        // record it again: the current screen is cleared first.
        public void ReturnToMainMenu()
        {
            if (appController != null)
            {
                while (appController.PopScreen() != ApplicationController.kNoScreen)
                {
                }
                appController.currentScreen = ApplicationController.kNoScreen;
            }
            OpenScreen(kMainMenuScreen);
        }

        public bool IsSettingsShortcut()
        {
            return settingsStartPage == 5;
        }

        // ---- sessions ----

        public void StartSoloSessionA()
        {
            if (appController != null)
                appController.BeginSoloSessionA();
            OpenScreen(kGameSetupScreen);
        }

        public void StartSoloSessionB()
        {
            if (appController != null)
                appController.BeginSoloSessionB();
            OpenScreen(kGameSetupScreen);
        }

        public void StartDuoSessionA()
        {
            if (appController != null)
            {
                appController.SetSessionPlayerCount(2);
                appController.SetDuoModeA();
            }
            OpenScreen(kGameSetupScreen);
        }

        public void StartDuoSessionB()
        {
            if (appController != null)
            {
                appController.BeginDuoSessionB();
                if (appController.GetCurrentScreen() == kOnlineAccountScreen)
                    appController.DismissTransientScreen();
            }
            OpenScreen(kOnlineGamesScreen);
        }

        // ---- pointer ----

        // The frame's pointer record; however often it is asked for in a
        // frame, the pointer input is polled once, so that every reader of
        // the frame sees the same tap.
        public SmallDataRecord GetPointerState()
        {
            RefreshPointerState(Time.frameCount, Screen.height);
            return pointerState;
        }

        public void RefreshPointerState(int frame, float screenHeight)
        {
            if (frame == m_PointerFrame || pointerInput == null)
                return;
            m_PointerFrame = frame;
            PollPointers();
            pointerState.delta = Vector3.zero;
            if (pointerInput.GetCount() > 0)
            {
                Vector3 p = pointerInput.GetPosition(0);
                pointerState.position = new Vector3(p.x, screenHeight - p.y, p.z);
                pointerState.delta = pointerInput.GetFrameDelta(0);
            }
            pointerState.isDown = pointerInput.IsHeld(0);
            pointerState.wentDown = pointerInput.WasPressed(0);
            pointerState.wentUp = pointerInput.WasReleased(0);
            if (pointerState.wentDown)
                m_PopupTouch = popupShown || Time.time - m_PopupTappedAway < kPopupTapGuard;
            if (m_PopupTouch && !popupShown)
            {
                pointerState.isDown = pointerState.wentDown = pointerState.wentUp = false;
                pointerState.delta = Vector3.zero;
            }
        }

        // A popup closed in a frame in which the finger is on the screen or
        // was lifted from it: the tap was the popup's, and a second tap
        // right after it is too.
        private void NotePopupTappedAway()
        {
            if (pointerInput != null && (pointerInput.IsHeld(0) || pointerInput.WasReleased(0)))
                m_PopupTappedAway = Time.time;
        }

        // Pointer 0's movement in this frame as the input has it (y upwards),
        // zero when no pointer is down; it reads the frame's table.
        public Vector3 GetPointerDelta()
        {
            return ReadPointerDelta(Time.frameCount, Screen.height);
        }

        public Vector3 ReadPointerDelta(int frame, float screenHeight)
        {
            if (pointerInput == null)
                return Vector3.zero;
            RefreshPointerState(frame, screenHeight);
            return pointerInput.GetCount() > 0 ? pointerInput.GetFrameDelta(0) : Vector3.zero;
        }

        private void PollPointers()
        {
            if (pollPointers != null)
                pollPointers();
            else
                pointerInput.UpdatePointers();
        }
    }
}
