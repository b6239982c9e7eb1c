using MirelEngine;

namespace Vexil
{
    // One ring of the block target marker: where it stands, its colour, and
    // its phase, which is its scale and gives its alpha.
    public class TargetRingSlot
    {
        public Vector3 position;
        public Color colour;
        public float phase;
    }
}
