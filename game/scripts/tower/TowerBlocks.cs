using System;
using MirelEngine;

namespace Vexil
{
    // The tower's blocks ("Block00" to "Block53") as the probes watch them:
    // found by name with their starting positions, and a hash of their poses
    // that two runs of the same frames share when the simulation repeats.
    public static class TowerBlocks
    {
        public const int kCount = 54;
        // Game time after which a fresh tower has settled into its resting depth.
        public const float kSettleSeconds = 1f;

        // The blocks' transforms (null where a block is missing) and where they start.
        public static Transform[] Find(out Vector3[] start)
        {
            Transform[] blocks = new Transform[kCount];
            start = new Vector3[kCount];
            for (int i = 0; i < kCount; ++i)
            {
                GameObject block = GameObject.Find("Block" + i.ToString("00"));
                if (block == null)
                    continue;
                blocks[i] = block.transform;
                start[i] = blocks[i].position;
            }
            return blocks;
        }

        // Adds a block's position and rotation to a running FNV-1a hash.
        public static uint HashPose(uint hash, Vector3 position, Quaternion rotation)
        {
            float[] values = { position.x, position.y, position.z, rotation.x, rotation.y, rotation.z, rotation.w };
            foreach (float value in values)
                foreach (byte b in BitConverter.GetBytes(value))
                    hash = (hash ^ b) * 16777619u;
            return hash;
        }

        public const uint kHashStart = 2166136261u;

        public static float Length(Vector3 v)
        {
            return (float)Math.Sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
        }
    }
}
