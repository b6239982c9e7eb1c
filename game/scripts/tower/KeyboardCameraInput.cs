using MirelEngine;

namespace Vexil
{
    // Nudges the camera orbit's targets from held keys and the zoom axis.
    public class KeyboardCameraInput : MonoBehaviour
    {
        public const string kZoomOutKey = "page down", kZoomOutKey2 = "[-]";
        public const string kZoomInKey = "page up", kZoomInKey2 = "[+]";
        public const string kRaiseKey = "up", kLowerKey = "down";
        public const string kYawUpKey = "right", kYawDownKey = "left";
        public const string kZoomAxis = "Mouse ScrollWheel";
        public const float kNearest = 5f, kFarthest = 15f;

        public CameraOrbit orbit;

        void Start()
        {
            orbit = (CameraOrbit)GetComponent(typeof(CameraOrbit));
        }

        void Update()
        {
            if (Input.GetKey(kZoomOutKey) || Input.GetKey(kZoomOutKey2))
                orbit.targetDistance = Mathf.Clamp(orbit.targetDistance + 0.1f, kNearest, kFarthest);
            else if (Input.GetKey(kZoomInKey) || Input.GetKey(kZoomInKey2))
                orbit.targetDistance = Mathf.Clamp(orbit.targetDistance - 0.1f, kNearest, kFarthest);
            if (Input.GetKey(kRaiseKey))
                orbit.targetCentre.y += 0.1f;
            if (Input.GetKey(kLowerKey))
                orbit.targetCentre.y -= 0.1f;
            if (Input.GetKey(kYawUpKey))
            {
                orbit.yaw += 0.75f;
                orbit.targetYaw += 0.75f;
            }
            else if (Input.GetKey(kYawDownKey))
            {
                orbit.yaw -= 0.75f;
                orbit.targetYaw -= 0.75f;
            }
            ApplyZoomAxis(Input.GetAxis(kZoomAxis));
        }

        public void ApplyZoomAxis(float value)
        {
            if (value != 0f)
                orbit.targetDistance = Mathf.Clamp(orbit.targetDistance - value * 5f, kNearest, kFarthest);
        }
    }
}
