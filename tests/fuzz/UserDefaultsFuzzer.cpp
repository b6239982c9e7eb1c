// Parses the input as a user defaults file. Whatever reads (the good lines
// of a damaged text too) must write back to a text that reads the same: the
// values survive a round trip.

#include "FuzzSupport.h"
#include "PlatformDependent/iPhonePlayer/UserDefaults.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

namespace UserDefaultsFuzzer
{

int TestOneInput(const uint8_t* data, size_t size)
{
    // The layers' records the code under test reaches, as the player makes them.
    MirelFuzz::InstallLayersOnce();
    using namespace Mirel;
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::map<std::string, UserDefaults::Value> values;
    int badLine = 0;
    if (!UserDefaults::Parse(text, &values, &badLine) && badLine < 1)
    {
        std::fprintf(stderr, "a damaged text without the number of its bad line\n");
        std::abort();
    }
    // Compared as text: a NaN read from the file is not equal to itself.
    const std::string written = UserDefaults::Serialize(values);
    std::map<std::string, UserDefaults::Value> reread;
    if (!UserDefaults::Parse(written, &reread, &badLine) || UserDefaults::Serialize(reread) != written)
    {
        std::fprintf(stderr, "the values do not survive writing and reading again\n");
        std::abort();
    }
    return 0;
}

const MirelFuzz::FuzzTarget kTarget("fuzz_UserDefaults", &TestOneInput);

} // namespace UserDefaultsFuzzer
