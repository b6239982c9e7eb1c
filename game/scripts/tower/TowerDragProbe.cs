using System;
using MirelEngine;

namespace Vexil
{
    // Drags a loose block out of the tower the way a finger would, with no
    // camera yet: once the fresh tower has settled, a ray along -z at the
    // height of one layer (a layer whose blocks lie along z) picks the
    // layer's loosest block (the lowest friction class), the picker selects
    // it and readies the layers round it as for a drag in the game, a
    // spring joint ties it to a kinematic handle at the hit point, and the
    // handle moves out along +z at finger speed for a fixed distance, then
    // holds. When the player quits it logs the picked
    // block, how far it came out, how far the furthest other block moved and
    // the deepest any other block sank (a fallen tower sinks by whole
    // layers), and a hash of every block's pose. The seed starts the
    // scripts' random numbers, so that every run lays out the same tower.
    public class TowerDragProbe : MonoBehaviour
    {
        private const int kBlockCount = TowerBlocks.kCount;
        private const int kLayer = 8;
        private const float kLayerPitch = 0.58f;
        private const float kBlockHeight = 0.59f;
        private const float kFingerSpeed = 0.5f; // units a second
        private const float kPullDistance = 4f;

        // 0 leaves the random numbers as they are.
        public int seed = 1;
        private Transform[] m_Blocks;
        private Vector3[] m_Start;
        private Rigidbody m_Handle;
        private Vector3 m_HandleStart;
        private float m_Pulled;
        private float m_Elapsed;
        private string m_Picked = "none";
        private string m_Loosest = "none";
        private int m_PickedIndex = -1;

        void Awake()
        {
            if (seed != 0)
                MirelEngine.Random.seed = seed;
        }

        private void Pick()
        {
            m_Blocks = TowerBlocks.Find(out m_Start);

            float y = kBlockHeight / 2f - 0.01f + kLayer * kLayerPitch;
            // The ray meets the end of the layer's loosest block, the one a
            // player who feels the tower takes; the middle one without the
            // builder's records.
            float x = 0f;
            BlockRecord loosest = LoosestBlock();
            if (loosest != null)
            {
                x = loosest.gameObject.rigidbody.position.x;
                m_Loosest = loosest.gameObject.name;
            }
            RaycastHit hit;
            if (!Physics.Raycast(new Vector3(x, y, 10f), new Vector3(0f, 0f, -1f), out hit, 100f))
                return;
            Rigidbody picked = hit.rigidbody;
            if (picked == null)
                return;
            // The game readies the tower round a selected block before a
            // finger moves it: the picker's selection and its layers.
            BlockPicker picker = Picker();
            if (picker != null && loosest != null && picked.gameObject == loosest.gameObject)
            {
                picker.grabPoint = hit.point;
                picker.Select(loosest);
                picker.PrepareLayersForPush();
            }
            m_Picked = picked.gameObject.name;
            for (int i = 0; i < kBlockCount; ++i)
                if (m_Blocks[i] != null && m_Blocks[i] == picked.transform)
                    m_PickedIndex = i;

            GameObject handle = new GameObject("DragHandle");
            handle.transform.position = hit.point;
            m_Handle = handle.AddComponent<Rigidbody>();
            m_Handle.isKinematic = true;
            m_HandleStart = hit.point;
            SpringJoint spring = handle.AddComponent<SpringJoint>();
            spring.connectedBody = picked;
            spring.spring = 400f;
            spring.damper = 40f;
            spring.maxDistance = 0.02f;
        }

        private static BlockPicker Picker()
        {
            GameObject gameplay = GameObject.Find("Gameplay");
            return gameplay != null ? (BlockPicker)gameplay.GetComponent(typeof(BlockPicker)) : null;
        }

        // The block of the lowest friction class in the layer, the first in
        // slot order of those.
        private static BlockRecord LoosestBlock()
        {
            GameObject gameplay = GameObject.Find("Gameplay");
            TowerBuilder builder = gameplay != null ? (TowerBuilder)gameplay.GetComponent(typeof(TowerBuilder)) : null;
            if (builder == null || builder.layers == null)
                return null;
            LayerRecord layer = builder.layers[kLayer];
            BlockRecord loosest = null;
            for (int k = 0; k < layer.blockCount; ++k)
                if (loosest == null || layer.blocks[k].frictionClass < loosest.frictionClass)
                    loosest = layer.blocks[k];
            return loosest;
        }

        void Update()
        {
            if (m_Blocks == null)
            {
                m_Elapsed += Time.deltaTime;
                if (m_Elapsed >= TowerBlocks.kSettleSeconds)
                    Pick();
                return;
            }
            if (m_Handle == null || m_Pulled >= kPullDistance)
                return;
            m_Pulled = Math.Min(kPullDistance, m_Pulled + kFingerSpeed * Time.deltaTime);
            m_Handle.MovePosition(m_HandleStart + new Vector3(0f, 0f, m_Pulled));
        }

        void OnApplicationQuit()
        {
            if (m_Blocks == null)
                return;
            uint hash = TowerBlocks.kHashStart;
            float furthest = 0f;
            float deepest = 0f;
            float pulledOut = 0f;
            string furthestName = "none";
            for (int i = 0; i < kBlockCount; ++i)
            {
                if (m_Blocks[i] == null)
                    continue;
                Vector3 position = m_Blocks[i].position;
                hash = TowerBlocks.HashPose(hash, position, m_Blocks[i].rotation);
                Vector3 moved = position - m_Start[i];
                float distance = TowerBlocks.Length(moved);
                if (i == m_PickedIndex)
                    pulledOut = moved.z;
                else
                {
                    if (distance > furthest)
                        furthestName = m_Blocks[i].gameObject.name;
                    furthest = Math.Max(furthest, distance);
                    deepest = Math.Max(deepest, -moved.y);
                }
            }
            Debug.Log("tower drag picked " + m_Picked + " loosest " + m_Loosest + " out " + pulledOut.ToString("0.000")
                      + " pose hash " + hash.ToString("x8") + " others furthest " + (furthest * 100f).ToString("0.000")
                      + " cm sank " + (deepest * 100f).ToString("0.000") + " cm, furthest " + furthestName);
        }
    }
}
