#pragma once

// A monotonic clock under the test's control. Installed for its lifetime
// (and usable directly where a clock is passed in): readings return the set
// time; sleeps advance it by the requested seconds (plus an optional
// overshoot) and are recorded. Any thread may read, sleep on and move it.

#include "Runtime/Utilities/MonotonicClock.h"

#include <mutex>
#include <vector>

namespace Mirel
{

class FakeClock : public MonotonicClock
{
public:
    explicit FakeClock(double start = 0.0)
        : m_Now(start)
    {
        m_Previous = SetMonotonicClock(this);
    }
    ~FakeClock() override { SetMonotonicClock(m_Previous); }
    FakeClock(const FakeClock&) = delete;
    FakeClock& operator=(const FakeClock&) = delete;

    double GetSecondsSinceStartup() override
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        ++m_Readings;
        return m_Now;
    }
    void Sleep(double seconds) override
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        m_Sleeps.push_back(seconds);
        if (seconds > 0.0)
            m_Now += seconds + m_SleepOvershoot;
    }

    void Set(double now)
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        m_Now = now;
    }
    void Advance(double seconds)
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        m_Now += seconds;
    }
    double Now() const
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        return m_Now;
    }
    // How often it was read so far, safe while another thread reads it.
    long Readings() const
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        return m_Readings;
    }
    // The sleeps so far, safe while another thread sleeps on the clock.
    std::vector<double> Sleeps() const
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        return m_Sleeps;
    }

    // Added to every sleep, to model a scheduler that wakes late.
    double m_SleepOvershoot = 0.0;
    // Read directly only while no other thread uses the clock.
    std::vector<double> m_Sleeps;
    long m_Readings = 0;

private:
    mutable std::mutex m_Lock;
    double m_Now;
    MonotonicClock* m_Previous;
};

} // namespace Mirel
