using System;
using System.IO;
using MirelEngine;

namespace Vexil
{
    // The whole tower at one moment: the pose and place of all 54 blocks and
    // the layer bookkeeping, and its encoding in a save file: layerCount and
    // reserved, one packed word per layer from 0 to layerCount, then 28
    // bytes per block (position, rotation x, y, z with w >= 0, one packed
    // word), all little-endian 32-bit values.
    public class TowerSnapshot
    {
        public const int kBlocks = 54;
        public const int kLayers = 54;
        public const int kBlockBytes = 28;
        // w of a read rotation is rebuilt as the root of what x, y, z leave,
        // or 0 when that is this small.
        private const float kSmallRemainder = 0.00001f;

        public BlockState[] blockStates;
        public LayerState[] layerStates;
        public int layerCount;
        public int reserved;

        public TowerSnapshot()
        {
            Init();
        }

        public void Init()
        {
            blockStates = new BlockState[kBlocks];
            for (int i = 0; i < kBlocks; ++i)
                blockStates[i] = new BlockState();
            layerStates = new LayerState[kLayers];
            for (int i = 0; i < kLayers; ++i)
                layerStates[i] = new LayerState();
        }

        // The bytes a snapshot whose top layer index is topLayer takes.
        public static int EncodedLength(int topLayer)
        {
            return 8 + 4 * (topLayer + 1) + kBlocks * kBlockBytes;
        }

        public static int PackLayer(LayerState layer)
        {
            return (layer.blockIndices[2] & 0xFF) | (layer.blockIndices[1] & 0xFF) << 8
                   | (layer.blockIndices[0] & 0xFF) << 16 | (layer.blockCount & 3) << 24
                   | (layer.centreSupported ? 1 << 27 : 0);
        }

        public static int PackBlock(BlockState block)
        {
            return (block.slot & 3) | (block.layerIndex & 0x3F) << 2 | (block.offCentre & 1) << 8
                   | (block.grade & 3) << 9 | (block.frictionClass & 3) << 11;
        }

        // Writes the snapshot to the stream SaveFileIO has open for writing.
        // A rotation with negative w is negated in the snapshot itself first
        // (the same turn), so that w can be left out and rebuilt.
        public void Write()
        {
            if (layerCount < 0 || layerCount >= kLayers)
                throw new InvalidOperationException("TowerSnapshot: layerCount " + layerCount + " is outside 0 to 53");
            SaveFileIO.WriteInt(layerCount);
            SaveFileIO.WriteInt(reserved);
            for (int l = 0; l <= layerCount; ++l)
                SaveFileIO.WriteInt(PackLayer(layerStates[l]));
            for (int b = 0; b < kBlocks; ++b)
            {
                BlockState block = blockStates[b];
                if (block.rotation.w < 0f)
                    block.rotation = new Quaternion(-block.rotation.x, -block.rotation.y, -block.rotation.z,
                                                    -block.rotation.w);
                WritePose(block, false);
                SaveFileIO.WriteInt(PackBlock(block));
            }
        }

        // Position x, y, z and rotation x, y, z, and w when asked.
        private static void WritePose(BlockState block, bool withW)
        {
            SaveFileIO.WriteFloat(block.position.x);
            SaveFileIO.WriteFloat(block.position.y);
            SaveFileIO.WriteFloat(block.position.z);
            SaveFileIO.WriteFloat(block.rotation.x);
            SaveFileIO.WriteFloat(block.rotation.y);
            SaveFileIO.WriteFloat(block.rotation.z);
            if (withW)
                SaveFileIO.WriteFloat(block.rotation.w);
        }

        private static float ReadFinite(string what, int block)
        {
            float value = SaveFileIO.ReadFloat();
            if (float.IsNaN(value) || float.IsInfinity(value))
                throw new InvalidDataException("saved tower: block " + block + " has a " + what + " that is not a finite number");
            return value;
        }

