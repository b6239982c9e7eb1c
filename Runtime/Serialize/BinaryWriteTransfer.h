/*
 * Turns typed values into a flat byte stream by overload: basic values go to the CacheWriter as
 * they lie in memory, while other types recurse through SerializeTraits or a container overload.
 * Containers put a 32-bit count before their contents, and object references become two 32-bit
 * integers. The stream has no markers to resynchronise on, so a reader must ask for the same types
 * in the same order with the same padding. The caller begins the writer before the first transfer
 * and finishes it after the last.
 */
#pragma once

#include "Runtime/BaseClasses/ObjectPersistence.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Serialize/CacheWrap.h"
#include "Runtime/Serialize/SerializeTraits.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace Mirel
{

// The transfer kind that writes fields as raw binary through a CacheWriter:
// no names, no type information, in this machine's byte order (little-endian).
class BinaryWriteTransfer
{
public:
    // The writer is kept by reference and must outlive this object. Of the options, only
    // kConvertFileIDs changes the bytes written here.
    BinaryWriteTransfer(CacheWriter& writer, int options = 0, void* userData = nullptr)
        : m_Writer(writer)
        , m_Options(options)
        , m_UserData(userData)
    {
    }

    static constexpr bool IsReading() { return false; }
    static constexpr bool IsWriting() { return true; }
    static constexpr bool IsTypeTree() { return false; }
    int GetOptions() const { return m_Options; }
    void* GetUserData() const { return m_UserData; }
    CacheWriter& GetCacheWriter() { return m_Writer; }

    // The name and metaFlags are ignored in every overload, so a flag passed there adds no
    // padding; that comes only from Align.
    template <class T>
    void Transfer(T& data, const char* name, int metaFlags = 0)
    {
        if constexpr (SerializeTraits<T>::kIsBasic)
            m_Writer.WriteValue(data);
        else
            SerializeTraits<T>::Transfer(data, *this);
    }
    template <class T>
    void TransferWithTypeString(T& data, const char* name, const char* typeName, int metaFlags = 0)
    {
        static_assert(SerializeTraits<T>::kIsBasic, "only basic values take a type name of the caller's choice");
        m_Writer.WriteValue(data);
    }
    void Transfer(std::string& data, const char* name, int metaFlags = 0)
    {
        WriteCount(data.size());
        m_Writer.Write(data.data(), data.size());
        Align();
    }
    template <class T, class A>
    void Transfer(std::vector<T, A>& data, const char* name, int metaFlags = 0)
    {
        static_assert(!std::is_same<T, bool>::value, "a vector of bool has no byte layout to write");
        WriteCount(data.size());
        // Only byte vectors are padded: three 2-byte elements take 4 + 6 bytes and leave the
        // position off a multiple of 4 unless the caller aligns.
        if constexpr (std::is_same<T, unsigned char>::value)
        {
            // A byte vector aligns after its bytes, as a string does.
            m_Writer.Write(data.data(), data.size());
            Align();
        }
        else if constexpr (SerializeTraits<T>::kIsBasic)
            m_Writer.Write(data.data(), data.size() * sizeof(T));
        else
            for (T& element : data)
                Transfer(element, "data");
    }
    template <class K, class V, class C, class A>
    void Transfer(std::map<K, V, C, A>& data, const char* name, int metaFlags = 0)
    {
        WriteCount(data.size());
        for (auto& entry : data)
        {
            // Map keys are const while Transfer takes a non-const reference, so a copy is written.
            K key = entry.first;
            Transfer(key, "first");
            Transfer(entry.second, "second");
        }
    }
    template <class T, class C, class A>
    void Transfer(std::set<T, C, A>& data, const char* name, int metaFlags = 0)
    {
        WriteCount(data.size());
        for (const T& entry : data)
        {
            T element = entry;
            Transfer(element, "data");
        }
    }
    template <class A, class B>
    void Transfer(std::pair<A, B>& data, const char* name, int metaFlags = 0)
    {
        Transfer(data.first, "first");
        Transfer(data.second, "second");
    }
    template <class T>
    void Transfer(PPtr<T>& data, const char* name, int metaFlags = 0)
    {
        WriteReference(data.GetInstanceID());
    }
    template <class T>
    void Transfer(LazyPtr<T>& data, const char* name, int metaFlags = 0)
    {
        WriteReference(data.GetInstanceID());
    }

    void TransferTypelessData(std::vector<unsigned char>& data, const char* name, int metaFlags = 0)
    {
        WriteCount(data.size());
        m_Writer.Write(data.data(), data.size());
        Align();
    }
    void TransferEmptyNode(const void* address, const char* name, const char* typeName, int metaFlags = 0) {}

    // Zero bytes up to the next multiple of 4 of the absolute position.
    void Align()
    {
        static const unsigned char kZeros[4] = {0, 0, 0, 0};
        // At position 13 this gives (4 - 1) & 3 = 3 zeros, ending at 16; at position 16 the outer
        // mask turns 4 into 0.
        size_t padding = (4 - (m_Writer.GetPosition() & 3)) & 3;
        if (padding)
            m_Writer.Write(kZeros, padding);
    }
    void SetVersion(int version) {}
    void AddMetaFlag(int flags) {}

private:
    void WriteCount(size_t count)
    {
        int32_t value = int32_t(count);
        m_Writer.WriteValue(value);
    }
    void WriteReference(int instanceID)
    {
        int32_t fileID = instanceID;
        int32_t pathID = 0;
        // Without the option the instance ID travels unchanged with a zero after it, so both forms
        // take 8 bytes. CloneObject relies on the raw form and remaps the IDs later.
        if (m_Options & kConvertFileIDs)
        {
            int file = 0;
            int path = 0;
            FileAndPathIDFromInstanceID(instanceID, file, path);
            fileID = file;
            pathID = path;
        }
        m_Writer.WriteValue(fileID);
        m_Writer.WriteValue(pathID);
    }

    CacheWriter& m_Writer;
    int m_Options;
    void* m_UserData;
};

} // namespace Mirel
