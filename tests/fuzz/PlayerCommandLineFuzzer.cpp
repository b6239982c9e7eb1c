// Reads the input as the player's arguments, split at NUL bytes as the
// kernel splits them. Whatever is accepted must be within the bounds the
// player relies on.

#include "Classes/PlayerCommandLine.h"
#include "FuzzSupport.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace PlayerCommandLineFuzzer
{

int TestOneInput(const uint8_t* data, size_t size)
{
    // The layers' records the code under test reaches, as the player makes them.
    MirelFuzz::InstallLayersOnce();
    using namespace Mirel;
    std::vector<std::string> arguments(1);
    for (size_t i = 0; i < size; ++i)
    {
        if (data[i] == 0)
            arguments.emplace_back();
        else
            arguments.back() += char(data[i]);
    }
    PlayerOptions options;
    std::string error;
    const PlayerCommandLineResult result = ParsePlayerCommandLine(arguments, options, error);
    const bool bounded = options.width >= 1 && options.width <= kPlayerMaxResolution && options.height >= 1 &&
                         options.height <= kPlayerMaxResolution && options.fixedFps >= 0 &&
                         options.quitAfterFrames >= 0;
    if ((result == kPlayerCommandLineRun && !bounded) || (result == kPlayerCommandLineError && error.empty()))
    {
        std::fprintf(stderr, "accepted out of bounds, or refused without a reason\n");
        std::abort();
    }
    (void)GetPlayerUsageText();
    return 0;
}

const MirelFuzz::FuzzTarget kTarget("fuzz_PlayerCommandLine", &TestOneInput);

} // namespace PlayerCommandLineFuzzer
