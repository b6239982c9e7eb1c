#pragma once

// Writes engine objects as a serialized file of format version 9,
// little-endian, through each object's own binary write transfer, so that the
// files are produced and read by one code base. The files carry the
// engine version and build target the reader expects and no type-tree data
// (the player's reader does not take any).

#include "Runtime/Serialize/SerializedFile.h"

#include <string>
#include <vector>

namespace Mirel
{

class Object;

class SerializedFileWriter
{
public:
    // Options of each object's BinaryWriteTransfer: kConvertFileIDs writes
    // references as (file ID, path ID) through FileAndPathIDFromInstanceID.
    explicit SerializedFileWriter(int transferOptions = 0)
        : m_TransferOptions(transferOptions)
    {
    }

    // The object is written when the file is; identifiers must be unique.
    void AddObject(int localID, Object& object);
    void AddExternalReference(const ExternalReference& reference) { m_Externals.push_back(reference); }

    // False (with an error reported) on a duplicate identifier or a file that
    // would not fit the format's 32-bit sizes.
    bool WriteToMemory(std::vector<unsigned char>& out) const;
    // False (with an error reported) when the file cannot be written.
    bool WriteToFile(const std::string& path) const;

    // One object's data as its binary write transfer produces it from
    // position 0 (positions that are multiples of 4 keep the alignment).
    static std::vector<unsigned char> WriteObjectData(Object& object, int transferOptions);

private:
    struct Entry
    {
        int localID;
        Object* object;
    };
    std::vector<Entry> m_Objects;
    std::vector<ExternalReference> m_Externals;
    int m_TransferOptions;
};

} // namespace Mirel
