#pragma once

// A monotonic clock under the test's control. Installed for its lifetime:
// readings return the set time; sleeps advance it by the requested seconds
// (plus an optional overshoot) and are recorded.

#include "Runtime/Utilities/MonotonicClock.h"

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
        ++m_Readings;
        return m_Now;
    }
    void Sleep(double seconds) override
    {
        m_Sleeps.push_back(seconds);
        if (seconds > 0.0)
            m_Now += seconds + m_SleepOvershoot;
    }

    void Set(double now) { m_Now = now; }
    void Advance(double seconds) { m_Now += seconds; }
    double Now() const { return m_Now; }

    // Added to every sleep, to model a scheduler that wakes late.
    double m_SleepOvershoot = 0.0;
    std::vector<double> m_Sleeps;
    long m_Readings = 0;

private:
    double m_Now;
    MonotonicClock* m_Previous;
};

} // namespace Mirel
