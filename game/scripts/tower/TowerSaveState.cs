using System;
using System.IO;
using MirelEngine;

namespace Vexil
{
    // Keeps two snapshots of the whole tower: copies the live tower into
    // one, puts the live tower back into one's state, and writes them to or
    // reads them from the save file SaveFileIO has open. Reading never
    // touches the live tower; a file is taken only when all of it checks out.
    public class TowerSaveState : MonoBehaviour
    {
        public const float kBlockMass = 2f;

        public TowerSnapshot[] snapshots;
        public static TowerBuilder builder;

        void Start()
        {
            builder = (TowerBuilder)GetComponent(typeof(TowerBuilder));
            snapshots = new TowerSnapshot[2];
            for (int i = 0; i < snapshots.Length; ++i)
            {
                snapshots[i] = new TowerSnapshot();
                InitSnapshot(snapshots[i]);
            }
        }

        public void InitSnapshot(TowerSnapshot snapshot)
        {
            snapshot.Init();
        }

        // Copies the live tower into snapshot i. A tower with a block in no
        // layer cannot be put back from a file (its layer would read as 63):
        // it is refused with an error and the snapshot keeps what it held.
        public bool CaptureState(int i)
        {
            TowerBuilder t = builder;
            for (int b = 0; b < TowerSnapshot.kBlocks; ++b)
            {
                if (t.blockRecords[b].layerIndex < 0)
                {
                    Debug.LogError("TowerSaveState: block " + b + " lies in no layer; the tower is not captured");
                    return false;
                }
            }
            if (t.layerCount < 0 || t.layerCount >= TowerSnapshot.kLayers)
            {
                Debug.LogError("TowerSaveState: layer count " + t.layerCount + " cannot be captured");
                return false;
            }
            TowerSnapshot s = snapshots[i];
            s.layerCount = t.layerCount;
            for (int b = 0; b < TowerSnapshot.kBlocks; ++b)
            {
                BlockRecord r = t.blockRecords[b];
                BlockState state = s.blockStates[b];
                Transform body = r.gameObject.transform;
                state.position = body.position;
                state.rotation = body.rotation;
                state.index = r.index;
                state.slot = r.slot;
                state.layerIndex = r.layerIndex;
                state.offCentre = r.offCentre;
                state.grade = r.grade;
                state.frictionClass = r.frictionClass;
            }
            for (int l = 0; l <= s.layerCount; ++l)
            {
                LayerRecord y = t.layers[l];
                LayerState layer = s.layerStates[l];
                layer.centreSupported = y.centreSupported;
                layer.blockCount = y.blockCount;
                layer.grouped = y.merged ? 1 : 0;
                for (int k = 0; k < y.blockCount; ++k)
                    layer.blockIndices[k] = y.blocks[k].index;
            }
            return true;
        }

        public void Capture()
        {
            CaptureState(0);
        }

        // Puts the live tower into snapshot i's state: layer groups
        // dissolved, every body at its saved pose, at rest and asleep with
        // gravity on and mass 2, the layer records as saved.
        public void RestoreState(int i)
        {
            TowerBuilder t = builder;
            TowerSnapshot s = snapshots[i];
            DissolveLayerGroups();
            t.layerCount = s.layerCount;
            for (int b = 0; b < TowerSnapshot.kBlocks; ++b)
            {
                BlockRecord r = t.blockRecords[b];
                BlockState state = s.blockStates[b];
                Transform body = r.gameObject.transform;
                body.position = state.position;
                body.rotation = state.rotation;
                Rigidbody rigidbody = r.gameObject.rigidbody;
                rigidbody.position = body.position;
                rigidbody.rotation = body.rotation;
                rigidbody.velocity = Vector3.zero;
                rigidbody.angularVelocity = Vector3.zero;
                rigidbody.useGravity = true;
                rigidbody.Sleep();
                r.slot = state.slot;
                r.layerIndex = state.layerIndex;
                r.offCentre = state.offCentre;
                r.grade = state.grade;
                r.frictionClass = state.frictionClass;
                rigidbody.mass = kBlockMass;
            }
            for (int l = 0; l <= s.layerCount; ++l)
            {
                LayerState state = s.layerStates[l];
                LayerRecord y = t.layers[l];
                y.centreSupported = state.centreSupported;
                y.blockCount = state.blockCount;
                for (int k = 0; k < state.blockCount; ++k)
                    y.blocks[k] = t.blockRecords[state.blockIndices[k]];
            }
            t.buildingLayer = t.layers[s.layerCount];
        }

