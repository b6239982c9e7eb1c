using System;
using System.IO;
using MirelEngine;

namespace Vexil
{
    // The record of the last move of an online game, saved with both towers
    // of the tower store into one file that the other device loads and
    // replays: the record (two int32, seven float32), then tower 1, then
    // tower 0. The file comes from another player: it is read whole into
    // temporaries and taken only when its length matches its two top layer
    // indices and every value checks out; otherwise nothing changes.
    public class GameSnapshot : MonoBehaviour
    {
        // The play-field object that carries the tower store.
        public const string kPlayFieldObject = "Gameplay";
        public const string kFileName = "LastMove.sav";
        public const int kRecordBytes = 36;
        // The state that SetState never leaves.
        public const int kStickyState = 8;

        // Never null: the picker and the carrier record into it before any
        // game has loaded or saved a file.
        public static SnapshotRecord Record = new SnapshotRecord();
        public static TowerSaveState SaveState;

        // Whether the record and the towers hold a move read from a state
        // file by the last Load: what the move replay starts from.
        public static bool MoveLoaded;

        public static void Init()
        {
            MoveLoaded = false;
            GameObject playField = GameObject.Find(kPlayFieldObject);
            if (playField != null)
                SaveState = (TowerSaveState)playField.GetComponent(typeof(TowerSaveState));
        }

        public static void SetBlockIndex(int index)
        {
            if (index >= 0 && index < TowerSnapshot.kBlocks)
                Record.BlockIndex = index;
        }

        public static void RecordBlockPose(BlockRecord block)
        {
            Record.State = 1;
            Record.BlockIndex = block.index;
            Transform transform = block.gameObject.transform;
            Record.Position = transform.position;
            Record.Rotation = transform.rotation;
        }

        public static void SetState(int state)
        {
            if (Record.State != kStickyState)
                Record.State = state;
        }

        public static void StoreTower()
        {
            SaveState.CaptureState(1);
        }

        public static string PathOf(string name)
        {
            return ProfileManager.GetSavePath() + name;
        }

        public static void Save(string name)
        {
            WriteFile(PathOf(name), Record, SaveState.snapshots);
        }

        // Gives false, with the reason logged, when the file is missing or
        // refused; the record and the towers are then untouched.
        public static bool Load(string name)
        {
            string error = ReadFile(PathOf(name), Record, SaveState.snapshots);
            MoveLoaded = error == null;
            if (error == null)
                return true;
            Debug.LogError("GameSnapshot: " + error);
            return false;
        }

        public static int FileLength(int topLayer1, int topLayer0)
        {
            return kRecordBytes + TowerSnapshot.EncodedLength(topLayer1) + TowerSnapshot.EncodedLength(topLayer0);
        }

        public static void WriteFile(string path, SnapshotRecord record, TowerSnapshot[] towers)
        {
            SaveFileIO.Open(path, SaveFileIO.kWrite);
            try
            {
                SaveFileIO.WriteInt(record.State);
                SaveFileIO.WriteInt(record.BlockIndex);
                SaveFileIO.WriteFloat(record.Position.x);
                SaveFileIO.WriteFloat(record.Position.y);
                SaveFileIO.WriteFloat(record.Position.z);
                SaveFileIO.WriteFloat(record.Rotation.x);
                SaveFileIO.WriteFloat(record.Rotation.y);
                SaveFileIO.WriteFloat(record.Rotation.z);
                SaveFileIO.WriteFloat(record.Rotation.w);
                towers[1].Write();
                towers[0].Write();
            }
            catch (Exception)
            {
                SaveFileIO.Discard();
                throw;
            }
            SaveFileIO.Close();
        }

        // Reads the file into record and towers (1 then 0) when it checks
        // out and gives null; otherwise gives the reason and changes nothing.
        // The whole file is read into memory first (it is never larger than
        // two towers of 54 layers), so that a directory, a pipe or a file
        // that grows meanwhile cannot hold the reader up or cut it short.
        public static string ReadFile(string path, SnapshotRecord record, TowerSnapshot[] towers)
        {
            byte[] bytes;
            try
            {
                bytes = SaveFileIO.ReadWholeFile(path, FileLength(TowerSnapshot.kLayers - 1, TowerSnapshot.kLayers - 1));
            }
            catch (Exception e)
            {
                return "the game's state file " + path + " cannot be read: " + e.Message;
            }
            if (bytes == null)
                return "the game's state file " + path + " is missing";
            if (bytes.Length < kRecordBytes + 4)
                return "the game's state file " + path + " is too short (" + bytes.Length + " bytes)";
            SnapshotRecord read = new SnapshotRecord();
            TowerSnapshot tower1, tower0;
            SaveFileIO.OpenMemory(bytes, SaveFileIO.kMemory);
            try
            {
                read.State = SaveFileIO.ReadInt();
                read.BlockIndex = SaveFileIO.ReadInt();
                read.Position = new Vector3(SaveFileIO.ReadFloat(), SaveFileIO.ReadFloat(), SaveFileIO.ReadFloat());
                read.Rotation = new Quaternion(SaveFileIO.ReadFloat(), SaveFileIO.ReadFloat(), SaveFileIO.ReadFloat(),
                                               SaveFileIO.ReadFloat());
                if (read.BlockIndex < 0 || read.BlockIndex >= TowerSnapshot.kBlocks)
                    throw new InvalidDataException("the taken block's index " + read.BlockIndex + " is outside 0 to 53");
                if (!Finite(read.Position.x) || !Finite(read.Position.y) || !Finite(read.Position.z)
                    || !Finite(read.Rotation.x) || !Finite(read.Rotation.y) || !Finite(read.Rotation.z)
                    || !Finite(read.Rotation.w))
                    throw new InvalidDataException("the taken block's pose is not made of finite numbers");
                tower1 = TowerSnapshot.Read();
                int top1 = tower1.layerCount;
                // The second tower's top layer index, checked against the
                // length before anything of it is read.
                int top0 = SaveFileIO.GetPosition() + 4 <= bytes.Length
                               ? BitConverter.ToInt32(bytes, SaveFileIO.GetPosition())
                               : -1;
                if (top0 < 0 || top0 >= TowerSnapshot.kLayers || bytes.Length != FileLength(top1, top0))
                    throw new InvalidDataException("the file is " + bytes.Length
                                                   + " bytes long, which its top layer indices do not account for");
                tower0 = TowerSnapshot.Read();
            }
            catch (Exception e)
            {
                if (e is InvalidDataException || e is EndOfStreamException)
                    return "the game's state file " + path + " is refused: " + e.Message;
                throw;
            }
            finally
            {
                SaveFileIO.Close();
            }
            record.State = read.State;
            record.BlockIndex = read.BlockIndex;
            record.Position = read.Position;
            record.Rotation = read.Rotation;
            towers[1].CommitRead(tower1);
            towers[0].CommitRead(tower0);
            return null;
        }

        private static bool Finite(float value)
        {
            return !float.IsNaN(value) && !float.IsInfinity(value);
        }
    }
}
