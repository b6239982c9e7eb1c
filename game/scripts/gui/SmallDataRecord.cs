using MirelEngine;

namespace Vexil
{
    // The front end's pointer record: pointer 0 of the frame, in GUI
    // coordinates (origin at the top left, y downwards). The front-end
    // controller owns the one instance and refreshes it once a frame; the
    // screens read it, and may Reset it or clear wentUp to swallow a tap.
    public class SmallDataRecord
    {
        // Where the pointer is parked after a Reset: off every screen.
        public const float kParked = -10000f;

        public bool wentDown;
        public bool isDown;
        public bool wentUp;
        public Vector3 position;
        public Vector3 delta;

        // Flags cleared, the position parked off the screen, no movement.
        public void Reset()
        {
            wentDown = false;
            isDown = false;
            wentUp = false;
            position = new Vector3(kParked, kParked, 0f);
            delta = Vector3.zero;
        }
    }
}
