using MirelEngine;

namespace Vexil
{
    // Turns the player's touches into actions on the tower while the game is
    // in its pushing phase: a tap on a block selects it and frames the
    // camera on it; a short tap on the selected block pushes it along its
    // length or width; a long press or a swipe on it starts a drag; swipes
    // elsewhere and two fingers hand the view to the camera scripts. Once
    // the touched block has left the tower it reports it to the gameplay
    // controller, which takes the block out. A touch state machine of seven
    // states with a small gesture classifier, run once a frame by the
    // gameplay controller.
    public class BlockPushController : MonoBehaviour
    {
        public const int kBrowsing = 0, kSelected = 1, kDragging = 2, kFraming = 3, kViewing = 4, kPressing = 5,
                         kSettling = 6;
        public const int kGestureNone = 0, kGestureDown = 1, kGestureSwipe = 2, kGestureTap = 3;
        public const string kInfoDisplayObject = "Hud";
        public const int kSelectSound = 1, kEffectKind = 1;
        public const int kLongPressFrames = 8;
        public const int kScreenModeNoGrabBox = 43;
        public const float kBaseForce = 1250f, kForcePerLayer = 100f;
        public const int kForceLayers = 17;
        public static readonly Vector3 kSelectedBox = new Vector3(3f, 1.392f, 1.8f);
        public static readonly Vector3 kSettlingBox = new Vector3(3f, 1.044f, 1.8f);

        public ApplicationController appController;
        public GameAudio audio;
        public GameplayController gameplay;
        public GameClock clock;
        public TowerBuilder builder;
        public BlockPicker picker;
        public BlockDragger dragger;
        public BlockPlacer placer;
        public TowerBlock towerBlock;
        public RandomTargetMode targetMode;
        public AsyncPlayClient onlineClient;
        public TowerSaveState saveState;
        public PointerInput pointer;
        public CameraOrbit orbit;
        public DragViewAssist viewAssist;
        public KeyboardCameraInput keyboardCamera;
        public TurnState turns;
        public GameObject infoDisplay;
        // The block under the finger when it went down (null when none):
        // set at the press, in the browsing and the selected state alike,
        // and cleared when the finger drags the view instead and at the lift
        // that takes it.
        public BlockRecord candidate;
        public BlockRecord releasePick;
        public int gesture;
        public int state;
        public int previousState;
        public Vector3 touchStart;
        public int pressFrames;
        public bool tapRingActive;
        public float tapRingFrame;

        void Start()
        {
            FindComponents();
        }

        // The controller enables this script and starts the push before the
        // engine's start message reaches it: the first push looks the
        // components up then.
        private void FindComponents()
        {
            GameObject application = GameObject.Find(TowerBuilder.kApplicationObject);
            if (application != null)
            {
                appController = (ApplicationController)application.GetComponent(typeof(ApplicationController));
                audio = (GameAudio)application.GetComponent(typeof(GameAudio));
                onlineClient = (AsyncPlayClient)application.GetComponent(typeof(AsyncPlayClient));
            }
            gameplay = (GameplayController)GetComponent(typeof(GameplayController));
            clock = (GameClock)GetComponent(typeof(GameClock));
            builder = (TowerBuilder)GetComponent(typeof(TowerBuilder));
            picker = (BlockPicker)GetComponent(typeof(BlockPicker));
            dragger = (BlockDragger)GetComponent(typeof(BlockDragger));
            placer = (BlockPlacer)GetComponent(typeof(BlockPlacer));
            towerBlock = (TowerBlock)GetComponent(typeof(TowerBlock));
            pointer = (PointerInput)GetComponent(typeof(PointerInput));
            targetMode = (RandomTargetMode)GetComponent(typeof(RandomTargetMode));
            turns = (TurnState)GetComponent(typeof(TurnState));
            saveState = (TowerSaveState)GetComponent(typeof(TowerSaveState));
            Camera main = Camera.main;
            if (main != null)
            {
                orbit = (CameraOrbit)main.GetComponent(typeof(CameraOrbit));
                viewAssist = (DragViewAssist)main.GetComponent(typeof(DragViewAssist));
                keyboardCamera = (KeyboardCameraInput)main.GetComponent(typeof(KeyboardCameraInput));
            }
            infoDisplay = GameObject.Find(kInfoDisplayObject);
        }

