// Parses the input as an accelerometer replay file and plays what was
// accepted on a clock that jumps from sample to sample.

#include "FuzzSupport.h"
#include "Platform/os/OSAccelerometer.h"
#include "Runtime/Utilities/MonotonicClock.h"
#include "tests/support/FakeClock.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace AccelerometerReplayFuzzer
{

int TestOneInput(const uint8_t* data, size_t size)
{
    // The layers' records the code under test reaches, as the player makes them.
    MirelFuzz::InstallLayersOnce();
    using namespace Mirel;
    FakeClock clock;
    OSAccelerometer accelerometer(clock);
    std::string error;
    if (!accelerometer.ParseReplay(std::string(reinterpret_cast<const char*>(data), size), error))
    {
        if (error.empty())
        {
            std::fprintf(stderr, "a refused replay without a reason\n");
            std::abort();
        }
        return 0;
    }
    int delivered = 0;
    accelerometer.SetDelegate(
        [&](const OSAccelerometerSample& sample)
        {
            if (!std::isfinite(sample.x) || !std::isfinite(sample.y) || !std::isfinite(sample.z))
            {
                std::fprintf(stderr, "a replayed reading that is not a number\n");
                std::abort();
            }
            ++delivered;
        });
    accelerometer.SetUpdateInterval(0.0);
    // A bounded number of polls, whatever the timestamps say.
    for (int i = 0; i < 64; ++i)
    {
        accelerometer.Poll();
        clock.Sleep(0.25 * i);
    }
    if (delivered == 0)
    {
        std::fprintf(stderr, "an accepted replay that delivers nothing\n");
        std::abort();
    }
    return 0;
}

const MirelFuzz::FuzzTarget kTarget("fuzz_AccelerometerReplay", &TestOneInput);

} // namespace AccelerometerReplayFuzzer
