#pragma once

// What the libFuzzer targets share: quiet logging and a scratch folder that
// an input is written into as a file.

#include <cstddef>
#include <cstdint>
#include <string>

namespace Mirel
{
class SerializedFile;
}

namespace MirelFuzz
{

// Every fuzz target is a pair of functions in one program, which the build
// also names fuzz_<Target> for each of them (links to it): a run takes the
// target it is started by. A target's source registers it with a
// namespace-scope FuzzTarget; the initialisation (libFuzzer's, with the
// command line) is optional.
using TestOneInputFunction = int (*)(const uint8_t* data, size_t size);
using InitializeFunction = int (*)(int* argc, char*** argv);

class FuzzTarget
{
public:
    FuzzTarget(const char* name, TestOneInputFunction testOneInput, InitializeFunction initialize = nullptr);
};

// Reads every object of the file (each read is what is fuzzed) and destroys
// what was made.
void ReadAndDestroyEveryObject(Mirel::SerializedFile& file);

// Opens the bytes as a serialized file held in memory, in the memory
// cacher's blocks, and reads every object of it (when it opens).
void ReadSerializedFileInMemory(const uint8_t* data, size_t size);

// Keeps the reports of damaged input off the console. Once per process.
void SilenceLog();

// Installs, once per process, the layers' records in the player's order,
// those of them that this fuzzer links; a fuzzer that makes a layer's record
// of its own (for each input) leaves this out.
void InstallLayersOnce();

// A folder of its own for this process, made on first use.
const std::string& ScratchFolder();

// Writes the bytes to the file (replacing it); false when that failed.
bool WriteInputFile(const std::string& path, const uint8_t* data, size_t size);

} // namespace MirelFuzz
