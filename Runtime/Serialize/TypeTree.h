#pragma once

#include <cstdint>
#include <list>
#include <string>

namespace Mirel
{

class Object;

// The run-time description of an object's serialized fields: one node per
// field, built on demand from the object (BuildTypeTree) and never stored.
class TypeTree
{
public:
    typedef std::list<TypeTree> TypeTreeList;

    TypeTree() = default;
    // Copies type, name, byte size, meta flags, index, is-array and version of
    // every node; the copied children point to their copied fathers. Byte
    // offsets and direct pointers are not copied.
    TypeTree(const TypeTree& other);
    TypeTree& operator=(const TypeTree& other);

    // Back to a fresh node.
    void Reset() { *this = TypeTree(); }

    // The node reached by field names joined with "." below this node, each
    // matched whole against the children in order; null when one is missing.
    const TypeTree* FindByPath(const std::string& path) const;
    static const TypeTree* FindByPath(const TypeTree& tree, const std::string& path) { return tree.FindByPath(path); }

    // Readable dump, one node a line, for tests and diagnostics.
    std::string DebugString() const;

    TypeTreeList m_Children;
    TypeTree* m_Father = nullptr;
    std::string m_Type;
    std::string m_Name;
    int32_t m_ByteSize = -1;
    int32_t m_Index = -1;
    int32_t m_IsArray = 0;
    int32_t m_Version = 1;
    uint32_t m_MetaFlag = 0;
    int32_t m_ByteOffset = -1;
    void* m_DirectPtr = nullptr;

private:
    void CopyFrom(const TypeTree& other);
    void DebugString(std::string& out, int depth) const;
};

// Resets the tree and fills it from the object's VirtualTransferTypeTree, with
// the object as base address and its class's registered size.
void BuildTypeTree(Object& object, TypeTree& tree, int options = 0);

} // namespace Mirel
