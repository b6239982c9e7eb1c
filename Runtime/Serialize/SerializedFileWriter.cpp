/*
 * Builds a complete serialized file in memory from the collected objects and external references,
 * and can save the result to disk. Objects are ordered by local identifier and each is serialized
 * into a buffer of its own. The starts and sizes of those buffers fill the object table, so the
 * data must exist before the metadata is written. The data offset and file size depend on the
 * finished metadata, so the header is filled in after it although it comes first in the output.
 */
#include "Runtime/Serialize/SerializedFileWriter.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Serialize/BinaryWriteTransfer.h"
#include "Runtime/Serialize/BlockMemoryCacher.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/StringUtility.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>

// Put copies integers byte for byte from memory, so only a little-endian machine produces the
// order that header byte 16 announces.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__,
              "the writer writes this machine's byte order as little-endian");

namespace Mirel
{

namespace
{

// Shifting makes the result independent of the machine's byte order: 300 (0x12C) is stored as 00
// 00 01 2C. The four bytes from at must already exist in out.
void PutBigEndian(std::vector<unsigned char>& out, size_t at, uint32_t value)
{
    out[at] = (unsigned char)(value >> 24);
    out[at + 1] = (unsigned char)(value >> 16);
    out[at + 2] = (unsigned char)(value >> 8);
    out[at + 3] = (unsigned char)value;
}

void Put(std::vector<unsigned char>& out, const void* data, size_t size)
{
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    out.insert(out.end(), bytes, bytes + size);
}

void PutInt32(std::vector<unsigned char>& out, int32_t value)
{
    Put(out, &value, 4);
}

// The extra byte is the terminating zero, which alone marks the end, as no length is written.
void PutString(std::vector<unsigned char>& out, const std::string& text)
{
    Put(out, text.c_str(), text.size() + 1);
}

// Integer division drops the remainder: 13 with multiple 8 gives 20 / 8 * 8 = 16, and 16 stays 16.
// The multiple must not be zero.
size_t RoundUp(size_t value, size_t multiple)
{
    return (value + multiple - 1) / multiple * multiple;
}

} // namespace

// Only a pointer is kept, so the object must stay alive until the last write.
void SerializedFileWriter::AddObject(int localID, Object& object)
{
    m_Objects.push_back({localID, &object});
}

std::vector<unsigned char> SerializedFileWriter::WriteObjectData(Object& object, int transferOptions)
{
    BlockMemoryCacher cache;
    CacheWriter writer;
    writer.Begin(cache);
    BinaryWriteTransfer transfer(writer, transferOptions);
    object.VirtualTransferWrite(transfer);
    writer.Finish();
    return cache.CopyBytes();
}

bool SerializedFileWriter::WriteToMemory(std::vector<unsigned char>& out) const
{
    out.clear();
    std::vector<Entry> objects = m_Objects;
    // Sorting brings equal identifiers together, so comparing neighbours finds every duplicate: 7,
    // 3, 7 becomes 3, 7, 7.
    std::stable_sort(objects.begin(), objects.end(),
                     [](const Entry& a, const Entry& b) { return a.localID < b.localID; });
    for (size_t i = 1; i < objects.size(); ++i)
    {
        if (objects[i].localID == objects[i - 1].localID)
        {
            ErrorString(
                Format("Can not write a serialized file with the local identifier %d twice", objects[i].localID));
            return false;
        }
    }

    // Object data: each object from a position that is a multiple of 8, so
    // that its alignment in the file matches the alignment it was written with.
    std::vector<unsigned char> data;
    std::vector<std::pair<size_t, size_t>> ranges;
    for (const Entry& entry : objects)
    {
        // The padding belongs to no object's size: after a first object of 13 bytes, recorded as
        // (0, 13), three zeros follow and the second starts at 16.
        data.resize(RoundUp(data.size(), 8), 0);
        std::vector<unsigned char> bytes = WriteObjectData(*entry.object, m_TransferOptions);
        ranges.emplace_back(data.size(), bytes.size());
        data.insert(data.end(), bytes.begin(), bytes.end());
    }

    std::vector<unsigned char> metadata;
    PutString(metadata, SerializedFile::kEngineVersion);
    PutInt32(metadata, SerializedFile::kBuildTarget);
    PutInt32(metadata, 0); // type trees
    PutInt32(metadata, 0); // 4-byte identifiers
    PutInt32(metadata, int32_t(objects.size()));
    for (size_t i = 0; i < objects.size(); ++i)
    {
        const int32_t classID = objects[i].object->GetClassIDVirtual();
        PutInt32(metadata, objects[i].localID);
        // Starts are relative to the data offset, which is unknown until the metadata is complete.
        PutInt32(metadata, int32_t(ranges[i].first));
        PutInt32(metadata, int32_t(ranges[i].second));
        PutInt32(metadata, classID); // type ID
        int16_t shortClassID = int16_t(classID);
        uint16_t destroyed = 0;
        Put(metadata, &shortClassID, 2);
        Put(metadata, &destroyed, 2);
    }
    PutInt32(metadata, int32_t(m_Externals.size()));
    // The order must be kept, because an entry's position gives its local file ID.
    for (const ExternalReference& reference : m_Externals)
    {
        PutString(metadata, reference.secondPath);
        Put(metadata, reference.guid, sizeof(reference.guid));
        PutInt32(metadata, reference.type);
        PutString(metadata, reference.pathName);
    }
    PutString(metadata, std::string());

    // A multiple of 16 is also one of 8, so objects stay aligned in the whole file. With 100 bytes
    // of metadata, 120 becomes 128.
    const size_t dataOffset = RoundUp(SerializedFile::kHeaderSize + metadata.size(), 16);
    const size_t fileSize = dataOffset + data.size();
    // Sizes and starts were narrowed to 32 bits above; refusing here keeps any that did not fit
    // out of the output, which is still empty.
    if (fileSize > size_t(std::numeric_limits<int32_t>::max()))
    {
        ErrorString("Can not write a serialized file larger than 2 GB");
        return false;
    }
    out.assign(SerializedFile::kHeaderSize, 0);
    // The metadata size counts neither the header nor the padding before the data.
    PutBigEndian(out, 0, uint32_t(metadata.size()));
    PutBigEndian(out, 4, uint32_t(fileSize));
    PutBigEndian(out, 8, uint32_t(SerializedFile::kCurrentFormatVersion));
    PutBigEndian(out, 12, uint32_t(dataOffset));
    out[16] = 0; // little-endian
    out.insert(out.end(), metadata.begin(), metadata.end());
    out.resize(dataOffset, 0);
    out.insert(out.end(), data.begin(), data.end());
    return true;
}

bool SerializedFileWriter::WriteToFile(const std::string& path) const
{
    std::vector<unsigned char> bytes;
    if (!WriteToMemory(bytes))
        return false;
    FILE* file = std::fopen(path.c_str(), "wb");
    bool ok = file && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // Buffered bytes may fail to reach the disk until the close, so its result counts too. It
    // stands first in the condition so that the file is closed even after a failed write.
    if (file)
        ok = std::fclose(file) == 0 && ok;
    if (!ok)
        ErrorString(Format("Could not write the serialized file %s", path.c_str()));
    return ok;
}

} // namespace Mirel
