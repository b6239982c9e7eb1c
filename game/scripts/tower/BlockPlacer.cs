using MirelEngine;

namespace Vexil
{
    // Puts the block that the player took out on top of the tower: parked
    // above the tower, then snapped onto its spot on the top layer with
    // gravity off so that it hovers; the player may push it about with the
    // finger, orbit the camera or look straight down. The placement is
    // complete once the block rests level on the top layer and nobody holds
    // it: it is booked with the tower builder, scored or tested for an
    // achievement, and reported to the gameplay controller.
    public class BlockPlacer : MonoBehaviour
    {
        public const int kIdle = 0, kPressed = 1, kDragging = 2, kCameraSettling = 3, kCameraDrag = 4, kReleased = 5;
        // previousState after PlaceOnTop: a fresh placement.
        public const int kFreshPlacement = 8;
        // Turn scripts take a completed layer as 0.6 high.
        public const float kLayerHeight = 0.6f;
        public const float kParkHeight = 2.5f;
        public const float kSpotOffset = 1.1f;
        public const float kPlayArea = 6f;
        public const float kDragPixels = 12f;
        public const float kFlatAngle = 3.14159265f / 60f;
        public const int kProbeLayerMask = 1 << 8;
        public const float kProbeDrop = 0.5f, kProbeLength = 5f;
        public const float kPlacedDrag = 0.6f;
        public const int kLayerCompleted = 4;
        public static readonly Vector3 kPickBox = new Vector3(3f, 1.74f, 2.2f);

        public BlockRecord referenceBlock;
        public BlockRecord placedBlock;
        public int state;
        public int previousState;
        // A zero quaternion is no rotation: the first block taken before any
        // placement is parked unturned.
        public Quaternion placeRotation = Quaternion.identityRotation;
        public bool overheadView;

        public static GameplayController Gameplay;
        public static TowerBuilder Builder;
        public static BlockPicker Picker;
        public static BlockDragger Dragger;
        public static BlockPushController Pusher;
        public static TowerBlock Tower;
        public static PointerInput Pointer;
        public static RandomTargetMode TargetMode;
        public static CameraOrbit Orbit;
        public static DragViewAssist DragAssist;
        public static KeyboardCameraInput KeyboardCamera;
        public static ApplicationController App;

        void Start()
        {
            FindComponents();
        }

        // The controller switches this script off before its start message
        // comes: the first operation looks the components up then.
        private void FindComponents()
        {
            GameObject application = GameObject.Find(TowerBuilder.kApplicationObject);
            App = application != null ? (ApplicationController)application.GetComponent(typeof(ApplicationController))
                                      : null;
            Gameplay = (GameplayController)GetComponent(typeof(GameplayController));
            Builder = (TowerBuilder)GetComponent(typeof(TowerBuilder));
            Picker = (BlockPicker)GetComponent(typeof(BlockPicker));
            Dragger = (BlockDragger)GetComponent(typeof(BlockDragger));
            Pusher = (BlockPushController)GetComponent(typeof(BlockPushController));
            Tower = (TowerBlock)GetComponent(typeof(TowerBlock));
            Pointer = (PointerInput)GetComponent(typeof(PointerInput));
            TargetMode = (RandomTargetMode)GetComponent(typeof(RandomTargetMode));
            Camera main = Camera.main;
            if (main != null)
            {
                Orbit = (CameraOrbit)main.GetComponent(typeof(CameraOrbit));
                DragAssist = (DragViewAssist)main.GetComponent(typeof(DragViewAssist));
                KeyboardCamera = (KeyboardCameraInput)main.GetComponent(typeof(KeyboardCameraInput));
            }
        }

        private void EnsureComponents()
        {
            if (Builder == null || Builder != GetComponent(typeof(TowerBuilder)))
                FindComponents();
        }

        private static bool MotionCamera
        {
            get { return ProfileManager.fullMotionEnabled; }
        }

