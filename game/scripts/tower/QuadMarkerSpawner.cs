using MirelEngine;

namespace Vexil
{
    // The start of play: when the gameplay controller enters Ready it builds
    // the tower block by block, puts the orbit camera into the start view
    // and shows the start banner; after 30 frames (at once in an online game
    // under way) it hands over to the controller's StartPlay.
    public class QuadMarkerSpawner : MonoBehaviour
    {
        public const string kBannerTexture = "Hud/StartBanner";
        public const int kBannerFrames = 30;
        public const int kResolutionModeCentred = 43;

        public ApplicationController appController;
        public AsyncPlayClient onlineClient;
        public GameplayController controller;
        public TowerBuilder builder;
        public CameraOrbit orbit;
        public TowerSaveState saveState;
        public Texture2D bannerTexture;
        public ImageQuad bannerQuad;
        public int frameCount;
        public int quadLayer;
        public bool restoreSaved;

        void Start()
        {
            if (bannerQuad == null)
                MakeBanner();
        }

        // The controller disables this script at its start, before the
        // engine's start message reaches it: the banner is made on first use
        // then.
        private void MakeBanner()
        {
            quadLayer = 9;
            GameObject application = GameObject.Find(TowerBuilder.kApplicationObject);
            if (application != null)
            {
                appController = (ApplicationController)application.GetComponent(typeof(ApplicationController));
                onlineClient = (AsyncPlayClient)application.GetComponent(typeof(AsyncPlayClient));
            }
            saveState = (TowerSaveState)GetComponent(typeof(TowerSaveState));
            bannerTexture = (Texture2D)Resources.Load(kBannerTexture, typeof(Texture2D));
            Vector2 scale = ApplicationController.layoutScale;
            bannerQuad = QuadBuilder.CreateImageQuad(bannerTexture, quadLayer, scale.x, scale.y);
            int width = bannerTexture.width;
            int x;
            if (appController != null && appController.resolutionMode == kResolutionModeCentred)
                x = (int)HudSetup.infoTextDisplay.CenteredLeft(width);
            else
                x = 160 - width / 4;
            bannerQuad.gameObject.transform.position = QuadBuilder.ToScreenFraction(new Vector3(x, 240f, 5f));
            bannerQuad.gameObject.active = false;
        }

        private bool OnlineGameUnderWay()
        {
            return appController != null && appController.IsDuoModeB() && onlineClient != null
                   && onlineClient.GetCurrentGameCounter() != 0;
        }

        public void PrepareStart(bool restore)
        {
            if (bannerQuad == null)
                MakeBanner();
            restoreSaved = restore;
            controller = (GameplayController)GetComponent(typeof(GameplayController));
            builder = (TowerBuilder)GetComponent(typeof(TowerBuilder));
            orbit = (CameraOrbit)Camera.main.GetComponent(typeof(CameraOrbit));
            builder.ResetTower();
            orbit.targetDistance = 11f;
            orbit.targetCentre = new Vector3(0f, 6f, 0f);
            orbit.targetPitch = 20f;
            orbit.targetYaw = 225f;
            orbit.SnapToTargets();
            if (!OnlineGameUnderWay())
                bannerQuad.gameObject.active = true;
            frameCount = 0;
            while (builder.GetPlacedCount() < builder.totalBlocks)
                builder.PlaceNextBlock();
            if (restoreSaved)
                saveState.RestoreState(0);
        }

        public void CountDown()
        {
            frameCount += 1;
            SceneLighting.HideOverlay();
            bool underWay = appController != null && appController.IsDuoModeB() && onlineClient != null
                            && onlineClient.GetCurrentGameCounter() > 0;
            if (frameCount > kBannerFrames || underWay)
            {
                controller.StartPlay();
                bannerQuad.gameObject.active = false;
                enabled = false;
                frameCount = 0;
            }
        }
    }
}
