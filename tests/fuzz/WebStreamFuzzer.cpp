// Feeds the input to a web stream as a download, in pieces whose sizes the
// first bytes choose, and counts its levels as the frame would. Any crash,
// hang, sanitizer report or leak is a fault of the header reader, the
// decoder or the pipeline.
// With MIREL_FUZZ_WRITE_SEEDS=folder the target first writes a few streams
// (one level, three levels, version 1) into that folder (tools/fuzz.sh seeds
// with them).

#include "FuzzSupport.h"
#include "Runtime/WebStream/MirelWebStream.h"
#include "tests/support/WebStreamFixtures.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace WebStreamFuzzer
{

namespace
{

void WriteSeed(const std::string& folder, const char* name, uint16_t piece, const std::string& stream)
{
    if (FILE* file = std::fopen((folder + "/" + name).c_str(), "wb"))
    {
        const unsigned char size[2] = {static_cast<unsigned char>(piece >> 8), static_cast<unsigned char>(piece)};
        std::fwrite(size, 1, 2, file);
        std::fwrite(stream.data(), 1, stream.size(), file);
        std::fclose(file);
    }
}

} // namespace

int Initialize(int*, char***)
{
    using namespace Mirel;
    if (const char* folder = std::getenv("MIREL_FUZZ_WRITE_SEEDS"))
    {
        WriteSeed(folder, "one-level", 999, BuildWebStream({{"mainData", std::string(3000, 'm')}, {"level0", "abc"}}));
        WebStreamLayout levels;
        levels.levelsNeeded = 2;
        levels.levelEnds = {40, 1000, 2030};
        WriteSeed(folder, "three-levels", 0,
                  BuildWebStream({{"a", std::string(1000, 'a')}, {"b", NoiseBytes(1000, 1)}}, levels));
        WebStreamLayout old;
        old.streamVersion = 1;
        WriteSeed(folder, "version-one", 16, BuildWebStream({{"x", "y"}}, old));
    }
    return 0;
}

int TestOneInput(const uint8_t* data, size_t size)
{
    // The layers' records the code under test reaches, as the player makes them.
    MirelFuzz::InstallLayersOnce();
    using namespace Mirel;
    static bool initialized = false;
    if (!initialized)
    {
        initialized = true;
        MirelFuzz::SilenceLog();
    }
    if (size < 2)
        return 0;
    // Piece sizes from 1 byte to 64 KB.
    const size_t piece = 1 + ((size_t(data[0]) << 8 | data[1]) & 0xffff);
    data += 2;
    size -= 2;

    // A stream may declare (and its LZMA data legitimately produce) up to the
    // decoder's cap of output; what is fuzzed is the reading, so inputs that
    // declare more than 4 MB are left out: they would spend seconds copying.
    WebStreamHeader header;
    if (ParseWebStreamHeader(header, data, data + size) == kWebStreamHeaderComplete &&
        uint64_t(header.headerSize) + 9 <= size)
    {
        const uint8_t* sizeField = data + header.headerSize + 5;
        const uint32_t declared = uint32_t(sizeField[0]) | (uint32_t(sizeField[1]) << 8) |
                                  (uint32_t(sizeField[2]) << 16) | (uint32_t(sizeField[3]) << 24);
        if (declared > (4u << 20))
            return 0;
    }

    MirelWebStream* stream = new MirelWebStream(nullptr, 0);
    stream->Retain();
    size_t at = 0;
    do
    {
        const size_t length = size - at < piece ? size - at : piece;
        stream->FeedDownloadData(data + at, length, at + length == size);
        at += length;
        UpdateWebStreams();
    } while (at < size);
    stream->WaitForDecompression();
    stream->Release();
    return 0;
}

const MirelFuzz::FuzzTarget kTarget("fuzz_WebStream", &TestOneInput, &Initialize);

} // namespace WebStreamFuzzer