        public void TakeBlock(BlockRecord block)
        {
            EnsureComponents();
            Rigidbody body = block.gameObject.rigidbody;
            body.useGravity = false;
            body.velocity = Vector3.zero;
            body.angularVelocity = Vector3.zero;
            body.rotation = placeRotation;
            block.gameObject.transform.rotation = body.rotation;
            body.MovePosition(new Vector3(0f, Builder.layerCount * kLayerHeight + kParkHeight, 0f));
            block.gameObject.AddComponent(typeof(DraggedBlockWatcher));
            placedBlock = block;
        }

        private static Vector3 Column(Transform t, int column)
        {
            Matrix4x4 m = t.localToWorldMatrix;
            return new Vector3(m[0, column], m[1, column], m[2, column]);
        }

        // The block at the reference block's x and z (its own height kept),
        // moved by sign x 1.1 along the reference's forward axis.
        private void BesideReference(Transform placed, float sign)
        {
            Transform reference = referenceBlock.gameObject.transform;
            Vector3 p = placed.position;
            Vector3 r = reference.position;
            placed.position = new Vector3(r.x, p.y, r.z) + Column(reference, 2) * (sign * kSpotOffset);
        }

        // The probe ray down from just under the placed block against the
        // picking proxies.
        private bool Probe(Transform placed, out RaycastHit hit)
        {
            Vector3 origin = placed.position - new Vector3(0f, kProbeDrop, 0f);
            return Physics.Raycast(origin, new Vector3(0f, -1f, 0f), out hit, kProbeLength, kProbeLayerMask);
        }

        public void PlaceOnTop()
        {
            EnsureComponents();
            if (placedBlock == null)
                return;
            int top = Builder.layerCount;
            if (!MotionCamera)
                AlignCameraYaw();
            Orbit.targetAnchor.y = top * kLayerHeight - 2f;
            Orbit.targetCentre = new Vector3(0f, top * kLayerHeight - 4f, 0f);
            Orbit.targetDistance = 10f;

            Transform placed = placedBlock.gameObject.transform;
            BlockRecord anchor = Builder.CentreBlock(Builder.layers[top - 1]);
            Transform a = anchor.gameObject.transform;
            placed.position = a.TransformPoint(new Vector3(0f, kParkHeight, 0f));
            if (placed.position.y < a.position.y)
                placed.position = a.TransformPoint(new Vector3(0f, -kParkHeight, 0f));

            LayerRecord building = Builder.buildingLayer;
            float extraYaw = 0f;
            RaycastHit hit;
            if (building.blockCount == 0)
            {
                referenceBlock = anchor;
                extraYaw = 90f;
            }
            else if (building.blockCount == 1)
            {
                referenceBlock = building.blocks[0];
                BesideReference(placed, 1f);
                Picker.ShowPickProxies();
                if (!Probe(placed, out hit))
                    BesideReference(placed, -1f);
                Picker.HidePickProxies();
            }
            else
            {
                referenceBlock = Builder.BlockNearestLayerCentre(building, Builder.layers[top - 1]);
                BesideReference(placed, -1f);
                Picker.ShowPickProxies();
                if (Probe(placed, out hit))
                {
                    // Only a proxy of a block on the layer being filled
                    // sends the block to the other side; anything untagged
                    // in the probe layer counts as a miss.
                    BlockTag tag = (BlockTag)hit.collider.gameObject.GetComponent(typeof(BlockTag));
                    if (tag != null && tag.block != null && tag.block.layerIndex == top)
                        BesideReference(placed, 1f);
                }
                Picker.HidePickProxies();
            }

            Vector3 euler = referenceBlock.gameObject.transform.eulerAngles;
            placeRotation = Quaternion.FromEulerDegrees(0f, euler.y + extraYaw, 0f);
            Rigidbody body = placedBlock.gameObject.rigidbody;
            placed.rotation = placeRotation;
            body.rotation = placeRotation;
            body.position = placed.position;
            body.useGravity = false;
            body.velocity = Vector3.zero;
            body.angularVelocity = Vector3.zero;

            Dragger.SetAnchorAtCentre(true);
            Dragger.SetPlaneMode(2);
            Dragger.ClearAxisLocks();
            if (!MotionCamera && Picker.SelectedBlock() != null)
            {
                Pusher.ChooseGrabSide(Picker.SelectedBlock(), true);
                Picker.FrameSelectedAlongBlock();
                DragAssist.enabled = false;
            }
            state = kCameraSettling;
            previousState = kFreshPlacement;
            overheadView = false;
        }

