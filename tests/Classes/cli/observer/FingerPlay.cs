using System;
using System.Globalization;
using MirelEngine;
using Vexil;
using Json = VexilTests.TowerObserver.Json;

namespace VexilTests
{
    // Stands in for the play scripts that are still to come: refreshes the
    // pointer table first thing in the frame, and when the first finger goes
    // down picks the block under it, prepares its layers and starts the
    // dragger on it, as a push does. The finger comes from the engine's
    // touches (an input replay, or the mouse in a window), or, for the feel
    // runs, from a finger that this class moves itself: down on the camera's
    // end of a loose middle block, then out along the block at a set speed.
    //
    // At the projection frame it logs where each block appears on the screen
    // (for a replay to aim at); it logs each pick, each release, and when the
    // player quits how far the pulled block travelled and how the tower stands.
    public class FingerPlay
    {
        public const int kProjectFrame = 70;
        public const int kFeelPressFrame = 80;
        public const float kPullDistance = 4.5f;
        public const float kHoldSeconds = 1f;
        // Points on a block's long face, along its length, that the replay taps.
        private static readonly float[] kFaceMarks = { 1.28f, -1.28f, 1.42f, -1.42f };

        private readonly TowerBuilder m_Builder;
        private readonly PointerInput m_Pointer;
        private readonly BlockPicker m_Picker;
        private readonly BlockDragger m_Dragger;
        private readonly bool m_Feel;
        private readonly float m_FeelSpeed;
        private readonly int m_FeelLayer;
        private readonly int m_Seed;

        private int m_Frame;
        private bool m_WasDragging;
        private BlockRecord m_Pulled;
        private Vector3 m_PulledStart;
        private Vector3 m_PullAxis;
        private Vector3[] m_StartPositions;
        private float m_Sink;
        private int m_Picks;
        private int m_ReleasedAt = -1;
        private readonly int m_CancelFrame = -1;

        // The feel finger.
        private Vector3 m_FeelGrab;
        private int m_FeelPressed = -1;
        private int m_FeelReleased = -1;
        private readonly int[] m_Fingers = new int[1];
        private readonly int[] m_Phases = new int[1];
        private readonly Vector3[] m_Positions = new Vector3[1];

        public FingerPlay(TowerBuilder builder, int seed, string feel)
        {
            m_Builder = builder;
            m_Seed = seed;
            GameObject field = GameObject.Find(BlockPicker.kPlayFieldObject);
            m_Pointer = (PointerInput)field.GetComponent(typeof(PointerInput));
            m_Picker = (BlockPicker)field.GetComponent(typeof(BlockPicker));
            m_Dragger = (BlockDragger)field.GetComponent(typeof(BlockDragger));
            string cancel = Environment.GetEnvironmentVariable("VEXIL_CANCEL_FRAME");
            if (!string.IsNullOrEmpty(cancel))
                m_CancelFrame = int.Parse(cancel, CultureInfo.InvariantCulture);
            if (!string.IsNullOrEmpty(feel))
            {
                // "SPEED" or "SPEED LAYER": a layer of -1 takes a loose middle
                // block that the seed chooses.
                string[] parts = feel.Split(' ');
                m_Feel = true;
                m_FeelSpeed = float.Parse(parts[0], CultureInfo.InvariantCulture);
                m_FeelLayer = parts.Length > 1 ? int.Parse(parts[1], CultureInfo.InvariantCulture) : -1;
            }
        }

