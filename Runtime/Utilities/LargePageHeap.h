#pragma once

// On a virtual machine every page the process touches for the first time is
// a fault that costs tens of microseconds, several times the cost of
// clearing the page itself: megabytes of fresh heap cost tens of
// milliseconds. A stretch of heap that is about to be filled is better
// backed by the system's large pages (2 MB, one fault each), where the
// system has them.

#include <cstddef>

namespace Mirel
{

// Large pages under the next `bytes` of the calling thread's heap, for as
// long as it lives: a block of that size is taken from the allocator,
// marked for large pages and given back, so that the allocations after it
// are carved from the same memory. The large page under the block's start
// is partly in use already (small pages) and would stay so: the allocations
// after it start at the next large page, the gap before it held until the
// stretch ends. Nothing is touched: pages come into the process only as they
// are used, 2 MB at a time. It does nothing where the allocator hands out a
// block this large as a mapping of its own (which is returned on release)
// or the system has no large pages.
class LargePageHeapStretch
{
public:
    explicit LargePageHeapStretch(size_t bytes);
    ~LargePageHeapStretch();
    LargePageHeapStretch(const LargePageHeapStretch&) = delete;
    LargePageHeapStretch& operator=(const LargePageHeapStretch&) = delete;

private:
    void* m_Gap = nullptr;
};

} // namespace Mirel
