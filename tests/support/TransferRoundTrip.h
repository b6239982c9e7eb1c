#pragma once

// An engine object's binary form through its own write and read transfers,
// and the field names of its type tree, for tests of serialized classes.

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Serialize/BlockMemoryCacher.h"
#include "Runtime/Serialize/MemoryCacherReadBlocks.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeTransfer.h"

#include <string>
#include <vector>

namespace Mirel
{

inline std::vector<unsigned char> WriteObjectBytes(Object& object)
{
    BlockMemoryCacher cache;
    CacheWriter writer;
    writer.Begin(cache);
    BinaryWriteTransfer transfer(writer);
    object.VirtualTransferWrite(transfer);
    writer.Finish();
    return cache.CopyBytes();
}

// Reads the bytes into the object with the transfer options; true when all
// of them were read without error.
inline bool ReadObjectBytes(Object& object, const std::vector<unsigned char>& bytes, int options = 0)
{
    std::vector<unsigned char> copy(bytes);
    copy.push_back(0); // never an empty block
    unsigned char* blocks[1] = {copy.data()};
    MemoryCacherReadBlocks cache(blocks, bytes.size());
    CacheReader reader;
    reader.Init(cache, 0, bytes.size());
    BinaryReadTransfer transfer(reader, options);
    object.VirtualTransferRead(transfer);
    const bool error = reader.HasError();
    return reader.End() == bytes.size() && !error;
}

// "name:type:flags" of the tree's direct children, in order; the flags
// without the derived "a descendant aligns" bit.
inline std::vector<std::string> TypeTreeFields(const TypeTree& tree)
{
    std::vector<std::string> fields;
    for (const TypeTree& child : tree.m_Children)
        fields.push_back(child.m_Name + ":" + child.m_Type + ":" +
                         std::to_string(child.m_MetaFlag & ~uint32_t(kAnyChildAlignsFlag)));
    return fields;
}

// One field of any serializable type (a value type, a record) through the
// write transfer, from position 0.
template <class T>
std::vector<unsigned char> WriteFieldBytes(T& field, int options = 0)
{
    BlockMemoryCacher cache;
    CacheWriter writer;
    writer.Begin(cache);
    BinaryWriteTransfer transfer(writer, options);
    transfer.Transfer(field, "field");
    writer.Finish();
    return cache.CopyBytes();
}

// Reads the bytes into the field; true when all of them were read without
// error. setup (when given) is called with the read transfer first, to
// attach a resource image, say.
template <class T, class Setup>
bool ReadFieldBytes(T& field, const std::vector<unsigned char>& bytes, Setup setup, int options = 0)
{
    std::vector<unsigned char> copy(bytes);
    copy.push_back(0); // never an empty block
    unsigned char* blocks[1] = {copy.data()};
    MemoryCacherReadBlocks cache(blocks, bytes.size());
    CacheReader reader;
    reader.Init(cache, 0, bytes.size());
    BinaryReadTransfer transfer(reader, options);
    setup(transfer);
    transfer.Transfer(field, "field");
    const bool error = reader.HasError();
    return reader.End() == bytes.size() && !error;
}
template <class T>
bool ReadFieldBytes(T& field, const std::vector<unsigned char>& bytes, int options = 0)
{
    return ReadFieldBytes(
        field, bytes, [](BinaryReadTransfer&) {}, options);
}

// The type tree of one field named "field".
template <class T>
TypeTree FieldTypeTree(T& field)
{
    TypeTree tree;
    TypeTreeTransfer transfer(tree);
    transfer.Transfer(field, "field");
    return tree;
}

} // namespace Mirel
