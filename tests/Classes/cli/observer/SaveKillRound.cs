using System;
using System.Diagnostics;
using System.IO;
using MirelEngine;
using Vexil;

namespace VexilTests
{
    // Saves under fire, in the save folder VEXIL_SAVE_FOLDER: on the first
    // frame of the built tower the game's state file and the tower store's
    // file left by an earlier run are loaded through the game's own loaders
    // ("savesFound"); from then on, while a finger is down, every frame
    // spends about 12 ms saving both files again and again, each save with
    // a new count in the taken block's index and the tower's reserved word,
    // until the test kills the player. "saving" is logged at the first save,
    // and once both files are saved the first time the file
    // VEXIL_SAVING_MARK is made with what was found ("true false": the state
    // file loaded, the tower store's not): a kill after the mark always meets
    // files that were saved whole before. The player's output reaches its
    // file in blocks, and what is not there is lost with a kill.
    internal class SaveKillRound
    {
        public const string kTowerFile = "Tower0.sav";
        private const double kSavingMilliseconds = 12.0;

        private readonly TowerBuilder m_Builder;
        private readonly TowerSaveState m_Store;
        private bool m_Loaded;
        private bool m_Captured;
        private bool m_Saving;
        private int m_Count;
        private string m_Found;

        public SaveKillRound(TowerBuilder builder)
        {
            m_Builder = builder;
            m_Store = (TowerSaveState)builder.GetComponent(typeof(TowerSaveState));
            ProfileManager.saveFolder = Environment.GetEnvironmentVariable("VEXIL_SAVE_FOLDER");
            GameSnapshot.Init();
        }

        public void Frame(int frame)
        {
            if (!m_Loaded)
            {
                m_Loaded = true;
                bool lastMove = GameSnapshot.Load(GameSnapshot.kFileName);
                bool tower = m_Store.Load(kTowerFile);
                m_Found = (lastMove ? "true" : "false") + " " + (tower ? "true" : "false");
                TowerObserver.Log(new TowerObserver.Json("savesFound").Add("lastMove", lastMove).Add("tower", tower)
                                      .Add("blockIndex", GameSnapshot.Record.BlockIndex)
                                      .Add("reserved", m_Store.snapshots[0].reserved));
                m_Captured = m_Store.CaptureState(0) && m_Store.CaptureState(1);
                return;
            }
            if (!m_Captured || Input.touchCount == 0)
                return;
            if (!m_Saving)
            {
                m_Saving = true;
                TowerObserver.Log(new TowerObserver.Json("saving").Add("layerCount", m_Builder.layerCount));
                SaveBoth();
                string mark = Environment.GetEnvironmentVariable("VEXIL_SAVING_MARK");
                if (!string.IsNullOrEmpty(mark))
                    File.WriteAllText(mark, m_Found + "\n");
            }
            Stopwatch watch = Stopwatch.StartNew();
            while (watch.Elapsed.TotalMilliseconds < kSavingMilliseconds)
                SaveBoth();
        }

        private void SaveBoth()
        {
            ++m_Count;
            GameSnapshot.Record.BlockIndex = m_Count % TowerSnapshot.kBlocks;
            GameSnapshot.Save(GameSnapshot.kFileName);
            m_Store.snapshots[0].reserved = m_Count;
            m_Store.Save(kTowerFile);
        }
    }
}
