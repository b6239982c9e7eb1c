using MirelEngine;

namespace Vexil
{
    // Placeholder of the front end's per-frame pointer record, with its
    // fields: what the GUI elements read of pointer 0 this frame.
    public class SmallDataRecord
    {
        public bool wentDown;
        public bool isDown;
        public bool wentUp;
        public Vector3 position;
        public Vector3 delta;
    }
}
