using MirelEngine;

namespace Vexil
{
    // Covers the screen with a picture while the level of a new game loads
    // and until the player is ready: once the play level is there, the first
    // touch (or the end of the display time) starts the game, and the splash
    // removes itself on the next frame. It sits on an object of the splash
    // level, which survives the change to the play level.
    public class StartupSplash : MonoBehaviour
    {
        public const string kObjectName = "StartupSplash";
        // The line at the foot of the picture: the level still loading, then
        // the touch that the splash waits for.
        public const string kLoadingText = "Loading\u2026", kReadyText = "Tap to start";
        // Where the line stands, as parts of the screen's height, and its
        // colour (the picture's light wood).
        public const float kTextTop = 0.92f, kTextHeight = 0.06f;
        public static readonly Color kTextColour = new Color(0.984f, 0.89f, 0.753f, 1f);
        public static readonly string[] kTowerPictures = {
            "splash/tower0", "splash/tower1", "splash/tower2", "splash/tower3"
        };
        public static readonly string[] kTargetPictures = { "splash/target0", "splash/target1", "splash/target2" };

        public ApplicationController appController;
        public GameplayController gameplayController;
        public PointerInput pointerInput;
        public Texture2D splashTexture;
        public int gamesEnded;
        public int introGameCount = 3;
        public float displayTime;
        public bool dismissed;
        private GUIStyle m_TextStyle;
        // Draws play's first states once behind the picture.
        private readonly PlayWarmUp m_WarmUp = new PlayWarmUp();

        void Start()
        {
            Object.DontDestroyOnLoad(this.gameObject);
            GameObject application = GameObject.Find(ApplicationController.kObjectName);
            if (application != null)
                appController = (ApplicationController)application.GetComponent(typeof(ApplicationController));
            displayTime = appController != null && appController.IsDuoModeB() ? 1f : 10f;
            string picture = ChoosePicture();
            if (picture != null)
                splashTexture = (Texture2D)ApplicationController.LoadResource(picture, typeof(Texture2D));
            dismissed = false;
            if (appController != null)
                appController.StartCoroutine_Auto(appController.LoadFirstLevel());
        }

        // Newcomers see the first picture of their game family until they
        // have ended three games of it; after that one of the family at random.
        private string ChoosePicture()
        {
            if (appController == null)
                return null;
            int[] stats = ProfileManager.stats;
            if (appController.IsSoloModeB() || appController.IsDuoModeA() || appController.IsDuoModeB())
            {
                gamesEnded = stats != null && stats.Length > 0 ? stats[0] : 0;
                return gamesEnded < introGameCount ? kTowerPictures[0] : kTowerPictures[Random.Range(0, 4)];
            }
            if (appController.IsSoloModeA())
            {
                gamesEnded = stats != null && stats.Length > 1 ? stats[1] : 0;
                if (gamesEnded < introGameCount)
                    return kTargetPictures[0];
                int pick = Random.Range(0, 4);
                return pick < 3 ? kTargetPictures[pick] : kTowerPictures[3];
            }
            return null;
        }

        void OnGUI()
        {
            if (Event.current.type != EventType.Repaint || splashTexture == null)
                return;
            Graphics.DrawTexture(new Rect(0f, 0f, Screen.width, Screen.height), splashTexture);
            if (m_TextStyle == null)
            {
                m_TextStyle = new GUIStyle();
                m_TextStyle.alignment = 4;
                m_TextStyle.normal.textColor = kTextColour;
                if (appController != null)
                    m_TextStyle.font = appController.primaryFont;
            }
            GUI.Label(new Rect(0f, Screen.height * kTextTop, Screen.width, Screen.height * kTextHeight), StatusText(),
                      m_TextStyle);
        }

        // What the foot of the splash says: loading until the play level is
        // there, then that a touch starts the game.
        public string StatusText()
        {
            return ReadyToStart() ? kReadyText : kLoadingText;
        }

        public bool ReadyToStart()
        {
            return !dismissed && appController != null && appController.levelLoaded &&
                   GameObject.Find(BlockPicker.kPlayFieldObject) != null;
        }

        void Update()
        {
            displayTime -= Time.deltaTime;
            if (appController == null || !appController.levelLoaded)
                return;
            GameObject field = GameObject.Find(BlockPicker.kPlayFieldObject);
            if (field == null)
                return;
            pointerInput = (PointerInput)field.GetComponent(typeof(PointerInput));
            if (dismissed)
            {
                m_WarmUp.End();
                splashTexture = null;
                pointerInput = null;
                appController = null;
                GameObject owner = this.gameObject;
                Object.Destroy(this);
                Object.Destroy(owner);
                return;
            }
            if ((pointerInput != null && pointerInput.WasPressed(0)) || displayTime <= 0f)
            {
                m_WarmUp.End();
                dismissed = true;
                gameplayController = (GameplayController)field.GetComponent(typeof(GameplayController));
                if (gameplayController != null)
                    gameplayController.BeginFromSplash();
                return;
            }
            m_WarmUp.Step(field, appController);
        }

        public bool IsSplashScreen()
        {
            return true;
        }
    }
}