        // Reads a snapshot from the stream SaveFileIO has open for reading
        // into a new snapshot, or throws InvalidDataException (or the stream's
        // end-of-data error) when what is read could not be put back as a
        // tower: the caller commits it only once everything it reads checks out.
        public static TowerSnapshot Read()
        {
            TowerSnapshot s = new TowerSnapshot();
            s.layerCount = SaveFileIO.ReadInt();
            if (s.layerCount < 0 || s.layerCount >= kLayers)
                throw new InvalidDataException("saved tower: top layer index " + s.layerCount + " is outside 0 to 53");
            s.reserved = SaveFileIO.ReadInt();
            for (int l = 0; l <= s.layerCount; ++l)
            {
                int word = SaveFileIO.ReadInt();
                LayerState layer = s.layerStates[l];
                layer.centreSupported = (word >> 27) > 0;
                layer.blockIndices[0] = (word >> 16) & 0xFF;
                layer.blockIndices[1] = (word >> 8) & 0xFF;
                layer.blockIndices[2] = word & 0xFF;
                layer.blockCount = (word >> 24) & 3;
                for (int k = 0; k < layer.blockCount; ++k)
                    if (layer.blockIndices[k] >= kBlocks)
                        throw new InvalidDataException("saved tower: layer " + l + " names block "
                                                       + layer.blockIndices[k]);
            }
            for (int b = 0; b < kBlocks; ++b)
            {
                BlockState block = s.blockStates[b];
                block.index = b;
                float px = ReadFinite("position", b), py = ReadFinite("position", b), pz = ReadFinite("position", b);
                float x = ReadFinite("rotation", b), y = ReadFinite("rotation", b), z = ReadFinite("rotation", b);
                float r = 1f - (x * x + y * y + z * z);
                float w = r > kSmallRemainder ? (float)Math.Sqrt(r) : 0f;
                block.position = new Vector3(px, py, pz);
                block.rotation = new Quaternion(x, y, z, w);
                int word = SaveFileIO.ReadInt();
                block.frictionClass = (word >> 11) & 3;
                block.grade = (word >> 9) & 3;
                block.offCentre = (word >> 8) & 1;
                block.layerIndex = (word >> 2) & 0x3F;
                block.slot = word & 3;
                if (block.slot >= 3)
                    throw new InvalidDataException("saved tower: block " + b + " sits in slot " + block.slot);
                if (block.layerIndex >= kLayers)
                    throw new InvalidDataException("saved tower: block " + b + " lies in layer " + block.layerIndex);
            }
            return s;
        }

        // The bytes of the plain poses: position and rotation x, y, z, w of
        // every block, no header.
        public const int kPoseBytes = kBlocks * 7 * 4;

        // The plain poses, to the stream SaveFileIO has open for writing.
        public void WritePoses()
        {
            for (int b = 0; b < kBlocks; ++b)
                WritePose(blockStates[b], true);
        }

        // Reads plain poses from the open stream into a new snapshot that
        // holds nothing else, or throws as Read does.
        public static TowerSnapshot ReadPoses()
        {
            TowerSnapshot s = new TowerSnapshot();
            for (int b = 0; b < kBlocks; ++b)
            {
                BlockState block = s.blockStates[b];
                float px = ReadFinite("position", b), py = ReadFinite("position", b), pz = ReadFinite("position", b);
                float x = ReadFinite("rotation", b), y = ReadFinite("rotation", b), z = ReadFinite("rotation", b);
                float w = ReadFinite("rotation", b);
                block.position = new Vector3(px, py, pz);
                block.rotation = new Quaternion(x, y, z, w);
            }
            return s;
        }

        public void CommitPoses(TowerSnapshot read)
        {
            for (int b = 0; b < kBlocks; ++b)
            {
                blockStates[b].position = read.blockStates[b].position;
                blockStates[b].rotation = read.blockStates[b].rotation;
            }
        }

        // Takes over a snapshot read from a file; the block indices and the
        // layers' grouped values, which files do not carry, stay.
        public void CommitRead(TowerSnapshot read)
        {
            layerCount = read.layerCount;
            reserved = read.reserved;
            for (int b = 0; b < kBlocks; ++b)
                blockStates[b].CopyFrom(read.blockStates[b], true);
            for (int l = 0; l <= read.layerCount; ++l)
                layerStates[l].CopyFrom(read.layerStates[l], true);
        }
    }
}
