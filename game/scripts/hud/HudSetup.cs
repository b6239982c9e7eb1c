using MirelEngine;

namespace Vexil
{
    // Puts the play screen's heads-up display together when a game starts
    // (and again when play resumes from the in-game menu) and takes it apart
    // when the game ends: fits the screen quads to the screen's shape, finds
    // and initialises the information display on the HUD object, and keeps
    // the HUD's components in statics so that other scripts reach them
    // without a search. Never attached to an object: everything is static.
    //
    public class HudSetup : MonoBehaviour
    {
        public const string kHudObject = "Hud";

        public static ApplicationController applicationController;
        public static InfoTextDisplay infoTextDisplay;
        public static InGameInterface inGameInterface;
        public static HudButtonPanel hudButtonPanel;
        // The results menu of the game that has ended, or null.
        public static InGameMenu inGameMenu;
        // The share panel (made once, hidden until a share begins).
        public static ScreenshotShare screenshotShare;
        // Whether the mode's interface (the in-game interface in modes 31 to
        // 33, the game HUD in mode 30) stands on the HUD object.
        public static bool interfaceAdded;
        // The target game's HUD while one stands on the HUD object.
        public static GameHud gameHud;
        // The HUD object that the statics above describe. A game left
        // without a tear-down (an online turn sent goes back to the front
        // end straight away) leaves them describing components that went
        // with its level: the next game's HUD object is another one.
        private static GameObject s_Hud;

        public static void SetUp()
        {
            GameObject application = GameObject.Find(TowerBuilder.kApplicationObject);
            GameObject hud = GameObject.Find(kHudObject);
            // The HUD camera (which must exist) fills the screen: its width
            // to height is the screen's.
            Camera hudCamera = (Camera)hud.GetComponent(typeof(Camera));
            if (hudCamera == null)
                throw new System.NullReferenceException("HudSetup.SetUp: the HUD object has no camera");
            if (s_Hud != hud)
                ForgetPreviousHud();
            s_Hud = hud;
            QuadBuilder.halfScreenWidth = 240f * Screen.width / Screen.height;
            QuadBuilder.horizontalScale = QuadBuilder.halfScreenWidth / 160f;
            if (application != null)
                applicationController = (ApplicationController)application.GetComponent(typeof(ApplicationController));
            infoTextDisplay = (InfoTextDisplay)hud.GetComponent(typeof(InfoTextDisplay));
            infoTextDisplay.Initialise();
            if (applicationController != null && !interfaceAdded)
            {
                ApplicationController a = applicationController;
                if (a.IsSoloModeB() || a.IsDuoModeA() || a.IsDuoModeB())
                {
                    interfaceAdded = true;
                    inGameInterface = (InGameInterface)hud.AddComponent(typeof(InGameInterface));
                }
                else if (a.IsSoloModeA())
                {
                    interfaceAdded = true;
                    gameHud = (GameHud)hud.AddComponent(typeof(GameHud));
                }
            }
            // The panel and the share panel are made once and reused on every
            // later set-up (a resume must not pile up copies).
            if (hudButtonPanel == null)
                hudButtonPanel = (HudButtonPanel)hud.AddComponent(typeof(HudButtonPanel));
            hudButtonPanel.HidePanel();
            if (screenshotShare == null)
                screenshotShare = (ScreenshotShare)hud.AddComponent(typeof(ScreenshotShare));
            screenshotShare.HideShare();
        }

        // A new level's HUD object starts bare: nothing of an earlier game's
        // HUD stands on it, whether or not that game was torn down.
        private static void ForgetPreviousHud()
        {
            interfaceAdded = false;
            inGameInterface = null;
            gameHud = null;
            inGameMenu = null;
            hudButtonPanel = null;
            screenshotShare = null;
        }

        public static void TearDown()
        {
            if (applicationController != null && interfaceAdded)
            {
                interfaceAdded = false;
                if (inGameInterface != null)
                    inGameInterface.Dismantle();
                inGameInterface = null;
                if (gameHud != null)
                {
                    gameHud.RemoveHud();
                    gameHud = null;
                }
            }
            if (inGameMenu != null)
            {
                inGameMenu.Dismiss();
                inGameMenu = null;
            }
        }

        public static void AddInGameMenu()
        {
            GameObject hud = GameObject.Find(kHudObject);
            inGameMenu = (InGameMenu)hud.AddComponent(typeof(InGameMenu));
            inGameMenu.Open();
        }

        public static void ShowButtonPanel()
        {
            hudButtonPanel.ShowPanel();
        }

        public static void SetInterfaceStackCount(int count)
        {
            if (inGameInterface != null)
                inGameInterface.SetStackCount(count);
        }

        // The side of the tower that play faces, as the display was last
        // told (-1 before a game told it).
        public static int shownSide = -1;

        public static void ShowSide(int side)
        {
            shownSide = side;
        }
    }
}
