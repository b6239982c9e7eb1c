/*
 * Supplies monotonic time and sleeping through one shared object, made on the first call to
 * GetSystemClock.
 */
#include "Platform/os/OSClock.h"

#include <cerrno>
#include <ctime>

namespace Mirel
{

namespace
{

class SystemClock : public OSClock
{
public:
    double Now() override
    {
        timespec now;
        clock_gettime(CLOCK_MONOTONIC, &now);
        return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
    }

    void Sleep(double seconds) override
    {
        // Written as a negation so that NaN returns too.
        if (!(seconds > 0.0))
            return;
        timespec wait;
        wait.tv_sec = time_t(seconds);
        wait.tv_nsec = long((seconds - double(wait.tv_sec)) * 1e9);
        // A signal leaves the unslept time in wait, so the loop sleeps just the remainder.
        while (nanosleep(&wait, &wait) != 0 && errno == EINTR)
        {
        }
    }
};

} // namespace

OSClock& GetSystemClock()
{
    static SystemClock clock;
    return clock;
}

} // namespace Mirel
