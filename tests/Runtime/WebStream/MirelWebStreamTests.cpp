#include "Runtime/Utilities/LayerState.h"
#include "Runtime/WebStream/CompressedFileStreamMemory.h"
#include "Runtime/WebStream/MirelWebStream.h"
#include "Runtime/WebStream/WWW.h"
#include "Runtime/WebStream/WebStreamInstallation.h"
#include "support/LayerWiringTests.h"
#include "support/WebStreamFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace Mirel
{
namespace
{

// Waits (with a generous bound) until the condition holds, calling the
// frame's update in between.
template <class Condition>
bool WaitFor(Condition condition)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!condition())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        UpdateWebStreams();
        std::this_thread::yield();
    }
    return true;
}

// A stream held by the test: released at the end of the scope.
struct HeldStream
{
    MirelWebStream* stream;
    HeldStream(const char* url = nullptr, int version = 0)
        : stream(new MirelWebStream(url, version))
    {
        stream->Retain();
    }
    ~HeldStream() { stream->Release(); }
    MirelWebStream* operator->() { return stream; }
};

void FeedInPieces(MirelWebStream& stream, const std::string& bytes, size_t piece, bool complete = true)
{
    const uint8_t* data = reinterpret_cast<const uint8_t*>(bytes.data());
    for (size_t at = 0; at < bytes.size(); at += piece)
    {
        const size_t length = std::min(piece, bytes.size() - at);
        stream.FeedDownloadData(data + at, length, complete && at + length == bytes.size());
    }
}

std::string FileBytes(CompressedFileStreamMemory& memory, const CompressedFileEntry& entry)
{
    std::string bytes;
    for (uint64_t at = entry.start; at < entry.end; ++at)
        bytes += char(memory.GetBlocks()[at / CompressedFileStreamMemory::kBlockSize]
                                        [at % CompressedFileStreamMemory::kBlockSize]);
    return bytes;
}

TEST(MirelWebStream, DownloadInPiecesOfAnySizeUnpacksEveryFile)
{
    const std::vector<PackedFileForTest> files = {{"mainData", NoiseBytes(200000, 5)},
                                                  {"level0", std::string(90000, 'z')}};
    const std::string bytes = BuildWebStream(files);
    for (size_t piece : {size_t(1), size_t(MirelWebStream::kChunkSize), bytes.size()})
    {
        HeldStream stream;
        FeedInPieces(*stream.stream, bytes, piece);
        stream->WaitForDecompression();
        ASSERT_EQ(nullptr, stream->GetError()) << "pieces of " << piece;
        EXPECT_TRUE(stream->IsReady());
        auto& memory = static_cast<CompressedFileStreamMemory&>(stream->GetCompressedStream());
        ASSERT_EQ(2u, memory.GetDirectory().size());
        for (size_t i = 0; i < files.size(); ++i)
            EXPECT_TRUE(FileBytes(memory, memory.GetDirectory()[i]) == files[i].bytes) << files[i].name;
    }
}

TEST(MirelWebStream, PartialChunkWaitsUntilFullOrComplete)
{
    const std::string bytes = BuildWebStream({{"noise", NoiseBytes(300000, 6)}});
    ASSERT_GT(bytes.size(), MirelWebStream::kChunkSize);
    HeldStream stream;
    FeedInPieces(*stream.stream, bytes.substr(0, MirelWebStream::kChunkSize - 1), 1, false);
    EXPECT_EQ(1u, stream->GetQueuedChunkCount());
    EXPECT_EQ(MirelWebStream::kChunkSize - 1, stream->GetQueuedBytes());
    EXPECT_FALSE(stream->IsHeaderParsed()) << "a chunk that is not full is not taken";
    FeedInPieces(*stream.stream, bytes.substr(MirelWebStream::kChunkSize - 1, 1), 1, false);
    EXPECT_TRUE(WaitFor([&] { return stream->IsHeaderParsed(); })) << "the full chunk is taken";
    FeedInPieces(*stream.stream, bytes.substr(MirelWebStream::kChunkSize), 1000);
    stream->WaitForDecompression();
    EXPECT_EQ(nullptr, stream->GetError());
    EXPECT_TRUE(stream->IsReady());
}

