/*
 * Lets standard containers draw storage from a BaseAllocator, moving single blocks to the default
 * allocator when the chosen one asks for it. The adaptor holds only a pointer, so the allocator
 * must outlive the containers that use it.
 */
#pragma once

#include "Runtime/Utilities/BaseAllocator.h"

#include <cstddef>
#include <new>

namespace Mirel
{

// Standard-container allocator over a BaseAllocator: a container that belongs
// to an object takes its storage from that object's allocator; one without an
// owner uses the default allocator.
template <typename T>
class AllocatorAdaptor
{
public:
    typedef T value_type;

    AllocatorAdaptor() noexcept
        : m_Allocator(&GetDefaultAllocator())
    {
    }
    explicit AllocatorAdaptor(BaseAllocator* allocator) noexcept
        : m_Allocator(allocator ? allocator : &GetDefaultAllocator())
    {
    }
    // Containers convert the adaptor to their internal node types; the copy must share the
    // allocator so that it compares equal and can free the same blocks.
    template <typename U>
    AllocatorAdaptor(const AllocatorAdaptor<U>& other) noexcept
        : m_Allocator(other.GetAllocator())
    {
    }

    T* allocate(size_t count)
    {
        BaseAllocator* allocator = m_Allocator;
        if (allocator->ShouldFallBack(count, nullptr))
            allocator = &GetDefaultAllocator();
        void* p = allocator->Allocate(count * sizeof(T));
        if (!p)
            throw std::bad_alloc();
        return static_cast<T*>(p);
    }

    void deallocate(T* p, size_t count)
    {
        // Allocation may have fallen back, so ownership is asked block by block; count is in
        // elements here and in ShouldFallBack, in bytes for Allocate.
        if (m_Allocator->OwnsBlock(p, count))
            m_Allocator->Deallocate(p);
        else
            GetDefaultAllocator().Deallocate(p);
    }

    BaseAllocator* GetAllocator() const { return m_Allocator; }

    template <typename U>
    bool operator==(const AllocatorAdaptor<U>& other) const
    {
        return m_Allocator == other.GetAllocator();
    }
    template <typename U>
    bool operator!=(const AllocatorAdaptor<U>& other) const
    {
        return m_Allocator != other.GetAllocator();
    }

private:
    BaseAllocator* m_Allocator;
};

} // namespace Mirel
