// Writes the input to a file and opens it as a serialized file on disk,
// through the file cache with the block size and block limit the player uses
// (so that objects straddle blocks), then reads every object in it. Any
// crash, sanitizer report or leak is a fault of the reader.

#include "FuzzSupport.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Serialize/SerializeTestSupport.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace SerializedFileOnDiskFuzzer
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
    const std::string path = MirelFuzz::ScratchFolder() + "/fuzz.assets";
    if (!MirelFuzz::WriteInputFile(path, data, size))
        return 0;

    // Small blocks and a limit of two, as in the player, only smaller: the
    // inputs stay short, and every block edge is a path of its own.
    SerializedFile file;
    if (!file.InitializeFromFile(path, 256, 2, 0))
        return 0;
    MirelFuzz::ReadAndDestroyEveryObject(file);
    return 0;
}

const MirelFuzz::FuzzTarget kTarget("fuzz_SerializedFileOnDisk", &TestOneInput);

} // namespace SerializedFileOnDiskFuzzer
