#pragma once

#include "Runtime/Utilities/MemoryPool.h"

#include <cstddef>
#include <functional>
#include <map>
#include <new>
#include <utility>

namespace Mirel
{

// A file object's name on disk: the persistent manager's file index and the
// object's local identifier inside that file.
struct SerializedObjectIdentifier
{
    int fileIndex = -1;
    int localIdentifier = 0;

    SerializedObjectIdentifier() = default;
    SerializedObjectIdentifier(int file, int local)
        : fileIndex(file)
        , localIdentifier(local)
    {
    }
    bool operator<(const SerializedObjectIdentifier& o) const
    {
        return fileIndex != o.fileIndex ? fileIndex < o.fileIndex : localIdentifier < o.localIdentifier;
    }
    bool operator==(const SerializedObjectIdentifier& o) const
    {
        return fileIndex == o.fileIndex && localIdentifier == o.localIdentifier;
    }
};

// Gives the remapper's map nodes fixed-size blocks of its pool; anything
// larger than a block comes from the heap.
template <class T>
class RemapperPoolAllocator
{
public:
    typedef T value_type;

    explicit RemapperPoolAllocator(MemoryPool* pool)
        : m_Pool(pool)
    {
    }
    template <class U>
    RemapperPoolAllocator(const RemapperPoolAllocator<U>& other)
        : m_Pool(other.m_Pool)
    {
    }

    T* allocate(size_t count)
    {
        if (FitsBlock(count))
        {
            if (void* block = m_Pool->Allocate(sizeof(T)))
                return static_cast<T*>(block);
            throw std::bad_alloc();
        }
        return static_cast<T*>(::operator new(count * sizeof(T)));
    }
    void deallocate(T* pointer, size_t count)
    {
        if (FitsBlock(count))
            m_Pool->Deallocate(pointer);
        else
            ::operator delete(pointer);
    }

    bool operator==(const RemapperPoolAllocator& other) const { return m_Pool == other.m_Pool; }
    bool operator!=(const RemapperPoolAllocator& other) const { return m_Pool != other.m_Pool; }

    MemoryPool* m_Pool;

private:
    bool FitsBlock(size_t count) const
    {
        return count == 1 && sizeof(T) <= m_Pool->GetBlockSize() && alignof(T) <= alignof(void*);
    }
};

// Maps file objects to positive, even instance IDs and back. Every new pair
// gets the highest ID so far + 2. A preallocated range gives all objects of
// one file the IDs start + 2 x local identifier without entering them in the
// maps. Takes no lock: the persistent manager's main mutex guards it.
class Remapper
{
public:
    // Inside an active preallocated range: the preallocated file; otherwise
    // the map. Unknown IDs give (-1, 0) and false.
    bool FindFileAndLocalID(int instanceID, SerializedObjectIdentifier& out) const;
    int GetOrCreateInstanceID(const SerializedObjectIdentifier& identifier);
    // Nothing when absent.
    void Remove(int instanceID);

    int GetHighestInstanceID() const { return m_HighestInstanceID; }
    void SetHighestInstanceID(int highest) { m_HighestInstanceID = highest; }

    // Objects of fileIndex get start + 2 x local identifier while the range is set.
    void SetPreallocatedRange(int fileIndex, int start, int end);
    void ClearPreallocatedRange() { SetPreallocatedRange(-1, 0, 0); }
    bool IsInPreallocatedRange(int instanceID) const
    {
        return m_PreallocatedFileIndex != -1 && instanceID >= m_PreallocatedStart && instanceID <= m_PreallocatedEnd;
    }
    int GetPreallocatedFileIndex() const { return m_PreallocatedFileIndex; }

    size_t GetMappedCount() const { return m_InstanceIDToIdentifier.size(); }

    Remapper();
    Remapper(const Remapper&) = delete;
    Remapper& operator=(const Remapper&) = delete;

private:
    template <class K, class V>
    using PoolMap = std::map<K, V, std::less<K>, RemapperPoolAllocator<std::pair<const K, V>>>;

    // Blocks hold one map node of either map on this machine.
    MemoryPool m_Pool;
    PoolMap<SerializedObjectIdentifier, int> m_IdentifierToInstanceID;
    PoolMap<int, SerializedObjectIdentifier> m_InstanceIDToIdentifier;
    int m_HighestInstanceID = 0;
    int m_PreallocatedStart = 0;
    int m_PreallocatedEnd = 0;
    int m_PreallocatedFileIndex = -1;
};

} // namespace Mirel