        // Every block a body of its own again, parented to nothing, so that
        // world poses can be set block by block. Releasing a fused run leaves
        // each of its full layers a layer body of its own (its blocks still
        // parented to the layer's root): a second pass releases those.
        public void DissolveLayerGroups()
        {
            TowerBlock bodies = builder.towerBlock;
            if (bodies == null)
                return;
            bodies.ReleaseEveryLayer();
            bodies.ReleaseEveryLayer();
            // A block can still hang on another after a fall (a group whose
            // layer record was changed while it fell): setting the other's
            // pose would carry it along.
            for (int i = 0; i < builder.blockRecords.Length; ++i)
            {
                GameObject block = builder.blockRecords[i].gameObject;
                if (block.transform.parent == null)
                    continue;
                block.transform.parent = null;
                bodies.ThawBlock(block);
            }
        }

        public void Restore()
        {
            RestoreState(0);
        }

        public void WriteSnapshot(int i)
        {
            snapshots[i].Write();
        }

        // Reads snapshot i from the open save file; it changes only when the
        // whole snapshot reads and checks out.
        public void ReadSnapshot(int i)
        {
            snapshots[i].CommitRead(TowerSnapshot.Read());
        }

        // ---- stand-alone files of snapshot 0 ----

        public void SaveToFile(string folder, string name)
        {
            WriteSnapshotFile(folder + name, snapshots[0]);
        }

        // False, with the reason logged, when the file is missing or refused;
        // snapshot 0 is then untouched.
        public bool LoadFromFile(string folder, string name)
        {
            string error = ReadSnapshotFile(folder + name, snapshots[0]);
            if (error == null)
                return true;
            Debug.LogError("TowerSaveState: " + error);
            return false;
        }

        public void Save(string name)
        {
            SaveToFile(ProfileManager.GetSavePath(), name);
        }

        public bool Load(string name)
        {
            return LoadFromFile(ProfileManager.GetSavePath(), name);
        }

        public void SaveDefault()
        {
            Save(GameSnapshot.kFileName);
        }

        public bool LoadDefault()
        {
            return Load(GameSnapshot.kFileName);
        }

        public static void WriteSnapshotFile(string path, TowerSnapshot snapshot)
        {
            SaveFileIO.Open(path, SaveFileIO.kWrite);
            try
            {
                snapshot.Write();
            }
            catch (Exception)
            {
                SaveFileIO.Discard();
                throw;
            }
            SaveFileIO.Close();
        }

        // Reads a file of one snapshot into the given one and gives null, or
        // gives the reason and changes nothing. The file is read whole first
        // and must be exactly as long as its top layer index says.
        public static string ReadSnapshotFile(string path, TowerSnapshot snapshot)
        {
            byte[] bytes;
            try
            {
                bytes = SaveFileIO.ReadWholeFile(path, TowerSnapshot.EncodedLength(TowerSnapshot.kLayers - 1));
            }
            catch (Exception e)
            {
                return "the tower file " + path + " cannot be read: " + e.Message;
            }
            if (bytes == null)
                return "the tower file " + path + " is missing";
            int top = bytes.Length >= 4 ? BitConverter.ToInt32(bytes, 0) : -1;
            if (top < 0 || top >= TowerSnapshot.kLayers || bytes.Length != TowerSnapshot.EncodedLength(top))
                return "the tower file " + path + " is refused: it is " + bytes.Length
                       + " bytes long, which its top layer index does not account for";
            TowerSnapshot read;
            SaveFileIO.OpenMemory(bytes, SaveFileIO.kMemory);
            try
            {
                read = TowerSnapshot.Read();
            }
            catch (InvalidDataException e)
            {
                return "the tower file " + path + " is refused: " + e.Message;
            }
            finally
            {
                SaveFileIO.Close();
            }
            snapshot.CommitRead(read);
            return null;
        }

        // The plain poses of snapshot i, to the stream SaveFileIO has open
        // for writing.
        public void WritePoses(int i)
        {
            snapshots[i].WritePoses();
        }

        // Reads the plain poses of all blocks from the open stream into
        // snapshot i, after copying the live tower into it for everything
        // else. Nothing changes unless every pose reads as finite numbers
        // and the tower can be captured.
        public bool ReadPoses(int i)
        {
            TowerSnapshot poses = TowerSnapshot.ReadPoses();
            if (!CaptureState(i))
                return false;
            snapshots[i].CommitPoses(poses);
            return true;
        }
    }
}
