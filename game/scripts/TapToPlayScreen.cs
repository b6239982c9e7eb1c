using MirelEngine;

namespace Vexil
{
    // The front end's first screen for now: a line of text over the
    // background, and a tap anywhere starts a classic one-player game behind
    // the loading splash. The front-end controller adds it as its screen
    // component; it reads the controller's pointer record once a frame and
    // removes itself when it leaves.
    public class TapToPlayScreen : MonoBehaviour
    {
        public const string kText = "Tap to play";
        public const string kFontName = "hud/font";
        private const int kMiddleCentre = 4;

        public FrontEndController frontEnd;
        public ApplicationController appController;
        public Font font;
        public bool starting;
        private GUIStyle m_Style;

        void Start()
        {
            frontEnd = (FrontEndController)GetComponent(typeof(FrontEndController));
            if (frontEnd != null)
            {
                appController = frontEnd.appController;
                frontEnd.ApplyFonts();
            }
            font = (Font)ApplicationController.LoadResource(kFontName, typeof(Font));
        }

        void Update()
        {
            if (starting || frontEnd == null || appController == null)
                return;
            SmallDataRecord pointer = frontEnd.GetPointerState();
            if (frontEnd.IsPopupShown() || !pointer.wentDown)
                return;
            starting = true;
            Leave();
            appController.BeginSoloSessionB();
            appController.ResetGameOption();
            appController.PushScreen(ApplicationController.kGameScreen);
            appController.StartCoroutine_Auto(appController.LoadGameLevel());
        }

        // The screen goes away before play loads.
        private void Leave()
        {
            Object.Destroy(this);
            Resources.UnloadUnusedAssets();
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
            if (frontEnd != null)
                frontEnd.DrawPopup();
        }
    }
}
