// Preloaded into a player under test: every write() call made through the C
// library's entry point fails with ENOSPC, as on a disk that is full from
// the start. A sound server client's wake-up writes fail with it, which is
// what the player must survive.

#include <cerrno>
#include <cstddef>
#include <sys/types.h>

extern "C" ssize_t write(int, const void*, size_t)
{
    errno = ENOSPC;
    return -1;
}
