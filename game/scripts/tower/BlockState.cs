using MirelEngine;

namespace Vexil
{
    // A saved block: its body's world pose and where it sat in the tower
    // (the fields of its block record).
    public class BlockState
    {
        public Vector3 position;
        public Quaternion rotation;
        // Kept in memory only: the file does not carry it.
        public int index;
        public int slot;
        public int layerIndex;
        public int offCentre;
        public int grade;
        public int frictionClass;

        public void CopyFrom(BlockState other, bool keepIndex)
        {
            position = other.position;
            rotation = other.rotation;
            if (!keepIndex)
                index = other.index;
            slot = other.slot;
            layerIndex = other.layerIndex;
            offCentre = other.offCentre;
            grade = other.grade;
            frictionClass = other.frictionClass;
        }
    }
}
