/*
 * Shared plumbing that carries a target's raw bytes to the code under test, either as a file on
 * disk or as a serialized file spread over memory blocks. The memory route opens the file first
 * and passes it to the object loop only when opening succeeded. The one-time setups each keep a
 * function-local flag, so a target may call them for every input.
 */
#include "FuzzSupport.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Serialize/MemoryCacherReadBlocks.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Utilities/LayerState.h"
#include "Runtime/Utilities/LogAssert.h"
#include "tests/support/PlayerLayers.h"
#include "tests/support/ScratchFolder.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <vector>

namespace MirelFuzz
{

namespace
{
void IgnoreLog(const std::string&, const std::string&, int)
{
}
} // namespace

void SilenceLog()
{
    static bool silenced = false;
    if (silenced)
        return;
    silenced = true;
    Mirel::SetLogCallback(&IgnoreLog, true);
    // Millions of reports of damaged input: keep them off the console.
    if (FILE* sink = std::fopen("/dev/null", "w"))
        Mirel::SetConsoleOutputStream(sink);
}

void InstallLayersOnce()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    Mirel::InstallLinkedPlayerLayers();
}

const std::string& ScratchFolder()
{
    // Removed with everything in it when the fuzzer exits.
    static const Mirel::ScratchFolder folder;
    // With an empty path, a caller's "/level0" would land in the root folder, so the process stops
    // here.
    if (folder.Path().empty())
        std::abort();
    return folder.Path();
}

bool WriteInputFile(const std::string& path, const uint8_t* data, size_t size)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    const bool written = std::fwrite(data, 1, size, file) == size;
    // The close comes first so that the file is closed even after a short write, and a failure
    // reported only at closing still counts.
    return std::fclose(file) == 0 && written;
}

void ReadAndDestroyEveryObject(Mirel::SerializedFile& file)
{
    std::vector<int> ids;
    file.CollectLocalIDs(ids);
    for (int id : ids)
    {
        Mirel::Object* object = nullptr;
        file.ReadObject(id, 0, Mirel::kCreateObjectDefault, true, nullptr, object);
        if (object)
            Mirel::DestroySingleObject(object);
    }
}

void ReadSerializedFileInMemory(const uint8_t* data, size_t size)
{
    std::vector<unsigned char> bytes(data, data + size);
    // Added before the block pointers are taken, since growing the vector could move its bytes.
    // The size passed on leaves it out.
    bytes.push_back(0);
    std::vector<unsigned char*> blocks;
    for (size_t at = 0; at < size; at += Mirel::MemoryCacherReadBlocks::kBlockSize)
        blocks.push_back(bytes.data() + at);
    // An input of two and a half blocks gives three pointers and this null; an empty input gives
    // the null alone.
    blocks.push_back(nullptr);

    Mirel::SerializedFile file;
    if (file.InitializeFromMemory("fuzz", blocks.data(), size, 0, 0))
        ReadAndDestroyEveryObject(file);
}

} // namespace MirelFuzz
