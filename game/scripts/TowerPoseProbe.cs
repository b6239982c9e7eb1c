using System;
using MirelEngine;

namespace Vexil
{
    // Watches the tower's blocks ("Block00" to "Block53"): when the player
    // quits it logs a hash of every block's pose and how far the furthest
    // block moved since the tower had settled (one second after the start:
    // a fresh stack first sinks into the solver's resting depth). A tower
    // built again (a restart, a retry) is watched afresh from its own
    // settling, so the figure is always the standing tower's. The seed
    // starts the scripts' random numbers, so that the tower builder lays out
    // the same tower every run and two runs of the same frames log the same
    // hash when the simulation is repeatable.
    public class TowerPoseProbe : MonoBehaviour
    {
        private const int kBlockCount = TowerBlocks.kCount;
        // 0 leaves the random numbers as they are.
        public int seed = 1;
        private Transform[] m_Blocks;
        private Vector3[] m_Start;
        private float m_Elapsed;
        private int m_Tower = -1;

        void Awake()
        {
            if (seed != 0)
                MirelEngine.Random.seed = seed;
        }

        void Update()
        {
            if (m_Tower != TowerBuilder.towersStarted)
            {
                m_Tower = TowerBuilder.towersStarted;
                m_Blocks = null;
                m_Elapsed = 0f;
            }
            if (m_Blocks != null)
                return;
            m_Elapsed += Time.deltaTime;
            if (m_Elapsed >= TowerBlocks.kSettleSeconds)
                m_Blocks = TowerBlocks.Find(out m_Start);
        }

        void OnApplicationQuit()
        {
            if (m_Blocks == null)
                return;
            uint hash = TowerBlocks.kHashStart;
            float furthest = 0f;
            int found = 0;
            for (int i = 0; i < kBlockCount; ++i)
            {
                if (m_Blocks[i] == null)
                    continue;
                ++found;
                Vector3 position = m_Blocks[i].position;
                hash = TowerBlocks.HashPose(hash, position, m_Blocks[i].rotation);
                furthest = Math.Max(furthest, TowerBlocks.Length(position - m_Start[i]));
            }
            Debug.Log("tower blocks " + found + " pose hash " + hash.ToString("x8")
                      + " furthest move " + (furthest * 100f).ToString("0.000") + " cm");
        }
    }
}