        private bool IsTargetGame()
        {
            return appController != null && appController.IsSoloModeA();
        }

        // 480 / screen height: a 480-unit-high screen's units per pixel.
        private static float Ry
        {
            get { return ApplicationController.referenceScale.y; }
        }

        private int TopLayer
        {
            get { return builder.layerCount; }
        }

        private void ChangeState(int next)
        {
            previousState = state;
            state = next;
        }

        private GameObject SelectedObject
        {
            get { return picker.selected.gameObject; }
        }

        // ---- the operations the gameplay controller calls ----

        public void BeginPush()
        {
            if (builder == null)
                FindComponents();
            picker.Deselect();
            dragger.SetAnchorAtCentre(false);
            viewAssist.ResetPinch();
            orbit.targetCentre.x = 0f;
            orbit.targetCentre.z = 0f;
            orbit.targetDistance = 10f;
            towerBlock.ReleaseAll();
            towerBlock.FuseSettledLayers(0, TopLayer - 2, 5);
            builder.ClearLayer(TopLayer - 1);
            state = kBrowsing;
            gesture = kGestureNone;
            candidate = null;
        }

        public void UpdatePush()
        {
            ShrinkHighlight();
            if (tapRingActive)
            {
                tapRingFrame += Time.deltaTime * 30f;
                if (tapRingFrame >= 5f)
                    tapRingActive = false;
            }
            if (pointer.GetCount() == 1 && pointer.WasPressed(0))
            {
                tapRingActive = true;
                tapRingFrame = 0f;
            }
            ClassifyGesture();
            switch (state)
            {
            case kBrowsing:
                UpdateBrowsing();
                break;
            case kSelected:
                UpdateSelected();
                break;
            case kDragging:
                UpdateDragging();
                break;
            case kFraming:
                UpdateFraming();
                break;
            case kViewing:
                UpdateViewing();
                break;
            case kPressing:
                UpdatePressing();
                break;
            case kSettling:
                UpdateSettling();
                break;
            }
        }

        private void ShrinkHighlight()
        {
            Transform h = builder.highlight.transform;
            float step = 0.02f * Time.deltaTime;
            if (h.localScale.x > 0.01f)
            {
                Vector3 s = h.localScale;
                s.x -= step;
                h.localScale = s;
                s = h.localScale;
                s.y -= step;
                h.localScale = s;
                s = h.localScale;
                s.z -= step;
                h.localScale = s;
            }
            if (h.localScale.x < 0.01f)
            {
                Vector3 s = h.localScale;
                s.x = 0.01f;
                h.localScale = s;
                s = h.localScale;
                s.y = 0.01f;
                h.localScale = s;
                s = h.localScale;
                s.z = 0.01f;
                h.localScale = s;
            }
        }

        private void ClassifyGesture()
        {
            int count = pointer.GetCount();
            if (count == 1)
            {
                if (pointer.WasPressed(0))
                    gesture = kGestureDown;
                else if (pointer.GetDragOffset(0).length > 12f / Ry)
                    gesture = kGestureSwipe;
            }
            else if (count == 0)
            {
                if (pointer.WasReleased(0))
                {
                    if (gesture == kGestureSwipe)
                        gesture = kGestureNone;
                    else if (gesture == kGestureDown)
                        gesture = kGestureTap;
                }
                else
                    gesture = kGestureNone;
            }
        }

        // ---- states ----

