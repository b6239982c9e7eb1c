#include "Runtime/Utilities/BaseAllocator.h"

#include <cstdlib>

namespace Mirel
{

void* MirelDefaultAllocator::Allocate(size_t size)
{
    return malloc(size);
}

void MirelDefaultAllocator::Deallocate(void* p)
{
    free(p);
}

MirelDefaultAllocator& GetDefaultAllocator()
{
    // Never destroyed: objects may be freed through it during static destruction.
    static MirelDefaultAllocator* allocator = new MirelDefaultAllocator();
    return *allocator;
}

} // namespace Mirel
