#pragma once

// The absolute time and the sleep that the shell's frame pacing reads;
// injectable so that pacing runs on a fake clock in tests.

namespace Mirel
{

class OSClock
{
public:
    virtual ~OSClock() {}
    // Seconds on a monotonic clock.
    virtual double Now() = 0;
    virtual void Sleep(double seconds) = 0;
};

// The machine's monotonic clock and nanosleep.
OSClock& GetSystemClock();

} // namespace Mirel