        // First thing in the frame, before any reader of the pointer table.
        public void FrameStart(int frame)
        {
            m_Frame = frame;
            if (m_Feel)
                MoveFeelFinger();
            else
                m_Pointer.UpdatePointers();
            // The proxies take their places in the physics scene a few frames
            // before the first finger, and the projections are checked on them.
            if (!m_Feel && (m_Pointer.heldMask | m_Pointer.releasedMask) != 0)
                TowerObserver.Log(new Json("pointerFrame").Add("frame", frame).Add("count", m_Pointer.GetCount())
                                      .Add("held", m_Pointer.heldMask).Add("pressed", m_Pointer.pressedMask)
                                      .Add("released", m_Pointer.releasedMask));
            if (frame == kProjectFrame - 5)
                m_Picker.ShowPickProxies();
            if (frame == kProjectFrame && !m_Feel)
                LogProjections();
            if (frame < kProjectFrame)
                return;
            bool dragging = BlockDragger.Dragged != null;
            if (m_WasDragging && !dragging)
                LogRelease();
            if (m_Pointer.WasPressed(0) && !dragging)
                TryPick();
            if (frame == m_CancelFrame && dragging)
                CancelDrag();
            m_WasDragging = BlockDragger.Dragged != null;
            if (frame % 30 == 0)
                LogDragState();
            // A second after a release, with the engine's fingers: how the
            // pull ended (a windowed run is stopped from outside, not quit).
            if (!m_Feel && m_ReleasedAt >= 0 && frame == m_ReleasedAt + 60)
                LogResult();
            if (m_StartPositions != null)
                for (int i = 0; i < m_StartPositions.Length; ++i)
                {
                    BlockRecord block = m_Builder.blockRecords[i];
                    if (block != m_Pulled)
                        m_Sink = Math.Max(m_Sink, m_StartPositions[i].y - block.gameObject.transform.position.y);
                }
        }

        private void TryPick()
        {
            BlockRecord block = m_Picker.PickAtPointer();
            if (block == null)
            {
                TowerObserver.Log(new Json("miss").Add("frame", m_Frame));
                return;
            }
            m_Picker.Select(block);
            Color c = m_Picker.HighlightMaterial().GetColor(BlockPicker.kColourProperty);
            m_Picker.HidePickProxies();
            m_Picker.PrepareLayersForPush();
            Transform body = block.gameObject.transform;
            m_Dragger.SetAxes(body.localToWorldMatrix);
            m_Dragger.SetPlaneMode(0);
            m_Dragger.ClearAxisLocks();
            m_Dragger.LockAxis(1);
            m_Dragger.TryBeginDrag();
            ++m_Picks;
            m_Pulled = block;
            m_PulledStart = body.position;
            Vector3 fromGrab = body.InverseTransformPoint(m_Picker.grabPoint);
            m_PullAxis = body.TransformDirection(new Vector3(fromGrab.x >= 0f ? 1f : -1f, 0f, 0f));
            m_StartPositions = new Vector3[m_Builder.blockRecords.Length];
            for (int i = 0; i < m_StartPositions.Length; ++i)
                m_StartPositions[i] = m_Builder.blockRecords[i].gameObject.transform.position;
            m_Sink = 0f;
            Rigidbody r = block.gameObject.rigidbody;
            TowerObserver.Log(new Json("pick").Add("frame", m_Frame).Add("index", block.index)
                                  .Add("layer", block.layerIndex).Add("class", block.frictionClass)
                                  .Add("side", m_Picker.CurrentGrabSide())
                                  .Add("colour", new float[] { c.r, c.g, c.b, c.a })
                                  .Add("dragging", BlockDragger.Dragged == block).Add("gravity", r.useGravity)
                                  .Add("drag", r.drag).Add("angularDrag", r.angularDrag));
        }

        // A second begin while a drag runs changes nothing; a cancel ends the
        // drag at its next frame, with the finger still down.
        private void CancelDrag()
        {
            BlockRecord before = BlockDragger.Dragged;
            m_Dragger.TryBeginDrag();
            TowerObserver.Log(new Json("cancel").Add("frame", m_Frame).Add("index", before.index)
                                  .Add("sameAfterSecondBegin", BlockDragger.Dragged == before)
                                  .Add("held", m_Pointer.IsHeld(0)));
            m_Dragger.Cancel();
        }

        private void LogRelease()
        {
            Rigidbody r = m_Pulled.gameObject.rigidbody;
            TowerObserver.Log(new Json("release").Add("frame", m_Frame).Add("index", m_Pulled.index)
                                  .Add("gravity", r.useGravity).Add("drag", r.drag).Add("angularDrag", r.angularDrag)
                                  .Add("connected", m_Dragger.joint.connectedBody != null)
                                  .Add("cancelRequested", m_Dragger.cancelRequested).Add("held", m_Pointer.IsHeld(0)));
            m_ReleasedAt = m_Frame;
            // The push is over: the layers get their frictions back, and
            // picking goes on from where the blocks are now.
            m_Picker.Deselect();
            m_Picker.ShowPickProxies();
        }

