#pragma once

#include <cstddef>

namespace Mirel
{

// The interface every engine allocator implements. Containers ask
// ShouldFallBack before they allocate and OwnsBlock before they free.
class BaseAllocator
{
public:
    virtual ~BaseAllocator() {}
    virtual void* Allocate(size_t size) = 0;
    virtual void Deallocate(void* p) = 0;
    // True asks the container to take the storage from the default allocator.
    virtual bool ShouldFallBack(size_t count, const void* hint) = 0;
    // False asks the container to hand the storage back to the default allocator.
    virtual bool OwnsBlock(const void* p, size_t count) = 0;
};

// The C heap. One process-wide instance.
class MirelDefaultAllocator : public BaseAllocator
{
public:
    void* Allocate(size_t size) override;
    void Deallocate(void* p) override;
    bool ShouldFallBack(size_t, const void*) override { return false; }
    bool OwnsBlock(const void*, size_t) override { return true; }
};

MirelDefaultAllocator& GetDefaultAllocator();

} // namespace Mirel