        private BlockRecord PickWithProxies()
        {
            picker.ShowPickProxies();
            BlockRecord p = picker.PickAtPointer();
            picker.HidePickProxies();
            return p;
        }

        public void UpdateBrowsing()
        {
            int n = TopLayer;
            if (pointer.GetCount() == 1 && pointer.WasPressed(0))
            {
                candidate = PickWithProxies();
                if (candidate != null && candidate.layerIndex < n - 1)
                    picker.BeforeSelect(candidate);
                pressFrames = 0;
                touchStart = pointer.GetPosition(0);
            }
            int count = pointer.GetCount();
            if ((count == 1 || count == 2) && pointer.GetDragOffset(0).length > 8f / Ry)
            {
                candidate = null;
                picker.BeforePush();
                ChangeState(kViewing);
                viewAssist.enabled = true;
                keyboardCamera.enabled = true;
                pressFrames = 0;
            }
            if (pointer.WasReleased(0))
            {
                releasePick = PickWithProxies();
                // A tap is aimed where the finger went down: while the camera
                // still moves (a new turn, a view given back), the tower moves
                // under a resting finger, and the block under it at the lift
                // is not the one the player tapped. A finger that went down
                // on no block takes what is under it at the lift.
                // The press's block serves this one lift only: a lift with no
                // one-finger press before it (a two-finger tap lifted without
                // dragging) takes the block under it, not an older press's.
                BlockRecord tapped = candidate ?? releasePick;
                pressFrames = 0;
                candidate = null;
                SelectCandidate(tapped);
            }
        }

        public void SelectCandidate(BlockRecord r)
        {
            if (audio != null)
            {
                GameAudio.StopSound(kSelectSound);
                GameAudio.PlaySound(kEffectKind, kSelectSound, 1f, 1f, false);
            }
            if (r != null && r.layerIndex > TopLayer - 2)
                r = null;
            if (r == null)
            {
                if (picker.SelectedBlock() != null)
                {
                    picker.Deselect();
                    AchievementTracker.Evaluate(69, 0);
                    towerBlock.ReleaseAll();
                    towerBlock.FuseSettledLayers(0, TopLayer, 5);
                    orbit.targetCentre.x = 0f;
                    orbit.targetCentre.z = 0f;
                }
                state = kBrowsing;
                return;
            }
            AchievementTracker.Evaluate(68, 0);
            picker.BeforeSelect(r);
            picker.Select(r);
            picker.FrameSelected();
            if (IsTargetGame())
                targetMode.TargetTouched(picker.selected);
            ChangeState(kFraming);
            viewAssist.enabled = false;
        }

        public void UpdateFraming()
        {
            viewAssist.enabled = false;
            // A finger that lands while the camera still eases onto the block
            // is not lost: the block is ready for it at once, and the touch is
            // taken as in the selected state (the camera eases on).
            bool pressed = pointer.GetCount() == 1 && pointer.WasPressed(0);
            if (!pressed)
                touchStart = pointer.GetPosition(0);
            if (!orbit.IsSettled() && !pressed)
                return;
            if (previousState == kBrowsing)
                picker.PrepareLayersForPush();
            dragger.SetAxes(SelectedObject.transform.localToWorldMatrix);
            ConfigureDrag();
            ChangeState(kSelected);
            if (pressed)
                UpdateSelected();
        }

        // The drag plane is the block's own horizontal plane through the
        // grab point, its height locked, for every block and grab side.
        public void ConfigureDrag()
        {
            dragger.SetPlaneMode(1);
            dragger.ClearAxisLocks();
            dragger.LockAxis(1);
        }

        private void TakeGrab(RaycastHit hit)
        {
            picker.grabPoint = hit.point;
            picker.grabPointLocal = SelectedObject.transform.InverseTransformPoint(hit.point);
            picker.grabDistance = hit.distance;
            picker.Regrab(picker.selected, hit);
        }

