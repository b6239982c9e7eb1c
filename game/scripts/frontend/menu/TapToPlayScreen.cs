using MirelEngine;

namespace Vexil
{
    // The front end's first screen for now: one button over the background
    // that pops in and, clicked, starts a classic one-player game behind the
    // loading splash. The front-end controller adds it as its screen
    // component; it reads the controller's pointer record once a frame and
    // removes itself when it leaves.
    public class TapToPlayScreen : ScreenBase
    {
        public const string kCaption = "Tap to play";
        public const string kButtonTextureName = "FrontEnd/PlayButton";
        // The button on the 640 x 960 design grid, in the middle of the
        // screen; it pops in a moment after the screen opens.
        public const int kButtonX = 160, kButtonY = 420, kButtonWidth = 320, kButtonHeight = 120;
        public const float kPopInSpeed = 12f, kPopInDelay = 0.1f;
        public const int kCaptionStyle = 2;

        public ApplicationController appController;
        public GuiButton playButton;
        public bool starting;

        protected override void OpenScreen()
        {
            FrontEnd = (FrontEndController)GetComponent(typeof(FrontEndController));
            if (FrontEnd == null)
                return;
            appController = FrontEnd.appController;
            FrontEnd.ApplyFonts();
            Texture face = (Texture)ApplicationController.LoadResource(kButtonTextureName, typeof(Texture2D));
            Rect r = GuiMetrics.ScaledRect(kButtonX, kButtonY, kButtonWidth, kButtonHeight);
            if (GuiButton.GlowTexture == null)
            {
                Debug.LogError("The play button has no glow picture: the front end cannot start a game");
                return;
            }
            playButton = new GuiButton(r.x, r.y, r.width, r.height, r.x, r.y, r.width, r.height, 0f, kCaption,
                                       kCaptionStyle, face, kPopInSpeed, kPopInDelay, GuiButton.ScaleHidden);
        }

        protected override bool IsBuilt()
        {
            return FrontEnd != null;
        }

        protected override bool DrawsEveryPass
        {
            get { return true; }
        }

        protected override void StepScreen()
        {
            if (playButton == null || starting || appController == null)
                return;
            SmallDataRecord pointer = FrontEnd.GetPointerState();
            playButton.HandleInput(pointer, false);
            playButton.ApplyShowStep();
            if (FrontEnd.IsPopupShown())
                return;
            bool clicked = false;
            if (pointer.wentDown || pointer.isDown)
                playButton.HandlePointer(pointer.position, false);
            else if (pointer.wentUp)
                clicked = playButton.HandlePointer(pointer.position, true);
            if (clicked)
                StartPlay();
        }

        private void StartPlay()
        {
            starting = true;
            appController.BeginSoloSessionB();
            appController.ResetGameOption();
            appController.PushScreen(ApplicationController.kGameScreen);
            appController.StartCoroutine_Auto(appController.LoadGameLevel());
            // The screen leaves with its button.
            playButton = null;
            LeaveScreen();
        }

        protected override void DrawPass(bool repaint)
        {
            if (playButton != null)
                playButton.Draw();
            FrontEnd.DrawPopup();
        }
    }
}
