using System;
using MirelEngine;

namespace Vexil
{
    // Watches the tower's blocks ("Block00" to "Block53"): when the player
    // quits it logs a hash of every block's pose and how far the furthest
    // block moved since the start. Two runs of the same frames log the same
    // hash when the simulation is repeatable.
    public class TowerPoseProbe : MonoBehaviour
    {
        private const int kBlockCount = 54;
        private Transform[] m_Blocks;
        private Vector3[] m_Start;

        void Start()
        {
            m_Blocks = new Transform[kBlockCount];
            m_Start = new Vector3[kBlockCount];
            for (int i = 0; i < kBlockCount; ++i)
            {
                GameObject block = GameObject.Find("Block" + i.ToString("00"));
                if (block == null)
                    continue;
                m_Blocks[i] = block.transform;
                m_Start[i] = m_Blocks[i].position;
            }
        }

        void OnApplicationQuit()
        {
            if (m_Blocks == null)
                return;
            uint hash = 2166136261u;
            float furthest = 0f;
            int found = 0;
            for (int i = 0; i < kBlockCount; ++i)
            {
                if (m_Blocks[i] == null)
                    continue;
                ++found;
                Vector3 position = m_Blocks[i].position;
                Quaternion rotation = m_Blocks[i].rotation;
                float[] values = { position.x, position.y, position.z, rotation.x, rotation.y, rotation.z, rotation.w };
                foreach (float value in values)
                    foreach (byte b in BitConverter.GetBytes(value))
                        hash = (hash ^ b) * 16777619u;
                Vector3 moved = position - m_Start[i];
                furthest = Math.Max(furthest, (float)Math.Sqrt(moved.x * moved.x + moved.y * moved.y + moved.z * moved.z));
            }
            Debug.Log("tower blocks " + found + " pose hash " + hash.ToString("x8")
                      + " furthest move " + (furthest * 100f).ToString("0.000") + " cm");
        }
    }
}
