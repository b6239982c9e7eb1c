using MirelEngine;

namespace Vexil
{
    // Stages the collapse of the tower. The stability watch aims it (the
    // direction of the fall, whether gravity is pushed that way, the layer
    // at which the collapse began); when the game enters its tilting state
    // gravity is made much stronger and, for a tower that lost its balance,
    // pushed sideways, and the camera backs off, frames the tower from
    // behind the fall at the collapse's height and then circles it.
    public class TiltGravity : MonoBehaviour
    {
        public const float kCollapseGravity = -180f;
        public const float kSidePush = 52f;
        // The camera height of a layer: 0.58, and the 3.141 by which the
        // heading turns into degrees, are the staging's own numbers.
        public const float kCameraLayerHeight = 0.58f;
        public const float kHalfTurn = 3.141f;
        public const float kPivotOffset = 5f;
        public const float kCameraPitch = 15f, kCameraDistance = 17f;
        public const float kSideFade = 0.98f;

        // The vertical gravity that UpdateTilt eases the engine's gravity
        // towards; the gameplay controller writes -9.81 once a collapse is over.
        public float targetGravityY = -9.81f;
        // Horizontal unit vector of the fall.
        public Vector3 tiltDirection;
        public int tiltLayer = -1;
        public bool tiltActive;
        // Radians from +z towards +x.
        public float tiltHeading;
        // Degrees added to the camera's target yaw on each settled frame.
        public float yawStep = 1f;
        // Seconds since the tilt began.
        public float elapsed;

        public static BlockDragger blockDragger;
        public static CameraOrbit cameraOrbit;
        public static DragViewAssist dragViewAssist;
        public static KeyboardCameraInput keyboardCameraInput;
        private TowerBuilder m_Builder;

        // The gameplay controller disables this component at its own start,
        // which may come first: a disabled behaviour is never started, so
        // the look-ups are made on waking.
        void Awake()
        {
            blockDragger = (BlockDragger)GetComponent(typeof(BlockDragger));
            m_Builder = (TowerBuilder)GetComponent(typeof(TowerBuilder));
            GameObject eye = Camera.main.gameObject;
            cameraOrbit = (CameraOrbit)eye.GetComponent(typeof(CameraOrbit));
            dragViewAssist = (DragViewAssist)eye.GetComponent(typeof(DragViewAssist));
            keyboardCameraInput = (KeyboardCameraInput)eye.GetComponent(typeof(KeyboardCameraInput));
            tiltDirection = Vector3.zero;
            tiltLayer = -1;
        }

        public void SetTiltActive(bool value)
        {
            tiltActive = value;
        }

        public void SetTiltLayer(int value)
        {
            tiltLayer = value;
        }

        // A direction shorter than the engine's normalising bound becomes
        // zero: a collapse without a direction pushes nowhere.
        public void SetTiltDirection(Vector3 direction)
        {
            tiltDirection = Vector3.Normalize(direction);
        }

        public void BeginTilt()
        {
            AchievementTracker.Evaluate(59, 0);
            targetGravityY = kCollapseGravity;
            dragViewAssist.enabled = false;
            keyboardCameraInput.enabled = false;
            Vector3 pivot = cameraOrbit.targetCentre;
            pivot.x = tiltDirection.x * kPivotOffset;
            pivot.z = tiltDirection.z * kPivotOffset;
            cameraOrbit.targetCentre = pivot;
            tiltDirection.y = 0f;
            blockDragger.Cancel();
            float height = tiltLayer * kCameraLayerHeight + 2f;
            Vector3 look = cameraOrbit.targetAnchor;
            look.y = height;
            cameraOrbit.targetAnchor = look;
            pivot = cameraOrbit.targetCentre;
            pivot.y = height;
            cameraOrbit.targetCentre = pivot;
            cameraOrbit.targetPitch = kCameraPitch;
            // Atan2 of (0, 0) is 0: an unaimed collapse has heading 0.
            tiltHeading = Mathf.Atan2(tiltDirection.x, tiltDirection.z);
            AlignCameraToTilt(tiltHeading * 180f / kHalfTurn);
            cameraOrbit.targetDistance = kCameraDistance;
            if (tiltActive)
                Physics.gravity = Physics.gravity + tiltDirection * kSidePush;
            elapsed = 0f;
            WakeTower();
        }

        // Of the two views from behind the fall, 45 degrees to either side,
        // the one the camera reaches with the smaller turn (c2 on a tie); the
        // camera then keeps circling the way it turned.
        public void AlignCameraToTilt(float heading)
        {
            float c1 = heading + 90f + 45f;
            float c2 = heading + 270f - 45f;
            cameraOrbit.targetYaw =
                Mathf.Abs(cameraOrbit.AngleDelta(c1)) < Mathf.Abs(cameraOrbit.AngleDelta(c2)) ? c1 : c2;
            yawStep = cameraOrbit.AngleDelta(cameraOrbit.targetYaw) > 0f ? 1f : -1f;
        }

        public void UpdateTilt()
        {
            elapsed += Time.deltaTime;
            Vector3 g = Physics.gravity;
            g.y = (targetGravityY + 7f * g.y) / 8f;
            Physics.gravity = g;
            g = Physics.gravity;
            g.x *= kSideFade;
            Physics.gravity = g;
            g = Physics.gravity;
            g.z *= kSideFade;
            Physics.gravity = g;
            Debug.DrawRayLine(Vector3.zero, tiltDirection * 4f, Color.green);
            SceneLighting.FadeInOverlay();
            if (cameraOrbit.IsSettled() && cameraOrbit.mode != 3)
                cameraOrbit.targetYaw += yawStep;
            WakeTower();
        }

        // The physics kit leaves sleeping bodies asleep when gravity
        // changes: a quiet tower would hang in the air under the collapse's
        // gravity. Every tower body is woken while the collapse's gravity acts.
        private void WakeTower()
        {
            if (m_Builder == null || m_Builder.blockRecords == null)
                return;
            for (int i = 0; i < m_Builder.blockRecords.Length; ++i)
            {
                GameObject body = m_Builder.blockRecords[i].gameObject;
                if (body != null && body.active)
                    body.rigidbody.WakeUp();
            }
        }
    }
}
