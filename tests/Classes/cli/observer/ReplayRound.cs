using System;
using System.Collections.Generic;
using System.Globalization;
using System.IO;
using MirelEngine;
using Vexil;

namespace VexilTests
{
    // The replay of a recorded move on the played tower, the observer
    // standing in for the gameplay controller. Once the built tower has
    // settled it makes the game's state file of a move in the save folder
    // VEXIL_SAVE_FOLDER: tower 0 is the tower as it stands; the move takes a
    // middle block of layer 5 out (recorded beside the tower, pulled out
    // along its length) and lays it on top, and the top layers lean a few
    // centimetres, which gives tower 1; the record's phase is VEXIL_REPLAY
    // ("bad": a phase 0 file cut short). The towers and the record in memory
    // are then wiped and the file loaded, and the sequencer started as the
    // controller starts it. Each frame the observer refreshes the pointer
    // table first (a held finger speeds the replay up) and advances the
    // replay. It logs the step that each frame runs ("replayFrames": the
    // frame each step began in) and, in the frame the replay finishes,
    // "replayDone": the frames taken, the hand-over, how far the blocks lie
    // from tower 1 and whether they were released, and the orbit's pitch
    // and centre as the others settled; at quit, "replayQuit":
    // where the moved block appears on the screen and how far it lies from
    // the tower's axis.
    internal class ReplayRound
    {
        public const int kStartFrame = 90;
        public const int kMovedLayer = 5;
        // How far the recorded pose lies out along the block's length.
        public const float kPullOut = 3.2f;
        // The lean of tower 1: layers from kLeanFrom up shift this much a layer.
        public const int kLeanFrom = 14;
        public const float kLeanStep = 0.02f;

        private readonly TowerBuilder m_Builder;
        private readonly TowerSaveState m_Store;
        private readonly PointerInput m_Pointer;
        private readonly string m_Phase;
        private int m_Moved = -1;
        private int m_Frames;
        private bool m_Running;
        private ReplayStep m_LastStep = ReplayStep.Done;
        private readonly List<string> m_Steps = new List<string>();
        private readonly List<int> m_StepFrames = new List<int>();
        private Vector3[] m_BeforeBegin;
        private Vector3[] m_End;
        private int m_Worst = -1;
        private Quaternion[] m_EndRotations;
        // The orbit's targets as the others settle: its pitch, and how far
        // its centre lies below the moved block.
        private float m_SettlePitch = -1f, m_SettleCentreBelow;

        public ReplayRound(TowerBuilder builder, string phase)
        {
            m_Builder = builder;
            m_Store = (TowerSaveState)builder.GetComponent(typeof(TowerSaveState));
            m_Pointer = (PointerInput)builder.GetComponent(typeof(PointerInput));
            m_Phase = phase;
        }

        public void Frame(int frame)
        {
            // The controller's order: the pointer table first in the frame.
            m_Pointer.UpdatePointers();
            if (frame == kStartFrame)
            {
                MakeStateFile();
                m_BeforeBegin = Positions();
                CameraSequencer.CacheComponents();
                bool started = CameraSequencer.Begin();
                TowerObserver.Log(new TowerObserver.Json("replayBegin").Add("started", started)
                                      .Add("moveLoaded", GameSnapshot.MoveLoaded).Add("movedBlock", m_Moved));
                m_Running = true;
                return;
            }
            if (!m_Running)
                return;
            ++m_Frames;
            if (CameraSequencer.currentStep != m_LastStep)
            {
                m_LastStep = CameraSequencer.currentStep;
                m_Steps.Add(m_LastStep.ToString());
                m_StepFrames.Add(m_Frames);
            }
            bool done = CameraSequencer.UpdateSequence();
            if (m_LastStep == ReplayStep.SettleOthers && m_Moved >= 0 && BlockPicker.Orbit != null)
            {
                m_SettlePitch = BlockPicker.Orbit.targetPitch;
                m_SettleCentreBelow = m_Builder.blockRecords[m_Moved].gameObject.transform.position.y
                                      - BlockPicker.Orbit.targetCentre.y;
            }
            if (!done)
                return;
            m_Running = false;
            LogDone();
        }

        private Vector3[] Positions()
        {
            Vector3[] positions = new Vector3[m_Builder.blockRecords.Length];
            for (int i = 0; i < positions.Length; ++i)
                positions[i] = m_Builder.blockRecords[i].gameObject.transform.position;
            return positions;
        }

