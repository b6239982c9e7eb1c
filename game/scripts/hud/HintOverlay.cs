using MirelEngine;

namespace Vexil
{
    // The first game's tutorial: six steps, each with an instruction
    // picture and, in steps 3 to 5, a finger that shows the gesture. The
    // steps move on the game's events (the tracker's previous event page),
    // step 1 after 3 s of counted time and step 2 once the camera has turned
    // to a block worth pushing. The clocks advance by the real frame time
    // (at most 0.05 s a frame) and stand still while the button panel shows
    // or the game is in a state without play. Once done it sets the
    // profile's tutorial flag and removes itself.
    public class HintOverlay : MonoBehaviour
    {
        public static int quadLayer = 9;
        public static InfoTextDisplay infoDisplay;

        public const string kFingerPath = "Hud/Tutorial/Finger";
        public const string kPressPath = "Hud/Tutorial/Press";
        // Followed by the step's number.
        public const string kPicturePath = "Hud/Tutorial/Step";
        public const float kZ = 5f;
        public const float kMaxFrameTime = 0.05f;
        public const float kFirstStepSeconds = 3f;
        // The pictures' heights by step (0 where a step has none).
        public static readonly float[] kPictureY = { 0f, 210f, 0f, 240f, 240f, 420f, 190f };
        // Where the press mark stands from the finger.
        public static readonly Vector2 kPressOffset = new Vector2(-8f, 56f);

        public ApplicationController appController;
        public TowerBuilder towerBuilder;
        public GameplayController gameplay;
        public CameraOrbit cameraOrbit;
        public Texture2D panelTexture;
        public ImageQuad panelQuad;
        public Texture2D handTexture;
        public ImageQuad handQuad;
        public Texture2D pressTexture;
        public ImageQuad pressQuad;
        public TimedTrack[] tracks;
        public int step;
        public float trackTime;
        public bool running;
        public float stepTime;

        private BlockPicker m_Picker;
        // The block the tutorial turned the camera to (step 2 on).
        private BlockRecord m_Chosen;

        public virtual void Main()
        {
        }

        public virtual void Begin()
        {
            step = 0;
            SetStep(1);
        }

        public virtual void Resume()
        {
            running = true;
        }

        public virtual void Pause()
        {
            running = false;
        }

        public virtual void Finish()
        {
            enabled = false;
            panelTexture = null;
            handTexture = null;
            pressTexture = null;
            DestroyQuad(ref panelQuad);
            DestroyQuad(ref handQuad);
            DestroyQuad(ref pressQuad);
            if (tracks != null)
            {
                for (int i = 0; i < tracks.Length; ++i)
                    tracks[i] = null;
            }
            tracks = null;
            Destroy(this);
        }

        public virtual void SetStep(int s)
        {
            if (s == step)
                return;
            step = s;
            trackTime = 0f;
            stepTime = 0f;
            panelTexture = null;
            DestroyQuad(ref panelQuad);
            if (s == 0)
                return;
            Vector2 scale = ApplicationController.layoutScale;
            if (handTexture == null)
                handTexture = (Texture2D)Resources.Load(kFingerPath, typeof(Texture2D));
            if (pressTexture == null)
                pressTexture = (Texture2D)Resources.Load(kPressPath, typeof(Texture2D));
            if (pressQuad == null)
            {
                pressQuad = QuadBuilder.CreateImageQuad(pressTexture, quadLayer, scale.x, scale.y);
                pressQuad.gameObject.active = false;
            }
            if (handQuad == null)
            {
                handQuad = QuadBuilder.CreateImageQuad(handTexture, quadLayer, scale.x, scale.y);
                handQuad.gameObject.active = false;
            }
            if (s == 2)
                return;
            panelTexture = (Texture2D)Resources.Load(kPicturePath + s, typeof(Texture2D));
            panelQuad = QuadBuilder.CreateImageQuad(panelTexture, quadLayer, scale.x, scale.y);
            panelQuad.gameObject.transform.position =
                QuadBuilder.ToScreenFraction(new Vector3(infoDisplay.CenteredLeft(panelTexture.width), kPictureY[s], kZ));
            panelQuad.gameObject.active = false;
        }

