/*
 * Opens a serialized file, from disk or from memory blocks, and reads single objects out of it on
 * demand. The initializers create the cache and end in FinishInitialize, which has the header
 * checked and the metadata block parsed into the object table and the external references. Object
 * data is not touched until ReadObject looks up an entry, produces the object if needed and
 * transfers its byte range. The object table stays sorted by local identifier, because lookups
 * bisect it. An initializer must have succeeded before objects are read.
 */
#include "Runtime/Serialize/SerializedFile.h"

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/Serialize/BinaryReadTransfer.h"
#include "Runtime/Serialize/CacheWrap.h"
#include "Runtime/Serialize/FileCache.h"
#include "Runtime/Serialize/MemoryCacherReadBlocks.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/LogDataObjectScope.h"
#include "Runtime/Utilities/StringUtility.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace Mirel
{

namespace
{

// The header numbers are big-endian whatever byte order the rest of the file has. The bytes are
// widened to unsigned before shifting, since a byte of 128 or more shifted by 24 would not fit an
// int. The bytes 00 00 01 2C give 300.
int32_t BigEndianInt32(const unsigned char* bytes)
{
    return int32_t(uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | uint32_t(bytes[3]));
}

// A bounded little-endian cursor over the metadata block: every read past its
// end fails, so a block shorter than what it announces fails the open.
class MetadataReader
{
public:
    explicit MetadataReader(const std::vector<unsigned char>& bytes)
        : m_Bytes(bytes)
    {
    }

    bool ReadInt32(int32_t& value)
    {
        uint32_t raw;
        if (!ReadRaw(&raw, 4))
            return false;
        value = int32_t(raw);
        return true;
    }
    bool ReadUInt16(uint16_t& value) { return ReadRaw(&value, 2); }
    bool ReadInt16(int16_t& value) { return ReadRaw(&value, 2); }
    bool ReadInt64(int64_t& value) { return ReadRaw(&value, 8); }
    bool ReadRaw(void* out, size_t size)
    {
        // ReadString can leave the cursor one past the end, so that is tested first: with 10 bytes
        // and the cursor at 11, 10 - 11 would wrap to a huge size and pass.
        if (m_Position > m_Bytes.size() || m_Bytes.size() - m_Position < size)
            return false;
        std::memcpy(out, m_Bytes.data() + m_Position, size);
        m_Position += size;
        return true;
    }
    // Up to a zero byte or the end of the block; the cursor then moves one
    // byte past that point. Never fails.
    void ReadString(std::string& out)
    {
        out.clear();
        if (m_Position >= m_Bytes.size())
        {
            ++m_Position;
            return;
        }
        const unsigned char* start = m_Bytes.data() + m_Position;
        const void* zero = std::memchr(start, 0, m_Bytes.size() - m_Position);
        // Without a terminator the string takes the rest of the block: starting at 8 in a block of
        // 10, it has 2 bytes and the cursor ends at 11.
        size_t length = zero ? size_t(static_cast<const unsigned char*>(zero) - start) : m_Bytes.size() - m_Position;
        out.assign(reinterpret_cast<const char*>(start), length);
        m_Position += length + 1;
    }
    size_t Remaining() const { return m_Position < m_Bytes.size() ? m_Bytes.size() - m_Position : 0; }

private:
    const std::vector<unsigned char>& m_Bytes;
    size_t m_Position = 0;
};

} // namespace

SerializedFile::SerializedFile()
    : m_WriteVersion(8)
    , m_BaseOffset(0)
    , m_ByteSwapped(false)
    , m_Dirty(false)
    , m_MemoryFile(false)
    , m_KeepLoaded(false)
    , m_Options(0)
    , m_BuildTarget(-2)
    , m_FormatVersion(0)
{
}

SerializedFile::~SerializedFile() = default;

bool SerializedFile::InitializeFromFile(const std::string& path,
                                        std::unique_ptr<ResourceImage> images[kResourceImageGroupCount],
                                        size_t blockSize, size_t cachedBlockLimit, unsigned options)
{
    m_Cache.reset(new FileCacherRead(path, blockSize, cachedBlockLimit));
    for (int i = 0; i < kResourceImageGroupCount; ++i)
        m_ResourceImages[i] = images ? std::move(images[i]) : nullptr;
    return FinishInitialize(options);
}

bool SerializedFile::InitializeFromFile(const std::string& path, size_t blockSize, size_t cachedBlockLimit,
                                        unsigned options)
{
    return InitializeFromFile(path, nullptr, blockSize, cachedBlockLimit, options);
}

// baseOffset is where the file begins within the blocks. Offsets stored in the file are relative
// to it, so the base is added for each read from the cache.
bool SerializedFile::InitializeFromMemory(const std::string& path, unsigned char* const* blocks, size_t length,
                                          size_t baseOffset, unsigned options)
{
    m_MemoryFile = true;
    m_BaseOffset = baseOffset;
    m_Cache.reset(new MemoryCacherReadBlocks(blocks, length));
    return FinishInitialize(options);
}

// The values set here are starting points: ReadHeader replaces the byte order and ReadMetadata the
// engine version with what the file says.
bool SerializedFile::FinishInitialize(unsigned options)
{
    m_WriteVersion = 8;
    m_EngineVersion = kEngineVersion;
    m_Options = options | 0x100;
    m_ByteSwapped = (options & kSwapBytes) != 0;
    if (!m_Cache)
        return true;
    // Set by the checks that print their own message, so that a refused file is reported once, not
    // twice.
    m_HeaderReported = false;
    if (ReadHeader())
        return true;
    // A file refused for a reason not reported yet says so: damaged data is
    // never dropped silently.
    if (!m_HeaderReported)
        ErrorString(Format("The serialized file '%s' is damaged: its header or object table does not hold together. "
                           "It is not loaded.",
                           m_Cache->GetName().c_str()));
    return false;
}

bool SerializedFile::ReadHeader()
{
    const int64_t cacheLength = int64_t(m_Cache->GetLength());
    const int64_t base = int64_t(m_BaseOffset);
    if (cacheLength - base <= 19)
        return false;

    unsigned char header[kHeaderSize];
    if (!ReadThroughCache(*m_Cache, header, m_BaseOffset, kHeaderSize))
        return false;
    const int32_t metadataSize = BigEndianInt32(header);
    const int32_t fileSize = BigEndianInt32(header + 4);
    const int32_t version = BigEndianInt32(header + 8);
    int32_t dataOffset = BigEndianInt32(header + 12);

    // Negative sizes have no meaning; the unsigned comparisons below would
    // otherwise let them through.
    if (metadataSize < 0 || fileSize < 0 || version == 1 || uint32_t(version) > 9)
        return false;
    // The file must fill the cache exactly from the base to the end: with a base of 100 and a file
    // size of 900, the cache must be 1000 bytes long. A truncated file fails here.
    if (int64_t(fileSize) + base != cacheLength)
        return false;

    int64_t metadataStart;
    int64_t metadataLength;
    int64_t limit;
    unsigned char byteOrder = 0;
    if (version == 9)
    {
        // In format 9 the metadata follows the header and the objects' offsets count from
        // dataOffset. The unsigned comparison also refuses a negative dataOffset.
        if (uint32_t(dataOffset) > uint32_t(fileSize))
            return false;
        if (int64_t(kHeaderSize) + metadataSize > fileSize)
            return false;
        byteOrder = header[16];
        metadataStart = int64_t(kHeaderSize);
        metadataLength = metadataSize;
        limit = fileSize;
    }
    else
    {
        // Older formats keep the metadata at the end, led by the byte order. With a file size of
        // 1000 and a metadata size of 200, the byte order is at 800, the metadata runs from 801 to
        // 999 and object data must end by 800.
        if (metadataSize == 0 || metadataSize > fileSize)
            return false;
        if (!ReadThroughCache(*m_Cache, &byteOrder, size_t(base + fileSize - metadataSize), 1))
            return false;
        metadataStart = int64_t(fileSize) - metadataSize + 1;
        metadataLength = metadataSize - 1;
        dataOffset = 0;
        limit = int64_t(fileSize) - metadataSize;
    }
    if (byteOrder > 1)
        return false;
    m_ByteSwapped = byteOrder == 1;
    m_FormatVersion = version;
    if (m_ByteSwapped)
    {
        // Objects of big-endian files cannot be read by any class of this
        // engine: refuse the file rather than load every object as defaults.
        ErrorString(Format("The file '%s' can not be loaded because it is big-endian. Only little-endian serialized "
                           "files are supported.",
                           m_Cache->GetName().c_str()));
        m_HeaderReported = true;
        return false;
    }

    // The checks above keep this length within the file size, so a damaged header cannot ask for
    // more memory than the file has bytes. A metadata size of 1 in an older format leaves an empty
    // block and skips the read.
    std::vector<unsigned char> metadata(static_cast<size_t>(metadataLength));
    if (metadataLength > 0 &&
        !ReadThroughCache(*m_Cache, metadata.data(), size_t(base + metadataStart), metadata.size()))
        return false;
    return ReadMetadata(metadata, version, dataOffset, limit);
}

// Fields are read in the order they are stored, so one read or skipped wrongly shifts all that
// follow. No object may run past limit.
bool SerializedFile::ReadMetadata(const std::vector<unsigned char>& metadata, int version, int64_t dataOffset,
                                  int64_t limit)
{
    MetadataReader in(metadata);
    if (version >= 7)
        in.ReadString(m_EngineVersion);
    else
        m_EngineVersion.clear();

    if (version >= 8)
    {
        int32_t buildTarget;
        if (!in.ReadInt32(buildTarget))
            return false;
        m_BuildTarget = buildTarget;
        if (buildTarget != kBuildTarget)
        {
            ErrorString(Format("The file can not be loaded because it was created for another build target that is "
                               "not compatible with this platform.\nPlease make sure to build asset bundles using the "
                               "build target platform that it is used by.\nFile's Build target is: %d\nFile: \"%s\"\n",
                               buildTarget, m_Cache->GetName().c_str()));
            m_HeaderReported = true;
            return false;
        }
    }

    int32_t typeTreeCount;
    if (!in.ReadInt32(typeTreeCount))
        return false;
    if (typeTreeCount != 0)
        WarningString("Serialized file contains typetree's but the target can't use them. Will ignore typetrees.");

    int32_t wideIdentifiers = 0;
    if (version >= 7 && !in.ReadInt32(wideIdentifiers))
        return false;

    int32_t objectCount;
    if (!in.ReadInt32(objectCount) || objectCount < 0)
        return false;
    // An entry is an identifier of 8 or 4 bytes, three 4-byte values and two 2-byte values: 8 + 12
    // + 4 = 24, or 4 + 12 + 4 = 20. The division refuses an impossible count before memory is
    // reserved: 100 bytes left allow 5 narrow entries, so a count of 6 fails.
    const size_t entrySize = wideIdentifiers ? 24 : 20;
    if (size_t(objectCount) > in.Remaining() / entrySize)
        return false;
    m_Objects.clear();
    m_Objects.reserve(size_t(objectCount));
    for (int32_t i = 0; i < objectCount; ++i)
    {
        int32_t localID;
        if (wideIdentifiers)
        {
            // Only the low half of a wide identifier is kept.
            int64_t wide;
            if (!in.ReadInt64(wide))
                return false;
            localID = int32_t(uint32_t(uint64_t(wide)));
        }
        else if (!in.ReadInt32(localID))
        {
            return false;
        }
        int32_t byteStart, byteSize, typeID;
        ObjectTableEntry entry;
        if (!in.ReadInt32(byteStart) || !in.ReadInt32(byteSize) || !in.ReadInt32(typeID) ||
            !in.ReadInt16(entry.classID) || !in.ReadUInt16(entry.isDestroyed))
            return false;
        // Computed in 64 bits, so the sums cannot overflow. With a dataOffset of 4096, a byteStart
        // of 16 and a byteSize of 32 give the range 4112 to 4144, relative to the start of the
        // file.
        const int64_t start = dataOffset + byteStart;
        const int64_t end = start + byteSize;
        if (start < 0 || byteSize < 0 || end < start || end > limit)
            return false;
        entry.byteStart = start;
        entry.byteSize = byteSize;
        entry.typeID = typeID;
        m_Objects.emplace_back(localID, entry);
    }
    // Lookups bisect on the identifier; a valid file is already in order.
    std::stable_sort(m_Objects.begin(), m_Objects.end(),
                     [](const ObjectTable::value_type& a, const ObjectTable::value_type& b)
                     { return a.first < b.first; });

    if (!m_Objects.empty() && typeTreeCount == 0 && !(m_Options & kBuiltinResourcesFile) &&
        m_EngineVersion != kEngineVersion)
    {
        ErrorString(Format("Invalid serialized file version. File: \"%s\". Expected version: 3.4.0f5. Actual "
                           "version: %s.",
                           m_Cache->GetName().c_str(), m_EngineVersion.c_str()));
        m_HeaderReported = true;
        return false;
    }

    int32_t externalCount;
    if (!in.ReadInt32(externalCount) || externalCount < 0)
        return false;
    // Each reference takes at least the terminator of its path name.
    if (size_t(externalCount) > in.Remaining())
        return false;
    m_Externals.assign(size_t(externalCount), ExternalReference());
    for (ExternalReference& reference : m_Externals)
    {
        if (version >= 6)
            in.ReadString(reference.secondPath);
        if (version >= 5)
        {
            if (!in.ReadRaw(reference.guid, sizeof(reference.guid)) || !in.ReadInt32(reference.type))
                return false;
        }
        // ReadString cannot fail, so a missing path name has to be caught here.
        if (in.Remaining() == 0)
            return false;
        in.ReadString(reference.pathName);
    }

    // An absent string is accepted and reads as empty.
    if (version >= 5)
        in.ReadString(m_TrailingString);
    return true;
}

// Of entries with the same identifier the first in the file wins, because the sort is stable and
// lower_bound stops at the first match. The pointer leads into m_Objects, so an insertion by
// MarkObjectDestroyed can invalidate it.
const ObjectTableEntry* SerializedFile::FindEntry(int localID) const
{
    auto found = std::lower_bound(m_Objects.begin(), m_Objects.end(), localID,
                                  [](const ObjectTable::value_type& entry, int id) { return entry.first < id; });
    if (found == m_Objects.end() || found->first != localID)
        return nullptr;
    return &found->second;
}

// Fills the object passed in, or produces one when object is null. When the entry is missing or
// marked destroyed, or there is no cache, it returns without touching object. typeChanged, when
// given, is set to false.
void SerializedFile::ReadObject(int localID, int instanceID, ObjectCreationMode mode, bool persistent,
                                bool* typeChanged, Object*& object)
{
    if (typeChanged)
        *typeChanged = false;
    const ObjectTableEntry* entry = FindEntry(localID);
    if (!entry || entry->isDestroyed != 0 || !m_Cache)
        return;
    // Optional, so that the scope opens only when a path name is known and still lasts until the
    // method returns.
    std::optional<LogDataObjectScope> named;
    if (!m_PathName.empty())
        named.emplace(m_PathName, localID);

    if (!object)
    {
        object = Object::Produce(entry->classID, instanceID, nullptr, mode);
        if (!object)
        {
            ErrorString("Could not produce class with ID " + std::to_string(entry->classID));
            return;
        }
    }

    // Only little-endian files open (ReadHeader), so the bytes read as they are.
    int options = int(m_Options) | kConvertFileIDs;
    if (mode == kCreateObjectFromLoadingThread)
        options |= kReadOnLoadingThread;
    Object::SetIsPersistent(object, persistent);

    const size_t start = m_BaseOffset + size_t(entry->byteStart);
    CacheReader reader;
    reader.Init(*m_Cache, start, size_t(entry->byteSize));
    BinaryReadTransfer transfer(reader, options);
    transfer.SetResourceImages(m_ResourceImages[kGPUResourceImage].get(), m_ResourceImages[kResourceImage].get(),
                               m_ResourceImages[kStreamingResourceImage].get());
    object->VirtualTransferRead(transfer);
    // End() counts from the start of the cache, hence the subtraction. A mismatch is reported, but
    // the object is kept with whatever the transfer read.
    const size_t consumed = reader.End() - start;
    if (consumed != size_t(entry->byteSize))
    {
        if (entry->classID == kMonoBehaviourClassID)
            ErrorString(Format("A script behaviour has a different serialization layout when loading. (Read %d bytes "
                               "but expected %d bytes)\nDid you #ifdef MIREL_EDITOR a section of your serialized "
                               "properties in any of your scripts?",
                               int(consumed), int(entry->byteSize)));
        else
            ErrorString(Format("Mismatched serialization in the builtin class '%s'. (Read %d bytes but expected %d "
                               "bytes)",
                               Object::ClassIDToString(entry->classID).c_str(), int(consumed), int(entry->byteSize)));
    }
    if (m_Options & kBuiltinResourcesFile)
        object->SetObjectFlags(object->GetObjectFlags() | 15);
}

bool SerializedFile::IsAvailable(int localID) const
{
    const ObjectTableEntry* entry = FindEntry(localID);
    return entry && entry->isDestroyed == 0;
}

// Gives the class of destroyed objects too; 0 stands for an identifier that is not in the table.
int SerializedFile::GetClassID(int localID) const
{
    const ObjectTableEntry* entry = FindEntry(localID);
    return entry ? entry->classID : 0;
}

// Records the object as destroyed even when the table does not know it: the new entry goes in
// where lower_bound stopped, which keeps the order. With identifiers 1, 4 and 9, marking 6 inserts
// it before 9 and returns false; marking 4 sets its flag and returns true.
bool SerializedFile::MarkObjectDestroyed(int localID)
{
    m_Dirty = true;
    auto found = std::lower_bound(m_Objects.begin(), m_Objects.end(), localID,
                                  [](const ObjectTable::value_type& entry, int id) { return entry.first < id; });
    if (found != m_Objects.end() && found->first == localID)
    {
        found->second.isDestroyed = 1;
        return true;
    }
    ObjectTableEntry entry;
    entry.isDestroyed = 1;
    m_Objects.insert(found, std::make_pair(localID, entry));
    return false;
}

// Appends to out without clearing it, in ascending order, and passes over destroyed objects.
void SerializedFile::CollectLocalIDs(std::vector<int>& out) const
{
    out.reserve(out.size() + m_Objects.size());
    for (const auto& entry : m_Objects)
    {
        if (entry.second.isDestroyed != 0)
            continue;
        const RTTI* rtti = Object::ClassIDToRTTI(entry.second.classID);
        if (rtti && rtti->factory)
            out.push_back(entry.first);
        else if (!m_UnknownClassesReported)
        {
            // A class ID no class of this player has (a damaged object
            // table): the object is left out, and says so (on the file's
            // first collection only).
            const std::string file = m_PathName.empty() ? m_Cache->GetName() : m_PathName;
            const LogDataObjectScope named(file, entry.first);
            ErrorString(Format("The object has the class ID %d, which no class of this player has: it is not loaded",
                               int(entry.second.classID)));
        }
    }
    // Set after the loop, not in it, so that the first collection reports every object it leaves
    // out for its class rather than just the first.
    m_UnknownClassesReported = true;
}

// The table is sorted, so the last entry has the highest identifier. Destroyed entries count as
// well.
int SerializedFile::GetHighestLocalID() const
{
    return m_Objects.empty() ? 0 : m_Objects.back().first;
}

} // namespace Mirel
