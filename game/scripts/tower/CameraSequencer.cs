using MirelEngine;

namespace Vexil
{
    // Replays the opponent's last move, loaded from the game's state file,
    // before the player takes over: the tower is put into the state the move
    // started from (tower 0), the moved block slides out to the pose it was
    // recorded in, is lifted above the tower, and the tower settles into the
    // state the move ended in (tower 1), with the orbit camera following.
    // Which steps run depends on the phase the move ended in. Everything
    // counts frames, not seconds; holding a finger on the screen plays the
    // replay at double speed.
    //
    // The gameplay controller drives it: CacheComponents and Begin when it
    // enters its replay state, then UpdateSequence once a frame; the call
    // that returns true has finished the replay, and the controller then
    // enters the forced collapse when EndsInCollapse is set, or else hands
    // the play to the next turn.
    public class CameraSequencer : MonoBehaviour
    {
        // The tower's layer spacing.
        public const float kLayerHeight = 0.58f;
        // 180 / pi as a single-precision constant.
        public const float kDegrees = 57.2957764f;
        // The share of the remaining way a block approaches a pose by each frame.
        public const float kApproachShare = 0.0625f;
        // Where the steps end, in calls of the shared frame counter.
        public const int kSlideStart = 60, kSlideEnd = 120, kLiftEnd = 130, kSettleOthersEnd = 30, kSettleEnd = 90,
                         kBlendFrames = 60, kRiseEnd = 90;

        // Phases of the recorded move (the gameplay state it ended in) with
        // sequences or finishes of their own.
        public const int kPhaseSettling = 4, kPhasePushing = 5, kPhaseReturning = 6, kPhasePlacing = 7,
                         kPhaseCollapsing = 10;

        public static TowerSaveState saveState;
        public static TowerBuilder tower;
        public static TowerBlock towerBlock;
        public static BlockPicker picker;
        public static GameClock clock;
        public static CameraOrbit orbit;
        public static PointerInput pointerInput;

        public static ReplayStep currentStep = ReplayStep.Done;
        public static int stepIndex;
        public static int frameCounter;
        // 0 default, 1 phase 5, 2 phase 6, 3 phase 7, 4 phase 10.
        public static int sequenceIndex;
        public static ReplayStep[] currentSequence;
        public static ReplayStep[] defaultSequence, phase5Sequence, phase6Sequence, phase7Sequence, phase10Sequence;

        // How the finished replay hands over: true, the forced collapse of
        // a move whose tower fell; false, the next turn.
        public static bool EndsInCollapse;

        // The recorded move, taken from the game snapshot's record by Begin.
        public static int phase;
        public static int movedBlock = -1;
        public static Vector3 recordedPosition;
        public static Quaternion recordedRotation = new Quaternion(0f, 0f, 0f, 1f);

        // Between Begin and the finish; a skipped replay finishes at its first
        // update without touching the tower.
        private static bool s_Running;
        private static bool s_Skipped;

        static CameraSequencer()
        {
            defaultSequence = new ReplayStep[] { ReplayStep.SlideOut, ReplayStep.Lift, ReplayStep.SettleOthers,
                                                 ReplayStep.SettleAll, ReplayStep.Done };
            phase5Sequence = new ReplayStep[] { ReplayStep.BlendAll, ReplayStep.Done };
            phase6Sequence = new ReplayStep[] { ReplayStep.BlendAll, ReplayStep.Done };
            phase7Sequence = new ReplayStep[] { ReplayStep.SlideOut, ReplayStep.Lift, ReplayStep.SettleOthers,
                                                ReplayStep.SettleAll, ReplayStep.Done };
            phase10Sequence = new ReplayStep[] { ReplayStep.SlideOut, ReplayStep.SettleOthers, ReplayStep.RiseAbove,
                                                 ReplayStep.Done };
        }

        public static bool IsRunning
        {
            get { return s_Running; }
        }

