#include "Runtime/WebStream/CompressedFileStreamMemory.h"
#include "support/ConsoleCapture.h"
#include "support/WebStreamFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace Mirel
{
namespace
{

void Feed(CompressedFileStream& stream, const std::string& part, size_t piece)
{
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(part.data());
    // The first piece carries the properties and the size whole.
    size_t at = std::min<size_t>(part.size(), std::max<size_t>(piece, 13));
    stream.Process(bytes, at);
    while (at < part.size() && !stream.GetError())
    {
        const size_t length = std::min(piece, part.size() - at);
        stream.Process(bytes + at, length);
        at += length;
    }
}

std::string ReadBack(const CompressedFileStreamMemory& stream, uint64_t start, uint64_t end)
{
    std::string bytes;
    for (uint64_t at = start; at < end; ++at)
        bytes += char(stream.GetBlocks()[at / CompressedFileStreamMemory::kBlockSize]
                                        [at % CompressedFileStreamMemory::kBlockSize]);
    return bytes;
}

const std::vector<PackedFileForTest>& SampleFiles()
{
    static const std::vector<PackedFileForTest> files = {
        {"mainData", NoiseBytes(150000, 1)},
        {"sharedassets0.assets", std::string(70000, 'x')},
        {"level0", NoiseBytes(30000, 2)},
    };
    return files;
}

TEST(CompressedFileStreamMemory, DecodesTheFilesFedInPiecesOfAnySize)
{
    const std::string data = PackFiles(SampleFiles());
    const std::string part = CompressedPart(data, data.size());
    for (size_t piece : {size_t(1), size_t(7), size_t(131072), part.size()})
    {
        CompressedFileStreamMemory stream;
        Feed(stream, part, piece);
        ASSERT_EQ(nullptr, stream.GetError()) << "pieces of " << piece;
        ASSERT_EQ(data.size(), stream.GetDecompressedBytes());
        EXPECT_EQ(data.size() / CompressedFileStreamMemory::kBlockSize + 1, stream.GetBlockCount());
        ASSERT_TRUE(stream.RefreshDirectory());
        ASSERT_EQ(3u, stream.GetDirectory().size());
        for (size_t i = 0; i < 3; ++i)
        {
            const CompressedFileEntry& entry = stream.GetDirectory()[i];
            EXPECT_EQ(SampleFiles()[i].name, entry.name);
            EXPECT_EQ(stream.GetBlocks(), entry.dataSource);
            EXPECT_TRUE(ReadBack(stream, entry.start, entry.end) == SampleFiles()[i].bytes)
                << entry.name << ", pieces of " << piece;
        }
    }
}

TEST(CompressedFileStreamMemory, DirectoryGrowsAsFilesComplete)
{
    // 250,000 bytes need three 100 KB blocks.
    const std::vector<PackedFileForTest> files = {{"a", NoiseBytes(1000, 3)}, {"b", NoiseBytes(248900, 4)}};
    const std::string data = PackFiles(files);
    const std::string part = CompressedPart(data, data.size());
    CompressedFileStreamMemory stream;
    EXPECT_TRUE(stream.RefreshDirectory()) << "nothing decompressed yet";
    size_t at = 0;
    // Feed until "a" is complete but "b" is not.
    while (stream.GetDecompressedBytes() < 5000)
    {
        const size_t length = std::min<size_t>(at == 0 ? 64 : 64, part.size() - at);
        stream.Process(reinterpret_cast<const uint8_t*>(part.data()) + at, length);
        at += length;
    }
    ASSERT_LT(stream.GetDecompressedBytes(), data.size());
    ASSERT_TRUE(stream.RefreshDirectory());
    ASSERT_EQ(1u, stream.GetDirectory().size());
    EXPECT_EQ("a", stream.GetDirectory()[0].name);
    stream.Process(reinterpret_cast<const uint8_t*>(part.data()) + at, part.size() - at);
    ASSERT_EQ(nullptr, stream.GetError());
    EXPECT_EQ(3u, stream.GetBlockCount());
    ASSERT_TRUE(stream.RefreshDirectory());
    EXPECT_EQ(2u, stream.GetDirectory().size());
}

TEST(CompressedFileStreamMemory, OnlyTheLow32BitsOfTheSizeCount)
{
    const std::string data = PackFiles({{"t", "ab"}});
    ASSERT_EQ(16u, data.size());
    const std::string part = CompressedPart(data, (uint64_t(1) << 32) + data.size());
    CompressedFileStreamMemory stream;
    Feed(stream, part, part.size());
    EXPECT_EQ(nullptr, stream.GetError());
    EXPECT_EQ(16u, stream.GetTotalBytes());
    EXPECT_EQ(16u, stream.GetDecompressedBytes());
}

TEST(CompressedFileStreamMemory, HugeDictionaryInThePropertiesCostsOnlyTheDeclaredData)
{
    const std::string data = PackFiles(SampleFiles());
    std::string part = CompressedPart(data, data.size());
    // A dictionary of 4 GiB - 1 in the properties; the data needs far less.
    for (int i = 1; i <= 4; ++i)
        part[size_t(i)] = char(0xff);
    CompressedFileStreamMemory stream;
    Feed(stream, part, 4096);
    ASSERT_EQ(nullptr, stream.GetError());
    EXPECT_EQ(data.size(), stream.GetDecompressedBytes());
}

TEST(CompressedFileStreamMemory, EmptyDirectoryIsValid)
{
    const std::string data = PackFiles({});
    CompressedFileStreamMemory stream;
    Feed(stream, CompressedPart(data, data.size()), 1);
    ASSERT_EQ(nullptr, stream.GetError());
    EXPECT_TRUE(stream.RefreshDirectory());
    EXPECT_TRUE(stream.GetDirectory().empty());
}

TEST(CompressedFileStreamMemory, CraftedPartsGiveTheirErrors)
{
    const std::string data = PackFiles(SampleFiles());
    const std::string good = CompressedPart(data, data.size());
    std::string badProperties = good;
    badProperties[0] = char(0xff); // lc/lp/pb beyond their range
    std::string corrupt = good;
    for (size_t i = 13; i < 40; ++i)
        corrupt[i] = char(0xff);
    const std::string trailing = CompressedPart(PackFiles({{"x", "y"}}), 15) + "more";
    const std::string tooLarge = CompressedPart(data, uint64_t(CompressedFileStream::kMaximumUncompressedSize) + 1);

    struct Case
    {
        const char* what;
        std::string part;
        const char* error;
    };
    const Case cases[] = {
        {"twelve bytes", good.substr(0, 12), "Invalid Mirel Web File (Couldn't Decode Properties)."},
        {"bad properties", badProperties, "Invalid Mirel Web File (Couldn't Decode Properties)."},
        {"corrupt data", corrupt, "Invalid Mirel Web File (Decompression Failure)."},
        {"data after the declared size", trailing, "Invalid Mirel Web File (Decompression Failure)."},
        {"size above the cap", tooLarge, "Invalid Mirel Web File (Uncompressed size too large)."},
    };
    for (const Case& c : cases)
    {
        CompressedFileStreamMemory stream;
        stream.Process(reinterpret_cast<const uint8_t*>(c.part.data()), c.part.size());
        ASSERT_NE(nullptr, stream.GetError()) << c.what;
        EXPECT_STREQ(c.error, stream.GetError()) << c.what;
    }
}

TEST(CompressedFileStreamMemory, DirectoryRunningPastItsBytesIsAnError)
{
    // Says two files, holds one record.
    std::string data;
    AppendBigEndian(data, 2);
    data += std::string("one") + '\0';
    AppendBigEndian(data, 0);
    AppendBigEndian(data, 1);
    CompressedFileStreamMemory stream;
    Feed(stream, CompressedPart(data, data.size()), 1000);
    ASSERT_EQ(nullptr, stream.GetError());
    EXPECT_FALSE(stream.RefreshDirectory());
    EXPECT_STREQ("Invalid Mirel Web File (Can't read Directory).", stream.GetError());
}

TEST(CompressedFileStreamMemory, FullOutputBufferIsWrittenInOneStep)
{
    struct Recording : CompressedFileStreamMemory
    {
        std::vector<size_t> writes;
        void WriteDecompressed(size_t length) override
        {
            writes.push_back(length);
            CompressedFileStreamMemory::WriteDecompressed(length);
        }
    };
    const std::string data = PackFiles({{"big", std::string(600000, 'q')}});
    Recording stream;
    Feed(stream, CompressedPart(data, data.size()), 1 << 20);
    ASSERT_EQ(nullptr, stream.GetError());
    ASSERT_GE(stream.writes.size(), 2u);
    EXPECT_EQ(CompressedFileStream::kOutputBufferSize, stream.writes[0]);
}

} // namespace
} // namespace Mirel