TEST(MirelWebStream, ReadyOnceTheNeededLevelsAreDecompressed)
{
    // Three levels; the first ends after the directory and file "a".
    const std::vector<PackedFileForTest> files = {
        {"a", NoiseBytes(1000, 7)}, {"b", NoiseBytes(400000, 8)}, {"c", NoiseBytes(400000, 9)}};
    const uint32_t directory = 4 + 3 * (2 + 8);
    WebStreamLayout layout;
    layout.levelsNeeded = 1;
    layout.levelEnds = {directory + 1000, directory + 401000, directory + 801000};
    const std::string bytes = BuildWebStream(files, layout);
    HeldStream stream;
    // Only the first part of the download has arrived: level 1 is complete.
    const size_t firstPart = 3 * MirelWebStream::kChunkSize;
    FeedInPieces(*stream.stream, bytes.substr(0, firstPart), 65536, false);
    ASSERT_TRUE(WaitFor([&] { return stream->IsReady() || stream->GetError(); }));
    EXPECT_EQ(nullptr, stream->GetError());
    EXPECT_GE(stream->GetLevelsAvailable(), 1);
    EXPECT_LT(stream->GetLevelsAvailable(), 3);
    auto& memory = static_cast<CompressedFileStreamMemory&>(stream->GetCompressedStream());
    ASSERT_GE(memory.GetDirectory().size(), 1u);
    EXPECT_EQ("a", memory.GetDirectory()[0].name);
    FeedInPieces(*stream.stream, bytes.substr(firstPart), 65536);
    stream->WaitForDecompression();
    EXPECT_EQ(3, stream->GetLevelsAvailable());
    EXPECT_EQ(3u, memory.GetDirectory().size());
}

TEST(MirelWebStream, FailedStreamsEndWithTheirError)
{
    // 10,000 bytes declared, 9,000 in the LZMA data.
    const std::string nineThousand = PackFiles({{"f", NoiseBytes(9000 - 14, 10)}});
    ASSERT_EQ(9000u, nineThousand.size());
    WebStreamLayout shortLayout;
    shortLayout.levelEnds = {10000};
    const std::string shortStream = WebStreamHeaderBytes(shortLayout, 10000) + CompressedPart(nineThousand, 10000);
    std::string badSignature = BuildWebStream({{"f", "x"}});
    badSignature[3] = 'x';
    // A header size beyond the first chunk: the header cannot lie in it.
    WebStreamLayout padded;
    padded.padding = MirelWebStream::kChunkSize;
    const std::string headerTooLong = BuildWebStream({{"f", "x"}}, padded);

    struct Case
    {
        const char* what;
        std::string bytes;
        const char* error;
    };
    const Case cases[] = {
        {"9,000 of 10,000 bytes", shortStream, "Bad file length."},
        {"not a web stream", badSignature, "Invalid Mirel Web File (Can't parse header)."},
        {"header beyond the first chunk", headerTooLong, "Invalid Mirel Web File (Can't parse header)."},
        {"nothing after the header", WebStreamHeaderBytes({}, 10),
         "Invalid Mirel Web File (Couldn't Decode Properties)."},
    };
    for (const Case& c : cases)
    {
        HeldStream stream;
        FeedInPieces(*stream.stream, c.bytes, 4096);
        stream->WaitForDecompression();
        ASSERT_NE(nullptr, stream->GetError()) << c.what;
        EXPECT_STREQ(c.error, stream->GetError()) << c.what;
        EXPECT_FALSE(stream->IsReady()) << c.what;
    }
}

