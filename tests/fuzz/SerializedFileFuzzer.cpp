// Opens the input as a serialized file held in memory and reads every object
// in it. Any crash, sanitizer report or leak is a fault of the reader.

#include "FuzzSupport.h"
#include "Runtime/Serialize/MemoryCacherReadBlocks.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Serialize/SerializeTestSupport.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace Mirel;
    static bool initialized = false;
    if (!initialized)
    {
        initialized = true;
        RegisterSerializeTestClasses();
        MirelFuzz::SilenceLog();
    }

    std::vector<unsigned char> bytes(data, data + size);
    bytes.push_back(0);
    std::vector<unsigned char*> blocks;
    for (size_t at = 0; at < size; at += MemoryCacherReadBlocks::kBlockSize)
        blocks.push_back(bytes.data() + at);
    blocks.push_back(nullptr);

    SerializedFile file;
    if (!file.InitializeFromMemory("fuzz", blocks.data(), size, 0, 0))
        return 0;
    MirelFuzz::ReadAndDestroyEveryObject(file);
    return 0;
}
