// Linked into the benchmarks of a tree that builds them only to check that
// they compile (MIREL_BENCHMARKS_UNOPTIMISED): their own code is then
// unoptimised, and whoever runs one is told before any figure is printed.

#include <cstdio>

namespace
{
struct UnoptimisedNotice
{
    UnoptimisedNotice()
    {
        std::fputs("warning: this benchmark was built unoptimised (MIREL_BENCHMARKS_UNOPTIMISED): its figures mean "
                   "nothing; build it with -DMIREL_BENCHMARKS_UNOPTIMISED=OFF to measure\n",
                   stderr);
    }
} gUnoptimisedNotice;
} // namespace
