/*
 * Grows a type tree depth first by keeping a pointer to the open node. Beginning a node appends it
 * to the open one and makes it current; ending it adds its size to the father and returns there,
 * so every begin needs a matching end. Strings and raw byte arrays are composed from these same
 * steps.
 */
#include "Runtime/Serialize/TypeTreeTransfer.h"

namespace Mirel
{

TypeTreeTransfer::TypeTreeTransfer(TypeTree& root, int options, const void* baseAddress, int instanceSize)
    : m_Root(root)
    , m_Current(nullptr)
    , m_Options(options)
    , m_BaseAddress(static_cast<const char*>(baseAddress))
    , m_InstanceSize(instanceSize)
    , m_NextIndex(0)
    , m_DidTypelessData(false)
{
}

void TypeTreeTransfer::BeginNode(const char* name, const char* typeName, const void* address, int metaFlags)
{
    TypeTree* node;
    if (m_Current == nullptr)
    {
        node = &m_Root;
        node->m_Type = typeName;
        node->m_Name = name;
        node->m_MetaFlag = uint32_t(metaFlags);
        node->m_ByteSize = 0;
        node->m_Father = nullptr;
    }
    else
    {
        m_Current->m_Children.emplace_back();
        node = &m_Current->m_Children.back();
        node->m_Father = m_Current;
        node->m_Type = typeName;
        node->m_Name = name;
        // Flags pass down from the father as they stand now, so a flag added later misses the
        // children already made. The alignment note is masked out because it travels upward, in
        // EndNode.
        node->m_MetaFlag = (uint32_t(metaFlags) | m_Current->m_MetaFlag) & ~uint32_t(kAnyChildAlignsFlag);
        node->m_ByteSize = 0;
    }
    // A skipped node uses up no number. Otherwise numbers follow the order of opening: a string
    // gets 0, its Array 1, size 2 and data 3.
    if ((node->m_MetaFlag & kNoIndexFlag) && (m_Options & kSkipNoIndexFields))
        node->m_Index = -1;
    else
        node->m_Index = m_NextIndex++;
    const char* field = static_cast<const char*>(address);
    // Scratch values used to describe array elements lie outside the instance, so they get no
    // offset.
    if (m_BaseAddress && field && field >= m_BaseAddress && field < m_BaseAddress + m_InstanceSize)
        node->m_ByteOffset = int32_t(field - m_BaseAddress);
    else
        node->m_ByteOffset = -1;
    node->m_DirectPtr = const_cast<void*>(address);
    m_Current = node;
}

void TypeTreeTransfer::EndNode()
{
    TypeTree* child = m_Current;
    TypeTree* father = child->m_Father;
    m_Current = father;
    if (!father)
        return;
    // -1 means a variable size and spreads to every enclosing node: 4 + 4 gives 8, but 4 and a
    // string give -1.
    if (father->m_ByteSize == -1 || child->m_ByteSize == -1)
        father->m_ByteSize = -1;
    else
        father->m_ByteSize += child->m_ByteSize;
    if (child->m_MetaFlag & kAnyChildAlignsFlag)
        father->m_MetaFlag |= kAnyChildAlignsFlag;
}

void TypeTreeTransfer::EndVariableSizeNode()
{
    // Overrides the sum of the children, which covers just the count and a single element.
    m_Current->m_ByteSize = -1;
    EndNode();
}

void TypeTreeTransfer::BeginArrayNode(const char* name, const char* typeName, int metaFlags)
{
    BeginNode(name, typeName, nullptr, metaFlags);
    m_Current->m_IsArray = 1;
    int size = 0;
    TransferBasic(&size, "size", "SInt32", 4, 0);
}

void TypeTreeTransfer::TransferBasic(const void* address, const char* name, const char* typeName, int size,
                                     int metaFlags)
{
    BeginNode(name, typeName, address, metaFlags);
    m_Current->m_ByteSize = size;
    EndNode();
}

void TypeTreeTransfer::Transfer(std::string& data, const char* name, int metaFlags)
{
    BeginNode(name, "string", &data, metaFlags);
    BeginArrayNode("Array", "Array", 0);
    char element = 0;
    TransferBasic(&element, "data", "char", 1, 0);
    EndVariableSizeNode();
    // The Array node is closed and the string node is open here, so the alignment flag lands on
    // Array.
    Align();
    EndVariableSizeNode();
}

void TypeTreeTransfer::TransferTypelessData(std::vector<unsigned char>& data, const char* name, int metaFlags)
{
    BeginArrayNode(name, "TypelessData", metaFlags);
    unsigned char element = 0;
    TransferBasic(&element, "data", "UInt8", 1, 0);
    m_DidTypelessData = true;
    EndVariableSizeNode();
    // Called after the node is closed, so the flag goes to the byte array itself, as the last
    // child of the enclosing node.
    Align();
}

void TypeTreeTransfer::TransferEmptyNode(const void* address, const char* name, const char* typeName, int metaFlags)
{
    BeginNode(name, typeName, address, metaFlags);
    EndNode();
}

void TypeTreeTransfer::Align()
{
    if (m_Current && !m_Current->m_Children.empty())
    {
        // Aligning concerns the position after the last finished field, so that field carries the
        // flag, while the open node records that something inside it aligns.
        m_Current->m_Children.back().m_MetaFlag |= kAlignBytesFlag;
        m_Current->m_MetaFlag |= kAnyChildAlignsFlag;
    }
}

void TypeTreeTransfer::SetVersion(int version)
{
    if (m_Current)
        m_Current->m_Version = version;
}

void TypeTreeTransfer::AddMetaFlag(int flags)
{
    if (m_Current)
        m_Current->m_MetaFlag |= uint32_t(flags);
}

} // namespace Mirel