        public static void CacheComponents()
        {
            GameObject gameplay = GameObject.Find(GameSnapshot.kPlayFieldObject);
            saveState = gameplay != null ? (TowerSaveState)gameplay.GetComponent(typeof(TowerSaveState)) : null;
            tower = gameplay != null ? (TowerBuilder)gameplay.GetComponent(typeof(TowerBuilder)) : null;
            towerBlock = gameplay != null ? (TowerBlock)gameplay.GetComponent(typeof(TowerBlock)) : null;
            picker = gameplay != null ? (BlockPicker)gameplay.GetComponent(typeof(BlockPicker)) : null;
            clock = gameplay != null ? (GameClock)gameplay.GetComponent(typeof(GameClock)) : null;
            pointerInput = gameplay != null ? (PointerInput)gameplay.GetComponent(typeof(PointerInput)) : null;
            Camera main = Camera.main;
            orbit = main != null ? (CameraOrbit)main.GetComponent(typeof(CameraOrbit)) : null;
        }

        // The sequence a recorded phase plays, and its index.
        public static ReplayStep[] SequenceFor(int recordedPhase, out int index)
        {
            switch (recordedPhase)
            {
            case kPhasePushing:
                index = 1;
                return phase5Sequence;
            case kPhaseReturning:
                index = 2;
                return phase6Sequence;
            case kPhasePlacing:
                index = 3;
                return phase7Sequence;
            case kPhaseCollapsing:
                index = 4;
                return phase10Sequence;
            default:
                index = 0;
                return defaultSequence;
            }
        }

        // Starts the replay of the move in the game snapshot's record and the
        // two towers of the tower store. A replay without a loaded move or
        // without the play field's scripts is skipped, with a logged line:
        // the tower then stays as it is. False when skipped.
        public static bool Begin()
        {
            frameCounter = 0;
            s_Running = true;
            s_Skipped = false;
            EndsInCollapse = false;
            string missing = MissingComponent();
            if (missing != null || !GameSnapshot.MoveLoaded)
            {
                Debug.LogError("CameraSequencer: the recorded move is not replayed: "
                               + (missing != null ? "the play field has no " + missing : "no move was loaded"));
                s_Skipped = true;
                currentStep = ReplayStep.Done;
                return false;
            }
            SnapshotRecord record = GameSnapshot.Record;
            phase = record.State;
            movedBlock = record.BlockIndex;
            recordedPosition = record.Position;
            recordedRotation = record.Rotation;

            clock.Stop();
            towerBlock.ReleaseAll();
            saveState.RestoreState(0);
            towerBlock.FreezeAllBlocks();

            picker.Select(tower.blockRecords[movedBlock]);
            picker.SetGrabSide(1);
            picker.FrameSelected();

            currentSequence = SequenceFor(phase, out sequenceIndex);
            stepIndex = -1;
            NextStep();
            return true;
        }

        private static string MissingComponent()
        {
            if (saveState == null)
                return "TowerSaveState";
            if (tower == null || tower.blockRecords == null)
                return "TowerBuilder";
            if (towerBlock == null)
                return "TowerBlock";
            if (picker == null)
                return "BlockPicker";
            if (clock == null)
                return "GameClock";
            if (orbit == null)
                return "CameraOrbit";
            return null;
        }

        // One frame of the replay; true in the frame that finished it (once
        // per Begin), false before and after.
        public static bool UpdateSequence()
        {
            if (!s_Running)
                return false;
            RunStep();
            if (currentStep != ReplayStep.Done && pointerInput != null && pointerInput.GetCount() != 0)
                RunStep();
            if (currentStep != ReplayStep.Done)
                return false;
            Finish();
            return true;
        }

        public static void RunStep()
        {
            bool complete;
            switch (currentStep)
            {
            case ReplayStep.SlideOut:
                complete = StepSlideOut();
                break;
            case ReplayStep.Lift:
                complete = StepLift();
                break;
            case ReplayStep.SettleOthers:
                complete = StepSettleOthers();
                break;
            case ReplayStep.SettleAll:
                complete = StepSettleAll();
                break;
            case ReplayStep.BlendAll:
                complete = StepBlendAll();
                break;
            case ReplayStep.RiseAbove:
                complete = StepRiseAbove();
                break;
            default:
                complete = false;
                break;
            }
            if (complete)
                NextStep();
        }

