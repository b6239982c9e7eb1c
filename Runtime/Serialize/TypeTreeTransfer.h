/*
 * Turns a class's transfer routine into a description of its fields, choosing at compile time how
 * each C++ type is represented. Basic values become leaves, structs recurse through their
 * SerializeTraits, and containers become a node holding an Array node with a size and one sample
 * element. The templates here pick the shape, while the begin and end calls they share maintain
 * the current node, sizes, flags and indices. Values are never read from the data, so the tree
 * depends on the types and on what the transfer routine chooses to pass.
 */
#pragma once

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Serialize/TypeTree.h"

#include <map>
#include <set>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace Mirel
{

// The transfer kind that describes fields: every transferred field appends a
// TypeTree node (type name, field name, byte size, meta flags).
class TypeTreeTransfer
{
public:
    // Keeps a reference to root, which must outlive the transfer. Children already in root are not
    // removed, so pass a fresh node, as BuildTypeTree does after its reset. The base address and
    // instance size are needed only for byte offsets; with the defaults, offsets are -1.
    TypeTreeTransfer(TypeTree& root, int options = 0, const void* baseAddress = nullptr, int instanceSize = 0);

    // These are compile-time constants so that a shared transfer routine can select its branch
    // with if constexpr.
    static constexpr bool IsReading() { return false; }
    static constexpr bool IsWriting() { return false; }
    static constexpr bool IsTypeTree() { return true; }
    int GetOptions() const { return m_Options; }

    template <class T>
    void Transfer(T& data, const char* name, int metaFlags = 0);
    // A basic value under a type name of the caller's choice ("SInt32" for an int, say).
    template <class T>
    void TransferWithTypeString(T& data, const char* name, const char* typeName, int metaFlags = 0);
    void Transfer(std::string& data, const char* name, int metaFlags = 0);
    template <class T, class A>
    void Transfer(std::vector<T, A>& data, const char* name, int metaFlags = 0);
    template <class K, class V, class C, class A>
    void Transfer(std::map<K, V, C, A>& data, const char* name, int metaFlags = 0);
    template <class T, class C, class A>
    void Transfer(std::set<T, C, A>& data, const char* name, int metaFlags = 0);
    template <class A, class B>
    void Transfer(std::pair<A, B>& data, const char* name, int metaFlags = 0);
    template <class T>
    void Transfer(PPtr<T>& data, const char* name, int metaFlags = 0);
    template <class T>
    void Transfer(LazyPtr<T>& data, const char* name, int metaFlags = 0);

    // A raw byte array: its size and the bytes, then alignment.
    void TransferTypelessData(std::vector<unsigned char>& data, const char* name, int metaFlags = 0);
    // A node with no fields (the "Base" marker of the manager classes).
    void TransferEmptyNode(const void* address, const char* name, const char* typeName, int metaFlags = 0);

    // Marks the field transferred last, so it must directly follow that field; it does nothing
    // when the open node has no children yet.
    void Align();
    // Applies to the node that is open, so a class calls it inside its own transfer routine;
    // outside any node it has no effect.
    void SetVersion(int version);
    // Adds flags to the current node (a struct's own marker, like 0x2000 on "Vector3f").
    void AddMetaFlag(int flags);

    // Stays true once a raw byte array has been described, until it is cleared explicitly.
    bool DidTransferTypelessData() const { return m_DidTypelessData; }
    void ClearTypelessDataFlag() { m_DidTypelessData = false; }

    // The four calls below must nest properly. BeginArrayNode also adds the size child, so the
    // caller supplies only the element before closing with EndVariableSizeNode.
    void BeginNode(const char* name, const char* typeName, const void* address, int metaFlags);
    void EndNode();
    void EndVariableSizeNode();
    void BeginArrayNode(const char* name, const char* typeName, int metaFlags);

private:
    void TransferBasic(const void* address, const char* name, const char* typeName, int size, int metaFlags);
    template <class T>
    void TransferReference(const void* address, const char* name, int metaFlags);
    template <class Element>
    void TransferArrayOf(const char* name, const char* containerType, int metaFlags);

    TypeTree& m_Root;
    // The innermost open node, or null before the root is begun and after it has ended. List nodes
    // do not move when siblings are appended, so the pointer stays valid.
    TypeTree* m_Current;
    int m_Options;
    const char* m_BaseAddress;
    int m_InstanceSize;
    // Next index to hand out, counted across the whole tree rather than per father.
    int m_NextIndex;
    bool m_DidTypelessData;
};

template <class T>
void TypeTreeTransfer::Transfer(T& data, const char* name, int metaFlags)
{
    if constexpr (SerializeTraits<T>::kIsBasic)
    {
        TransferBasic(&data, name, SerializeTraits<T>::GetTypeString(), int(sizeof(T)), metaFlags);
    }
    else
    {
        // The node starts with size 0 and gains the size of each field described by the traits, so
        // three 4-byte floats give 12. This is the sum of the fields, not sizeof(T), so compiler
        // padding is not counted.
        BeginNode(name, SerializeTraits<T>::GetTypeString(), &data, metaFlags);
        SerializeTraits<T>::Transfer(data, *this);
        EndNode();
    }
}

template <class T>
void TypeTreeTransfer::TransferWithTypeString(T& data, const char* name, const char* typeName, int metaFlags)
{
    static_assert(SerializeTraits<T>::kIsBasic, "only basic values take a type name of the caller's choice");
    TransferBasic(&data, name, typeName, int(sizeof(T)), metaFlags);
}

template <class Element>
void TypeTreeTransfer::TransferArrayOf(const char* name, const char* containerType, int metaFlags)
{
    // No address is passed, so the container's node has no byte offset.
    BeginNode(name, containerType, nullptr, metaFlags);
    BeginArrayNode("Array", "Array", 0);
    // One default-made element stands for all of them, so an empty container is described like a
    // full one. Element must therefore be constructible without arguments.
    Element element{};
    Transfer(element, "data");
    EndVariableSizeNode();
    // The plain end is enough here: the Array node has already passed its -1 size up to this node.
    EndNode();
}

template <class T, class A>
void TypeTreeTransfer::Transfer(std::vector<T, A>& data, const char* name, int metaFlags)
{
    // Byte elements are packed without gaps, so whatever follows them needs realignment; other
    // element types take the general path, which adds no alignment of its own.
    if constexpr (std::is_same<T, unsigned char>::value)
    {
        // A byte vector aligns after its bytes, as a string does.
        BeginNode(name, "vector", &data, metaFlags);
        BeginArrayNode("Array", "Array", 0);
        unsigned char element = 0;
        TransferBasic(&element, "data", "UInt8", 1, 0);
        EndVariableSizeNode();
        Align();
        EndVariableSizeNode();
    }
    else
        TransferArrayOf<T>(name, "vector", metaFlags);
}

template <class K, class V, class C, class A>
void TypeTreeTransfer::Transfer(std::map<K, V, C, A>& data, const char* name, int metaFlags)
{
    // A map is described as an array of pairs. The key is named without const, unlike in the map's
    // own value_type, so that it can be transferred as an ordinary value.
    TransferArrayOf<std::pair<K, V>>(name, "map", metaFlags);
}

template <class T, class C, class A>
void TypeTreeTransfer::Transfer(std::set<T, C, A>& data, const char* name, int metaFlags)
{
    TransferArrayOf<T>(name, "set", metaFlags);
}

template <class A, class B>
void TypeTreeTransfer::Transfer(std::pair<A, B>& data, const char* name, int metaFlags)
{
    // The size is the sum of both halves: two ints give 8, while an int and a string give -1.
    BeginNode(name, "pair", &data, metaFlags);
    Transfer(data.first, "first");
    Transfer(data.second, "second");
    EndNode();
}

template <class T>
void TypeTreeTransfer::TransferReference(const void* address, const char* name, int metaFlags)
{
    // The node stores its own copy of the type name, so this local string may go away afterwards.
    std::string typeName = std::string("PPtr<") + PPtrClassName<T>::Get() + ">";
    BeginNode(name, typeName.c_str(), address, metaFlags);
    int fileID = 0;
    int pathID = 0;
    // Zeros serve as placeholders, since only the layout matters: two 4-byte integers, 8 bytes in
    // all. PPtr and LazyPtr share this shape whatever they hold in memory.
    TransferBasic(&fileID, "m_FileID", "SInt32", 4, kMarkedFieldFlag);
    TransferBasic(&pathID, "m_PathID", "SInt32", 4, kMarkedFieldFlag);
    EndNode();
}

template <class T>
void TypeTreeTransfer::Transfer(PPtr<T>& data, const char* name, int metaFlags)
{
    TransferReference<T>(&data, name, metaFlags);
}

template <class T>
void TypeTreeTransfer::Transfer(LazyPtr<T>& data, const char* name, int metaFlags)
{
    TransferReference<T>(&data, name, metaFlags);
}

} // namespace Mirel