        public void UpdateSelected()
        {
            bool ready = appController.resolutionMode != kScreenModeNoGrabBox;
            int n = TopLayer;
            if (pointer.GetCount() == 1 && pointer.WasPressed(0))
            {
                BlockRecord p;
                Vector3 local;
                if (ready && picker.SelectedBlock() != null)
                {
                    RaycastHit hit = picker.RaycastSelected(kSelectedBox);
                    touchStart = pointer.GetPosition(0);
                    if (hit.collider != null)
                    {
                        viewAssist.enabled = false;
                        previousState = state;
                        TakeGrab(hit);
                        p = picker.selected;
                        local = picker.grabPointLocal;
                    }
                    else
                    {
                        p = PickWithProxies();
                        local = SelectedObject.transform.InverseTransformPoint(picker.grabPoint);
                    }
                }
                else
                {
                    p = PickWithProxies();
                    local = picker.SelectedBlock() != null
                                ? SelectedObject.transform.InverseTransformPoint(picker.grabPoint)
                                : Vector3.zero;
                }
                if (p != null && p == picker.SelectedBlock())
                {
                    viewAssist.enabled = false;
                    ChangeState(kPressing);
                    picker.grabPointLocal = local;
                    touchStart = pointer.GetPosition(0);
                    pressFrames = 1;
                    picker.raycastSide = picker.TouchedSide();
                }
                else
                {
                    candidate = p;
                    if (p != null && p.layerIndex < n - 1)
                    {
                        picker.BeforeSelect(p);
                        pressFrames = 0;
                    }
                    if (candidate == null)
                        pressFrames = 0;
                    touchStart = pointer.GetPosition(0);
                    ChangeState(kBrowsing);
                }
            }
            if (pointer.GetCount() == 2 || gesture == kGestureSwipe)
            {
                ChangeState(kViewing);
                viewAssist.enabled = true;
                picker.BeforePush();
            }
        }

        private void HidePressIndicator()
        {
            GameObject indicator = builder.indicatorA;
            indicator.transform.parent = null;
            indicator.active = false;
        }

        public void UpdatePressing()
        {
            Rigidbody body = SelectedObject.rigidbody;
            body.WakeUp();
            pressFrames += 1;
            if ((pointer.GetCount() == 1 && pressFrames > kLongPressFrames) || gesture == kGestureSwipe)
            {
                HidePressIndicator();
                dragger.SetAxes(SelectedObject.transform.localToWorldMatrix);
                int side = picker.raycastSide;
                AchievementTracker.Evaluate(side == 0 || side == 2 ? 14 : 15, 0);
                dragger.TryBeginDrag();
                ChangeState(kDragging);
                return;
            }
            if (pointer.GetCount() == 0)
            {
                HidePressIndicator();
                // A lift over one of the selected block's ends pushes it from
                // that end even where the blocks round it hide the end (the
                // layer above lies over the far end of a block seen along its
                // length): the ends are both grabbable. The test is against
                // the block's own size, not the wider grab box. Anywhere else
                // the block the player sees under the finger takes the tap: a
                // finger lifted on a neighbour beside the block, or on a
                // block of the layer above that hides its side, selects that
                // block.
                Vector3 own = new Vector3(builder.blockLength, builder.blockHeight, builder.blockWidth);
                bool onEnd = picker.raycastSide == 0 || picker.raycastSide == 2;
                if (previousState != kSettling && !(onEnd && picker.PointerOnSelected(own)))
                {
                    BlockRecord p = PickWithProxies();
                    if (p != picker.SelectedBlock())
                    {
                        state = kBrowsing;
                        candidate = null;
                        SelectCandidate(p);
                        return;
                    }
                }
                BlockSlideSound sound = (BlockSlideSound)SelectedObject.GetComponent(typeof(BlockSlideSound));
                if (sound != null)
                    sound.frameCounter = 0;
                int pushSide = pressFrames > kLongPressFrames ? -1 : picker.raycastSide;
                float f = PushForce(picker.selected.layerIndex);
                pressFrames = 0;
                Vector3 force;
                switch (pushSide)
                {
                case 0:
                    force = new Vector3(-f, 0f, 0f);
                    break;
                case 2:
                    force = new Vector3(f, 0f, 0f);
                    break;
                case 1:
                    force = new Vector3(0f, 0f, -f);
                    break;
                case 3:
                    force = new Vector3(0f, 0f, f);
                    break;
                default:
                    viewAssist.enabled = true;
                    keyboardCamera.enabled = true;
                    ChangeState(kSelected);
                    return;
                }
                body.AddRelativeForce(force);
                AchievementTracker.Evaluate(pushSide == 0 || pushSide == 2 ? 12 : 13, 0);
                if (audio != null)
                    GameAudio.PlaySound(kEffectKind, kSelectSound, 1f, 1f, false);
                ChangeState(kSettling);
                return;
            }
            GameObject indicator = builder.indicatorA;
            if (pressFrames == 5)
            {
                Transform block = SelectedObject.transform;
                indicator.active = true;
                indicator.transform.position = block.position;
                indicator.transform.rotation = block.rotation;
                indicator.transform.parent = block;
                indicator.transform.localScale = new Vector3(0.012f, 0.012f, 0.012f);
                Renderer renderer = (Renderer)indicator.GetComponent(typeof(Renderer));
                if (renderer != null)
                    renderer.material.color = new Color(1f, 1f, 1f, 0.2f);
            }
            else
            {
                float s = 0.01f + (kLongPressFrames - pressFrames) * 0.0015f;
                indicator.transform.localScale = new Vector3(s, s, s);
            }
        }

