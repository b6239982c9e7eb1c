/*
 * Checks how ParseWebStreamHeader reads a header that arrives as raw bytes, and which of three
 * results it gives: complete, needs more bytes, or invalid. Input is either spelled out by hand or
 * built by WebStreamHeaderBytes from a WebStreamLayout, then passed through Parse into a
 * WebStreamHeader. The golden test compares the builder with handwritten bytes first, so the tests
 * that rely on the builder rest on a checked format.
 */
#include "Runtime/WebStream/WebStreamHeader.h"
#include "support/WebStreamFixtures.h"

#include <gtest/gtest.h>

namespace Mirel
{
namespace
{

int Parse(WebStreamHeader& header, const std::string& bytes)
{
    // The length comes from the string, not from a terminator, because the header itself contains
    // zero bytes.
    const uint8_t* begin = reinterpret_cast<const uint8_t*>(bytes.data());
    return ParseWebStreamHeader(header, begin, begin + bytes.size());
}

// The header of a version-2 stream with two levels, byte for byte.
TEST(WebStreamHeader, GoldenBytesParseIntoEveryField)
{
    // The explicit 57 is needed because a plain C string would end at the signature's zero byte.
    // The pieces are separate literals so that a hex escape cannot swallow the text after it:
    // "\x02" directly followed by "1.0" would be read as \x021.
    const std::string golden("MirelWeb\0"
                             "\x00\x00\x00\x02"
                             "1.0\0"
                             "2.x\0"
                             "\x00\x00\x00\x07"
                             "\x00\x00\x00\x39"
                             "\x00\x00\x00\x01"
                             "\x00\x00\x00\x02"
                             "\x00\x00\x00\x64\x00\x00\x01\x00"
                             "\x00\x00\x00\x65\x00\x00\x02\x00"
                             "\x00\x00\x04\xd2",
                             57);
    WebStreamLayout layout;
    layout.levelEnds = {0x100, 0x200};
    EXPECT_EQ(golden, WebStreamHeaderBytes(layout, 0x200)) << "the fixture writes the format";

    WebStreamHeader header;
    ASSERT_EQ(kWebStreamHeaderComplete, Parse(header, golden));
    EXPECT_TRUE(header.headerComplete);
    EXPECT_EQ(2u, header.streamVersion);
    EXPECT_EQ("1.0", header.firstVersionText);
    EXPECT_EQ("2.x", header.secondVersionText);
    EXPECT_EQ(7u, header.reservedWord);
    EXPECT_EQ(57u, header.headerSize);
    EXPECT_EQ(1u, header.levelsNeeded);
    // Stops the test here on a wrong count, since the next lines index both entries.
    ASSERT_EQ(2u, header.levels.size());
    EXPECT_EQ(std::make_pair(100u, 0x100u), header.levels[0]);
    EXPECT_EQ(std::make_pair(101u, 0x200u), header.levels[1]);
    EXPECT_EQ(1234u, header.completeFileSize);
}

TEST(WebStreamHeader, PiecewiseBytesNeedMoreUntilTheLastHeaderByte)
{
    WebStreamLayout layout;
    layout.levelEnds = {10, 20, 30};
    layout.padding = 5;
    const std::string bytes = WebStreamHeaderBytes(layout, 30);
    // Each proper prefix, from zero bytes to one short of the full header, goes to a fresh header,
    // so no result depends on an earlier attempt.
    for (size_t length = 0; length < bytes.size(); ++length)
    {
        WebStreamHeader header;
        EXPECT_EQ(kWebStreamHeaderNeedsMoreBytes, Parse(header, bytes.substr(0, length))) << length << " bytes";
        EXPECT_FALSE(header.headerComplete);
    }
    WebStreamHeader header;
    EXPECT_EQ(kWebStreamHeaderComplete, Parse(header, bytes));
}

TEST(WebStreamHeader, Cases)
{
    struct Case
    {
        const char* what;
        std::string bytes;
        int result;
    };
    WebStreamLayout tooMany;
    tooMany.levelsNeeded = 3;
    tooMany.levelEnds = {10, 20};
    WebStreamLayout none;
    none.levelsNeeded = 0;
    none.levelEnds = {};
    const std::string other = std::string("MirelWec") + '\0' + "more";
    const Case cases[] = {
        {"another signature, zero byte arrived", other, kWebStreamHeaderInvalid},
        {"another signature, no zero byte yet", "MirelWec and", kWebStreamHeaderInvalid},
        {"our signature's first bytes", "MirelW", kWebStreamHeaderNeedsMoreBytes},
        {"text without a zero byte", std::string(100000, 'M'), kWebStreamHeaderInvalid},
        {"signature longer than ours", std::string("MirelWebX") + '\0', kWebStreamHeaderInvalid},
        {"levels needed 3 of 2", WebStreamHeaderBytes(tooMany, 20), kWebStreamHeaderInvalid},
        {"empty", "", kWebStreamHeaderNeedsMoreBytes},
    };
    for (const Case& c : cases)
    {
        WebStreamHeader header;
        EXPECT_EQ(c.result, Parse(header, c.bytes)) << c.what;
    }
}

TEST(WebStreamHeader, VersionOneHasNoCompleteFileSize)
{
    WebStreamLayout layout;
    layout.streamVersion = 1;
    layout.levelEnds = {10};
    std::string bytes = WebStreamHeaderBytes(layout, 10);
    // Bytes after the level table belong to the compressed part, not the header.
    bytes += "\xff\xff\xff\xff";
    WebStreamHeader header;
    // A stale value shows that parsing resets the field. Had the four 0xff bytes been taken as the
    // size, it would read 0xffffffff instead of 0.
    header.completeFileSize = 99;
    ASSERT_EQ(kWebStreamHeaderComplete, Parse(header, bytes));
    EXPECT_EQ(0u, header.completeFileSize);
    EXPECT_EQ(1u, header.levels.size());
}

TEST(WebStreamHeader, ALevelCountBeyondTheHeadersBytesIsRefusedNotAllocated)
{
    for (const uint32_t count : {0xffffffffu, 0x7fffffffu, 3u})
    {
        std::string bytes = std::string("MirelWeb") + '\0';
        AppendBigEndian(bytes, 2);
        bytes += std::string("a") + '\0' + "b" + '\0';
        AppendBigEndian(bytes, 0);
        // 9 signature bytes, 4 for the version, 4 for the two texts and 4 each for the next four
        // words make 33, which leaves no room for even one 8-byte level entry.
        AppendBigEndian(bytes, 33); // the header's size: up to the level count
        AppendBigEndian(bytes, 0);
        AppendBigEndian(bytes, count);
        // With these bytes present, a count of 3 (24 bytes) would fit in the input, so the refusal
        // has to come from the declared header size.
        bytes += std::string(64, '\0');
        WebStreamHeader header;
        EXPECT_EQ(kWebStreamHeaderInvalid, Parse(header, bytes)) << count;
        EXPECT_TRUE(header.levels.empty());
    }
}

} // namespace
} // namespace Mirel
