using MirelEngine;

namespace Vexil
{
    // The front end's one screen for now: a line of text, and a tap anywhere
    // starts a classic one-player game behind the loading splash.
    public class TapToPlayScreen : MonoBehaviour
    {
        public const string kText = "Tap to play";
        public const string kFontName = "hud/font";
        private const int kMiddleCentre = 4;

        public ApplicationController appController;
        public Font font;
        public bool starting;
        private GUIStyle m_Style;

        void Start()
        {
            GameObject application = GameObject.Find(ApplicationController.kObjectName);
            if (application != null)
                appController = (ApplicationController)application.GetComponent(typeof(ApplicationController));
            font = (Font)ApplicationController.LoadResource(kFontName, typeof(Font));
        }

        void Update()
        {
            if (starting || appController == null)
                return;
            bool tapped = Input.GetMouseButtonDown(0);
            for (int i = 0; i < Input.touchCount && !tapped; ++i)
                tapped = Input.GetTouch(i).phase == TouchPhase.Began;
            if (!tapped)
                return;
            starting = true;
            appController.BeginSoloSessionB();
            appController.ResetGameOption();
            appController.PushScreen(ApplicationController.kGameScreen);
            appController.StartCoroutine_Auto(appController.LoadGameLevel());
        }

        void OnGUI()
        {
            if (m_Style == null)
            {
                m_Style = new GUIStyle();
                m_Style.font = font;
                m_Style.alignment = kMiddleCentre;
                m_Style.normal.textColor = Color.white;
            }
            float height = 60f * ApplicationController.layoutScale.y * 2f;
            GUI.Label(new Rect(0f, (Screen.height - height) / 2f, Screen.width, height), kText, m_Style);
        }
    }
}
