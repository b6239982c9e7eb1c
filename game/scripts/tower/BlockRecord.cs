using MirelEngine;

namespace Vexil
{
    // The tower builder's record of one block: its body, the visual and the
    // optional marker under it, where it sits in the tower, and the hidden
    // grade and friction class that decide how firmly it grips.
    public class BlockRecord
    {
        public GameObject gameObject;
        public GameObject visual;
        public GameObject marker;
        public int index;
        public int slot;
        // -1 while the block belongs to no layer.
        public int layerIndex;
        // 1 when the block is not under the centre of the layer above.
        public int offCentre;
        // 1 to 3.
        public int grade;
        // 0 (loosest) to 3 (carries the layer above): an index into the friction tables.
        public int frictionClass;
        // 0 for a block laid by the builder, 1 for one placed on top later.
        public int placeFlag;
    }
}
