#pragma once

#include "Runtime/BaseClasses/ObjectPersistence.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Serialize/CacheWrap.h"
#include "Runtime/Serialize/ResourceImage.h"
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

// The transfer kind that reads fields back from the binary form through a
// range-checked CacheReader. Lengths and counts from the data are checked
// against the bytes that remain before anything is allocated; a bad one marks
// the data corrupted and reads as empty.
class BinaryReadTransfer
{
public:
    BinaryReadTransfer(CacheReader& reader, int options = 0)
        : m_Reader(reader)
        , m_Options(options)
    {
    }

    static constexpr bool IsReading() { return true; }
    static constexpr bool IsWriting() { return false; }
    static constexpr bool IsTypeTree() { return false; }
    int GetOptions() const { return m_Options; }
    CacheReader& GetCacheReader() { return m_Reader; }
    bool HasError() const { return m_Reader.HasError(); }

    template <class T>
    void Transfer(T& data, const char* name, int metaFlags = 0)
    {
        if constexpr (SerializeTraits<T>::kIsBasic)
            ReadBasic(data);
        else
            SerializeTraits<T>::Transfer(data, *this);
    }
    template <class T>
    void TransferWithTypeString(T& data, const char* name, const char* typeName, int metaFlags = 0)
    {
        static_assert(SerializeTraits<T>::kIsBasic, "only basic values take a type name of the caller's choice");
        ReadBasic(data);
    }
    void Transfer(std::string& data, const char* name, int metaFlags = 0)
    {
        size_t length = ReadCount(1);
        data.resize(length);
        if (length)
            m_Reader.Read(&data[0], length);
        Align();
    }
    template <class T, class A>
    void Transfer(std::vector<T, A>& data, const char* name, int metaFlags = 0)
    {
        static_assert(!std::is_same<T, bool>::value, "a vector of bool has no byte layout to read");
        if constexpr (SerializeTraits<T>::kIsBasic)
        {
            size_t count = ReadCount(sizeof(T));
            data.resize(count);
            if (count)
                m_Reader.Read(data.data(), count * sizeof(T));
            if constexpr (std::is_same<T, unsigned char>::value)
                Align(); // a byte vector aligns after its bytes, as a string does
        }
        else
        {
            // Grown element by element: memory stays in proportion to the
            // bytes actually read, and a read that runs out stops the loop.
            size_t count = ReadCount(1);
            data.clear();
            for (size_t i = 0; i < count && !m_Reader.HasError(); ++i)
            {
                data.emplace_back();
                Transfer(data.back(), "data");
            }
        }
    }
    template <class K, class V, class C, class A>
    void Transfer(std::map<K, V, C, A>& data, const char* name, int metaFlags = 0)
    {
        size_t count = ReadCount(1);
        data.clear();
        for (size_t i = 0; i < count && !m_Reader.HasError(); ++i)
        {
            std::pair<K, V> entry{};
            Transfer(entry.first, "first");
            Transfer(entry.second, "second");
            data.insert(std::move(entry));
        }
    }
    template <class T, class C, class A>
    void Transfer(std::set<T, C, A>& data, const char* name, int metaFlags = 0)
    {
        size_t count = ReadCount(1);
        data.clear();
        for (size_t i = 0; i < count && !m_Reader.HasError(); ++i)
        {
            T element{};
            Transfer(element, "data");
            data.insert(std::move(element));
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
        data.SetInstanceID(ReadReference());
    }
    template <class T>
    void Transfer(LazyPtr<T>& data, const char* name, int metaFlags = 0)
    {
        data.SetInstanceID(ReadReference());
    }

    // Reads the size and the bytes, then aligns; a size of 0 ends the field
    // without alignment.
    void TransferTypelessData(std::vector<unsigned char>& data, const char* name, int metaFlags = 0);
    // The same, skipping the bytes.
    void SkipTypelessData(const char* name);
    void TransferEmptyNode(const void* address, const char* name, const char* typeName, int metaFlags = 0) {}

    // A count from the data checked against the bytes that remain (at least
    // minElementSize bytes each); 0, with the data marked corrupted, when it
    // is negative or does not fit. For records that read their own arrays.
    size_t ReadArrayCount(size_t minElementSize) { return ReadCount(minElementSize); }
    // Marks the data corrupted with a detail that names the field at fault.
    void ReportInvalidField(const std::string& detail) { m_Reader.ReportCorrupted(detail.c_str()); }

    void Align() { m_Reader.Align4(); }
    void SetVersion(int version) {}
    void AddMetaFlag(int flags) {}

    // Resource images of the file being read (null when absent).
    void SetResourceImages(ResourceImage* gpu, ResourceImage* normal, ResourceImage* streaming)
    {
        m_ResourceImages[kGPUResourceImage] = gpu;
        m_ResourceImages[kResourceImage] = normal;
        m_ResourceImages[kStreamingResourceImage] = streaming;
    }
    void SelectResourceImage(ResourceImageGroup group)
    {
        m_CurrentResourceImage = unsigned(group) < kResourceImageGroupCount ? m_ResourceImages[group] : nullptr;
    }
    // The bytes [offset, offset + size) of the current resource image, or null
    // (reported) when there is no image or the range is not inside it.
    const unsigned char* GetResourceImagePointer(size_t offset, size_t size);
    void DescribeStreamedData(size_t offset, size_t size, StreamedResource& out) const;
    // Whether the field being read keeps its bytes in the selected resource
    // image; a field that takes them detaches the image.
    bool HasResourceImageAttached() const { return m_CurrentResourceImage != nullptr; }
    void DetachResourceImage() { m_CurrentResourceImage = nullptr; }

private:
    template <class T>
    void ReadBasic(T& data)
    {
        if constexpr (std::is_same<T, bool>::value)
        {
            // A bool is one byte in the data; any value other than 0 or 1
            // there would be an invalid bool in memory, so it is normalised.
            uint8_t byte = 0;
            m_Reader.ReadValue(byte);
            data = byte != 0;
        }
        else
            m_Reader.ReadValue(data);
    }

    // A count or length from the data, checked against the bytes that remain
    // (at least minElementSize bytes each); 0 when it does not fit.
    size_t ReadCount(size_t minElementSize);
    int ReadReference();

    CacheReader& m_Reader;
    int m_Options;
    ResourceImage* m_CurrentResourceImage = nullptr;
    ResourceImage* m_ResourceImages[kResourceImageGroupCount] = {nullptr, nullptr, nullptr};
};

} // namespace Mirel