        private void MakeStateFile()
        {
            string folder = Environment.GetEnvironmentVariable("VEXIL_SAVE_FOLDER");
            ProfileManager.saveFolder = folder;
            GameSnapshot.Init();
            bool bad = m_Phase == "bad";
            int phase = bad ? 0 : int.Parse(m_Phase, CultureInfo.InvariantCulture);

            m_Store.CaptureState(0);
            m_Store.DissolveLayerGroups();
            LayerRecord from = m_Builder.layers[kMovedLayer];
            BlockRecord moved = from.blocks[1];
            m_Moved = moved.index;
            Transform body = moved.gameObject.transform;
            Vector3 start = body.position;
            Quaternion startRotation = body.rotation;

            // Laid on top, over the first block two layers down (the same way round).
            int top = m_Builder.layerCount;
            Transform under = m_Builder.layers[top - 2].blocks[0].gameObject.transform;
            m_Builder.RemoveBlockFromLayer(moved);
            m_Builder.AddBlockToTopLayer(moved);
            body.position = under.position + new Vector3(0f, 2f * CameraSequencer.kLayerHeight, 0f);
            body.rotation = under.rotation;
            m_Store.CaptureState(1);
            TowerSnapshot end = m_Store.snapshots[1];
            for (int i = 0; i < end.blockStates.Length; ++i)
            {
                int layer = end.blockStates[i].layerIndex;
                if (layer >= kLeanFrom && i != m_Moved)
                    end.blockStates[i].position += new Vector3((layer - kLeanFrom + 1) * kLeanStep, 0f, 0f);
            }

            GameSnapshot.Record.State = phase;
            GameSnapshot.Record.BlockIndex = m_Moved;
            GameSnapshot.Record.Position = start + Along(startRotation) * kPullOut;
            GameSnapshot.Record.Rotation = startRotation;
            GameSnapshot.Save(GameSnapshot.kFileName);
            string path = GameSnapshot.PathOf(GameSnapshot.kFileName);
            if (bad)
            {
                byte[] bytes = File.ReadAllBytes(path);
                Array.Resize(ref bytes, bytes.Length - 10);
                File.WriteAllBytes(path, bytes);
            }

            // What the sequencer must reach: tower 1 as made, kept before the wipe.
            m_End = new Vector3[end.blockStates.Length];
            m_EndRotations = new Quaternion[end.blockStates.Length];
            for (int i = 0; i < m_End.Length; ++i)
            {
                m_End[i] = end.blockStates[i].position;
                m_EndRotations[i] = end.blockStates[i].rotation;
            }

            // Nothing of the move is left in memory: it comes from the file.
            m_Store.InitSnapshot(m_Store.snapshots[0]);
            m_Store.InitSnapshot(m_Store.snapshots[1]);
            GameSnapshot.Record = new SnapshotRecord();
            GameSnapshot.Load(GameSnapshot.kFileName);
        }

        // A block's length runs along its local x axis.
        private static Vector3 Along(Quaternion rotation)
        {
            return rotation * new Vector3(1f, 0f, 0f);
        }

        private void LogDone()
        {
            float worstOthersMm = 0f, worstDegrees = 0f, movedMm = 0f, unmovedMm = 0f;
            int released = 0;
            for (int i = 0; i < m_Builder.blockRecords.Length; ++i)
            {
                GameObject block = m_Builder.blockRecords[i].gameObject;
                if (m_BeforeBegin != null)
                    unmovedMm = Math.Max(unmovedMm, TowerBlocks.Length(block.transform.position - m_BeforeBegin[i]) * 1000f);
                // Released bodies are woken.
                if (!block.rigidbody.IsSleeping())
                    ++released;
                float mm = TowerBlocks.Length(block.transform.position - m_End[i]) * 1000f;
                if (i == m_Moved)
                {
                    movedMm = mm;
                    continue;
                }
                if (mm > worstOthersMm)
                    m_Worst = i;
                worstOthersMm = Math.Max(worstOthersMm, mm);
                worstDegrees = Math.Max(worstDegrees, Degrees(block.transform.rotation, m_EndRotations[i]));
            }
            Vector3 moved = m_Moved >= 0 ? m_Builder.blockRecords[m_Moved].gameObject.transform.position : Vector3.zero;
            float travel = m_Moved >= 0 ? TowerBlocks.Length(m_Store.snapshots[0].blockStates[m_Moved].position
                                                             - m_End[m_Moved]) : 0f;
            int[] frames = m_StepFrames.ToArray();
            TowerObserver.Log(new TowerObserver.Json("replayDone").Add("phase", CameraSequencer.phase)
                                  .Add("sequenceIndex", CameraSequencer.sequenceIndex).Add("frames", m_Frames)
                                  .Add("steps", string.Join(",", m_Steps.ToArray())).Add("stepFrames", frames)
                                  .Add("endsInCollapse", CameraSequencer.EndsInCollapse)
                                  .Add("worstOthersMm", worstOthersMm).Add("worstOthersDegrees", worstDegrees)
                                  .Add("movedMm", movedMm).Add("travelMm", travel * 1000f)
                                  .Add("movedAbove", m_Moved >= 0 ? moved.y - m_End[m_Moved].y : 0f)
                                  .Add("liftHeight", (m_Builder.layerCount + 2) * CameraSequencer.kLayerHeight)
                                  .Add("settlePitch", m_SettlePitch).Add("settleCentreBelow", m_SettleCentreBelow)
                                  .Add("unmovedMm", unmovedMm).Add("worstOther", m_Worst).Add("released", released)
                                  .Add("selected", ((BlockPicker)m_Builder.GetComponent(typeof(BlockPicker))).SelectedIndex())
                                  .Add("clockRunning", ((GameClock)m_Builder.GetComponent(typeof(GameClock))).IsRunning()));
        }

        private static float Degrees(Quaternion a, Quaternion b)
        {
            float dot = Math.Abs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w);
            return (float)(2.0 * Math.Acos(Math.Min(1f, dot)) * 180.0 / Math.PI);
        }

        // Where the moved block's outer end appears on the screen of the
        // last frame, and how far it lies from the tower's axis.
        public void LogQuit()
        {
            if (m_Moved < 0 || Camera.main == null)
                return;
            Transform body = m_Builder.blockRecords[m_Moved].gameObject.transform;
            Vector3 position = body.position;
            Vector3 end = position + Along(body.rotation) * (m_Builder.blockLength * 0.5f - 0.3f);
            Vector3 screen = Camera.main.WorldToScreenPoint(end);
            TowerObserver.Log(new TowerObserver.Json("replayQuit").Add("step", CameraSequencer.currentStep.ToString())
                                  .Add("frames", m_Frames).Add("screen", new float[] { screen.x, screen.y })
                                  .Add("endFromAxis", (float)Math.Sqrt(end.x * end.x + end.z * end.z))
                                  .Add("fromRecordedMm",
                                       TowerBlocks.Length(position - CameraSequencer.recordedPosition) * 1000f));
        }
    }
}