        // Of the two headings along the top layer's direction, the one the
        // camera turns to by less; the second on a tie.
        public void AlignCameraYaw()
        {
            float first = 0f, second = 180f;
            if (Builder.layerCount % 2 == 1)
            {
                first = 90f;
                second = 270f;
            }
            Orbit.targetYaw = Mathf.Abs(Orbit.AngleDelta(first)) < Mathf.Abs(Orbit.AngleDelta(second)) ? first : second;
        }

        public void UpdatePlacement()
        {
            StepStateMachine();
        }

        // The drag plane: level in the overhead view, else across the
        // selected side.
        private int DragPlane()
        {
            if (overheadView)
                return 1;
            return Picker.CurrentGrabSide() % 2 == 1 ? 0 : 2;
        }

        private void ChangeState(int next)
        {
            previousState = state;
            state = next;
        }

        public void StepStateMachine()
        {
            EnsureComponents();
            if (placedBlock == null)
                return;
            Vector3 p = placedBlock.gameObject.transform.position;
            if (Mathf.Abs(p.x) > kPlayArea || Mathf.Abs(p.z) > kPlayArea)
            {
                Dragger.Cancel();
                PlaceOnTop();
            }
            switch (state)
            {
            case kIdle:
            case kReleased:
                IdleStep();
                break;
            case kPressed:
                PressedStep();
                break;
            case kDragging:
                DraggingStep();
                break;
            case kCameraSettling:
                CameraSettleStep();
                break;
            case kCameraDrag:
                CameraDragStep();
                break;
            }
        }

        private void OverheadOn(bool byAttitude)
        {
            overheadView = true;
            if (byAttitude)
                Orbit.targetCentre.y = Builder.layerCount * kLayerHeight + 2f;
            Orbit.centre.y = 0f;
            Orbit.targetPitch = 90f;
            Orbit.targetDistance = 7f;
        }

        private void OverheadOff(bool byAttitude)
        {
            overheadView = false;
            if (byAttitude)
                Orbit.targetCentre.y = Builder.layerCount * kLayerHeight;
            Orbit.targetDistance = 10f;
        }

        private void AlignToSelection()
        {
            Pusher.ChooseGrabSide(Picker.SelectedBlock(), false);
        }

        public void IdleStep()
        {
            if (MotionCamera)
            {
                float element = MotLibPlugin.MotLib_GetRotation(0)[10];
                if (!overheadView && element > 0.92f)
                {
                    OverheadOn(true);
                    ChangeState(kCameraSettling);
                    DragAssist.enabled = false;
                    return;
                }
                if (overheadView && element < 0.2f)
                {
                    OverheadOff(true);
                    AlignToSelection();
                    Picker.FrameSelectedAlongBlock();
                    return;
                }
            }
            if (CheckPlacementSettled())
                return;
            if (!overheadView && state != kReleased)
                Picker.FrameSelectedAlongBlock();
            if (Pointer.GetCount() != 1)
                return;
            if (Pointer.WasPressed(0))
            {
                RaycastHit hit = Picker.RaycastSelected(kPickBox);
                if (hit.collider != null)
                    ChangeState(kPressed);
                return;
            }
            if (Pointer.GetDragOffset(0).length > kDragPixels)
            {
                DragAssist.enabled = true;
                KeyboardCamera.enabled = true;
                ChangeState(kCameraDrag);
            }
        }

        public void PressedStep()
        {
            AlignToSelection();
            Dragger.SetPlaneMode(DragPlane());
            if (Pointer.GetCount() == 1 && Pointer.GetDragOffset(0).length > kDragPixels)
            {
                Dragger.TryBeginDrag();
                ChangeState(kDragging);
                return;
            }
            if (Pointer.GetCount() == 0)
            {
                placedBlock.gameObject.rigidbody.useGravity = true;
                ChangeState(kReleased);
            }
        }

