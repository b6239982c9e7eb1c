using MirelEngine;

namespace Vexil
{
    // One layer position of the tower: its blocks by slot, whether a block
    // carries the centre of the layer above, and the body state of the
    // layer (separate blocks, a layer body on its root block, or a passenger
    // of a fused run based on another layer).
    public class LayerRecord
    {
        public BlockRecord[] blocks;
        public bool[] slotFlags;
        public int index;
        // Slots 0 to blockCount - 1 of blocks are filled.
        public int blockCount;
        public bool centreSupported;
        // Tilt in radians at the previous balance sweep.
        public float lastTilt;

        // The layer whose root body carries this layer's blocks: itself for a
        // layer body, the base of a fused run for a passenger layer, null when
        // the blocks are separate bodies.
        public LayerRecord owner;
        // The block whose body is the layer body's root.
        public BlockRecord root;
        public bool merged;
        // The layer is the base of a fused run and carries a proxy collider.
        public bool hasProxy;
        // The highest layer of the fused run based on this layer; -1 or 0 when there is none.
        public int runTop;
        // Blocks carried by the root body besides the root itself.
        public int passengers;
        // The layer body's box in the root block's space, and its middle.
        public Vector3 boundsMin;
        public Vector3 boundsMax;
        public Vector3 centre;
    }
}