        public static void NextStep()
        {
            stepIndex += 1;
            currentStep = currentSequence[stepIndex];
        }

        // One call's count of a step: the shared counter goes up by one and
        // the step is complete when it has passed the step's end; the steps
        // that reset it do so as they complete.
        public static bool CountStep(ReplayStep step, ref int counter)
        {
            counter += 1;
            int end;
            switch (step)
            {
            case ReplayStep.SlideOut:
                return counter > kSlideEnd;
            case ReplayStep.BlendAll:
                return counter >= kBlendFrames;
            case ReplayStep.Lift:
                end = kLiftEnd;
                break;
            case ReplayStep.SettleOthers:
                end = kSettleOthersEnd;
                break;
            case ReplayStep.SettleAll:
                end = kSettleEnd;
                break;
            case ReplayStep.RiseAbove:
                end = kRiseEnd;
                break;
            default:
                return false;
            }
            if (counter <= end)
                return false;
            counter = 0;
            return true;
        }

        // ---- poses ----

        // One sixteenth of the remaining way.
        public static Vector3 ApproachPosition(Vector3 current, Vector3 target)
        {
            return (current * 15f + target) / 16f;
        }

        public static Quaternion ApproachRotation(Quaternion current, Quaternion target)
        {
            return Quaternion.Slerp(current, target, kApproachShare);
        }

        public static Vector3 BlendPosition(Vector3 from, Vector3 to, float t)
        {
            return Vector3.Lerp(from, to, Mathf.Clamp(t, 0f, 1f));
        }

        public static Quaternion BlendRotation(Quaternion from, Quaternion to, float t)
        {
            return Quaternion.Slerp(from, to, t);
        }

        // The orbit yaw, in degrees, that looks at a point from the far side
        // of the tower's axis.
        public static float YawTowards(Vector3 position)
        {
            return Mathf.Atan2(-position.x, -position.z) * kDegrees;
        }

        public static void ApproachPose(BlockRecord block, Vector3 position, Quaternion rotation)
        {
            Transform body = block.gameObject.transform;
            body.position = ApproachPosition(body.position, position);
            body.rotation = ApproachRotation(body.rotation, rotation);
        }

        public static void BlendPose(BlockRecord block, Vector3 fromPosition, Quaternion fromRotation,
                                     Vector3 toPosition, Quaternion toRotation, float t)
        {
            Transform body = block.gameObject.transform;
            body.position = BlendPosition(fromPosition, toPosition, t);
            body.rotation = BlendRotation(fromRotation, toRotation, t);
        }

        private static BlockState Saved(int snapshot, int block)
        {
            return saveState.snapshots[snapshot].blockStates[block];
        }

        private static BlockRecord Moved()
        {
            return tower.blockRecords[movedBlock];
        }

        private static void ApproachOthers()
        {
            for (int i = 0; i < tower.blockRecords.Length; ++i)
            {
                if (i == movedBlock)
                    continue;
                BlockState end = Saved(1, i);
                ApproachPose(tower.blockRecords[i], end.position, end.rotation);
            }
        }

        // The height above the tower top that the moved block is lifted to.
        private static float LiftHeight()
        {
            return (tower.layerCount + 2) * kLayerHeight;
        }

        // ---- steps: one call each, true when the step is complete ----

        public static bool StepSlideOut()
        {
            if (frameCounter > kSlideStart)
            {
                float t = Mathf.Min((frameCounter - kSlideStart) / (float)kSlideStart, 1f);
                BlockState start = Saved(0, movedBlock);
                BlendPose(Moved(), start.position, start.rotation, recordedPosition, recordedRotation, t);
                orbit.targetYaw = YawTowards(recordedPosition);
            }
            return CountStep(ReplayStep.SlideOut, ref frameCounter);
        }