        public void DraggingStep()
        {
            AlignToSelection();
            Dragger.SetPlaneMode(DragPlane());
            Rigidbody body = placedBlock.gameObject.rigidbody;
            if (BlockDragger.Dragged != null && body.velocity.y > 0.2f)
                body.rotation = Quaternion.Slerp(body.rotation, placeRotation, 0.125f);
            if (BlockDragger.Dragged != null)
                return;
            body.useGravity = false;
            if (body.velocity.y < -1f)
            {
                body.useGravity = true;
                ChangeState(kIdle);
            }
            else
                ChangeState(kCameraSettling);
            if (!overheadView)
                state = kCameraSettling;
        }

        public void CameraSettleStep()
        {
            if (!Orbit.IsSettled())
                return;
            int top = Builder.layerCount;
            if (previousState == kFreshPlacement)
            {
                Tower.ReleaseAll();
                Tower.FuseSettledLayers(0, top - 2, 6);
                Builder.ClearLayer(top - 1);
            }
            BlockRecord selected = Picker.SelectedBlock();
            if (selected != null)
                Dragger.SetAxes(selected.gameObject.transform.localToWorldMatrix);
            Dragger.SetPlaneMode(DragPlane());
            Dragger.ClearAxisLocks();
            ChangeState(kIdle);
        }

        public void CameraDragStep()
        {
            float pivot = Orbit.centre.y;
            int top = Builder.layerCount;
            if (!overheadView)
            {
                if (Pointer.GetCount() == 0)
                {
                    AlignToSelection();
                    Picker.FrameSelectedAlongBlock();
                    ChangeState(kCameraSettling);
                    DragAssist.enabled = false;
                }
                if (pivot > top * kLayerHeight + 2f)
                {
                    OverheadOn(false);
                    ChangeState(kCameraSettling);
                    DragAssist.enabled = false;
                }
            }
            else if (pivot < top * kLayerHeight)
            {
                OverheadOff(false);
                AlignToSelection();
                Picker.FrameSelectedAlongBlock();
            }
            else
                state = kIdle;
        }

        private static Vector3 UpAxis(BlockRecord block)
        {
            return Column(block.gameObject.transform, 1);
        }

        // True once the placement is complete and booked.
        public bool CheckPlacementSettled()
        {
            Component watcher = placedBlock.gameObject.GetComponent(typeof(DraggedBlockWatcher));
            int top = Builder.layerCount;
            if (top < 1)
                return false;
            LayerRecord completed = Builder.layers[top - 1];
            Vector3 up = UpAxis(completed.blocks[0]);
            if (TowerBuilder.AngleBetweenUpAxes(up, UpAxis(placedBlock)) > kFlatAngle
                || !Builder.RestsOnLayer(placedBlock, completed))
                return false;
            LayerRecord building = Builder.buildingLayer;
            for (int k = 0; k < building.blockCount; ++k)
            {
                BlockRecord b = building.blocks[k];
                if (TowerBuilder.AngleBetweenUpAxes(up, UpAxis(b)) > kFlatAngle || !Builder.RestsOnLayer(b, completed))
                    return false;
            }
            if (watcher != null || BlockDragger.Dragged != null)
                return false;

            Rigidbody body = placedBlock.gameObject.rigidbody;
            body.useGravity = true;
            body.drag = kPlacedDrag;
            Builder.AddBlockToTopLayer(placedBlock);
            // A block that leaves the tower after it was placed by a player
            // counts apart from one of the built tower.
            placedBlock.placeFlag = 1;
            bool layerDone = Builder.buildingLayer.blockCount == 0;
            if (App != null && App.IsSoloModeA())
            {
                TargetMode.PlacementBonus();
                if (layerDone)
                    TargetMode.ScoreTurn();
            }
            else if (layerDone)
                AchievementTracker.Evaluate(kLayerCompleted, 0);
            Gameplay.ConfirmMove();
            return true;
        }

        public void ResetView()
        {
            EnsureComponents();
            Orbit.targetCentre.x = 0f;
            Orbit.targetCentre.z = 0f;
            if (!MotionCamera)
                Orbit.targetYaw += 45f;
            Orbit.targetDistance = 11f;
            Orbit.targetPitch = 20f;
            Picker.Deselect();
            int top = Builder.layerCount;
            Tower.ReleaseAll();
            Tower.FuseSettledLayers(0, top, top);
        }
    }
}
