using System;
using System.Globalization;
using MirelEngine;
using Vexil;

namespace VexilTests
{
    // The tower store on a played tower: once the built tower has settled
    // (and fused) it is captured into snapshot 0, then shaken (layer bodies
    // released, blocks thrown sideways), then restored; the restored poses,
    // sleep and masses are logged ("restored"), the game snapshot file is
    // written and loaded from the save folder VEXIL_SAVE_FOLDER ("saveFile"),
    // then every block is woken and 30 seconds of game time later (at any
    // frame rate) how far any block has moved from its captured place is
    // logged ("restoredStands"). A "{seed}" in the folder's name stands for
    // the seed of the round's tower.
    internal class SaveRound
    {
        public const int kCaptureFrame = 90, kShakeFrame = 91, kRestoreFrame = 130;
        public const float kStandSeconds = 30f;
        private float m_Woken = -1f;

        private readonly TowerBuilder m_Builder;
        private readonly TowerSaveState m_Store;
        private Vector3[] m_Captured;
        private Quaternion[] m_CapturedRotations;

        private readonly int m_Seed;

        public SaveRound(TowerBuilder builder, int seed)
        {
            m_Builder = builder;
            m_Seed = seed;
            m_Store = (TowerSaveState)builder.GetComponent(typeof(TowerSaveState));
        }

        public void Frame(int frame)
        {
            if (frame == kCaptureFrame)
                Capture();
            else if (frame == kShakeFrame)
                Shake();
            else if (frame == kRestoreFrame)
            {
                LogShaken();
                m_Store.RestoreState(0);
            }
            else if (frame == kRestoreFrame + 1)
            {
                ObserveRestored();
                ObserveSaveFile();
                ObserveTowerFile();
            }
            else if (frame == kRestoreFrame + 2)
            {
                // Awake again, the restored tower has to stand on its own.
                for (int i = 0; i < m_Builder.blockRecords.Length; ++i)
                    m_Builder.blockRecords[i].gameObject.rigidbody.WakeUp();
                m_Woken = 0f;
            }
            else if (m_Woken >= 0f)
            {
                m_Woken += Time.deltaTime;
                if (m_Woken >= kStandSeconds - 0.001f)
                {
                    ObserveStands();
                    m_Woken = -1f;
                }
            }
        }

        private void Capture()
        {
            bool captured = m_Store.CaptureState(0);
            int n = m_Builder.blockRecords.Length;
            m_Captured = new Vector3[n];
            m_CapturedRotations = new Quaternion[n];
            for (int i = 0; i < n; ++i)
            {
                m_Captured[i] = m_Builder.blockRecords[i].gameObject.transform.position;
                m_CapturedRotations[i] = m_Builder.blockRecords[i].gameObject.transform.rotation;
            }
            TowerObserver.Log(new TowerObserver.Json("captured").Add("captured", captured)
                                  .Add("layerCount", m_Store.snapshots[0].layerCount));
        }

        private void LogShaken()
        {
            float furthest = 0f;
            for (int i = 0; i < m_Captured.Length; ++i)
                furthest = Math.Max(furthest, TowerBlocks.Length(m_Builder.blockRecords[i].gameObject.transform.position
                                                                 - m_Captured[i]));
            TowerObserver.Log(new TowerObserver.Json("shaken").Add("furthestCm", furthest * 100f));
        }

        private void Shake()
        {
            m_Builder.towerBlock.ReleaseEveryLayer();
            for (int layer = 3; layer < 17; layer += 4)
            {
                Rigidbody body = m_Builder.layers[layer].blocks[1].gameObject.rigidbody;
                body.WakeUp();
                body.velocity = new Vector3(layer % 8 == 3 ? 2.5f : -2.5f, 1f, 0.5f);
                body.angularVelocity = new Vector3(0f, 3f, 0f);
            }
        }

