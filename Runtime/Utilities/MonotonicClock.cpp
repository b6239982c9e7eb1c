#include "Runtime/Utilities/MonotonicClock.h"

#include "Runtime/Threads/Thread.h"

#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <ctime>

namespace Mirel
{

namespace
{

// Nanoseconds of CLOCK_MONOTONIC, or -1 when the clock cannot be read.
int64_t ReadMonotonicNanoseconds()
{
    timespec now;
    if (clock_gettime(CLOCK_MONOTONIC, &now) != 0)
        return -1;
    return int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
}

class RealMonotonicClock : public MonotonicClock
{
public:
    double GetSecondsSinceStartup() override
    {
        // The start reading is taken once, thread-safely, on the first call.
        static const int64_t start = ReadMonotonicNanoseconds();
        int64_t now = ReadMonotonicNanoseconds();
        // A clock that cannot be read leaves every reading at 0: time stands still.
        if (start < 0 || now < 0)
            return 0.0;
        return double(uint64_t(now - start)) * 0.000000001;
    }

    // The thread layer owns the one real sleep.
    void Sleep(double seconds) override
    {
        if (seconds > 0.0)
            Thread::Sleep(seconds);
    }
};

RealMonotonicClock gRealClock;
std::atomic<MonotonicClock*> gOverride{nullptr};

} // namespace

MonotonicClock& GetMonotonicClock()
{
    MonotonicClock* clock = gOverride.load(std::memory_order_acquire);
    return clock ? *clock : gRealClock;
}

MonotonicClock* SetMonotonicClock(MonotonicClock* clock)
{
    return gOverride.exchange(clock, std::memory_order_acq_rel);
}

} // namespace Mirel
