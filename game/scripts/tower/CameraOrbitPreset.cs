using MirelEngine;

namespace Vexil
{
    // One fixed view of the tower for the camera orbit on the same object,
    // loaded once, on the first frame after the orbit is found: from then on
    // the play scripts and the player's own gestures and keys steer the
    // targets, and the preset does not take them back.
    public class CameraOrbitPreset : MonoBehaviour
    {
        public CameraOrbit orbit;

        void Start()
        {
            orbit = (CameraOrbit)GetComponent(typeof(CameraOrbit));
        }

        void Update()
        {
            if (orbit != null)
            {
                orbit.targetDistance = 12f;
                orbit.targetYaw = 200f;
                orbit.targetAnchor.y = 5.22f;
                orbit.targetCentre.y = 5.22f;
                orbit.targetPitch = 0f;
            }
            enabled = false;
        }
    }
}