        private void ObserveRestored()
        {
            float worstMm = 0f, worstDegrees = 0f;
            int asleep = 0, massTwo = 0;
            for (int i = 0; i < m_Captured.Length; ++i)
            {
                GameObject block = m_Builder.blockRecords[i].gameObject;
                worstMm = Math.Max(worstMm, TowerBlocks.Length(block.transform.position - m_Captured[i]) * 1000f);
                worstDegrees = Math.Max(worstDegrees, Degrees(block.transform.rotation, m_CapturedRotations[i]));
                Rigidbody body = block.rigidbody;
                if (body != null && body.IsSleeping())
                    ++asleep;
                if (body != null && body.mass == 2f)
                    ++massTwo;
            }
            TowerObserver.Log(new TowerObserver.Json("restored").Add("worstMm", worstMm)
                                  .Add("worstDegrees", worstDegrees).Add("asleep", asleep).Add("massTwo", massTwo)
                                  .Add("layerCount", m_Builder.layerCount)
                                  .Add("buildingLayer", m_Builder.buildingLayer == m_Builder.layers[m_Builder.layerCount]));
        }

        private static float Degrees(Quaternion a, Quaternion b)
        {
            float dot = Math.Abs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w);
            return (float)(2.0 * Math.Acos(Math.Min(1f, dot)) * 180.0 / Math.PI);
        }

        private void ObserveSaveFile()
        {
            string folder = Environment.GetEnvironmentVariable("VEXIL_SAVE_FOLDER");
            if (string.IsNullOrEmpty(folder))
                return;
            ProfileManager.saveFolder = folder.Replace("{seed}", m_Seed.ToString(CultureInfo.InvariantCulture));
            GameSnapshot.Init();
            GameSnapshot.Record.State = 3;
            GameSnapshot.SetBlockIndex(20);
            GameSnapshot.StoreTower();
            GameSnapshot.Save(GameSnapshot.kFileName);
            int length = SaveFileIO.GetFileLength(GameSnapshot.PathOf(GameSnapshot.kFileName));
            GameSnapshot.Record.BlockIndex = 0;
            bool loaded = GameSnapshot.Load(GameSnapshot.kFileName);
            TowerObserver.Log(new TowerObserver.Json("saveFile").Add("length", length).Add("loaded", loaded)
                                  .Add("blockIndex", GameSnapshot.Record.BlockIndex)
                                  .Add("missingLoaded", GameSnapshot.Load("NoSuchFile.sav")));
        }

        // The tower store's files of its own: snapshot 0 saved and loaded
        // under the save folder, and its plain poses read back into snapshot 1.
        private void ObserveTowerFile()
        {
            m_Store.Save("Tower0.sav");
            int length = SaveFileIO.GetFileLength(ProfileManager.GetSavePath() + "Tower0.sav");
            bool loaded = m_Store.Load("Tower0.sav");
            bool missingLoaded = m_Store.Load("NoSuchTower.sav");
            SaveFileIO.OpenMemory(null, SaveFileIO.kGrowableMemory);
            m_Store.WritePoses(0);
            byte[] poses = SaveFileIO.GetMemoryBytes();
            SaveFileIO.Close();
            SaveFileIO.OpenMemory(poses, SaveFileIO.kMemory);
            bool posesRead = m_Store.ReadPoses(1);
            SaveFileIO.Close();
            float worstMm = 0f;
            for (int i = 0; i < TowerSnapshot.kBlocks; ++i)
                worstMm = Math.Max(worstMm, TowerBlocks.Length(m_Store.snapshots[1].blockStates[i].position
                                                               - m_Store.snapshots[0].blockStates[i].position) * 1000f);
            TowerObserver.Log(new TowerObserver.Json("towerFile").Add("length", length).Add("loaded", loaded)
                                  .Add("missingLoaded", missingLoaded).Add("poseBytes", poses.Length)
                                  .Add("posesRead", posesRead).Add("posesWorstMm", worstMm));
        }

        private void ObserveStands()
        {
            float furthest = 0f;
            for (int i = 0; i < m_Captured.Length; ++i)
                furthest = Math.Max(furthest, TowerBlocks.Length(m_Builder.blockRecords[i].gameObject.transform.position
                                                                 - m_Captured[i]));
            TowerObserver.Log(new TowerObserver.Json("restoredStands").Add("furthestCm", furthest * 100f));
        }
    }
}