        // ---- where the blocks appear ----

        private static float[] Screen2(Camera camera, Vector3 world)
        {
            Vector3 s = camera.WorldToScreenPoint(world);
            return new float[] { s.x, s.y };
        }

        // The block's end that faces the camera: +1 or -1 along its length.
        private static float CameraEnd(Transform body, Camera camera)
        {
            Vector3 local = body.InverseTransformPoint(camera.transform.position);
            return local.x >= 0f ? 1f : -1f;
        }

        // Whether the picker's ray through the point's place on the screen
        // meets the block's proxy first.
        private static bool Visible(Camera camera, Vector3 point, BlockRecord block)
        {
            RaycastHit hit;
            if (!Physics.Raycast(camera.ScreenPointToRay(camera.WorldToScreenPoint(point)), out hit,
                                 BlockPicker.kRayLength, BlockPicker.kProxyLayerMask))
                return false;
            BlockTag tag = (BlockTag)hit.collider.gameObject.GetComponent(typeof(BlockTag));
            return tag != null && tag.block == block;
        }

        private void LogProjections()
        {
            Camera camera = Camera.main;
            float half = m_Builder.blockLength / 2f, halfWidth = m_Builder.blockWidth / 2f;
            foreach (BlockRecord block in m_Builder.blockRecords)
            {
                Transform body = block.gameObject.transform;
                LayerRecord layer = m_Builder.layers[block.layerIndex];
                bool middle = m_Builder.CentreBlock(layer) == block;
                float end = CameraEnd(body, camera);
                Vector3 endPoint = body.TransformPoint(new Vector3(end * half * 0.99f, 0f, 0f));
                Vector3 outPoint = endPoint + body.TransformDirection(new Vector3(end, 0f, 0f)) * kPullDistance;
                float face = body.InverseTransformPoint(camera.transform.position).z >= 0f ? halfWidth : -halfWidth;
                float[] marks = new float[kFaceMarks.Length * 2];
                bool marksVisible = true;
                for (int i = 0; i < kFaceMarks.Length; ++i)
                {
                    Vector3 p = body.TransformPoint(new Vector3(kFaceMarks[i], 0f, face * 0.99f));
                    float[] s = Screen2(camera, p);
                    marks[2 * i] = s[0];
                    marks[2 * i + 1] = s[1];
                    marksVisible &= Visible(camera, p, block);
                }
                TowerObserver.Log(new Json("block").Add("index", block.index).Add("layer", block.layerIndex)
                                      .Add("class", block.frictionClass).Add("middle", middle)
                                      .Add("centre", Screen2(camera, body.position))
                                      .Add("centreVisible", Visible(camera, body.position, block))
                                      .Add("end", Screen2(camera, endPoint))
                                      .Add("endVisible", Visible(camera, endPoint, block))
                                      .Add("out", Screen2(camera, outPoint)).Add("marks", marks)
                                      .Add("marksVisible", marksVisible));
            }
        }

        // ---- the feel finger ----

        private BlockRecord FeelBlock()
        {
            if (m_FeelLayer >= 0)
                return m_Builder.CentreBlock(m_Builder.layers[m_FeelLayer]);
            int loose = 0;
            for (int j = 2; j <= 15; ++j)
                if (m_Builder.CentreBlock(m_Builder.layers[j]).frictionClass == 0)
                    ++loose;
            if (loose == 0)
                return null;
            int pick = (m_Seed % loose + loose) % loose;
            for (int j = 2; j <= 15; ++j)
            {
                BlockRecord block = m_Builder.CentreBlock(m_Builder.layers[j]);
                if (block.frictionClass == 0 && pick-- == 0)
                    return block;
            }
            return null;
        }

