using MirelEngine;

namespace Vexil
{
    // One fixed view of the tower for the camera orbit on the same object.
    public class CameraOrbitPreset : MonoBehaviour
    {
        public CameraOrbit orbit;

        void Start()
        {
            orbit = (CameraOrbit)GetComponent(typeof(CameraOrbit));
        }

        void Update()
        {
            if (orbit == null)
                return;
            orbit.targetDistance = 12f;
            orbit.targetYaw = 200f;
            orbit.targetAnchor.y = 5.22f;
            orbit.targetCentre.y = 5.22f;
            orbit.targetPitch = 0f;
        }
    }
}
