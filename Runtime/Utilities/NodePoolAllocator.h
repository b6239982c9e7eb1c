#pragma once

// A std allocator for node-based containers that are filled and emptied all
// the time: single nodes of one type come from a pool of their own (blocks
// of the node's size, in 32 KB bubbles), created on first use and released
// at exit; any other request goes to the heap.

#include "Runtime/Utilities/MemoryPool.h"

#include <cstddef>
#include <new>

namespace Mirel
{

template <typename T>
class NodePoolAllocator
{
public:
    typedef T value_type;

    NodePoolAllocator() noexcept {}
    template <typename U>
    NodePoolAllocator(const NodePoolAllocator<U>&) noexcept
    {
    }

    T* allocate(size_t count)
    {
        if (count == 1)
            return static_cast<T*>(GetPool().AllocateBlock());
        return static_cast<T*>(::operator new(count * sizeof(T)));
    }
    void deallocate(T* p, size_t count)
    {
        if (count == 1)
            GetPool().Deallocate(p);
        else
            ::operator delete(p);
    }

    template <typename U>
    bool operator==(const NodePoolAllocator<U>&) const
    {
        return true;
    }
    template <typename U>
    bool operator!=(const NodePoolAllocator<U>&) const
    {
        return false;
    }

private:
    static MemoryPool& GetPool()
    {
        static MemoryPool pool(sizeof(T) < MemoryPool::kMinBlockSize ? MemoryPool::kMinBlockSize : unsigned(sizeof(T)),
                               32768);
        return pool;
    }
};

} // namespace Mirel