        private void MoveFeelFinger()
        {
            int n = 0;
            Camera camera = Camera.main;
            if (m_Frame == kFeelPressFrame)
            {
                BlockRecord block = FeelBlock();
                if (block != null)
                {
                    Transform body = block.gameObject.transform;
                    float end = CameraEnd(body, camera);
                    m_FeelGrab = body.TransformPoint(new Vector3(end * m_Builder.blockLength / 2f * 0.99f, 0f, 0f));
                    m_PullAxis = body.TransformDirection(new Vector3(end, 0f, 0f));
                    m_FeelPressed = m_Frame;
                    TowerObserver.Log(new Json("feelBlock").Add("index", block.index).Add("layer", block.layerIndex)
                                          .Add("class", block.frictionClass).Add("speed", m_FeelSpeed));
                    n = Touch(0, m_FeelGrab, camera);
                }
            }
            else if (m_FeelPressed >= 0 && m_FeelReleased < 0)
            {
                float t = (m_Frame - m_FeelPressed) / 60f;
                float pulled = Math.Min(m_FeelSpeed * t, kPullDistance);
                Vector3 target = m_FeelGrab + m_PullAxis * pulled;
                bool done = m_FeelSpeed * t >= kPullDistance + m_FeelSpeed * kHoldSeconds;
                n = Touch(done ? 3 : 1, target, camera);
                if (done)
                    m_FeelReleased = m_Frame;
            }
            m_Pointer.ApplyTouches(m_Fingers, m_Phases, m_Positions, n);
        }

        private int Touch(int phase, Vector3 world, Camera camera)
        {
            // A finger stays on the screen: at its edge it goes no further.
            Vector3 s = camera.WorldToScreenPoint(world);
            s.x = Math.Min(Math.Max(s.x, 0f), (float)Screen.width);
            s.y = Math.Min(Math.Max(s.y, 0f), (float)Screen.height);
            m_Fingers[0] = 1;
            m_Phases[0] = phase;
            m_Positions[0] = new Vector3(s.x, s.y, 0f);
            return 1;
        }

        // ---- when the player quits ----

        public void LogResult()
        {
            if (m_Pulled == null)
            {
                TowerObserver.Log(new Json("pulled").Add("picks", 0));
                return;
            }
            Vector3 moved = m_Pulled.gameObject.transform.position - m_PulledStart;
            float along = Vector3.Dot(moved, m_PullAxis);
            float furthest = 0f;
            uint hash = TowerBlocks.kHashStart;
            for (int i = 0; i < m_Builder.blockRecords.Length; ++i)
            {
                Transform block = m_Builder.blockRecords[i].gameObject.transform;
                hash = TowerBlocks.HashPose(hash, block.position, block.rotation);
                if (m_Builder.blockRecords[i] != m_Pulled)
                    furthest = Math.Max(furthest, TowerBlocks.Length(block.position - m_StartPositions[i]));
            }
            Vector3 at = m_Pulled.gameObject.transform.position;
            float[] seen = Camera.main != null ? Screen2(Camera.main, at) : new float[] { -1f, -1f };
            TowerObserver.Log(new Json("pulled").Add("picks", m_Picks).Add("index", m_Pulled.index)
                                  .Add("screen", seen).Add("fromAxis", (float)Math.Sqrt(at.x * at.x + at.z * at.z))
                                  .Add("layer", m_Pulled.layerIndex).Add("class", m_Pulled.frictionClass)
                                  .Add("travel", moved.length).Add("along", along)
                                  .Add("length", m_Builder.blockLength).Add("sinkCm", m_Sink * 100f)
                                  .Add("furthestCm", furthest * 100f).Add("released", m_FeelReleased >= 0 || !m_Feel)
                                  .Add("hash", hash.ToString("x8")));
        }

        // While a drag runs: where the handle and the block are.
        public void LogDragState()
        {
            if (BlockDragger.Dragged == null || m_Pulled == null)
                return;
            Vector3 h = m_Dragger.joint.transform.position, b = m_Pulled.gameObject.transform.position;
            Vector3 hb = m_Dragger.joint.rigidbody.position;
            TowerObserver.Log(new Json("dragState").Add("frame", m_Frame).Add("index", m_Pulled.index)
                                  .Add("along", Vector3.Dot(b - m_PulledStart, m_PullAxis)).Add("handle", new float[] { h.x, h.y, h.z })
                                  .Add("handleBody", new float[] { hb.x, hb.y, hb.z })
                                  .Add("block", new float[] { b.x, b.y, b.z })
                                  .Add("target", new float[] { BlockDragger.CurrentTarget.x, BlockDragger.CurrentTarget.y, BlockDragger.CurrentTarget.z }));
        }
    }
}
