#include "Runtime/Utilities/LargePageHeap.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>

namespace Mirel
{

void BackThreadHeapWithLargePages(size_t bytes)
{
#if defined(MADV_HUGEPAGE)
    constexpr uintptr_t kLargePage = uintptr_t(2) << 20;
    void* block = std::malloc(bytes);
    if (block == nullptr)
        return;
    const uintptr_t begin = (uintptr_t(block) + kLargePage - 1) & ~(kLargePage - 1);
    const uintptr_t end = (uintptr_t(block) + bytes) & ~(kLargePage - 1);
    if (end > begin)
        madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
    std::free(block);
#else
    (void)bytes;
#endif
}

} // namespace Mirel
