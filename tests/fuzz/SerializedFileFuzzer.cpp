// Opens the input as a serialized file held in memory and reads every object
// in it. Any crash, sanitizer report or leak is a fault of the reader.

#include "FuzzSupport.h"
#include "Serialize/SerializeTestSupport.h"

#include <cstddef>
#include <cstdint>

namespace SerializedFileFuzzer
{

int TestOneInput(const uint8_t* data, size_t size)
{
    // The layers' records the code under test reaches, as the player makes them.
    MirelFuzz::InstallLayersOnce();
    using namespace Mirel;
    static bool initialized = false;
    if (!initialized)
    {
        initialized = true;
        RegisterSerializeTestClasses();
        MirelFuzz::SilenceLog();
    }

    MirelFuzz::ReadSerializedFileInMemory(data, size);
    return 0;
}

const MirelFuzz::FuzzTarget kTarget("fuzz_SerializedFile", &TestOneInput);

} // namespace SerializedFileFuzzer