        // The push on a block of the layer: the lower the block, the more
        // weight rests on it.
        public static float PushForce(int layer)
        {
            return Mathf.Max(kForceLayers - layer, 0) * kForcePerLayer + kBaseForce;
        }

        public void UpdateDragging()
        {
            SelectedObject.rigidbody.WakeUp();
            if (CheckPulledOut())
                return;
            touchStart = pointer.GetPosition(0);
            if (BlockDragger.Dragged == null)
                ChangeState(kSettling);
        }

        public void UpdateSettling()
        {
            SelectedObject.rigidbody.WakeUp();
            if (!CheckPulledOut())
            {
                BlockSlideSound sound = (BlockSlideSound)SelectedObject.GetComponent(typeof(BlockSlideSound));
                if (sound != null && sound.frameCounter > 4 && !IsMoving(SelectedObject.rigidbody))
                {
                    ConfigureDrag();
                    ChangeState(kSelected);
                    return;
                }
            }
            else
                return;
            if (pointer.GetCount() == 1 && pointer.WasPressed(0) && picker.SelectedBlock() != null)
            {
                pressFrames = 0;
                RaycastHit hit = picker.RaycastSelected(kSettlingBox);
                touchStart = pointer.GetPosition(0);
                if (hit.collider != null)
                {
                    viewAssist.enabled = false;
                    ChangeState(kPressing);
                    TakeGrab(hit);
                }
            }
        }

        public void UpdateViewing()
        {
            float t = 80f / Ry;
            if (Input.GetMouseButton(1))
                return;
            int count = pointer.GetCount();
            if (count == 1)
            {
                float dy = pointer.GetDragOffset(0).y;
                if (dy > t || dy < -t)
                {
                    AchievementTracker.Evaluate(70, 0);
                    picker.Deselect();
                    AchievementTracker.Evaluate(69, 0);
                    orbit.targetCentre.x = 0f;
                    orbit.targetCentre.z = 0f;
                }
                touchStart = pointer.GetPosition(0);
            }
            else if (count == 0)
            {
                if (picker.SelectedBlock() != null)
                {
                    ChooseGrabSide(picker.selected, false);
                    ChangeState(kFraming);
                }
                else
                    state = kBrowsing;
            }
        }

