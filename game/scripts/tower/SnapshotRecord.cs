using MirelEngine;

namespace Vexil
{
    // How the last move of an online game ended: the gameplay state it
    // ended in, the taken block and the pose it came to rest in.
    public class SnapshotRecord
    {
        public int State;
        public int BlockIndex;
        public Vector3 Position;
        public Quaternion Rotation;
    }
}
