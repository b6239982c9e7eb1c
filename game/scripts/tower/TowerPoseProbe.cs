using System;
using MirelEngine;

namespace Vexil
{
    // Watches the tower's blocks ("Block00" to "Block53"): when the player
    // quits it logs a hash of every block's pose and how far the furthest
    // block moved since the tower had settled (one second after the start:
    // a fresh stack first sinks into the solver's resting depth). A tower
    // built again (a restart, a retry) is watched afresh from its own
    // settling, so the figure is always the standing tower's. It belongs to
    // test copies of the level: run with the player's --seed, two runs of the
    // same frames log the same hash when the simulation is repeatable.
    public class TowerPoseProbe : MonoBehaviour
    {
        private const int kBlockCount = TowerBlocks.kCount;
        private Transform[] m_Blocks;
        private Vector3[] m_Start;
        private float m_Elapsed;
        private int m_Tower = -1;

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
            LogBlocks();
        }

        // One line of the play state (among it whether the dragger's handle
        // still holds a block) and one per block: its layer, friction class,
        // how far it moved and sank since the tower settled, where the main
        // camera shows its centre, the middles of its two end faces (with
        // their depth) and the points a block length beyond each end (screen
        // points, y up), so that a replay can aim at them, whether it rides
        // on another body and its layer is fused, and its gravity and drag.
        private void LogBlocks()
        {
            GameObject gameplay = GameObject.Find("Gameplay");
            TowerBuilder builder = gameplay != null ? (TowerBuilder)gameplay.GetComponent(typeof(TowerBuilder)) : null;
            BlockPushController push =
                gameplay != null ? (BlockPushController)gameplay.GetComponent(typeof(BlockPushController)) : null;
            if (builder == null || builder.blockRecords == null)
                return;
            Camera camera = Camera.main;
            BlockPicker picker = (BlockPicker)gameplay.GetComponent(typeof(BlockPicker));
            BlockRecord selected = picker != null ? picker.SelectedBlock() : null;
            BlockRecord dragged = BlockDragger.Dragged;
            Debug.Log("probe play state " + GameplayController.State + " push " + (push != null ? push.state : -1)
                      + " dragging " + (dragged != null ? dragged.index : -1) + " layers " + builder.layerCount
                      + " selected " + (selected != null ? selected.index : -1) + " joined "
                      + (HandleJoined() ? 1 : 0));
            float half = builder.blockLength * 0.5f;
            foreach (BlockRecord block in builder.blockRecords)
            {
                if (block == null || block.gameObject == null)
                    continue;
                Transform t = block.gameObject.transform;
                Vector3 position = t.position;
                int i = block.index;
                Vector3 moved = m_Blocks[i] != null ? position - m_Start[i] : Vector3.zero;
                Vector3 along = t.TransformDirection(new Vector3(1f, 0f, 0f));
                string line = "probe block " + i + " layer " + block.layerIndex + " class " + block.frictionClass
                              + " moved " + F(TowerBlocks.Length(moved)) + " sank " + F(-moved.y) + " at "
                              + F(position.x) + " " + F(position.y) + " " + F(position.z) + " along " + F(along.x)
                              + " " + F(along.y) + " " + F(along.z);
                if (camera != null)
                {
                    Vector3 c = camera.WorldToScreenPoint(position);
                    Vector3 e0 = camera.WorldToScreenPoint(t.TransformPoint(new Vector3(half, 0f, 0f)));
                    Vector3 e1 = camera.WorldToScreenPoint(t.TransformPoint(new Vector3(-half, 0f, 0f)));
                    Vector3 o0 = camera.WorldToScreenPoint(t.TransformPoint(new Vector3(half * 3f, 0f, 0f)));
                    Vector3 o1 = camera.WorldToScreenPoint(t.TransformPoint(new Vector3(-half * 3f, 0f, 0f)));
                    line += " screen " + F(c.x) + " " + F(c.y) + " ends " + F(e0.x) + " " + F(e0.y) + " " + F(e0.z)
                            + " " + F(e1.x) + " " + F(e1.y) + " " + F(e1.z) + " out " + F(o0.x) + " " + F(o0.y) + " "
                            + F(o1.x) + " " + F(o1.y);
                }
                // Whether the block rides on another body, and whether its
                // layer's record knows it is fused: the two must agree.
                bool carried = t.parent != null;
                LayerRecord layer = block.layerIndex >= 0 && block.layerIndex < builder.layers.Length
                                        ? builder.layers[block.layerIndex]
                                        : null;
                bool fused = layer != null && (layer.merged || layer.owner != null);
                Rigidbody body = block.gameObject.rigidbody;
                Debug.Log(line + " carried " + (carried ? 1 : 0) + " fused " + (fused ? 1 : 0) + " gravity "
                          + (body.useGravity ? 1 : 0) + " drag " + F(body.drag));
            }
        }

        // Whether the dragger's handle still holds a block.
        private static bool HandleJoined()
        {
            GameObject handle = GameObject.Find(BlockDragger.kHandleObject);
            if (handle == null)
                return false;
            SpringJoint joint = (SpringJoint)handle.GetComponent(typeof(SpringJoint));
            return joint != null && joint.connectedBody != null;
        }

        private static string F(float value)
        {
            return value.ToString("0.0000");
        }
    }
}
