/*
 * Copies, searches and prints trees of field descriptions, and starts the building of one from a
 * live object. Children are held by value in a list, so a copy is deep, and each copied child must
 * have its father pointer set to the node that now owns it. Building resets the tree and lets the
 * object's own type-tree transfer add the nodes.
 */
#include "Runtime/Serialize/TypeTree.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Serialize/TypeTreeTransfer.h"
#include "Runtime/Utilities/StringUtility.h"

namespace Mirel
{

TypeTree::TypeTree(const TypeTree& other)
{
    CopyFrom(other);
}

TypeTree& TypeTree::operator=(const TypeTree& other)
{
    if (this != &other)
    {
        // Copying first keeps the source intact even when it is a node below this one. The swap
        // moves no list nodes, so only the direct children need a new father.
        TypeTree copy(other);
        m_Children.swap(copy.m_Children);
        for (TypeTree& child : m_Children)
            child.m_Father = this;
        m_Type = copy.m_Type;
        m_Name = copy.m_Name;
        m_ByteSize = copy.m_ByteSize;
        m_Index = copy.m_Index;
        m_IsArray = copy.m_IsArray;
        m_Version = copy.m_Version;
        m_MetaFlag = copy.m_MetaFlag;
        // The offset and pointer describe one particular object, so they are cleared. m_Father
        // stays, since this node keeps its place in its own tree.
        m_ByteOffset = -1;
        m_DirectPtr = nullptr;
    }
    return *this;
}

void TypeTree::CopyFrom(const TypeTree& other)
{
    m_Type = other.m_Type;
    m_Name = other.m_Name;
    m_ByteSize = other.m_ByteSize;
    m_Index = other.m_Index;
    m_IsArray = other.m_IsArray;
    m_Version = other.m_Version;
    m_MetaFlag = other.m_MetaFlag;
    for (const TypeTree& child : other.m_Children)
    {
        // The copy constructor recurses and builds the child in place, so the grandchildren's
        // father pointers remain valid.
        m_Children.emplace_back(child);
        m_Children.back().m_Father = this;
    }
}

const TypeTree* TypeTree::FindByPath(const std::string& path) const
{
    const TypeTree* node = this;
    size_t start = 0;
    while (start <= path.size())
    {
        // For "a.bc" the first pass compares "a" (start 0, dot 1) and the second "bc" (start 2, no
        // dot), which ends the search.
        size_t dot = path.find('.', start);
        size_t end = dot == std::string::npos ? path.size() : dot;
        size_t length = end - start;
        const TypeTree* match = nullptr;
        for (const TypeTree& child : node->m_Children)
        {
            if (child.m_Name.size() == length && child.m_Name.compare(0, length, path, start, length) == 0)
            {
                match = &child;
                break;
            }
        }
        if (!match)
            return nullptr;
        node = match;
        if (dot == std::string::npos)
            break;
        start = dot + 1;
    }
    return node;
}

std::string TypeTree::DebugString() const
{
    std::string out;
    DebugString(out, 0);
    return out;
}

void TypeTree::DebugString(std::string& out, int depth) const
{
    out += std::string(size_t(depth) * 2, ' ');
    out += Format("%s %s size %d index %d array %d flags 0x%x\n", m_Type.c_str(), m_Name.c_str(), m_ByteSize, m_Index,
                  m_IsArray, m_MetaFlag);
    for (const TypeTree& child : m_Children)
        child.DebugString(out, depth + 1);
}

void BuildTypeTree(Object& object, TypeTree& tree, int options)
{
    tree.Reset();
    const RTTI* rtti = Object::ClassIDToRTTI(object.GetClassIDVirtual());
    // Without a registered class the size is 0, so no address counts as inside the object and byte
    // offsets stay -1.
    TypeTreeTransfer transfer(tree, options, &object, rtti ? rtti->size : 0);
    object.VirtualTransferTypeTree(transfer);
}

} // namespace Mirel
