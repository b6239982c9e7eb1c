#pragma once

// The process's monotonic clock. Everything that measures real time reads
// GetSecondsSinceStartup; code that paces itself against it sleeps through
// the same clock, so that tests can install a fake one and run without real
// waiting.

namespace Mirel
{

class MonotonicClock
{
public:
    virtual ~MonotonicClock() {}
    // Seconds since the clock's first reading.
    virtual double GetSecondsSinceStartup() = 0;
    // Blocks the calling thread for about the given seconds; nothing for 0 or less.
    virtual void Sleep(double seconds) = 0;
};

// The clock in use: the installed one, else the kernel's CLOCK_MONOTONIC.
MonotonicClock& GetMonotonicClock();
// Installs a clock (null restores the real one) and returns the previous
// override, or null. The caller keeps ownership.
MonotonicClock* SetMonotonicClock(MonotonicClock* clock);

// Seconds since the first call in the process (double precision).
inline double GetSecondsSinceStartup()
{
    return GetMonotonicClock().GetSecondsSinceStartup();
}

} // namespace Mirel
