using MirelEngine;

namespace Vexil
{
    // The panel over the play field while play is paused: up to four image
    // buttons stacked in the middle of the screen, from top to bottom resume
    // (0), restart (1), restart with the hints shown again (2) and quit to
    // the menu (3); which of them exist depends on the game mode. While it
    // shows, the information display hides its texts and its icon stack.
    // The HUD set-up adds it hidden; the
    // gameplay controller shows it when it pauses and hides it when it
    // resumes. It runs its frame step only while shown. The back and menu
    // keys resume as its resume button does.
    public class HudButtonPanel : MonoBehaviour
    {
        public const int kResume = 0, kRestart = 1, kRestartWithHints = 2, kQuit = 3;
        public const int kRestartEvent = 65;
        public const int kClickSound = 1;
        public static readonly string[] kButtonPaths = { "Hud/ButtonResume", "Hud/ButtonRestart",
                                                         "Hud/ButtonRestartHints", "Hud/ButtonQuit" };
        // x of each button, and y by mode: online, local multi-player, others.
        public static readonly float[] kButtonX = { 115f, 125f, 117f, 140f };
        public static readonly float[] kOnlineY = { 292f, 0f, 0f, 232f };
        public static readonly float[] kLocalY = { 312f, 252f, 0f, 202f };
        public static readonly float[] kSingleY = { 332f, 282f, 235f, 192f };

        public static int quadLayer = 9;
        public static bool[] buttonVisible = { true, true, true, true };
        public static Camera hudCamera;
        public static InfoTextDisplay infoTextDisplay;

        public ApplicationController appController;
        public AsyncPlayClient asyncClient;
        public GameplayController gameplayController;
        public TowerBuilder towerBuilder;
        public PointerInput pointerInput;
        public RandomTargetMode randomTargetMode;
        public Texture2D[] buttonTextures;
        public ImageQuad[] buttonQuads;
        public bool quitRequested;
        // The button under pointer 0 when it went down and when it came up;
        // -1 none. Both go back to -1 after every release, so that a release
        // acts only on the press of its own touch.
        public int pressedIndex = -1, releasedIndex = -1;

        void Awake()
        {
            GameObject application = GameObject.Find(TowerBuilder.kApplicationObject);
            appController = (ApplicationController)application.GetComponent(typeof(ApplicationController));
            asyncClient = (AsyncPlayClient)application.GetComponent(typeof(AsyncPlayClient));
            GameObject field = GameObject.Find(BlockPicker.kPlayFieldObject);
            gameplayController = (GameplayController)field.GetComponent(typeof(GameplayController));
            towerBuilder = (TowerBuilder)field.GetComponent(typeof(TowerBuilder));
            pointerInput = (PointerInput)field.GetComponent(typeof(PointerInput));
            randomTargetMode = (RandomTargetMode)field.GetComponent(typeof(RandomTargetMode));
            GameObject hud = GameObject.Find(GameplayController.kHudObject);
            hudCamera = (Camera)hud.GetComponent(typeof(Camera));
            infoTextDisplay = (InfoTextDisplay)hud.GetComponent(typeof(InfoTextDisplay));

            buttonTextures = new Texture2D[4];
            buttonQuads = new ImageQuad[4];
            float[] heights;
            if (appController.IsDuoModeB())
            {
                buttonVisible = new bool[] { true, false, false, true };
                heights = kOnlineY;
            }
            else if (appController.IsDuoModeA())
            {
                buttonVisible = new bool[] { true, true, false, true };
                heights = kLocalY;
            }
            else
            {
                buttonVisible = new bool[] { true, true, true, true };
                heights = kSingleY;
            }
            Vector2 scale = ApplicationController.layoutScale;
            for (int i = 0; i < 4; ++i)
            {
                if (!buttonVisible[i])
                    continue;
                buttonTextures[i] = (Texture2D)Resources.Load(kButtonPaths[i]);
                buttonQuads[i] = QuadBuilder.CreateImageQuad(buttonTextures[i], quadLayer, scale.x, scale.y);
                buttonQuads[i].gameObject.transform.position =
                    QuadBuilder.ToScreenFraction(new Vector3(kButtonX[i], heights[i], 5f));
            }
            quitRequested = false;
            pressedIndex = -1;
            releasedIndex = -1;
        }

        // The buttons alone: the block-stack icon that once stood beside
        // them looked like a fifth button and answered no tap, so the panel
        // puts away whatever stack the display showed.
        public void ShowPanel()
        {
            infoTextDisplay.HideInfoTexts();
            foreach (ImageQuad quad in buttonQuads)
                if (quad != null)
                    quad.gameObject.active = true;
            infoTextDisplay.HideIcons();
            enabled = true;
        }

        // The back and menu keys resume, as the resume button does (the
        // HUD reads the keys and toggles the pause).
        public void ResumeByKey()
        {
            gameplayController.CloseButtonPanel();
            Click();
            pressedIndex = -1;
            releasedIndex = -1;
        }

        public void HidePanel()
        {
            foreach (ImageQuad quad in buttonQuads)
                if (quad != null)
                    quad.gameObject.active = false;
            infoTextDisplay.HideIcons();
            enabled = false;
        }

        // The button under a point in screen pixels; where buttons overlap the
        // higher index wins.
        public int HitTestButtons(Vector3 point)
        {
            int result = -1;
            for (int i = 0; i < 4; ++i)
                if (buttonVisible[i] && buttonQuads[i] != null && buttonQuads[i].guiTexture.HitTest(point, hudCamera))
                    result = i;
            return result;
        }

        public void Dismantle()
        {
            HidePanel();
            enabled = false;
            Destroy(this);
        }

        void Update()
        {
            Vector3 p = pointerInput.GetPosition(0);
            if (quitRequested)
            {
                gameplayController.CloseButtonPanel();
                Dismantle();
                // The online client's reset takes the player back a screen.
                if (appController.IsDuoModeB())
                    asyncClient.Reset();
                else
                    appController.GoHome();
                return;
            }
            if (pointerInput.WasPressed(0))
                pressedIndex = HitTestButtons(p);
            if (!pointerInput.WasReleased(0))
                return;
            releasedIndex = HitTestButtons(p);
            int tapped = releasedIndex == pressedIndex ? releasedIndex : -1;
            pressedIndex = -1;
            releasedIndex = -1;
            switch (tapped)
            {
            case kResume:
                gameplayController.CloseButtonPanel();
                Click();
                pointerInput.Consume(0);
                break;
            case kRestart:
            case kRestartWithHints:
                AchievementTracker.Evaluate(kRestartEvent, 0);
                Click();
                gameplayController.CloseButtonPanel();
                if (tapped == kRestartWithHints)
                {
                    ProfileManager.SetFlag7(false);
                    ProfileManager.SetFlag8(false);
                }
                if (appController.IsSoloModeA())
                    randomTargetMode.RestartMode();
                else
                {
                    towerBuilder.ResetTower();
                    GameplayController.Clock.Reset();
                }
                gameplayController.EnterReady();
                pointerInput.Consume(0);
                break;
            case kQuit:
                Click();
                gameplayController.Restart();
                if (appController.IsSoloModeA())
                    randomTargetMode.SaveResults();
                quitRequested = true;
                pointerInput.Consume(0);
                break;
            }
        }

        private void Click()
        {
            GameAudio.StopSound(kClickSound);
            GameAudio.PlaySound(1, kClickSound, 1f, 1f, false);
        }
    }
}