        // Whether the block has left the tower: its slide sound has run for
        // more than 5 frames, its last physics step counted no contacts and
        // no drag runs. Then the block leaves its layer and the gameplay
        // controller takes it out.
        public bool CheckPulledOut()
        {
            BlockRecord record = picker.SelectedBlock();
            if (record == null)
                return false;
            BlockSlideSound s = (BlockSlideSound)record.gameObject.GetComponent(typeof(BlockSlideSound));
            if (s == null)
                return false;
            if (s.frameCounter > 5 && s.lastContacts == 0)
                dragger.Cancel();
            if (BlockDragger.Dragged != null || s.frameCounter <= 5 || s.lastContacts != 0)
                return false;
            builder.RemoveBlockFromLayer(record);
            // The layers that the push made slippery round the block get
            // their own friction back now that it has left them: the block
            // keeps its old layer index until it is placed on top, where
            // letting it go gives back the friction of the top layers only.
            picker.ReleaseAroundSelection();
            AchievementTracker.Evaluate(record.placeFlag == 0 ? 16 : 17, 0);
            if (IsTargetGame())
                targetMode.ScorePush();
            gameplay.SetState(GameplayController.kReturning);
            return true;
        }

        public static bool IsMoving(Rigidbody body)
        {
            if (body.IsSleeping())
                return false;
            return body.velocity.squaredLength > 0.0025f || body.angularVelocity.squaredLength > 0.09f;
        }

        // The side to grab from, by where the camera looks along the block's
        // length and width axes; always false.
        public bool ChooseGrabSide(BlockRecord record, bool ignoreDepth)
        {
            if (picker == null)
                FindComponents();
            Matrix4x4 view = Camera.main.cameraToWorldMatrix;
            Vector3 c = new Vector3(view[2, 0], view[2, 1], view[2, 2]);
            Matrix4x4 m = record.gameObject.transform.localToWorldMatrix;
            float a = Vector3.Dot(new Vector3(m[0, 0], m[1, 0], m[2, 0]), c);
            float b = ignoreDepth ? 0f : Vector3.Dot(new Vector3(m[0, 2], m[1, 2], m[2, 2]), c);
            int side;
            if (Mathf.Abs(a) < b)
                side = 1;
            else if (Mathf.Abs(a) < -b)
                side = 3;
            else if (a < 0f)
                side = 2;
            else
                side = 0;
            picker.SetGrabSide(side);
            return false;
        }

        // Whether a block of the layer above reaches past 1.8 along the
        // record block's length on the sign's side.
        public bool BlockOverhangs(BlockRecord record, float sign)
        {
            return LayerAboveReaches(record, sign, 1.8f);
        }

        public bool LayerAboveClear(BlockRecord record, float sign)
        {
            return !LayerAboveReaches(record, sign, 0.8f);
        }

        private bool LayerAboveReaches(BlockRecord record, float sign, float limit)
        {
            int above = record.layerIndex + 1;
            if (above < 0 || above >= builder.layers.Length)
                return false;
            LayerRecord layer = builder.layers[above];
            Transform t = record.gameObject.transform;
            for (int k = 0; k < layer.blockCount; ++k)
            {
                Vector3 local = t.InverseTransformPoint(layer.blocks[k].gameObject.transform.position);
                if (local.x * sign > limit)
                    return true;
            }
            return false;
        }

        void OnGUI()
        {
            if (appController == null || Event.current == null || Event.current.type != EventType.Repaint)
                return;
            Color c = new Color(1f, 1f, 1f, 0.15f);
            if (state == kDragging)
                HudSetup.infoTextDisplay.DrawAtlasIcon(touchStart, 75f, 1, c);
            else if (tapRingActive)
                HudSetup.infoTextDisplay.DrawAtlasIcon(touchStart, 80f * Ry, (int)tapRingFrame, c);
        }
    }
}