        public static bool StepLift()
        {
            if (!CountStep(ReplayStep.Lift, ref frameCounter))
                return false;
            BlockState end = Saved(1, movedBlock);
            Transform body = Moved().gameObject.transform;
            body.position = new Vector3(end.position.x, LiftHeight(), end.position.z);
            body.rotation = end.rotation;
            return true;
        }

        // The camera turns to the moved block as play turns it to a selected
        // block: the side it is grabbed from follows the camera, and the
        // orbit looks along the block from that side.
        public static bool StepSettleOthers()
        {
            if (movedBlock >= 0)
            {
                // Without the push controller the side stays as set.
                if (GameplayController.Pusher != null)
                    GameplayController.Pusher.ChooseGrabSide(tower.blockRecords[movedBlock], false);
                picker.FrameSelectedAlongBlock();
            }
            ApproachOthers();
            return CountStep(ReplayStep.SettleOthers, ref frameCounter);
        }

        public static bool StepSettleAll()
        {
            ApproachOthers();
            BlockState end = Saved(1, movedBlock);
            ApproachPose(Moved(), end.position, end.rotation);
            if (!CountStep(ReplayStep.SettleAll, ref frameCounter))
                return false;
            towerBlock.ThawAllBlocks();
            saveState.RestoreState(1);
            return true;
        }

        public static bool StepBlendAll()
        {
            float t = Mathf.Min(frameCounter / (float)kBlendFrames, 1f);
            for (int i = 0; i < tower.blockRecords.Length; ++i)
            {
                BlockState start = Saved(0, i), end = Saved(1, i);
                BlendPose(tower.blockRecords[i], start.position, start.rotation, end.position, end.rotation, t);
            }
            return CountStep(ReplayStep.BlendAll, ref frameCounter);
        }

        public static bool StepRiseAbove()
        {
            BlockState end = Saved(1, movedBlock);
            orbit.targetCentre.x = end.position.x;
            orbit.targetCentre.z = end.position.z;
            orbit.targetYaw = YawTowards(end.position);
            ApproachOthers();
            ApproachPose(Moved(), end.position + new Vector3(0f, LiftHeight(), 0f), end.rotation);
            return CountStep(ReplayStep.RiseAbove, ref frameCounter);
        }

        // ---- the finish ----

        private static void Finish()
        {
            s_Running = false;
            if (s_Skipped)
            {
                // Nothing was frozen or moved: the game goes on from the
                // tower as it stands.
                if (clock != null)
                    clock.Resume();
                return;
            }
            if (movedBlock >= 0 && movedBlock < tower.blockRecords.Length)
                picker.Select(tower.blockRecords[movedBlock]);
            if (phase == kPhasePlacing || phase == kPhaseSettling)
            {
                // The settled layers fused as after any move; the top
                // completed layer stands alone.
                int top = tower.layerCount;
                towerBlock.FuseSettledLayers(0, top - 2, 6);
                if (top >= 1)
                    tower.ClearLayer(top - 1);
                EndsInCollapse = true;
            }
            else if (phase == kPhaseReturning || phase == kPhasePushing || phase == kPhaseCollapsing)
            {
                BlockRecord held = picker.SelectedBlock();
                if (held != null && held.layerIndex >= 0 && tower.layers[held.layerIndex].blockCount > 1)
                    tower.RemoveBlockFromLayer(held);
                if (held != null)
                    picker.ReleaseAroundSelection();
                EndsInCollapse = true;
            }
            else
            {
                picker.Deselect();
                if (!ProfileManager.fullMotionEnabled)
                {
                    orbit.targetYaw += 45f;
                    orbit.targetDistance = 11f;
                    orbit.targetPitch = 20f;
                }
                EndsInCollapse = false;
            }
            towerBlock.ThawAllBlocks();
            clock.Resume();
        }
    }
}
