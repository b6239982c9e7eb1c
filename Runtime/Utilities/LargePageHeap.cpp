#include "Runtime/Utilities/LargePageHeap.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>

namespace Mirel
{

LargePageHeapStretch::LargePageHeapStretch(size_t bytes)
{
#if defined(MADV_HUGEPAGE)
    constexpr uintptr_t kLargePage = uintptr_t(2) << 20;
    void* block = std::malloc(bytes);
    if (block == nullptr)
        return;
    const uintptr_t begin = (uintptr_t(block) + kLargePage - 1) & ~(kLargePage - 1);
    const uintptr_t end = (uintptr_t(block) + bytes) & ~(kLargePage - 1);
    const bool marked = end > begin && madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE) == 0;
    std::free(block);
    // Freed, the block is the heap's free top again: a piece of it as long
    // as the way to the first large page takes the block's place, and what
    // is carved next begins there.
    if (marked && begin > uintptr_t(block))
        m_Gap = std::malloc(begin - uintptr_t(block));
#else
    (void)bytes;
#endif
}

LargePageHeapStretch::~LargePageHeapStretch()
{
    std::free(m_Gap);
}

} // namespace Mirel