TEST(MirelWebStream, LevelCountZeroNeverBecomesReady)
{
    WebStreamLayout layout;
    layout.levelsNeeded = 0;
    layout.levelEnds = {};
    const std::string data = PackFiles({{"f", "abc"}});
    // No level table entries at all.
    std::string header = std::string("MirelWeb") + '\0';
    AppendBigEndian(header, 2);
    header += std::string("1") + '\0' + "2" + '\0';
    AppendBigEndian(header, 0);
    AppendBigEndian(header, uint32_t(header.size() + 4 + 12));
    AppendBigEndian(header, 0);
    AppendBigEndian(header, 0);
    AppendBigEndian(header, 0);
    HeldStream stream;
    FeedInPieces(*stream.stream, header + CompressedPart(data, data.size()), 100);
    stream->WaitForDecompression();
    EXPECT_EQ(nullptr, stream->GetError());
    EXPECT_TRUE(stream->IsHeaderParsed());
    EXPECT_FALSE(stream->IsReady());
}

TEST(MirelWebStream, TransportFailureEndsTheStream)
{
    const std::string bytes = BuildWebStream({{"noise", NoiseBytes(400000, 11)}});
    HeldStream stream;
    FeedInPieces(*stream.stream, bytes.substr(0, 200000), 5000, false);
    stream->FailDownload("Failed downloading.");
    stream->WaitForDecompression();
    EXPECT_STREQ("Failed downloading.", stream->GetError());
    EXPECT_FALSE(stream->IsReady());
}

TEST(MirelWebStream, ReleasingMidStreamStopsTheThreadAndReturnsEveryChunk)
{
    const std::string bytes = BuildWebStream({{"noise", NoiseBytes(1200000, 12)}});
    MirelWebStream* stream = new MirelWebStream(nullptr, 0);
    stream->Retain();
    // Chunks queued, the thread busy or waiting for the rest of the download.
    FeedInPieces(*stream, bytes.substr(0, 6 * MirelWebStream::kChunkSize + 100), 40000, false);
    ASSERT_TRUE(WaitFor([&] { return stream->IsHeaderParsed(); }));
    // Returns only once the thread has ended; the leak checkers see the rest.
    stream->Release();
    EXPECT_LE(MirelWebStream::GetPooledChunkCount(), MirelWebStream::kPooledChunks);
    EXPECT_GE(MirelWebStream::GetPooledChunkCount(), 1u);
}

// What a life of the player left (spare buffers, the downloads' time
// limits) does not reach the next one; the leak checkers see that the
// buffers are freed.
TEST(WebStreamsState, AResetFreesTheSpareChunksAndRestoresTheTimeLimits)
{
    const std::string bytes = BuildWebStream({{"noise", NoiseBytes(1200000, 13)}});
    MirelWebStream* stream = new MirelWebStream(nullptr, 0);
    stream->Retain();
    FeedInPieces(*stream, bytes.substr(0, 3 * MirelWebStream::kChunkSize), 40000, false);
    stream->Release();
    ASSERT_GE(MirelWebStream::GetPooledChunkCount(), 1u);
    SetWWWTimeLimits({1, 2});

    ResetLayerStateForTests("web streams");
    EXPECT_EQ(0u, MirelWebStream::GetPooledChunkCount());
    EXPECT_EQ(60, GetWWWTimeLimits().idleSeconds);
    EXPECT_EQ(600, GetWWWTimeLimits().totalSeconds);
}

// The test executable installs the web streams before its first test, as
// the player does. A second installation, or a reset or a use once they are
// cleaned up, is a wiring fault.
TEST(WebStreamsState, InstalledTwiceOrUsedOrResetWithoutItEndsTheProcessNamingTheLayer)
{
    MirelTest::ExpectLayerWiringFaultsEndTheProcess(
        "web streams", [] { InstallWebStreams(); }, [] { CleanupWebStreams(); },
        {{"GetWWWTimeLimits", [] { GetWWWTimeLimits(); }}});
}

} // namespace
} // namespace Mirel