        void Update()
        {
            // What shows and whether the clocks run.
            bool finger = false, panel = false, counting = false;
            int state = GameplayController.State;
            bool blocked = gameplay.IsButtonPanelOpen() || state == 11 || state == 12 || state == 2 || state == 3
                           || state == 8 || state == 6 || state == 10;
            if (!blocked)
            {
                counting = true;
                finger = step >= 3 && step <= 5;
                panel = step == 1 || step >= 3;
            }
            float frameTime = Mathf.Min(appController.GetRealDeltaTime(), kMaxFrameTime);

            bool pressed = false;
            if (running && finger)
            {
                TimedTrack track = tracks[step];
                trackTime += frameTime * track.SpeedAt(trackTime);
                if (trackTime >= track.length)
                    trackTime = track.length;
                Vector2 p = track.PositionAt(trackTime);
                handQuad.gameObject.transform.position = QuadBuilder.ToScreenFraction(new Vector3(p.x, p.y, kZ));
                if (trackTime >= track.length)
                    trackTime = 0f;
                pressed = track.PressedAt(trackTime);
                if (pressed)
                    pressQuad.gameObject.transform.position = QuadBuilder.ToScreenFraction(
                        new Vector3(p.x + kPressOffset.x, p.y + kPressOffset.y, kZ));
            }
            if (counting)
                stepTime += frameTime;

            switch (step)
            {
            case 1:
                if (stepTime >= kFirstStepSeconds)
                    SetStep(2);
                break;
            case 2:
                if (running && m_Picker != null && m_Picker.SelectedBlock() != null)
                {
                    // The player has picked a block already: the camera stays
                    // on it (turning it to another block would take the block
                    // the finger is on out from under it), and the tutorial
                    // goes on to pulling it.
                    SetStep(4);
                }
                else if (running)
                {
                    BlockRecord block = ChooseBlock();
                    m_Chosen = block;
                    if (block == null)
                    {
                        SetStep(3);
                    }
                    else
                    {
                        FrameBlock(block);
                        if (cameraOrbit.IsSettled())
                            SetStep(3);
                    }
                }
                break;
            case 3:
                if (AchievementTracker.WasEventRecorded(68, true))
                    SetStep(4);
                break;
            case 4:
                if (AchievementTracker.WasEventRecorded(16, true) || AchievementTracker.WasEventRecorded(17, true))
                    SetStep(5);
                else if (AchievementTracker.WasEventRecorded(69, true))
                    SetStep(3);
                break;
            case 5:
                if (AchievementTracker.WasEventRecorded(2, true))
                    SetStep(6);
                break;
            case 6:
                if (AchievementTracker.WasEventRecorded(68, true))
                {
                    SetStep(0);
                    ProfileManager.SetFlag7(true);
                    Pause();
                    Finish();
                    return;
                }
                break;
            }

            if (panelQuad != null)
            {
                if (panel && running)
                    PlacePanel();
                panelQuad.gameObject.active = panel && running;
            }
            if (handQuad != null)
                handQuad.gameObject.active = finger && running;
            if (pressQuad != null)
                pressQuad.gameObject.active = pressed && running;
        }

        void Awake()
        {
            GameObject application = GameObject.Find(TowerBuilder.kApplicationObject);
            appController = (ApplicationController)application.GetComponent(typeof(ApplicationController));
            GameObject field = GameObject.Find(BlockPicker.kPlayFieldObject);
            gameplay = (GameplayController)field.GetComponent(typeof(GameplayController));
            towerBuilder = (TowerBuilder)field.GetComponent(typeof(TowerBuilder));
            m_Picker = (BlockPicker)field.GetComponent(typeof(BlockPicker));
            cameraOrbit = (CameraOrbit)Camera.main.GetComponent(typeof(CameraOrbit));
            infoDisplay = (InfoTextDisplay)GameObject.Find(HudSetup.kHudObject).GetComponent(typeof(InfoTextDisplay));
            step = 0;
            running = false;
            tracks = BuildTracks();
        }

        // The finger's tracks by step: steps 3 and 5 glide to a block and
        // press it, step 4 presses and pulls down.
        public static TimedTrack[] BuildTracks()
        {
            TimedTrack[] made = new TimedTrack[7];
            made[3] = MakeTrack(new Vector2(220f, 110f), new Vector2(170f, 160f));
            made[4] = new TimedTrack(4);
            made[4].SetSegment(0, new Vector2(170f, 160f), new Vector2(170f, 160f), 0.5f, false, true);
            made[4].SetSegment(1, new Vector2(170f, 160f), new Vector2(170f, 160f), 0.2f, true, false);
            made[4].SetSegment(2, new Vector2(170f, 160f), new Vector2(170f, 117f), 0.6f, true, true);
            made[4].SetSegment(3, new Vector2(170f, 117f), new Vector2(170f, 117f), 1f, false, false);
            made[5] = MakeTrack(new Vector2(220f, 287f), new Vector2(170f, 337f));
            return made;
        }

        // Tracks 3 and 5: wait, glide to the block, press, rest.
        public static TimedTrack MakeTrack(Vector2 from, Vector2 to)
        {
            TimedTrack track = new TimedTrack(4);
            track.SetSegment(0, from, from, 0.6f, false, false);
            track.SetSegment(1, from, to, 0.4f, false, true);
            track.SetSegment(2, to, to, 0.25f, true, false);
            track.SetSegment(3, to, to, 1f, false, false);
            return track;
        }

        // The block to push first: from block 9 up, one of friction class 0
        // off the centre, else one of friction class 0 in the centre. A
        // newcomer's first look at the tower is at its sunlit side, where
        // the blocks and their edges read best: a block that the camera
        // frames from that side goes first, in the same order.
        private BlockRecord ChooseBlock()
        {
            Vector3 light = SunDirection();
            for (int lit = 1; lit >= 0; --lit)
            {
                for (int pass = 1; pass >= 0; --pass)
                {
                    for (int i = 9; i <= 53; ++i)
                    {
                        BlockRecord block = towerBuilder.GetBlock(i);
                        if (block != null && block.frictionClass == 0 && block.offCentre == pass
                            && (lit == 0 || FacesLitSide(FramingYaw(block), light)))
                            return block;
                    }
                }
            }
            return null;
        }

