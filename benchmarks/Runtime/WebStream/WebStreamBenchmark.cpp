// Decoding a 20 MB web stream through the download pipeline (128 KB chunks,
// the decompression thread, memory blocks), beside liblzma alone decoding
// the same compressed bytes into one buffer.

#include "benchmarks/support/BaselineRatio.h"

#include "Runtime/WebStream/MirelWebStream.h"
#include "tests/support/WebStreamFixtures.h"

#include <benchmark/benchmark.h>

#include <lzma.h>

#include <vector>

namespace Mirel
{
namespace
{

// Two generated files are packed into one stream, built once, and both decoders work from its
// bytes. The pipeline side makes a new MirelWebStream per iteration, feeds it everything in one
// call and waits for the decompression. The baseline gives the compressed part to liblzma, with an
// output buffer allocated before timing.
constexpr size_t kStreamBytes = 20 * 1024 * 1024;

// Half text-like, half noise: some of it compresses, some does not.
const std::vector<PackedFileForTest>& Files()
{
    static std::vector<PackedFileForTest> files;
    if (files.empty())
    {
        std::string text;
        // Whole 46-character phrases are added, so the text overshoots its half slightly: 227,952
        // copies make 10,485,792 bytes, 32 more than 10,485,760.
        while (text.size() < kStreamBytes / 2)
            text += "the tower of fifty-four wooden blocks stands; ";
        files.push_back({"mainData", text});
        files.push_back({"level0", NoiseBytes(kStreamBytes / 2, 61)});
    }
    return files;
}

const std::string& Stream()
{
    static const std::string stream = BuildWebStream(Files());
    return stream;
}

// liblzma's raw LZMA1 decoder over the stream's compressed part.
size_t DecodeWithLzmaAlone(const std::string& stream, size_t headerSize, std::vector<uint8_t>& output)
{
    // The part begins with 13 bytes laid out as in the .lzma format: 5 of properties, which become
    // the filter's options, and an 8-byte size. The raw decoder takes no header, so its input
    // starts after them.
    const uint8_t* part = reinterpret_cast<const uint8_t*>(stream.data()) + headerSize;
    lzma_filter filters[2] = {{LZMA_FILTER_LZMA1, nullptr}, {LZMA_VLI_UNKNOWN, nullptr}};
    if (lzma_properties_decode(&filters[0], nullptr, part, 5) != LZMA_OK)
        return 0;
    lzma_stream decoder = LZMA_STREAM_INIT;
    const lzma_ret started = lzma_raw_decoder(&decoder, filters);
    // liblzma allocated the options and leaves them to the caller. The decoder no longer needs
    // them once initialised, and freeing them before the check covers the failure path too.
    free(filters[0].options);
    if (started != LZMA_OK)
        return 0;
    decoder.next_in = part + 13;
    decoder.avail_in = stream.size() - headerSize - 13;
    decoder.next_out = output.data();
    decoder.avail_out = output.size();
    const lzma_ret result = lzma_code(&decoder, LZMA_RUN);
    // Without an end marker the decoder returns LZMA_OK once the output is full, so that counts as
    // success beside LZMA_STREAM_END; other results give 0.
    const size_t produced = result == LZMA_OK || result == LZMA_STREAM_END ? size_t(decoder.total_out) : 0;
    lzma_end(&decoder);
    return produced;
}

void BM_WebStreamDecode(benchmark::State& state)
{
    const std::string& stream = Stream();
    WebStreamHeader header;
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(stream.data());
    ParseWebStreamHeader(header, bytes, bytes + stream.size());
    const size_t uncompressed = PackFiles(Files()).size();
    std::vector<uint8_t> output(uncompressed);

    MirelBench::BaselineRatio ratio;
    for (auto _ : state)
    {
        MirelWebStream* web = new MirelWebStream(nullptr, 0);
        web->Retain();
        web->FeedDownloadData(bytes, stream.size(), true);
        // Decompression runs on its own thread, so the wait must come before IsReady is asked.
        web->WaitForDecompression();
        if (!web->IsReady())
            state.SkipWithError(web->GetError() ? web->GetError() : "not ready");
        web->Release();
    }
    ratio.Report(state, [&] { benchmark::DoNotOptimize(DecodeWithLzmaAlone(stream, header.headerSize, output)); });
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(uncompressed));
}
// Real time is used because the main thread's CPU time would leave out the decompression thread's
// work.
BENCHMARK(BM_WebStreamDecode)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
} // namespace Mirel
