using MirelEngine;

namespace Vexil
{
    // The main camera's framing of the tower. Other scripts never move the
    // camera: they write targets (where to look, from which yaw and pitch, how
    // far away) and the camera closes a fixed share of each gap every frame.
    // Mode 1 orbits the centre; mode 3 stands at the anchor and turns towards
    // the centre; any other mode leaves the camera's transform alone.
    public class CameraOrbit : MonoBehaviour
    {
        public Vector3 anchor;
        public Vector3 targetAnchor;
        public float yaw;
        public float targetYaw;
        public float pitch;
        public float targetPitch;
        public float distance;
        public float targetDistance;
        public Vector3 centre;
        public Vector3 targetCentre;
        public int mode;

        public const float kHighestCentre = 30f, kLowestCentre = 1f;

        void Start()
        {
            targetDistance = 10f;
            distance = 15f;
            targetPitch = 10f;
            pitch = 10f;
        }

        // The per-frame step: eases every value towards its target and places
        // the camera (after the frame's scripts have written their targets).
        public void LateUpdate()
        {
            centre.y = Mathf.Min(centre.y, kHighestCentre);
            targetCentre.y = Mathf.Min(targetCentre.y, kHighestCentre);
            distance = (distance * 7f + targetDistance) * (1f / 8f);
            targetCentre.y = Mathf.Max(targetCentre.y, kLowestCentre);
            centre.y = Mathf.Max(centre.y, kLowestCentre);
            anchor = (anchor * 7f + targetAnchor) * (1f / 8f);
            centre = (centre * 7f + targetCentre) * (1f / 8f);
            targetYaw = WrapOnce(targetYaw);
            yaw += AngleDelta(targetYaw) * 0.1f;
            yaw = WrapOnce(yaw);
            pitch = (pitch * 7f + targetPitch) * (1f / 8f);
            if (mode == 1)
            {
                Quaternion rotation = Quaternion.FromEulerDegrees(pitch, yaw, 0f);
                transform.rotation = rotation;
                transform.position = rotation * new Vector3(0f, 0f, -distance) + centre;
            }
            else if (mode == 3)
            {
                Quaternion look = Quaternion.LookRotation(centre - transform.position);
                transform.rotation = Quaternion.Slerp(transform.rotation, look, Time.deltaTime * 6f);
                transform.position = anchor;
            }
        }

        private static float WrapOnce(float angle)
        {
            if (angle > 360f)
                angle -= 360f;
            if (angle < 0f)
                angle += 360f;
            return angle;
        }

        public void SetMode(int value)
        {
            mode = value;
        }

        public void AlignTargetsToAnchor()
        {
            Vector3 d = centre - anchor;
            targetYaw = Mathf.Atan2(d.x, d.z) * 57.2938232421875f;
            targetDistance = distance = d.length;
            yaw = targetYaw;
        }

        public void SnapToTargets()
        {
            distance = targetDistance;
            yaw = targetYaw;
            centre = targetCentre;
            anchor = targetAnchor;
        }

        public bool IsSettled()
        {
            if (Mathf.Abs(AngleDelta(targetYaw)) > 10f)
                return false;
            if (Mathf.Abs(targetDistance - distance) > 0.5f)
                return false;
            if (Mathf.Abs(targetPitch - pitch) > 2f)
                return false;
            return Mathf.Abs(targetAnchor.y - anchor.y) <= 1f;
        }

        // The signed turn from yaw to the angle, in (-180, 180].
        public float AngleDelta(float angle)
        {
            if (angle > 360f)
                angle -= 360f;
            if (angle < 0f)
                angle += 360f;
            float d = angle + 180f - yaw;
            if (d > 360f)
                d -= 360f;
            if (d < 0f)
                d += 360f;
            return d - 180f;
        }
    }
}
