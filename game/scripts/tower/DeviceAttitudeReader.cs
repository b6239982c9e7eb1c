using MirelEngine;

namespace Vexil
{
    // Steers the camera from the phone's orientation while it is enabled: the
    // device's rotation becomes the orbit's target yaw (relative to the yaw
    // captured when motion was switched on) and, while pushing, its target
    // pitch.
    public class DeviceAttitudeReader : MonoBehaviour
    {
        public const float kDegrees = 57.29578f;
        public const int kPushingState = 5;

        public BlockPicker picker;
        public CameraOrbit orbit;
        public GameplayController gameplay;
        public float yawOffset;

        void Start()
        {
            Resolve();
        }

        // The partners on the play field and the camera. The reader starts
        // switched off, so its Start comes only after the motion switch
        // first turns it on: capturing the reference finds them here first.
        private void Resolve()
        {
            if (orbit != null)
                return;
            GameObject field = GameObject.Find(BlockPicker.kPlayFieldObject);
            if (field != null)
            {
                picker = (BlockPicker)field.GetComponent(typeof(BlockPicker));
                gameplay = (GameplayController)field.GetComponent(typeof(GameplayController));
            }
            orbit = (CameraOrbit)GetComponent(typeof(CameraOrbit));
        }

        public void CaptureReference()
        {
            Resolve();
            yawOffset = orbit.yaw;
        }

        public void Update()
        {
            if (!MotLibPlugin.MotLib_DataAvailable())
                return;
            Steer(MotLibPlugin.MotLib_GetRotation(0));
        }

        // Turns the orbit's targets by a rotation of the motion module.
        public void Steer(float[] m)
        {
            // Column-major: element (row, column) is m[column * 4 + row].
            Vector3 r1 = new Vector3(m[1], m[5], m[9]);
            Vector3 r2 = new Vector3(m[2], m[6], m[10]);
            float yaw;
            if (Mathf.Abs(r2.y) < Mathf.Abs(r1.y))
            {
                Vector3 v = Normalised(new Vector3(r1.x, r1.y, 0f));
                yaw = r2.z > 0f ? Mathf.Atan2(-v.x, v.y) : Mathf.Atan2(-v.x, -v.y);
            }
            else
            {
                Vector3 v = Normalised(new Vector3(r1.x, 0f, r1.z));
                yaw = Mathf.Atan2(-v.x, -v.z);
            }
            float target = yaw * kDegrees + yawOffset;
            if (target >= 360f)
                target -= 360f;
            if (target < 0f)
                target += 360f;
            orbit.targetYaw = target;
            if (gameplay != null && gameplay.GetState() == kPushingState)
            {
                if (picker != null && picker.SelectedBlock() != null)
                    orbit.targetPitch = 20f;
                else
                    orbit.targetPitch = Mathf.Clamp(Mathf.Asin(r2.z) * kDegrees, 15f, 45f);
            }
        }

        private static Vector3 Normalised(Vector3 v)
        {
            float length = v.length;
            return length > 0.00001f ? v * (1f / length) : Vector3.zero;
        }
    }
}
