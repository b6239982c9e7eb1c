/*
 * Sums the seconds between paired on and off calls, where a repeated on restarts the interval, and
 * scales the same clock to nanoseconds.
 */
#include "Runtime/GfxDevice/GfxDeviceStats.h"
#include "Runtime/Utilities/MonotonicClock.h"

namespace Mirel
{

void GfxDeviceStats::SetTimingActive(bool on)
{
    timingActive = on;
    if (on)
        timingStart = GetSecondsSinceStartup();
    else
        timingSeconds += float(GetSecondsSinceStartup() - timingStart);
}

uint64_t GetGfxTimestamp()
{
    return uint64_t(GetSecondsSinceStartup() * 1e9);
}

} // namespace Mirel
