#pragma once

// One open serialized file: the 20-byte big-endian header, the metadata (engine
// version, build target, object table, external files) and, on request, one
// object's data read through its class's binary read transfer.
//
// Layout (offsets from the file's base offset):
//   header     metadata size, file size, format version, data offset (SInt32,
//              big-endian), then for version 9 the byte-order byte and 3
//              reserved bytes
//   version 9  metadata from offset 20, object data from the data offset
//   below 9    object data, then at (file size - metadata size) the
//              byte-order byte and the rest of the metadata to the end
// Every count, size and offset read from the file is checked against what
// remains before it is used; a defect fails the open.

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Serialize/CacheBase.h"
#include "Runtime/Serialize/ResourceImage.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Mirel
{

struct ObjectTableEntry
{
    // Absolute start of the object's bytes (data offset + byte start).
    int64_t byteStart = 0;
    int32_t byteSize = 0;
    int32_t typeID = 0;
    int16_t classID = 0;
    uint16_t isDestroyed = 0;
};

// A file the objects of this file point to; the first has local file ID 1.
struct ExternalReference
{
    std::string pathName;
    int32_t type = 0;
    uint32_t guid[4] = {0, 0, 0, 0};
    std::string secondPath;
};

class SerializedFile
{
public:
    typedef std::vector<std::pair<int, ObjectTableEntry>> ObjectTable;

    static constexpr const char* kEngineVersion = "3.4.0f5";
    static constexpr int kBuildTarget = 9;
    static constexpr int kCurrentFormatVersion = 9;
    static constexpr size_t kHeaderSize = 20;
    static constexpr size_t kFileBlockSize = 16384;

    SerializedFile();
    ~SerializedFile();
    SerializedFile(const SerializedFile&) = delete;
    SerializedFile& operator=(const SerializedFile&) = delete;

    // A file on disk through a FileCacherRead; takes over the resource images.
    bool InitializeFromFile(const std::string& path, std::unique_ptr<ResourceImage> images[kResourceImageGroupCount],
                            size_t blockSize, size_t cachedBlockLimit, unsigned options);
    bool InitializeFromFile(const std::string& path, size_t blockSize = kFileBlockSize, size_t cachedBlockLimit = 2,
                            unsigned options = 0);
    // A file in the caller's memory blocks (MemoryCacherReadBlocks::kBlockSize
    // bytes each) starting at baseOffset; the blocks must outlive this file.
    bool InitializeFromMemory(const std::string& path, unsigned char* const* blocks, size_t length, size_t baseOffset,
                              unsigned options);

    // The name reports give the file (the persistent manager's path name);
    // empty, reports made while reading name no file.
    void SetPathName(const std::string& pathName) { m_PathName = pathName; }
    const std::string& GetPathName() const { return m_PathName; }

    // Reads one object. With object null a new one is produced (class ID of the
    // entry, this instance ID, the given creation mode); an absent or destroyed
    // entry leaves object as given.
    void ReadObject(int localID, int instanceID, ObjectCreationMode mode, bool persistent, bool* typeChanged,
                    Object*& object);

    bool IsAvailable(int localID) const;
    // The entry's class ID; check IsAvailable first (0 when absent).
    int GetClassID(int localID) const;
    bool MarkObjectDestroyed(int localID);
    // Identifiers of the loadable entries whose class has a factory.
    void CollectLocalIDs(std::vector<int>& out) const;
    int GetHighestLocalID() const;
    void AddExternalReference(const ExternalReference& reference) { m_Externals.push_back(reference); }

    const ObjectTable& GetObjectTable() const { return m_Objects; }
    const std::vector<ExternalReference>& GetExternals() const { return m_Externals; }
    const std::string& GetEngineVersion() const { return m_EngineVersion; }
    const std::string& GetTrailingString() const { return m_TrailingString; }
    int GetBuildTarget() const { return m_BuildTarget; }
    int GetFormatVersion() const { return m_FormatVersion; }
    bool IsMemoryFile() const { return m_MemoryFile; }
    bool IsDirty() const { return m_Dirty; }
    // A keep-loaded file is never closed as unused.
    bool IsKeepLoaded() const { return m_KeepLoaded; }
    void SetKeepLoaded(bool keep) { m_KeepLoaded = keep; }
    unsigned GetOptions() const { return m_Options; }
    CacheBase* GetCache() const { return m_Cache.get(); }
    ResourceImage* GetResourceImage(ResourceImageGroup group) const { return m_ResourceImages[group].get(); }

private:
    bool FinishInitialize(unsigned options);
    bool ReadHeader();
    bool ReadMetadata(const std::vector<unsigned char>& metadata, int version, int64_t dataOffset, int64_t limit);
    const ObjectTableEntry* FindEntry(int localID) const;

    int m_WriteVersion;
    size_t m_BaseOffset;
    std::string m_PathName;
    // The header's reading reported why it refused the file.
    bool m_HeaderReported = false;
    // Objects of unknown classes have been reported (by CollectLocalIDs).
    mutable bool m_UnknownClassesReported = false;
    std::string m_EngineVersion;
    std::string m_TrailingString;
    ObjectTable m_Objects;
    bool m_ByteSwapped;
    bool m_Dirty;
    bool m_MemoryFile;
    bool m_KeepLoaded;
    unsigned m_Options;
    int m_BuildTarget;
    int m_FormatVersion;
    std::vector<ExternalReference> m_Externals;
    std::unique_ptr<CacheBase> m_Cache;
    std::unique_ptr<ResourceImage> m_ResourceImages[kResourceImageGroupCount];
};

} // namespace Mirel