        // The sun's direction along the ground (zero without a sun).
        private static Vector3 SunDirection()
        {
            GameObject sun = GameObject.Find(kSunObject);
            if (sun == null)
                return Vector3.zero;
            Vector3 f = sun.transform.forward;
            f.y = 0f;
            return f.length > 0.001f ? f * (1f / f.length) : Vector3.zero;
        }

        // Whether a camera at that yaw looks along the sun's light, within
        // kLitSpread degrees: it sees the side that the sun lights.
        public static bool FacesLitSide(float yaw, Vector3 light)
        {
            double a = yaw * System.Math.PI / 180.0;
            return System.Math.Sin(a) * light.x + System.Math.Cos(a) * light.z
                   >= System.Math.Cos(kLitSpread * System.Math.PI / 180.0);
        }

        public const string kSunObject = "Sun";
        public const float kLitSpread = 45f;

        // The yaw that shows the block's open side: a block in the centre of
        // its layer across its length, one off the centre from outside.
        private static float FramingYaw(BlockRecord block)
        {
            Vector3 p = block.gameObject.transform.position;
            if (block.offCentre == 0)
                return block.layerIndex % 2 == 0 ? 180f : 270f;
            if (Mathf.Abs(p.x) > Mathf.Abs(p.z))
                return p.x > 0f ? 270f : 90f;
            return p.z > 0f ? 180f : 0f;
        }

        // The block that the finger of steps 3 and 4 points at: the one the
        // camera turned to, or the one the player has picked.
        private BlockRecord PointedBlock()
        {
            if (step == 4 && m_Picker != null && m_Picker.SelectedBlock() != null)
                return m_Picker.SelectedBlock();
            if (step == 3 || step == 4)
                return m_Chosen;
            return null;
        }

        // The picture of steps 3 and 4 stands at its height, or above the
        // block the finger points at when the block reaches that high on the
        // screen (kPanelGap clear of the block's top corner): it never
        // covers the block the player is to take.
        private void PlacePanel()
        {
            float y = kPictureY[step];
            BlockRecord block = PointedBlock();
            Camera camera = Camera.main;
            if (block != null && block.gameObject != null && camera != null)
            {
                float top, bottom;
                BlockSpan(block, camera, out top, out bottom);
                float height = panelTexture.height * ApplicationController.layoutScale.y
                               * ApplicationController.referenceScale.y;
                if (top + kPanelGap > y && y + height > bottom - kPanelGap)
                {
                    // Above the block while it fits under the top of the
                    // screen, else below it.
                    y = top + kPanelGap;
                    if (y + height > kHudHeight - kTopBar)
                        y = bottom - kPanelGap - height;
                }
            }
            panelQuad.gameObject.transform.position =
                QuadBuilder.ToScreenFraction(new Vector3(infoDisplay.CenteredLeft(panelTexture.width), y, kZ));
        }

        public const float kPanelGap = 8f;
        // The HUD's height and its bar along the top (layers and clock).
        public const float kHudHeight = 480f, kTopBar = 48f;

        // The highest and lowest of the block's corners on the screen, in
        // the HUD's 480-unit height (y up); corners behind the camera are
        // left out.
        private void BlockSpan(BlockRecord block, Camera camera, out float top, out float bottom)
        {
            Transform t = block.gameObject.transform;
            float hx = towerBuilder.blockLength * 0.5f, hy = towerBuilder.blockHeight * 0.5f;
            float hz = towerBuilder.blockWidth * 0.5f;
            top = -1f;
            bottom = kHudHeight + 1f;
            for (int corner = 0; corner < 8; ++corner)
            {
                Vector3 local = new Vector3((corner & 1) != 0 ? hx : -hx, (corner & 2) != 0 ? hy : -hy,
                                            (corner & 4) != 0 ? hz : -hz);
                Vector3 screen = camera.WorldToScreenPoint(t.TransformPoint(local));
                if (screen.z <= 0f)
                    continue;
                float y = screen.y * ApplicationController.referenceScale.y;
                top = Mathf.Max(top, y);
                bottom = Mathf.Min(bottom, y);
            }
        }

        // Turns the camera's targets to the block's open side.
        private void FrameBlock(BlockRecord block)
        {
            Vector3 p = block.gameObject.transform.position;
            cameraOrbit.targetPitch = 20f;
            cameraOrbit.targetYaw = FramingYaw(block);
            Vector3 lookPoint = cameraOrbit.targetAnchor;
            lookPoint.y = block.offCentre == 0 ? p.y - 0.5f : p.y;
            cameraOrbit.targetAnchor = lookPoint;
            cameraOrbit.targetCentre = p;
        }

        private static void DestroyQuad(ref ImageQuad quad)
        {
            if (quad != null && quad.gameObject != null)
                Destroy(quad.gameObject);
            quad = null;
        }
    }
}
