// Writes the input to a file and opens it as a resource image; the input's
// first words, read as (offset, size) pairs, are the ranges that objects ask
// for. Any crash, sanitizer report, leak or unbounded memory is a fault.

#include "FuzzSupport.h"
#include "Runtime/Serialize/ResourceImage.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace ResourceImageFuzzer
{

int TestOneInput(const uint8_t* data, size_t size)
{
    // The layers' records the code under test reaches, as the player makes them.
    MirelFuzz::InstallLayersOnce();
    using namespace Mirel;
    MirelFuzz::SilenceLog();
    const std::string path = MirelFuzz::ScratchFolder() + "/fuzz.resourceImage";
    if (!MirelFuzz::WriteInputFile(path, data, size))
        return 0;
    ResourceImage image;
    if (!image.Load(path, false))
        return 0;
    const size_t pairs = size / 8 < 16 ? size / 8 : 16;
    for (size_t i = 0; i < pairs; ++i)
    {
        uint32_t offset;
        uint32_t length;
        std::memcpy(&offset, data + i * 8, 4);
        std::memcpy(&length, data + i * 8 + 4, 4);
        if (const unsigned char* bytes = image.GetRange(offset, length))
        {
            // Every byte of a granted range must be readable.
            volatile unsigned char sum = 0;
            for (uint32_t at = 0; at < length; ++at)
                sum = sum + bytes[at];
        }
    }
    return 0;
}

const MirelFuzz::FuzzTarget kTarget("fuzz_ResourceImage", &TestOneInput);

} // namespace ResourceImageFuzzer
